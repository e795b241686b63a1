/*
 * Builds the table of asset classes from its text file on first use, opens it later, and maps
 * account numbers between the two standard charts. OpenAfaTabelle decides between the table file
 * and the text; for the text it declares the fields, has ParseAfaTabelle cut the bytes into lines
 * and passes them to BuildAfaTabelle. That function adds the lines in file order and finds parents
 * among the entries already added, so the order of the text matters. The chart mapping works on a
 * constant list and needs no open table.
 */
#include "zelvaro/bookings/assets/afa_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/tokenizer.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {
namespace {

std::string Join(const std::vector<std::string>& words, size_t begin, size_t end)
{
    std::string text;
    for (size_t i = begin; i < end; ++i) {
        if (!text.empty()) text += ' ';
        text += words[i];
    }
    return text;
}

bool IsCategory(KORVAX_DB table, int32_t id)
{
    int32_t isCategory = 0;
    CategoryInfo info = EmptyCategoryInfo();
    info.isCategory = &isCategory;
    return theKorvaxApi.GetCategoryInfo(table, id, &info) == 1 && isCategory != 0;
}

void Set(KORVAX_DB table, int field, const std::string& value, int32_t id)
{
    theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
}

// The chapter of the longest prefix of the key that names one; the root
// when none does. Only the first entry with a prefix as its key counts.
int32_t ParentOf(KORVAX_DB table, const std::string& key)
{
    std::string current = key, shorter;
    while (ParentKey(current, shorter)) {
        // Classes store their key in the same field as chapters, so a hit must also be a category
        // before it can serve as a parent.
        int32_t found = -1;
        if (theKorvaxApi.HasDataMember(table, afafield::KAPITEL, shorter.c_str(), 0, 1, &found, -1) > 0 &&
            found != -1 && IsCategory(table, found))
            return found;
        current = shorter;
    }
    return -2;
}

std::vector<int32_t> Categories(KORVAX_DB table)
{
    int32_t count = 0;
    int32_t* ids = nullptr;
    std::vector<int32_t> out;
    if (theKorvaxApi.GetCategoryChildList(table, -2, 0, 0, 1, 0, &count, &ids, 1, nullptr, 0) == 1 && ids)
        out.assign(ids, ids + count);
    // The list belongs to the engine and goes back through its own call, also when the listing
    // reported a failure but set the pointer.
    if (ids) theKorvaxApi.GetCategoryDeleteChildList(ids);
    return out;
}

// SKR03 asset accounts and their SKR04 counterparts, -1 for none.
constexpr std::array<std::pair<long, long>, 49> kChartMap{{
    {15, 110},  {20, 120},  {25, 130},  {27, 135},  {30, -1},   {35, 150},  {65, 200},  {-1, 215},  {80, 230},
    {90, 240},  {100, 250}, {-1, 260},  {110, 270}, {111, 280}, {112, 285}, {113, -1},  {140, 300}, {-1, 330},
    {200, 400}, {210, 440}, {220, 460}, {240, 420}, {260, -1},  {280, 470}, {290, -1},  {299, -1},  {300, 500},
    {-1, 510},  {320, 520}, {350, 540}, {380, 560}, {400, 500}, {410, 500}, {420, 650}, {430, 640}, {440, 620},
    {450, -1},  {460, 660}, {480, 670}, {-1, 680},  {490, 690}, {498, -1},  {510, 820}, {525, 900}, {530, -1},
    {535, -1},  {540, 930}, {550, 940}, {570, 940},
}};

} // namespace

const zlv::TableSchema& AfaTableSchema()
{
    static const zlv::TableSchema schema{kAfaTableFile, {
        {afafield::KAPITEL, "KAPITEL", "Kapitel", KORVAX_FIELD_TEXT, 2, nullptr},
        {afafield::NAME, "NAME", "Name", KORVAX_FIELD_TEXT, 2, nullptr},
        {afafield::JAHRE, "JAHRE", "Jahre", KORVAX_FIELD_NUMBER, 0, nullptr},
        {afafield::KONTONUMMER_03, "KONTONUMMER_03", "Kontonummer03", KORVAX_FIELD_NUMBER, 0, nullptr},
        {afafield::KONTONUMMER_04, "KONTONUMMER_04", "Kontonummer04", KORVAX_FIELD_NUMBER, 0, nullptr},
        {afafield::BEWEGLICH, "BEWEGLICH", "Beweglich", KORVAX_FIELD_YESNO, 2, "1"},
    }, false};
    return schema;
}

// Cuts one level per call, so 3.1.2 gives 3.1 and then 3; ParentOf repeats it until no dot is
// left.
bool ParentKey(const std::string& key, std::string& parent)
{
    const size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    parent = key.substr(0, dot);
    return true;
}

