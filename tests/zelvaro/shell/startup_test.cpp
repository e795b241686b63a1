/*
 * Runs the start of the program on a temporary program folder, data folder and profile, with
 * company services and a user interface that record what is asked of them. A start settles the
 * data folder, binds the engine and then asks once for a company to be opened; a missing folder,
 * an unbound engine or a bad command line ends it with a message and no opening. The last test
 * leaves the start sequence aside and checks the company list, the lock and the deletion on real
 * folders.
 */
#include "platform/profile_store.h"
#include "platform/test_folder.h"
#include "shell_fakes.h"
#include "zelvaro/shell/startup.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelvaro {
namespace {

namespace fs = std::filesystem;

// A program folder with its template folders, a data folder and a profile.
struct StartFixture {
    // The order of the members matters: profile and the paths are built from root, and companies
    // needs profile. Destruction runs the other way, so the temporary folder goes last.
    TestFolder root;
    zlv::ProfileStore profile{root.file("registry.ini")};
    test::FakeCompanies companies{profile};
    // Installs itself when built and uninstalls when destroyed, so two fixtures must not live at
    // the same time: the end of one would leave the other without UI services.
    test::ScriptedUi ui;
    // Both paths end in a slash because names are appended to them directly.
    std::string program = root.file("programm/");
    std::string data = root.file("daten/");

    StartFixture()
    {
        fs::create_directories(program + "Standard");
        fs::create_directories(program + "Vorlagen");
        root.write("programm/Standard/skr-03.dbd", "t");
        fs::create_directories(data);
        profile.writeString("ZLV_MANDANT", "DATAPATH", data);
    }
    // Copies the command line results into the fixture, since the sequence is gone when this
    // returns. Tests that need Shutdown build their own sequence.
    bool Run(std::vector<std::string> args = {})
    {
        StartupSequence start(companies, profile, program);
        const bool ok = start.Run(args);
        commandLine = start.CommandLineCompany();
        unknown = start.UnknownCommandLineCompany();
        return ok;
    }
    std::string commandLine;
    bool unknown = false;
};

TEST(Startup, ProfileValuesAndNoCompany)
{
    StartFixture f;
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.profile.readString("ZLV_MANDANT", "PROGRAMPATH"), f.program);
    EXPECT_EQ(f.profile.readInt("ZLV_MANDANT_INSTALLATION", "PROMPT", 0), 1);
    ASSERT_EQ(f.companies.opens.size(), 1u);
    EXPECT_FALSE(f.companies.opens[0].withName) << "no name: the opening decides";
    EXPECT_TRUE(f.companies.opens[0].chooser);
    EXPECT_TRUE(f.ui.messages.empty());
    // The template folders are there for the new-company wizard.
    EXPECT_TRUE(fs::exists(f.data + "Standard/skr-03.dbd"));
}

// The missing folder is not created. The start switches to the default folder, writes that to the
// profile, and makes it together with its template folder.
TEST(Startup, MissingDataFolderFallsBackToTheDefault)
{
    StartFixture f;
    f.profile.writeString("ZLV_MANDANT", "DATAPATH", f.root.file("weg/"));
    ASSERT_TRUE(f.Run());
    const std::string fallback = DefaultDataFolder();
    EXPECT_EQ(f.profile.readString("ZLV_MANDANT", "DATAPATH"), fallback);
    EXPECT_TRUE(fs::is_directory(fallback));
    EXPECT_TRUE(fs::is_directory(fallback + "Vorlagen"));
    EXPECT_FALSE(fs::exists(f.root.file("weg")));
}

TEST(Startup, DataFolderThatCannotBeMadeEndsTheStart)
{
    StartFixture f;
    // XDG_DATA_HOME has to be set when the tests run, because a std::string cannot be built from a
    // null pointer.
    const std::string saved = getenv("XDG_DATA_HOME");
    f.root.write("eine-datei", "x");
    // No folder can be created below a regular file, so the default folder fails as well, whatever
    // rights the user has.
    setenv("XDG_DATA_HOME", f.root.file("eine-datei/unter").c_str(), 1);
    f.profile.writeString("ZLV_MANDANT", "DATAPATH", f.root.file("weg/"));
    const bool ok = f.Run();
    // Restored before the checks: a failing ASSERT leaves the test at once, and later tests would
    // then inherit the unusable folder.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    EXPECT_FALSE(ok);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.LastText(), "Das Verzeichnis\n'" + f.root.file("eine-datei/unter") +
                                   "/Zelvaro/daten/'\nexistiert nicht. Bitte installieren Sie das Programm erneut.");
    EXPECT_EQ(f.companies.bindCalls, 0);
    EXPECT_TRUE(f.companies.opens.empty());
}

// The company exists and is named on the command line, so only the engine can be what stops the
// start. The message must name the missing export.
TEST(Startup, UnboundEngineStopsBeforeAnyCompany)
{
    StartFixture f;
    f.companies.AddCompany("Nordlicht");
    f.companies.missingExport = "libkorvax.so: KORVAX_OpenDB";
    EXPECT_FALSE(f.Run({"Nordlicht"}));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(f.ui.LastText().find("libkorvax.so: KORVAX_OpenDB"), std::string::npos);
    EXPECT_TRUE(f.companies.opens.empty());
}

