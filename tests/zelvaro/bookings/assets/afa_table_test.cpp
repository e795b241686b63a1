// The depreciation table: the text file's lines (parts, chapters and
// classes, comments, skipped lines), the tree built from them in the
// engine, opening from either file, and the SKR03/SKR04 asset account map.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "asset_fixture.h"
#include "platform/file_lookup.h"
#include "platform/temp_files.h"
#include "zelvaro/bookings/assets/afa_plan.h"
#include "zelvaro/bookings/assets/afa_table.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;

// Part one has the key first and the years last, and a line without years is a chapter; after the
// first "END" the order is name, years, key, and the second "END" stops the reading. Five lines
// remain: "Einwort" is a single word, "3.3 7" and "7 3.9" have no name, and the key of "Registrier
// kassen" starts with a semicolon.
TEST(AfaTableText, LinesOfBothParts)
{
    // The literals are split after some \x escapes because an escape takes in every hex digit that
    // follows: "\xE4" directly before "f" would be read as one longer number.
    const std::string text =
        "3 Betriebs- und Gesch\xE4" "ftsausstattung\r\n"
        "3.1   B\xFC" "rom\xF6" "bel  13\r\n"
        "\r\n\n"
        ";3.2 Auskommentiert 5\n"
        "Einwort\n"
        "3.3 7\n"
        "3.4 Kassen\tund Waagen 6\n"
        "END\n"
        "Kassen 6 3.4\n"
        "Registrier kassen 8 ;3\n"
        "7 3.9\n"
        "Schreibmaschinen 9 3\n"
        "END\n"
        "Danach 5 3\n";
    const std::vector<AfaTableLine> lines = ParseAfaTabelle(text);
    struct Expect {
        bool chapter, part2;
        const char *key, *name, *years;
    } expected[] = {
        {true, false, "3", "Betriebs- und Gesch\xE4" "ftsausstattung", ""},
        {false, false, "3.1", "B\xFC" "rom\xF6" "bel", "13"},
        {false, false, "3.4", "Kassen und Waagen", "6"},
        {false, true, "3.4", "Kassen", "6"},
        {false, true, "3", "Schreibmaschinen", "9"},
    };
    // Guards the loop, which reads expected by the same index. The third entry also shows that a
    // tab inside a name becomes a blank.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].chapter, expected[i].chapter) << i;
        EXPECT_EQ(lines[i].part2, expected[i].part2) << i;
        EXPECT_EQ(lines[i].key, expected[i].key) << i;
        EXPECT_EQ(lines[i].name, expected[i].name) << i;
        EXPECT_EQ(lines[i].years, expected[i].years) << i;
    }
}

