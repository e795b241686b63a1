// The option exports and KORVAX_MoveOptions as a host sees them: libkorvax.so
// loaded with dlopen, nothing but korvax.h. The settings come from a
// database file that korvax_options_fixture (beside this test) writes, since
// no export makes print set-ups or settings entries.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "korvax/core/loaded_engine.h"
#include "platform/temp_files.h"

extern char** environ;

namespace {

using Engine = korvax::test::LoadedEngine;

// The fixture writer, beside the test.
bool WriteFixture(const std::string& file)
{
    const std::string library = korvax::test::EngineLibraryPath();
    const std::string writer = library.substr(0, library.rfind('/') + 1) + "korvax_options_fixture";
    std::vector<char*> argv = {const_cast<char*>(writer.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, writer.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class OptionsHost : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loaded()) << dlerror();
        folder = zlv::makeTempFolder("zlv-options-");
        source = folder + "vorlage.dbd";
        ASSERT_TRUE(WriteFixture(source));
    }
    void TearDown() override
    {
        if (auto closeAll = engine.bind<decltype(&KORVAX_CloseAllDBs)>("KORVAX_CloseAllDBs"))
            closeAll();
        engine.unload();
        zlv::removeTree(folder);
    }

    Engine engine;
    std::string folder;
    std::string source;
};

struct Shown {
    std::vector<std::string> names;
    std::string defaultName; // the name flagged as default, "" for none
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    for (const std::string& name : shown.names) out << name << ",";
    return out << " default " << shown.defaultName;
}

TEST_F(OptionsHost, CountsNamesAndDefaultsPerKindAndOwner)
{
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_NumOptions);
    KORVAX_BIND(engine, KORVAX_GetOptionName);
    KORVAX_BIND(engine, KORVAX_SetDefaultOption);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_ExecAction);
    KORVAX_DB db = KORVAX_OpenDB(source.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);

    const auto shown = [&](int32_t kind, int32_t owner) {
        Shown result;
        const int32_t count = KORVAX_NumOptions(db, kind, owner);
        for (int32_t i = 0; i < count; ++i) {
            int32_t isDefault = -1;
            const char* name = KORVAX_GetOptionName(db, kind, i, owner, &isDefault, 0, 0, nullptr, nullptr);
            result.names.push_back(name ? name : "<null>");
            if (isDefault == 1)
                result.defaultName = result.names.back();
        }
        // One past the last: no name, error 11.
        EXPECT_EQ(KORVAX_GetOptionName(db, kind, count, owner, nullptr, 0, 0, nullptr, nullptr), nullptr);
        EXPECT_EQ(KORVAX_GetLastError(), 11) << kind;
        return result;
    };

    struct Case {
        int32_t kind;
        int32_t owner;
        Shown expected;
    };
    std::vector<Case> cases = {
        {KORVAX_OPTION_FILTER, 0, {{"Meier", "Schulze"}, "Schulze"}},
        {KORVAX_OPTION_FILTER, 99, {{"Meier", "Schulze"}, "Schulze"}},
        {KORVAX_OPTION_PRINT, 0, {{"Liste", "Etiketten"}, "Liste"}},
        {KORVAX_OPTION_SORT, 5, {{"Nach Name"}, "Nach Name"}}, // views are not counted
    };
    for (int32_t kind : {5, 6, 7, 8, 10, 12}) {
        cases.push_back({kind, 7, {{"A", "B", "C"}, "B"}});
        cases.push_back({kind, 8, {{"A", "D"}, ""}});
        cases.push_back({kind, 0, {{"A"}, ""}});
    }
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.kind, c.owner), c.expected) << "kind " << c.kind << " owner " << c.owner;

    // Kinds without settings: nothing and no error; kind 2 at -1: error 11.
    EXPECT_EQ(KORVAX_GetOptionName(db, 4, 0, 0, nullptr, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_GetOptionName(db, KORVAX_OPTION_PRINT, -1, 0, nullptr, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 11);

    // The owner filter stays as the last call left it: the action looks its
    // setting up under it.
    EXPECT_EQ(KORVAX_NumOptions(db, KORVAX_OPTION_CLIPBOARD, 8), 2);
    KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_CLIPBOARD, "B", 0, nullptr, nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 11) << "B is not visible to owner 8";
    KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_CLIPBOARD, "D", 0, nullptr, nullptr);
    EXPECT_NE(KORVAX_GetLastError(), 11);
    EXPECT_EQ(KORVAX_NumOptions(db, KORVAX_OPTION_CLIPBOARD, 7), 3);
    KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_CLIPBOARD, "B", 0, nullptr, nullptr);
    EXPECT_NE(KORVAX_GetLastError(), 11);

    // Field names of a data-field setting: of the first two listed
    // (Postleitzahl, X) only the field is copied, cut to the buffer.
    char first[8] = "?";
    char second[8] = "?";
    char* buffers[] = {first, second};
    int32_t count = -1;
    EXPECT_STREQ(KORVAX_GetOptionName(db, KORVAX_OPTION_FIELD_CONFIG, 1, 7, nullptr, 2, 8, &count, buffers), "B");
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(first, "Postlei");
    EXPECT_STREQ(second, "?");

    // Any name may become the default; then no setting is flagged.
    EXPECT_EQ(KORVAX_SetDefaultOption(db, KORVAX_OPTION_EMAIL, "Unbekannt", 7), 1);
    EXPECT_EQ(shown(KORVAX_OPTION_EMAIL, 7), (Shown{{"A", "B", "C"}, ""}));
    EXPECT_EQ(KORVAX_SetDefaultOption(db, KORVAX_OPTION_SORT, "nach name", 0), 1);
    EXPECT_EQ(shown(KORVAX_OPTION_SORT, 0), (Shown{{"Nach Name"}, "Nach Name"}));
}

