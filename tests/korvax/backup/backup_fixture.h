/*
 * Gives each backup test its own temporary folder, with helpers to write, read, date and look for
 * files in it, and a host that plays the user during a run. The folder exists from SetUp to
 * TearDown, and names passed to the helpers are relative to it. A test queues its answers in the
 * host before the run, which takes them in order; afterwards it checks the texts, questions and
 * paths the host has collected.
 */
#pragma once
// A temporary tree for the backup tests and a host that records what a run
// shows and answers its questions from a script.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "korvax/backup/copy_run.h"
#include "platform/temp_files.h"

namespace korvax::test {

class BackupTree : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = zlv::makeTempFolder("korvax-backup-");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override { zlv::removeTree(root_); }

    // A path below the tree's folder (which ends with "/").
    std::string Path(const std::string& name) const { return root_ + name; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const
    {
        // lstat does not follow links, so a symbolic link counts as present even when its target
        // is gone.
        struct stat info {};
        return ::lstat(Path(name).c_str(), &info) == 0;
    }
    void SetTime(const std::string& name, time_t seconds) const
    {
        // Sets access and modification time alike, with no fraction of a second, so comparisons do
        // not depend on when the file was written.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, Path(name).c_str(), times, 0);
    }

    std::string root_;
};

struct AskedQuestion {
    std::string text;
    std::string caption;
    zlv::MessageIcon icon;
    zlv::MessageButtons buttons;
};

class ScriptedBackupHost : public BackupRunHost {
public:
    void ShowProgress(const std::string& text) override
    {
        progress.push_back(text);
        // Called in the middle of the run, after the text is recorded, so a test can change files
        // or cancel at a chosen step.
        if (onProgress)
            onProgress(text);
    }
    zlv::MessageAnswer Ask(const std::string& text, const std::string& caption, zlv::MessageIcon icon,
                           zlv::MessageButtons buttons) override
    {
        questions.push_back({text, caption, icon, buttons});
        // An information box takes nothing from the queue, so tests script only real decisions.
        if (buttons == zlv::MessageButtons::Ok)
            return zlv::MessageAnswer::Ok;
        if (answers.empty()) {
            // ASSERT_* cannot be used in a function that returns a value, so the failure is noted
            // and Cancel is returned to the run.
            ADD_FAILURE() << "unexpected question: " << text;
            return zlv::MessageAnswer::Cancel;
        }
        const zlv::MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool ChooseTargetFolder(std::string& backupPath) override
    {
        // Counted even when no new target is set; in that case the choice is declined and the path
        // stays unchanged.
        ++targetChoices;
        if (newTarget.empty())
            return false;
        backupPath = newTarget;
        return true;
    }
    void OpenErrorLog(const std::string& path) override { opened.push_back(path); }

    // The questions that are not plain information boxes.
    std::vector<std::string> Decisions() const
    {
        std::vector<std::string> texts;
        for (const auto& question : questions)
            if (question.buttons != zlv::MessageButtons::Ok)
                texts.push_back(question.text);
        return texts;
    }

    std::vector<std::string> progress;
    std::vector<AskedQuestion> questions;
    std::deque<zlv::MessageAnswer> answers;
    std::vector<std::string> opened;
    std::string newTarget;
    int targetChoices = 0;
    std::function<void(const std::string&)> onProgress;
};

} // namespace korvax::test