// There are three kinds of result. A known company is opened under its folder's spelling, without
// the chooser; an unknown name leads to an opening without a name and is kept as typed; a path, a
// leading dot, a backslash, an option or a second argument is refused before any opening.
TEST(Startup, CommandLineCompanies)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool opened, withName, chooser, unknown;
        std::string name, commandLine;
    } cases[] = {
        {{"Meier"}, true, true, true, false, false, "meier", "meier"},   // case ignored
        {{"MEIER"}, true, true, true, false, false, "meier", "meier"},
        {{"Schulz"}, true, true, false, true, true, "", "Schulz"},       // unknown: the wizard
        {{"Archiv"}, true, true, false, true, true, "", "Archiv"},       // no bookings table
        {{"standard"}, true, true, false, true, true, "", "standard"},   // templates are no company
        {{"../meier"}, false, false, false, false, false, "", ""},
        {{".hidden"}, false, false, false, false, false, "", ""},
        {{"a\\b"}, false, false, false, false, false, "", ""},
        {{"Meier", "Schulz"}, false, false, false, false, false, "", ""},
        {{"--version"}, false, false, false, false, false, "", ""},
    };
    for (const auto& c : cases) {
        StartFixture f;
        f.companies.AddCompany("meier");
        fs::create_directories(f.data + "Archiv");
        // Gives Standard the bookings table that marks a company, so "standard" is turned down for
        // its name and not for a missing file.
        f.root.write("daten/Standard/Buchungen.dbd", "layouts");
        EXPECT_EQ(f.Run(c.args), c.ok) << c.args[0];
        ASSERT_EQ(f.companies.opens.size(), c.opened ? 1u : 0u) << c.args[0];
        // A refused row recorded no opening, so opens[0] must not be read for it.
        if (!c.ok) {
            EXPECT_EQ(f.ui.messages.size(), 1u) << "refused with a message";
            continue;
        }
        EXPECT_EQ(f.companies.opens[0].withName, c.withName) << c.args[0];
        EXPECT_EQ(f.companies.opens[0].name, c.name);
        EXPECT_EQ(f.companies.opens[0].chooser, c.chooser);
        // The result is checked twice: as the sequence reports it, and as it was handed to the
        // company services.
        EXPECT_EQ(f.unknown, c.unknown);
        EXPECT_EQ(f.companies.unknownCompany, c.unknown);
        EXPECT_EQ(f.commandLine, c.commandLine);
        EXPECT_EQ(f.companies.commandLineCompany, c.commandLine);
    }
}

TEST(Startup, CancelledOrLockedOpeningEndsTheStartAndUnloads)
{
    StartFixture f;
    f.companies.openResult = false;
    // Built here and not through Run, because Shutdown has to be called on the sequence that ran.
    StartupSequence start(f.companies, f.profile, f.program);
    EXPECT_FALSE(start.Run({}));
    EXPECT_TRUE(f.ui.messages.empty()) << "the opening has said what there was to say";
    // Tables that could not be saved are reported to the caller, and the engine is still unbound.
    f.companies.saveFailures = {"Buchungen.dbd"};
    EXPECT_EQ(start.Shutdown(), std::vector<std::string>{"Buchungen.dbd"});
    EXPECT_EQ(f.companies.closeCalls, 1);
    EXPECT_EQ(f.companies.unbindCalls, 1);
}

// A company is a folder with a bookings table, so Archiv and the loose file are not listed.
// Excluded names ignore case: "Standard" removes STANDARD, and "meier" removes Meier.
TEST(LocalCompanies, ListLockAndDelete)
{
    StartFixture f;
    f.companies.AddCompany("Meier");
    f.companies.AddCompany("STANDARD");
    f.companies.AddCompany("Nordlicht");
    fs::create_directories(f.data + "Archiv");
    f.root.write("daten/lose.dbd", "x");

    // The order in which a folder's entries are read is not defined, so the lists are sorted
    // before comparing.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(f.companies.ListCompanies({"Standard", "Vorlagen"})),
              (std::vector<std::string>{"Meier", "Nordlicht"}));
    EXPECT_EQ(sorted(f.companies.ListCompanies({"Standard", "meier", "Vorlagen"})),
              (std::vector<std::string>{"Nordlicht"}));

    // An old lock file nobody holds leaves the company free; a held one does not.
    f.root.write("daten/Meier/.current_user", "old");
    EXPECT_FALSE(f.companies.IsCompanyLocked("Meier", true));
    // Opened without O_CREAT, so this also fails if the query above had removed the old lock file.
    const int fd = ::open((f.data + "Meier/.current_user").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // A second open file description competes for the lock as another program would.
    EXPECT_TRUE(f.companies.IsCompanyLocked("Meier", true));
    EXPECT_EQ(f.ui.LastText(), "Die Datei wird gerade benutzt.");
    ::close(fd);
    EXPECT_TRUE(fs::exists(f.data + "Meier/.current_user"));

    // ".." would mean the folder above the data folder, so it must be refused.
    EXPECT_FALSE(f.companies.DeleteCompanyFolder(".."));
    EXPECT_TRUE(f.companies.DeleteCompanyFolder("Nordlicht"));
    EXPECT_FALSE(fs::exists(f.data + "Nordlicht"));
    EXPECT_TRUE(fs::exists(f.data + "Meier"));
}

} // namespace
} // namespace zelvaro