std::vector<AfaTableLine> ParseAfaTabelle(const std::string& bytes)
{
    std::string text;
    const std::string source = zlv::isUtf8WithMultibyte(bytes) ? zlv::cp1252FromUtf8(bytes) : bytes;
    // Dropping carriage returns lets the comparison with END match in files with Windows line
    // ends; tabs become blanks so that one separator is enough below.
    text.reserve(source.size());
    for (char c : source)
        if (c != '\r') text += c == '\t' ? ' ' : c;

    std::vector<AfaTableLine> lines;
    bool part2 = false;
    c_StringTokenizer rows(text, '\n', true, true);
    for (const std::string& row : rows.Tokens()) {
        if (row == "END") {
            if (part2) break;
            part2 = true;
            continue;
        }
        std::string line = row;
        c_StringTokenizer split(line, ' ', true, true);
        std::vector<std::string> words;
        for (const std::string& w : split.Tokens())
            if (!w.empty()) words.push_back(w);
        // Key and name need at least two words. The check also guarantees that the index size() -
        // 2 in part 2 exists.
        if (words.size() < 2) continue;

        AfaTableLine entry;
        entry.part2 = part2;
        if (!part2) {
            entry.key = words.front();
            // The last word decides: "3.1 Computer 3" is a class with 3 years, "3.1 Computer" a
            // chapter. A chapter's name must therefore not end in a number.
            entry.chapter = !IsNumberText(words.back());
            if (entry.chapter) {
                entry.name = Join(words, 1, words.size());
            } else {
                entry.years = words.back();
                entry.name = Join(words, 1, words.size() - 1);
            }
        } else {
            // Part 2 is read from the right: "Personal Computer 3 6.1" gives key 6.1, 3 years and
            // the name Personal Computer. A line of two words ends up without a name and is
            // dropped below.
            entry.key = words.back();
            entry.years = words[words.size() - 2];
            entry.name = Join(words, 0, words.size() - 2);
        }
        // Words are not empty here, so the first character exists. In part 2 the key is the last
        // word, so the semicolon has to stand there.
        if (entry.key[0] == ';' || entry.name.empty()) continue;
        lines.push_back(std::move(entry));
    }
    return lines;
}

void BuildAfaTabelle(KORVAX_DB table, const std::vector<AfaTableLine>& lines)
{
    for (const AfaTableLine& line : lines) {
        // Searches the table as filled so far: a chapter must stand before its entries in the
        // text, or they land in a higher chapter or at the root.
        const int32_t parent = ParentOf(table, line.key);
        if (line.part2 &&
            theKorvaxApi.HasDataMember(table, afafield::NAME, line.name.c_str(), 0, 0, nullptr, -1) > 0)
            continue;
        if (line.chapter) {
            const int32_t id = theKorvaxApi.AddCategory(table, parent, line.name.c_str());
            if (id < 0) continue;
            // ParentOf finds chapters by this field, so the key must be stored before the next
            // line is handled.
            Set(table, afafield::KAPITEL, line.key, id);
        } else {
            const int32_t id =
                theKorvaxApi.AddRecord(table, parent, line.name.c_str(), 0, nullptr, -1, 1, nullptr);
            if (id < 0) continue;
            Set(table, afafield::KAPITEL, line.key, id);
            Set(table, afafield::NAME, line.name, id);
            Set(table, afafield::JAHRE, line.years, id);
        }
    }
    theKorvaxApi.SortCategories(table, 1, 0, 1, -2, 0, 0);
    for (int32_t category : Categories(table)) theKorvaxApi.SortCategories(table, 1, 0, 1, category, 0, 0);
}

KORVAX_DB OpenAfaTabelle(const std::string& templatesFolder)
{
    const std::string tablePath = templatesFolder + kAfaTableFile;
    // An existing table wins, so later changes of the text file have no effect while the table
    // file is there.
    if (FileExists(tablePath)) return theKorvaxApi.OpenDB(tablePath.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    const std::string textPath = templatesFolder + kAfaTextFile;
    if (!FileExists(textPath)) return nullptr;
    std::string bytes;
    // Read before the table is opened, so an unreadable text does not leave a new table file
    // behind.
    if (!zlv::readWholeFile(SystemPath(textPath), bytes)) return nullptr;
    KORVAX_DB table = theKorvaxApi.OpenDB(tablePath.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    if (!table) return nullptr;
    if (!zlv::AddSchemaFields(table, AfaTableSchema(), theKorvaxApi.KORVAX_AddField)) {
        theKorvaxApi.CloseDB(table);
        return nullptr;
    }
    BuildAfaTabelle(table, ParseAfaTabelle(bytes));
    return table;
}

// The -1 of the map marks a missing account and is never looked up.
long MapSKR03ToSKR04(long skr03)
{
    // Without this check -1 would match the pair {-1, 215} and return 215.
    if (skr03 < 0) return -1;
    for (const auto& [a, b] : kChartMap)
        if (a == skr03) return b;
    return -1;
}

long MapSKR04ToSKR03(long skr04)
{
    // Several SKR03 accounts share a counterpart and the first pair wins, so a round trip can
    // change the number: 400 maps to 500, and 500 maps back to 300.
    if (skr04 < 0) return -1;
    for (const auto& [a, b] : kChartMap)
        if (b == skr04) return a;
    return -1;
}

} // namespace zelvaro::bookings
