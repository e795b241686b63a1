/*
 * Runs the system helpers against a recording user interface and real files in a temporary folder.
 * The fixture installs the recorder before each test, and the helpers reach it through
 * process-wide services, so a test sets its answers, calls a helper and then looks at what was
 * recorded. The regional settings are process-wide too and are cleared together with the services.
 * Programs are really started, as small shell scripts that leave a file behind as evidence.
 */
#include "korvax/base/system_helpers.h"
#include "temp_folder.h"

#include "platform/regional.h"
#include "platform/ui_services.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace korvax;

namespace {

// Records the calls in order instead of showing anything. desktopAnswers and cancel decide what
// the helpers are told, and a test may change them between calls.
struct ScriptedUi : zlv::HeadlessUiServices {
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                  zlv::MessageButtons, void*) override
    {
        boxes.push_back({std::string(text), std::string(caption)});
        lastIcon = icon;
        return zlv::MessageAnswer::Ok;
    }
    bool openWithDesktop(const std::string& file) override
    {
        opened.push_back(file);
        return desktopAnswers;
    }
    bool showHelp(const std::string& file, int context, void* owner) override
    {
        help.push_back({file, context, owner});
        return true;
    }
    bool cancelRequested() override { return cancel; }

    struct Box { std::string text, caption; };
    struct Help { std::string file; int context; void* owner; };
    std::vector<Box> boxes;
    std::vector<std::string> opened;
    std::vector<Help> help;
    zlv::MessageIcon lastIcon = zlv::MessageIcon::None;
    bool desktopAnswers = true;
    bool cancel = false;
};

class SystemHelpers : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        zlv::installUiServices(&ui);
    }
    void TearDown() override
    {
        // ui is destroyed with the fixture, so the process-wide pointer to it has to be withdrawn
        // first.
        zlv::installUiServices(nullptr);
        zlv::setRegionalSettings(nullptr);
        TempFolderTest::TearDown();
    }
    ScriptedUi ui;
};

TEST_F(SystemHelpers, CancelledActionTextFollowsTheLanguage)
{
    zlv::RegionalSettings english;
    english.languageId = 1033;
    zlv::setRegionalSettings(&english);
    std::string text;
    EXPECT_TRUE(GetErrorText(kActionCancelled, text));
    EXPECT_EQ(text, "The action was cancelled!");

    zlv::RegionalSettings german;
    // A German id other than 1031, to show that the language counts and not the region.
    german.languageId = 2055;
    zlv::setRegionalSettings(&german);
    EXPECT_TRUE(GetErrorText(kActionCancelled, text));
    EXPECT_EQ(text, "Die Aktion wurde abgebrochen!");
}

