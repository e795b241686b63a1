/*
 * Turns a definition file or a bare text file path into a MergeDefinition, and converts between
 * the bytes of a text file and a TextTable. Both ways of getting a definition start from a default
 * one, so nothing of an earlier definition survives, even on failure. ReadTextTable and
 * WriteTextTable take separator and delimiter from the definition and share the same fallback
 * quote, so the quoting one writes is understood by the other.
 */
#include "korvax/odbc_merge/merge_definition.h"

#include <sys/stat.h>

#include "korvax/exchange/exchange_file.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace odbc_merge {

namespace {

constexpr const char* kSection = "ODBC_IMPORT";

// stat follows links, so a link to a regular file counts; a directory does not.
bool IsFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool ReadMergeDefinition(const std::string& path, MergeDefinition& definition, std::string& error)
{
    definition = MergeDefinition();
    definition.path = path;
    if (!IsFile(path)) {
        error = "Die Importdefinition " + path + " wurde nicht gefunden.";
        return false;
    }
    const auto text = [&](const char* key, const char* fallback = "") {
        return zlv::readProfileString(path, kSection, key, fallback);
    };
    const auto number = [&](const char* key, int fallback) { return zlv::readProfileInt(path, kSection, key, fallback); };
    definition.dataSource = text("DATASOURCE");
    definition.table = text("TABLE");
    definition.keyColumn = text("KEY_COLUMN");
    // A missing IMPORT_TYPE must stay distinct from an explicit 0, so the text is tested before
    // the number is read.
    definition.mode = text("IMPORT_TYPE").empty() ? -1 : number("IMPORT_TYPE", 0);
    definition.textFile = number("TXT_IMPORT_USE", 0) != 0;
    definition.firstLineNames = number("TXT_IMPORT_USECOLUMNS", 1) == 0;
    definition.separator = korvax::DefinitionSeparator(number("TXT_IMPORT_SEPTYPE", 59), text("TXT_IMPORT_USER_SEP", ";"));
    const std::string delimiter = text("TXT_IMPORT_STRING_DELIM");
    definition.delimiter = delimiter.empty() ? '\0' : delimiter[0];
    definition.mySql = number("MYSQL_USE", 0) != 0;
    // The numbering must have no gap: with COLUMN_1, COLUMN_2 and COLUMN_4 the loop ends at 3 and
    // the last name is not read.
    for (int i = 1;; ++i) {
        const std::string name = text(("COLUMN_" + std::to_string(i)).c_str());
        if (name.empty())
            break;
        definition.columnNames.push_back(name);
    }
    for (const std::string& field : zlv::profileKeyNames(path, "FIELDS"))
        definition.fieldLinks.emplace_back(field, zlv::readProfileString(path, "FIELDS", field, ""));
    // The checks follow the reading, so a refused definition is already filled. A MySQL definition
    // needs no DATASOURCE.
    if (definition.dataSource.empty() && !definition.mySql) {
        error = "Die Importdefinition nennt keine Datenquelle.";
        return false;
    }
    if (definition.mode > 3) {
        error = "Die Importdefinition nennt eine unbekannte Importart.";
        return false;
    }
    return true;
}

bool TextFileDefinition(const std::string& path, MergeDefinition& definition)
{
    definition = MergeDefinition();
    if (!korvax::IsTextFileName(path))
        return false;
    definition.path = path;
    definition.dataSource = path;
    definition.textFile = true;
    definition.firstLineNames = true;
    definition.separator = zlv::endsWithNoCase(path, ".tab") ? '\t' : ';';
    definition.delimiter = '"';
    return true;
}

bool ReadTextTable(const std::string& bytes, const MergeDefinition& definition, TextTable& table)
{
    table = TextTable();
    const char quote = definition.delimiter ? definition.delimiter : '"';
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> row;
    std::string cell;
    // cellStarted tells whether a quote may still open the cell; lineHasData keeps blank lines
    // from becoming rows. With ';' and '"' the line a;"b;""c" gives the two cells a and b;"c.
    bool inQuotes = false, cellStarted = false, lineHasData = false;
    const auto endCell = [&] {
        row.push_back(cell);
        cell.clear();
        cellStarted = false;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inQuotes) {
            if (c == quote) {
                if (i + 1 < bytes.size() && bytes[i + 1] == quote) {
                    cell += quote;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a cell, so 5" keeps its quote. Text after a
        // closing quote is appended: "ab"c gives abc.
        if (c == quote && !cellStarted) {
            inQuotes = cellStarted = lineHasData = true;
        } else if (c == definition.separator) {
            endCell();
            lineHasData = true;
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        } else if (c == '\n') {
            // An empty line makes no row, but a lone separator makes two empty cells and a lone ""
            // makes one.
            if (lineHasData || cellStarted || !cell.empty()) {
                endCell();
                lines.push_back(std::move(row));
            }
            // A moved-from vector has no specified content; clearing it makes row usable for the
            // next line.
            row.clear();
            lineHasData = false;
        } else {
            cell += c;
            cellStarted = lineHasData = true;
        }
    }
    // An unclosed quote fails the whole text. The table is still empty here, because names and
    // rows are handed over only below.
    if (inQuotes)
        return false;
    // Takes the last line when the text does not end in a line feed.
    if (lineHasData || cellStarted || !cell.empty()) {
        endCell();
        lines.push_back(std::move(row));
    }

    size_t first = 0;
    if (definition.firstLineNames && !lines.empty()) {
        table.names = lines[0];
        first = 1;
    } else {
        table.names = definition.columnNames;
    }
    // The widest line sets the width: the single name A and a row of three cells give the names A,
    // FELD2 and FELD3. Shorter rows are filled up with empty cells.
    size_t width = table.names.size();
    for (size_t i = first; i < lines.size(); ++i) width = std::max(width, lines[i].size());
    for (size_t i = table.names.size(); i < width; ++i) table.names.push_back("FELD" + std::to_string(i + 1));
    for (size_t i = first; i < lines.size(); ++i) {
        lines[i].resize(width);
        table.rows.push_back(std::move(lines[i]));
    }
    return true;
}

std::string WriteTextTable(const TextTable& table, const MergeDefinition& definition, bool namesLine)
{
    const char quote = definition.delimiter ? definition.delimiter : '"';
    const auto cell = [&](const std::string& text, std::string& out) {
        const bool needs = text.find(definition.separator) != std::string::npos || text.find(quote) != std::string::npos
                           || text.find_first_of("\r\n") != std::string::npos;
        // With a delimiter in the definition each cell is quoted; without one, just those that
        // ReadTextTable would otherwise split or misread. A quote inside is doubled: a"b becomes
        // "a""b".
        if (!needs && !definition.delimiter) {
            out += text;
            return;
        }
        out += quote;
        for (char c : text) {
            out += c;
            if (c == quote)
                out += quote;
        }
        out += quote;
    };
    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += definition.separator;
            cell(cells[i], out);
        }
        out += "\r\n";
    };
    if (namesLine)
        line(table.names);
    for (const auto& row : table.rows) line(row);
    return out;
}

} // namespace odbc_merge
