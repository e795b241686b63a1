/*
 * Ties a temporary folder to an object's lifetime. Copying is deleted because two owners would
 * both remove the same tree.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.

#include "platform/temp_files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

class TestFolder {
public:
    TestFolder() : path_(zlv::makeTempFolder("zlv-test-")) { EXPECT_FALSE(path_.empty()); }
    ~TestFolder() { zlv::removeTree(path_); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Folder path ending with "/".
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path_ + name, std::ios::binary) << bytes;
        return path_ + name;
    }

private:
    std::string path_;
};