TEST_F(SystemHelpers, SystemErrorTexts)
{
    std::string text = "old";
    EXPECT_TRUE(GetErrorText(ENOENT, text));
    EXPECT_FALSE(text.empty());
    // An unknown code gives false and clears the old text, while GetLastErrorText below leaves the
    // text alone when errno is 0.
    EXPECT_FALSE(GetErrorText(987654, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(GetErrorText(0, text));

    errno = 0;
    text = "untouched";
    EXPECT_FALSE(GetLastErrorText(text));
    EXPECT_EQ(text, "untouched");
    // Set directly before the call, because library calls in between may change errno.
    errno = EACCES;
    EXPECT_TRUE(GetLastErrorText(text));
    EXPECT_NE(text, "untouched");
}

TEST_F(SystemHelpers, ShowHelp)
{
    int owner;
    // An empty name does not reach the user interface.
    ShowHelp(&owner, "", 5);
    EXPECT_TRUE(ui.help.empty());
    ShowHelp(&owner, "hilfe\\dbhelp.CHM ", -1);
    ShowHelp(&owner, "/x/help.hlp", 12);
    ASSERT_EQ(ui.help.size(), 2u);
    // The backslash becomes a slash but the trailing blank stays. Neither the blank nor the
    // capitals keep the name from counting as HTML help.
    EXPECT_EQ(ui.help[0].file, "hilfe/dbhelp.CHM ");
    EXPECT_EQ(ui.help[0].context, -1);
    EXPECT_EQ(ui.help[0].owner, nullptr);  // HTML help belongs to the main window
    EXPECT_EQ(ui.help[1].context, 12);
    EXPECT_EQ(ui.help[1].owner, &owner);
}

TEST_F(SystemHelpers, ShellExecuteRunsProgramsWithArgumentVectors)
{
    // A script that records its arguments, one a line.
    writeFile("record.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
    ::chmod(path("record.sh").c_str(), 0700);
    // The true makes the call wait for the script; without that, args could be read before it is
    // written.
    EXPECT_TRUE(ShellExecuteWait(path("record.sh"), "one \"two words\" ;rm -rf x $(id)", "", 1, 0, "open", true,
                                 nullptr));
    // No shell interprets the parameters: quotes only group words, and the semicolon and $(id)
    // arrive as plain text, six arguments in all.
    EXPECT_EQ(readFile("args"), "one\ntwo words\n;rm\n-rf\nx\n$(id)\n");
    EXPECT_TRUE(ui.boxes.empty());

    // An empty file: the parameters name what to run.
    ::unlink(path("args").c_str());
    EXPECT_TRUE(ShellExecuteWait("", path("record.sh"), "", 1, 0, "", true, nullptr));
    EXPECT_EQ(readFile("args"), "");
    // readFile gives an empty string for a missing file too, so this check is what shows that the
    // script ran.
    EXPECT_TRUE(exists("args"));
}

TEST_F(SystemHelpers, ShellExecuteStartsProgramsInTheirWorkingFolder)
{
    writeFile("where.sh", "#!/bin/sh\npwd > \"$(dirname \"$0\")/where\"\n");
    ::chmod(path("where.sh").c_str(), 0700);
    makeFolder("Arbeit");
    std::string folder = path("Arbeit");
    // A working folder written with backslashes has to be accepted as well.
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    EXPECT_TRUE(ShellExecuteWait(path("where.sh"), "", folder, 1, 0, "open", true, nullptr));
    char real[PATH_MAX] = {};
    // The script reports the resolved path, which differs from the given one when the temporary
    // folder lies behind a symbolic link.
    ASSERT_NE(::realpath(path("Arbeit").c_str(), real), nullptr);
    EXPECT_EQ(readFile("where"), std::string(real) + "\n");

    // A working folder that is not there fails the start.
    EXPECT_FALSE(ShellExecuteWait(path("where.sh"), "", path("fehlt"), 1, 0, "open", true, nullptr));
    EXPECT_FALSE(ui.boxes.empty());
}

TEST_F(SystemHelpers, ShellExecuteOpensDocumentsOnTheDesktop)
{
    // Written without execute permission, and handed to the desktop instead of being started.
    writeFile("brief.pdf", "%PDF");
    EXPECT_TRUE(ShellExecuteWait(path("brief.pdf"), "", "", 1, 0, "open", false, nullptr));
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], path("brief.pdf"));

    ui.desktopAnswers = false;
    EXPECT_FALSE(ShellExecuteWait(path("brief.pdf"), "", "", 1, 0, "open", false, nullptr));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Error");
    // The blank separates the file from its parameters and stays even though these are empty. A
    // refusal by the desktop is reported with the text for 31.
    EXPECT_EQ(ui.boxes[0].text, path("brief.pdf") + " \n\n" + ShellErrorText(31));
    EXPECT_EQ(ui.lastIcon, zlv::MessageIcon::Information);
}

TEST_F(SystemHelpers, ShellExecuteFailureMessages)
{
    // 2 is expected for a file missing from an existing folder and for a bare name that is not
    // found, 3 when the folder itself is missing.
    const struct { std::string file; std::string parameters; int result; } cases[] = {
        {path("missing.exe"), "-x", 2},
        {path("nofolder/missing.exe"), "", 3},
        {"no-such-program-zlv", "a b", 2},
    };
    for (const auto& c : cases) {
        // Cleared so that the size check counts the box of this case alone.
        ui.boxes.clear();
        EXPECT_FALSE(ShellExecuteWait(c.file, c.parameters, "", 1, 0, "open", true, nullptr)) << c.file;
        ASSERT_EQ(ui.boxes.size(), 1u) << c.file;
        EXPECT_EQ(ui.boxes[0].text, c.file + " " + c.parameters + "\n\n" + ShellErrorText(c.result));
    }
    EXPECT_EQ(ShellErrorText(11), "The .exe file is invalid (non-Win32\xAE .exe or error in .exe image).");
    EXPECT_EQ(ShellErrorText(4), "");
}

TEST_F(SystemHelpers, CancelPoll)
{
    bool cancel = false;
    // True means carry on; a cancel request gives false and sets the flag.
    EXPECT_TRUE(PeekCancelMessage(&cancel));
    EXPECT_FALSE(cancel);
    ui.cancel = true;
    EXPECT_FALSE(PeekCancelMessage(&cancel));
    EXPECT_TRUE(cancel);
    // The flag pointer may be null here, and the pending cancel still gives false.
    EXPECT_FALSE(PumpMessage(nullptr));
}

TEST_F(SystemHelpers, SystemInfo)
{
    zlv::RegionalSettings settings;
    // Three different characters, so that exchanged separators are noticed. They must be in place
    // before TSystemInfo is constructed.
    settings.dateSeparator = '/';
    settings.decimalSeparator = '.';
    settings.timeSeparator = '-';
    zlv::setRegionalSettings(&settings);
    const TSystemInfo info;
    char exe[4096];
    // readlink writes no terminating zero, so the returned length has to bound the string.
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(length, 0);
    const std::string exePath(exe, static_cast<std::size_t>(length));
    // The last slash is kept: /a/b/test gives /a/b/.
    EXPECT_EQ(info.programFolder, exePath.substr(0, exePath.find_last_of('/') + 1));
    EXPECT_EQ(info.programFolderText, info.programFolder);
    EXPECT_STREQ(info.dateSeparator, "/");
    EXPECT_STREQ(info.decimalSeparator, ".");
    EXPECT_STREQ(info.timeSeparator, "-");
    EXPECT_FALSE(info.hasSystemFolder);
}

} // namespace