TEST(AfaTableText, Utf8FileReadAsItsCharacters)
{
    // The name is kept in Windows-1252 whichever encoding the file has: the two bytes C3 BC come
    // out as the single byte FC.
    const std::vector<AfaTableLine> lines = ParseAfaTabelle("3.1 B\xC3\xBCrom\xC3\xB6" "bel 13\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "B\xFC" "rom\xF6" "bel");
    // Not UTF-8: the bytes stay (Windows-1252).
    EXPECT_EQ(ParseAfaTabelle("3.1 B\xFC" "ro 13")[0].name, "B\xFC" "ro");
}

TEST(AfaTableText, ParentKeys)
{
    // The parent key is what stands before the last dot, and there is none without a dot or with
    // nothing before it. That is why "..5" has the parent "." while ".5" has none.
    std::string parent;
    EXPECT_TRUE(ParentKey("3.1.2", parent));
    EXPECT_EQ(parent, "3.1");
    EXPECT_TRUE(ParentKey("3.1", parent));
    EXPECT_EQ(parent, "3");
    EXPECT_FALSE(ParentKey("3", parent));
    EXPECT_FALSE(ParentKey(".5", parent));
    EXPECT_TRUE(ParentKey("..5", parent));
    EXPECT_EQ(parent, ".");
}

TEST(AfaTableMap, BothDirections)
{
    struct Case {
        long from, to;
    };
    // -1 means no counterpart, and zero, negative and unknown numbers give it too. Several SKR03
    // accounts share one SKR04 account, so going there and back need not return the start: 400
    // becomes 500, and 500 becomes 300.
    for (const Case& c : {Case{15, 110}, Case{30, -1}, Case{400, 500}, Case{570, 940}, Case{113, -1}, Case{0, -1},
                          Case{-1, -1}, Case{9999, -1}})
        EXPECT_EQ(MapSKR03ToSKR04(c.from), c.to) << c.from;
    // The first of several pairs wins: 500 belongs to 300, 400 and 410.
    for (const Case& c : {Case{500, 300}, Case{940, 550}, Case{110, 15}, Case{215, -1}, Case{330, -1},
                          Case{0, -1}, Case{-1, -1}})
        EXPECT_EQ(MapSKR04ToSKR03(c.from), c.to) << c.from;
}

// Opens the table from a folder the test controls and reads it back through the engine. The folder
// must end in a slash, since WriteText appends the file name directly.
class AfaTableBuild : public AssetCompanyTest {
protected:
    void WriteText(const std::string& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the table is opened from it. Binary mode keeps the line ends as given.
        std::ofstream(zlv::fileSystemName(folder + kAfaTextFile), std::ios::binary) << bytes;
    }
    // Title of an entry and the title of its parent ("" for the root).
    static std::string Title(KORVAX_DB t, int32_t id)
    {
        char name[260] = {};
        CategoryInfo info = EmptyCategoryInfo();
        info.name = name;
        info.nameSize = sizeof name;
        theKorvaxApi.GetCategoryInfo(t, id, &info);
        return name;
    }
    static int32_t Parent(KORVAX_DB t, int32_t id)
    {
        // -1 stands for the top level here, as the check of chapter 3 expects. Test the id itself
        // before asking for its parent.
        int32_t parent = -1;
        CategoryInfo info = EmptyCategoryInfo();
        info.parent = &parent;
        theKorvaxApi.GetCategoryInfo(t, id, &info);
        return parent;
    }
    static int32_t Find(KORVAX_DB t, int field, const char* value)
    {
        int32_t found = -1;
        theKorvaxApi.HasDataMember(t, field, value, 0, 1, &found, -1);
        return found;
    }
    std::string folder;
};

TEST_P(AfaTableBuild, TreeFromTheTextFile)
{
    folder = zlv::engineName(data) + "/";
    EXPECT_EQ(OpenAfaTabelle(folder), nullptr);   // neither file: no table, nothing reported
    EXPECT_TRUE(ui.messages.empty());
    // The order is mixed on purpose of the checks below: chapter 4 precedes 3 and "Zubeh\xF6r"
    // precedes "Anlagen", so a table that merely kept the file's order would fail the sorting
    // check. These two have no years and are therefore chapters, although they lie below chapter
    // 3.
    WriteText("4 Fahrzeuge\n"
              "4.2 Pkw 6\n"
              "3 Betriebs- und Gesch\xE4" "ftsausstattung\n"
              "3.9 Zubeh\xF6r\n"
              "3.5 Anlagen\n"
              "3.1.2 Tische 13\n"          // no chapter 3.1: below 3
              "3.1 B\xFC" "rom\xF6" "bel 13\n"
              "3.1.3 Regale 10\n"          // 3.1 is a class, not a chapter: below 3
              "END\n"
              "Kassen 6 3.4\n"
              "Kassen 7 4\n"              // the name is there already
              "Anh\xE4nger 11 4.1\n"
              "END\n");
    KORVAX_DB t = OpenAfaTabelle(folder);
    ASSERT_NE(t, nullptr);
    const int32_t chapter3 = Find(t, afafield::KAPITEL, "3");
    const int32_t chapter4 = Find(t, afafield::KAPITEL, "4");
    ASSERT_GE(chapter3, 0);
    ASSERT_GE(chapter4, 0);
    EXPECT_EQ(Title(t, chapter3), "Betriebs- und Gesch\xE4" "ftsausstattung");
    // A chapter carries its text as title only and leaves the NAME field empty, so a search by
    // NAME finds classes and a chapter has to be found by its key.
    EXPECT_EQ(Value(t, afafield::NAME, chapter3), "");
    EXPECT_EQ(Parent(t, chapter3), -1);
    // "Kassen" has the key 3.4, for which no chapter exists, so it moves up to chapter 3. It keeps
    // the 6 years of its first line; the later one with 7 years and key 4 is dropped.
    struct Expect {
        const char* name;
        int32_t parent;
        const char* years;
        const char* key;
    } classes[] = {{"Tische", chapter3, "13", "3.1.2"}, {"B\xFC" "rom\xF6" "bel", chapter3, "13", "3.1"},
                   {"Regale", chapter3, "10", "3.1.3"},   {"Pkw", chapter4, "6", "4.2"},
                   {"Kassen", chapter3, "6", "3.4"},      {"Anh\xE4nger", chapter4, "11", "4.1"}};
    for (const Expect& e : classes) {
        const int32_t id = Find(t, afafield::NAME, e.name);
        ASSERT_GE(id, 0) << e.name;
        EXPECT_EQ(Parent(t, id), e.parent) << e.name;
        EXPECT_EQ(Title(t, id), e.name);
        EXPECT_EQ(Value(t, afafield::JAHRE, id), e.years) << e.name;
        EXPECT_EQ(Value(t, afafield::KAPITEL, id), e.key) << e.name;
        EXPECT_EQ(Value(t, afafield::BEWEGLICH, id), "1") << e.name;
        EXPECT_EQ(Value(t, afafield::KONTONUMMER_03, id), "") << e.name;
    }
    // "Kassen" once only.
    zlv::IdList all;
    ASSERT_TRUE(zlv::ListEntries(t, nullptr, all));
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [&](int32_t id) { return Value(t, afafield::NAME, id) == "Kassen"; }),
              1);
    // The chapters of every level sorted ascending by title, classes kept in front.
    auto titlesBelow = [&](int32_t parent) {
        zlv::IdList list;
        zlv::ListEntries(t, nullptr, list, 3, parent, false);
        std::vector<std::string> titles;
        for (int32_t id : list) titles.push_back(Title(t, id));
        return titles;
    };
    // -2 lists the top level in this call, whereas Parent reports the same level as -1.
    EXPECT_EQ(titlesBelow(-2), (std::vector<std::string>{"Betriebs- und Gesch\xE4" "ftsausstattung", "Fahrzeuge"}));
    // The four classes stand in the order of the text file, not sorted; only the two chapters
    // behind them are in order of title.
    EXPECT_EQ(titlesBelow(chapter3), (std::vector<std::string>{"Tische", "B\xFC" "rom\xF6" "bel", "Regale",
                                                               "Kassen", "Anlagen", "Zubeh\xF6r"}));
    theKorvaxApi.CloseDB(t);

    // The table is kept: a changed text file no longer matters.
    WriteText("9 Anderes\n");
    t = OpenAfaTabelle(folder);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(Find(t, afafield::NAME, "Pkw"), 0);
    EXPECT_LT(Find(t, afafield::KAPITEL, "9"), 0);
    theKorvaxApi.CloseDB(t);
}

