/*
 * Exercises the INI reading and writing and two users of it, the profile store and the regional
 * settings, on files in a temporary folder. Expected file contents are compared byte for byte,
 * because a write must leave comments, blank lines and the order of the other lines alone. One
 * test installs a fault-injecting file layer for the length of a single write and takes it out
 * again before reading.
 */
#include "platform/ini_file.h"
#include "platform/atomic_file.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "platform/fault_file_layer.h"
#include "test_folder.h"

#include <gtest/gtest.h>

namespace {

// Section and key are matched without regard to case, and the first match wins. Blanks around a
// value are trimmed before the quotes come off, so " padded " keeps its inner blanks while GUID
// loses its trailing one.
TEST(IniFile, ReadsAsGetPrivateProfileString)
{
    TestFolder folder;
    const auto ini = folder.write("a.ini",
        "; comment\r\n[MAIN]\r\nGUID = {abc} \r\nQuoted=\" padded \"\r\nNum=42abc\r\nHex=0x1F\r\n"
        "[calc]\r\nUSE_MATH_FNC=0\r\n[Main]\r\nGUID=second section\r\n");
    struct Case { const char* section; const char* key; const char* expected; };
    const Case cases[] = {
        {"MAIN", "GUID", "{abc}"},
        {"main", "guid", "{abc}"},          // case-insensitive, first section wins
        {"MAIN", "Quoted", " padded "},     // one pair of quotes is taken off
        {"CALC", "USE_MATH_FNC", "0"},
        {"MAIN", "missing", "dflt"},
        {"nosection", "GUID", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zlv::readProfileString(ini, c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    // The number is read from the start of the text: 42abc gives 42 and 0x1F gives 31. Text
    // without leading digits, such as {abc}, gives the default, here 7.
    EXPECT_EQ(zlv::readProfileInt(ini, "MAIN", "Num", -1), 42);
    EXPECT_EQ(zlv::readProfileInt(ini, "MAIN", "Hex", -1), 31);
    EXPECT_EQ(zlv::readProfileInt(ini, "MAIN", "GUID", 7), 7);
    EXPECT_EQ(zlv::readProfileString(folder.file("none.ini"), "MAIN", "GUID", "d"), "d");
}

TEST(IniFile, WritesKeepTheRestOfTheFile)
{
    TestFolder folder;
    const auto ini = folder.write("b.ini", "[A]\r\nx=1\r\n; keep me\r\n\r\n[B]\r\ny=2\r\n");
    // The key is found as x although X is asked for, and the line keeps its old spelling.
    ASSERT_TRUE(zlv::writeProfileString(ini, "a", "X", std::string("10")));
    // A new key goes behind the section's last line that is not blank, here the comment, so the
    // empty line before [B] still separates the sections.
    ASSERT_TRUE(zlv::writeProfileString(ini, "A", "z", std::string("3")));
    ASSERT_TRUE(zlv::writeProfileString(ini, "C", "w", std::string("4")));
    // nullopt removes the key's line; the section header stays, which is why B is still among the
    // names below.
    ASSERT_TRUE(zlv::writeProfileString(ini, "B", "y", std::nullopt));
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(ini, bytes));
    EXPECT_EQ(bytes, "[A]\r\nx=10\r\n; keep me\r\nz=3\r\n\r\n[B]\r\n\r\n[C]\r\nw=4\r\n");
    EXPECT_EQ(zlv::profileSectionNames(ini), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(zlv::profileKeyNames(ini, "a"), (std::vector<std::string>{"x", "z"}));
    ASSERT_TRUE(zlv::deleteProfileSection(ini, "b"));
    EXPECT_EQ(zlv::profileSectionNames(ini), (std::vector<std::string>{"A", "C"}));
}

// The new text goes to another file first and takes the old one's place only with the rename, so a
// failure there leaves the old value readable.
TEST(IniFile, AWriteThatFailsInTheFileLayerKeepsTheOldFile)
{
    TestFolder folder;
    const auto ini = folder.write("a.ini", "[MAIN]\r\nKey=old\r\n");
    zlv::test::FaultFileLayer layer;
    layer.Arm(5, zlv::test::FaultFileLayer::Mode::Fail);   // the rename
    zlv::installFileLayer(&layer);
    const bool written = zlv::writeProfileString(ini, "MAIN", "Key", "new");
    // The layer is a local object, so it is taken out before the function ends and before the read
    // below, which has to go through the system's layer.
    zlv::installFileLayer(nullptr);
    EXPECT_FALSE(written);
    // Nothing that counts as a step follows the failed rename. Remove is not counted, so clearing
    // away the temporary file does not show here.
    EXPECT_EQ(layer.Steps(), 5);
    EXPECT_EQ(zlv::readProfileString(ini, "MAIN", "Key", ""), "old");
}

// A line break in the value, a closing bracket in the section or an equals sign in the key would
// change how the file is read back, so each write is refused and no section comes into being.
TEST(IniFile, RefusesTextsThatWouldAddLines)
{
    TestFolder folder;
    const auto ini = folder.file("c.ini");
    EXPECT_FALSE(zlv::writeProfileString(ini, "A", "k", std::string("v\n[Evil]\nk=1")));
    EXPECT_FALSE(zlv::writeProfileString(ini, "A]x", "k", std::string("v")));
    EXPECT_FALSE(zlv::writeProfileString(ini, "A", "k=1", std::string("v")));
    EXPECT_TRUE(zlv::profileSectionNames(ini).empty());
}

TEST(IniFile, SeveralWritesReachTheFileTogetherOrNotAtAll)
{
    TestFolder folder;
    const auto ini = folder.write("d.ini", "[A]\r\nx=1\r\n");
    // z joins section A although a write to B stands between, and removing the absent key w is no
    // failure.
    ASSERT_TRUE(zlv::writeProfileStrings(ini, {{"A", "x", "2"}, {"B", "y", "3"}, {"A", "z", "4"}, {"A", "w", std::nullopt}}));
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(ini, bytes));
    EXPECT_EQ(bytes, "[A]\r\nx=2\r\nz=4\r\n\r\n[B]\r\ny=3\r\n");

    // One refused value keeps every other write of the batch out as well.
    EXPECT_FALSE(zlv::writeProfileStrings(ini, {{"A", "x", "5"}, {"A", "bad", "a\nb"}}));
    EXPECT_EQ(zlv::readProfileString(ini, "A", "x", ""), "2");

    // A missing file is made even by a batch that writes nothing.
    const auto fresh = folder.file("fresh.ini");
    ASSERT_TRUE(zlv::writeProfileStrings(fresh, {}));
    EXPECT_TRUE(zlv::readWholeFile(fresh, bytes));
    EXPECT_EQ(bytes, "");
}

TEST(ProfileStore, KeepsValuesPerKeyPath)
{
    TestFolder folder;
    // The folder "sub" does not exist yet, so the store has to make it for the first write to
    // succeed.
    zlv::ProfileStore store(folder.file("sub/registry.ini"));
    EXPECT_EQ(store.readString("ZLV_MANDANT", "DATAPATH", "none"), "none");
    ASSERT_TRUE(store.writeString("ZLV_MANDANT", "DATAPATH", "/data/"));
    ASSERT_TRUE(store.writeInt("BUCHEN_Muster GmbH", "STAPEL", 1));
    // Key path and value name are matched without regard to case, here and in the hasValue check
    // below.
    EXPECT_EQ(store.readString("zlv_mandant", "datapath"), "/data/");
    EXPECT_EQ(store.readInt("BUCHEN_Muster GmbH", "STAPEL"), 1);
    EXPECT_TRUE(store.hasValue("ZLV_MANDANT", "DataPath"));
    ASSERT_TRUE(store.deleteValue("ZLV_MANDANT", "DATAPATH"));
    EXPECT_FALSE(store.hasValue("ZLV_MANDANT", "DATAPATH"));
}

// Without a file the settings are German. Values from [intl] replace them one by one, and only the
// first character of a separator counts, so "::" gives ':'.
TEST(RegionalSettings, GermanDefaultsAndIntlOverride)
{
    TestFolder folder;
    const auto none = zlv::readRegionalSettings(folder.file("missing.ini"));
    EXPECT_EQ(none.decimalSeparator, ',');
    EXPECT_EQ(none.thousandSeparator, '.');
    EXPECT_EQ(none.dateSeparator, '.');
    EXPECT_EQ(none.timeSeparator, ':');
    EXPECT_TRUE(zlv::isGermanLanguage(none.languageId));

    const auto ini = folder.write("win.ini", "[intl]\nsDecimal=.\nsThousand=,\nsDate=/\nsTime=::\nsLanguage=ENU\n");
    const auto en = zlv::readRegionalSettings(ini);
    EXPECT_EQ(en.decimalSeparator, '.');
    EXPECT_EQ(en.thousandSeparator, ',');
    EXPECT_EQ(en.dateSeparator, '/');
    EXPECT_EQ(en.timeSeparator, ':');
    EXPECT_EQ(en.languageId, 1033);
    EXPECT_FALSE(zlv::isGermanLanguage(en.languageId));
    // These are the German language ids of several countries. They share the low ten bits, 7 (1031
    // is 0x407, 2055 is 0x807), while 1033 is 0x409 and has 9 there.
    for (int id : {1031, 2055, 3079, 4103, 5127}) EXPECT_TRUE(zlv::isGermanLanguage(id));

    zlv::setRegionalSettings(&en);
    EXPECT_EQ(zlv::regionalSettings().decimalSeparator, '.');
    zlv::RegionalSettings german;
    // Puts the German defaults back in force, as the settings are shared by the whole process.
    zlv::setRegionalSettings(&german);
    EXPECT_EQ(zlv::regionalSettings().decimalSeparator, ',');
}

} // namespace
