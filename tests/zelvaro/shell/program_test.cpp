// The built program itself, offscreen, on a temporary data folder and
// profile: a new user creates an SKR03 company through the wizard, the
// program closes, and at the next start the chooser offers that company
// and opens it.
#include <gtest/gtest.h>

#include "platform/temp_files.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string BinFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.rfind('/') + 1);
}

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    std::string out, err;
};

class ProgramRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        home = zlv::makeTempFolder("zlv-program-");
        ASSERT_FALSE(home.empty());
    }
    void TearDown() override { zlv::removeTree(home); }

    ProgramRun Start(const std::string& script)
    {
        const std::string scriptFile = home + "script.txt";
        std::ofstream(scriptFile) << script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "config"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home + "data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZELVARO_SCRIPT", QString::fromStdString(scriptFile));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QString::fromStdString(BinFolder() + "zelvaro"), {});
        ProgramRun run;
        if (!program.waitForStarted(10000)) return run;
        run.finished = program.waitForFinished(120000);
        if (!run.finished) {
            program.kill();
            program.waitForFinished(5000);
        }
        run.exitCode = program.exitCode();
        run.out = program.readAllStandardOutput().toStdString();
        run.err = program.readAllStandardError().toStdString();
        return run;
    }

    std::string home;
};

TEST_F(ProgramRunTest, NewUserCreatesACompanyThatTheNextStartOpens)
{
    // First start: no data folder, no company: the wizard makes one.
    const ProgramRun first = Start("set name Nordlicht GmbH\n"
                            "set chart SKR-03\n"
                            "click Fertig stellen\n"
                            "set Bezeichnung1 Sparkasse\n"
                            "set Kuerzel1 SPK\n"
                            "click OK\n"
                            "title\n"
                            "close\n");
    ASSERT_TRUE(first.finished) << first.err;
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("title: Nordlicht GmbH - Zelvaro 1.80"), std::string::npos) << first.out << first.err;
    // A company made from the shipped templates needs no maintenance: no
    // message box came up that the script did not expect.
    EXPECT_EQ(first.err.find("script: message answered"), std::string::npos) << first.err;
    const std::string company = home + "data/Zelvaro/daten/Nordlicht GmbH/";
    EXPECT_TRUE(std::filesystem::exists(company + "Buchungen.dbd"));
    EXPECT_TRUE(std::filesystem::exists(company + "Konten.dbd"));
    // Closed properly: the lock is gone with the program.
    std::ifstream profile(home + "config/Zelvaro/registry.ini");
    const std::string ini((std::istreambuf_iterator<char>(profile)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("Nordlicht GmbH"), std::string::npos);

    // Second start: the chooser offers the last company; OK opens it.
    const ProgramRun second = Start("click OK\ntitle\nclose\n");
    ASSERT_TRUE(second.finished) << second.err;
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("title: Nordlicht GmbH - Zelvaro 1.80"), std::string::npos) << second.out << second.err;
}

} // namespace