// The shipped text reaches the templates folder of the data folder with
// the program's other templates, and the register's table is built from it:
// every line is used, every class has a useful life the plan takes.
TEST_P(AfaTableBuild, ShippedTableIsFoundInTheTemplatesFolder)
{
    std::ifstream shipped(std::string(ZLV_PROGRAM_DIR) + "/Vorlagen/" + kAfaTextFile, std::ios::binary);
    ASSERT_TRUE(shipped);
    const std::string bytes{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
    size_t entryLines = 0;
    // Counts the entry lines without the parser, so a line the parser skips makes the two counts
    // differ. The min covers a last line without a line feed, where find returns npos. A carriage
    // return would stay on the line and make "END" count as an entry, so the count relies on plain
    // line feeds.
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line[0] != ';' && line != "END") ++entryLines;
        at = end + 1;
    }
    const std::vector<AfaTableLine> lines = ParseAfaTabelle(bytes);
    EXPECT_EQ(lines.size(), entryLines);
    EXPECT_GE(lines.size(), 40u);
    // Chapters are left out because their years are empty, and std::stol throws on an empty
    // string.
    for (const AfaTableLine& line : lines)
        if (!line.chapter) {
            EXPECT_TRUE(IsValidUsefulLife(std::stol(line.years))) << line.name;
        }

    // The company is opened first because the templates path is then read from theGlobal.
    OpenCompany(0);
    KORVAX_DB t = OpenAfaTabelle(theGlobal.m_VorlagenPath);
    ASSERT_NE(t, nullptr);
    struct Expect {
        const char* name;
        const char* years;
        const char* chapter;
    } classes[] = {
        {"B\xFC" "rom\xF6" "bel", "13", "Betriebs- und Gesch\xE4" "ftsausstattung"},
        {"Personenkraftwagen und Kombiwagen", "6", "Fahrzeuge"},
        {"Personalcomputer, Notebooks und ihre Peripherieger\xE4te", "3", "B\xFC" "romaschinen und Kommunikation"},
        {"Betriebsgeb\xE4ude (3 % nach \xA7 7 Abs. 4 EStG)", "33", "Geb\xE4ude und immaterielle Wirtschaftsg\xFCter"},
        {"Umz\xE4unungen aus Holz", "5", "Au\xDF" "enanlagen"},
    };
    for (const Expect& e : classes) {
        const int32_t id = Find(t, afafield::NAME, e.name);
        ASSERT_GE(id, 0) << e.name;
        EXPECT_EQ(Value(t, afafield::JAHRE, id), e.years) << e.name;
        EXPECT_EQ(Title(t, Parent(t, id)), e.chapter) << e.name;
    }
    theKorvaxApi.CloseDB(t);
}

// The fixture needs an int parameter, but these tests never read it, so one value is enough.
INSTANTIATE_TEST_SUITE_P(Engine, AfaTableBuild, testing::Values(0));

} // namespace
} // namespace zlvtest
