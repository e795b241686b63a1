/*
 * Gives tests that touch files helpers working on plain names below the folder made in SetUp, so a
 * derived fixture that overrides SetUp or TearDown must call these versions as well, or folder_
 * stays empty or the tree is left behind.
 */
#pragma once
// A fresh folder under $TMPDIR for one test, removed afterwards.

#include "platform/temp_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = zlv::makeTempFolder("korvax-base-");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { zlv::removeTree(folder_); }

    // Path below the folder ("/" separated, the folder ends with "/").
    std::string path(const std::string& name) const { return folder_ + name; }
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as empty; exists tells the two apart.
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const
    {
        // lstat does not follow links, so a dangling link counts as existing.
        struct stat info {};
        return ::lstat(path(name).c_str(), &info) == 0;
    }
    void makeFolder(const std::string& name) const { ::mkdir(path(name).c_str(), 0700); }

    std::string folder_;
};
