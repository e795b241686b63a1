#pragma once
// The depreciation table (AfA-Tabelle): asset classes in chapters, each with
// its useful life, its asset account in SKR03 and SKR04 and whether it is
// movable. One engine table "AfA-Tabelle.dbd" in the templates folder serves
// every company; it is built once from the text file "AfA-Tabelle.txt"
// beside it.
//
// The text file: lines of words separated by blanks. In part 1 a line is
// "key name..." (a chapter) or "key name... years" (a class); a line "END"
// starts part 2, whose lines are "name... years key" (always classes); a
// second "END" ends the file. A key starting with ";" comments its line out.
// The parent of an entry is the chapter of the longest prefix of its key cut
// at "." (3.1.2 -> 3.1 -> 3), else the root.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "zelvaro/data/company_schema.h"

namespace zelvaro::bookings {

// Field indexes of "AfA-Tabelle.dbd".
namespace afafield {
inline constexpr int KAPITEL = 0, NAME = 1, JAHRE = 2, KONTONUMMER_03 = 3, KONTONUMMER_04 = 4, BEWEGLICH = 5;
}
const zlv::TableSchema& AfaTableSchema();

inline constexpr const char* kAfaTableFile = "AfA-Tabelle.dbd";
inline constexpr const char* kAfaTextFile = "AfA-Tabelle.txt";

// One usable line of the text file.
struct AfaTableLine {
    bool chapter = false;
    bool part2 = false;
    std::string key;
    std::string name;    // words joined with one blank
    std::string years;   // as written; empty for a chapter
};

// The usable lines of the file's bytes (Windows-1252; a file in UTF-8 is
// converted first). Comments, lines of fewer than two words, lines without
// a name and everything after the second "END" are left out.
std::vector<AfaTableLine> ParseAfaTabelle(const std::string& bytes);

// The key cut at its last "." (a "." in the first place does not count);
// false when there is nothing to cut.
bool ParentKey(const std::string& key, std::string& parent);

// Adds the lines to an open table with the table's fields: chapters as
// categories, classes as records, below the chapter of their key (a class
// of part 2 whose name is in the table already is left out), then sorts
// every level ascending.
void BuildAfaTabelle(KORVAX_DB table, const std::vector<AfaTableLine>& lines);

// The table of the templates folder (with its trailing separator): opened
// when "AfA-Tabelle.dbd" exists, else built from "AfA-Tabelle.txt", else
// none (nullptr).
KORVAX_DB OpenAfaTabelle(const std::string& templatesFolder);

// The counterpart of an asset account in the other standard chart: the
// first pair of the map with that number; -1 when none.
long MapSKR03ToSKR04(long skr03);
long MapSKR04ToSKR03(long skr04);

} // namespace zelvaro::bookings