TEST_F(OptionsHost, MovingAllTenPartsSurvivesSaveAndReopen)
{
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseDB);
    KORVAX_BIND(engine, KORVAX_Save);
    KORVAX_BIND(engine, KORVAX_AddField);
    KORVAX_BIND(engine, KORVAX_SetFilter);
    KORVAX_BIND(engine, KORVAX_NumOptions);
    KORVAX_BIND(engine, KORVAX_GetOptionName);
    KORVAX_BIND(engine, KORVAX_MoveOptions);
    KORVAX_BIND(engine, KORVAX_GetLastError);

    // The target: a file of its own with a filter and a field.
    const std::string targetFile = folder + "mandant.dbd";
    KORVAX_DB fresh = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    FieldDesc field{};
    field.maxLength = -1;
    field.allowEmpty = field.allowDuplicates = 1;
    field.name = "Betrag";
    ASSERT_EQ(KORVAX_AddField(fresh, &field, -1, 1), 1);
    FilterPartDesc condition{};
    condition.fieldName = "Betrag";
    condition.op = 4;
    condition.value = "0";
    ASSERT_EQ(KORVAX_SetFilter(fresh, "Alt", &condition), 1);
    ASSERT_EQ(KORVAX_Save(fresh, targetFile.c_str()), 1);
    KORVAX_CloseDB(fresh);

    KORVAX_DB from = KORVAX_OpenDB(source.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    KORVAX_DB to = KORVAX_OpenDB(targetFile.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);

    // A handle that is no database: 0, error 1, nothing changed.
    KORVAX_DB bogus = reinterpret_cast<KORVAX_DB>(reinterpret_cast<char*>(to) + 8);
    EXPECT_EQ(KORVAX_MoveOptions(from, bogus), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_MoveOptions(bogus, to), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_NumOptions(to, KORVAX_OPTION_FILTER, 0), 1);
    // Onto itself: 1, nothing lost.
    EXPECT_EQ(KORVAX_MoveOptions(from, from), 1);
    EXPECT_EQ(KORVAX_NumOptions(from, KORVAX_OPTION_PRINT, 0), 2);

    EXPECT_EQ(KORVAX_MoveOptions(from, to), 1);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    // No explicit save: closing writes the target only when the move marked
    // it modified.
    ASSERT_EQ(KORVAX_CloseDB(to), 1);
    to = KORVAX_OpenDB(targetFile.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(to, nullptr);

    const auto everything = [&](KORVAX_DB db) {
        std::vector<std::string> seen;
        for (int32_t kind : {1, 2, 3, 5, 6, 7, 8, 10, 12}) {
            for (int32_t owner : {0, 7, 8, 9}) {
                const int32_t count = KORVAX_NumOptions(db, kind, owner);
                std::string line = std::to_string(kind) + "/" + std::to_string(owner) + ":";
                for (int32_t i = 0; i < count; ++i) {
                    int32_t isDefault = 0;
                    const char* name = KORVAX_GetOptionName(db, kind, i, owner, &isDefault, 0, 0, nullptr, nullptr);
                    line += std::string(name ? name : "<null>") + (isDefault ? "*" : "") + ",";
                }
                seen.push_back(line);
            }
        }
        return seen;
    };
    const std::vector<std::string> expected = everything(from);
    EXPECT_EQ(everything(to), expected);
    EXPECT_EQ(expected[0], "1/0:Meier,Schulze*,") << "the target's own filter is gone";
    EXPECT_EQ(expected[4], "2/0:Liste*,Etiketten,");
    EXPECT_EQ(expected[13], "5/7:A,B*,C,");
}

} // namespace
