#pragma once
// Import definitions (".imp" profile files) that read a text file as a
// linked table, and the write-back of such a database into its text file.
//
// Section ODBC_IMPORT keys read here: TXT_IMPORT_USE, DATASOURCE,
// IMPORT_TYPE, TXT_IMPORT_USECOLUMNS (default 1), TXT_IMPORT_USER_SEP
// (default ";"), TXT_IMPORT_SEPTYPE (0 tab, 1 ';', 2 ',', 3 blank, 4 the
// user separator; default 59), TXT_IMPORT_STRING_DELIM (first character).

#include <string>

namespace korvax {

class TDBManager;

struct TextImportProfile {
    std::string dataSource;  // engine path
    bool columnLine = true;  // TXT_IMPORT_USECOLUMNS: a header line only when false
    char separator = ';';
    char delimiter = '\0';   // none
};

// True when the definition reads an existing text file (".txt", ".csv",
// ".tab" or ".asc" at the end of its name, ignoring case) as a linked table
// (IMPORT_TYPE 3, TXT_IMPORT_USE set); the settings go to profile.
bool ReadTextImportProfile(const std::string& definitionPath, TextImportProfile& profile);

// The text of the database as its text source holds it: one line per entry
// of the default view in tree order (CR LF between lines), the category
// path, id and info columns when it holds categories. A value holding the
// separator or the delimiter is put in delimiters ('"' when there is none)
// with the delimiter doubled, so that the text reader reads back what was
// written. The key column holds the keys the file was read with; records
// without one, and categories, get keys above the highest.
std::string TextSourceBytes(TDBManager& db, bool columnLine, char delimiter, char separator);

// Replaces the target with those bytes through a temporary file in the same
// folder (an interrupted write keeps the old file); false when it fails.
bool WriteTextSource(TDBManager& db, const std::string& target, bool columnLine, char delimiter, char separator);

} // namespace korvax
