/*
 * Turns a database into delimited text and reads from a definition file how such a text is laid
 * out. ReadTextImportProfile yields the source path, separator and delimiter; TextSourceBytes
 * walks the entries in the order DefaultViewPaths gives and builds the whole text in memory;
 * WriteTextSource passes that on to be written. The name row and the entry rows share one column
 * order: the fields, then, if there is category data, the category levels, the id and the info
 * number. A change to one must be made in the other.
 */
#include "korvax/exchange/text_source.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"
#include "korvax/exchange/exchange_file.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace korvax {

namespace {

constexpr const char* kSection = "ODBC_IMPORT";

// One cell: in delimiters when asked or when the text holds the separator or
// the delimiter; delimiters inside are doubled.
std::string Cell(std::string_view text, char delimiter, char separator, bool delimited)
{
    // Without a delimiter a double quote stands in, but only where a cell needs it: with ';' as
    // separator, a;b becomes "a;b", while ab stays bare even if `delimited` is true.
    const char quote = delimiter ? delimiter : '"';
    const bool needs = text.find(separator) != std::string_view::npos || text.find(quote) != std::string_view::npos ||
                       text.find_first_of("\r\n") != std::string_view::npos;
    if (!needs && !(delimited && delimiter))
        return std::string(text);
    std::string out(1, quote);
    // With a double quote as delimiter, say "x" comes out as "say ""x""", the closing delimiter
    // following the doubled one.
    for (char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

// A record's key as the user's file holds it: a whole number, nothing else.
std::optional<int64_t> StoredKey(TDBManager& db, const TDBCategoryData& entry, const TDBFieldInfo& field)
{
    if (entry.isCategory)
        return std::nullopt;
    const std::string stored = TrimBlanks(db.GetValue(entry.id, field).value_or(std::string_view()));
    int64_t key = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), key);
    // from_chars stops at the first character that is no digit, so the end test turns down "12a";
    // a leading plus sign or a number beyond 64 bits fails through `error`. "-3" passes.
    if (stored.empty() || error != std::errc() || end != stored.data() + stored.size())
        return std::nullopt;
    return key;
}

bool TextLike(int16_t type)
{
    return type == kTypeText || type == kTypeDateTime || type == kTypeDate || type == kTypeTime;
}

} // namespace

bool ReadTextImportProfile(const std::string& definitionPath, TextImportProfile& profile)
{
    if (!FileExists(definitionPath))
        return false;
    const std::string file = NativePath(definitionPath);
    if (zlv::readProfileInt(file, kSection, "TXT_IMPORT_USE", 0) == 0)
        return false;
    const std::string source = zlv::readProfileString(file, kSection, "DATASOURCE", "").substr(0, 259);
    if (source.empty() || !FileExists(source))
        return false;
    if (!IsTextFileName(source) || zlv::readProfileInt(file, kSection, "IMPORT_TYPE", 0) != 3)
        return false;
    // The profile is touched only from here on, after every test has passed; on a false return it
    // still holds what the caller put in.
    profile.dataSource = source;
    profile.columnLine = zlv::readProfileInt(file, kSection, "TXT_IMPORT_USECOLUMNS", 1) != 0;
    const std::string user = zlv::readProfileString(file, kSection, "TXT_IMPORT_USER_SEP", ";");
    profile.separator = DefinitionSeparator(zlv::readProfileInt(file, kSection, "TXT_IMPORT_SEPTYPE", 59), user);
    const std::string delimiter = zlv::readProfileString(file, kSection, "TXT_IMPORT_STRING_DELIM", "");
    // Only the first character counts, and '\0' stands for no delimiter, as Cell expects.
    profile.delimiter = delimiter.empty() ? '\0' : delimiter[0];
    return true;
}

std::string TextSourceBytes(TDBManager& db, bool columnLine, char delimiter, char separator)
{
    const EntryPaths tree = DefaultViewPaths(db);
    const std::vector<TDBCategoryData*>& entries = tree.entries;
    const std::vector<std::vector<int32_t>>& paths = tree.paths;
    const size_t deepest = tree.deepest;
    const bool categories = db.HasCategoryData();
    const std::string sep(1, separator);
    std::string out;
    // A database without entries gives an empty text, with no name row either.
    if (!columnLine && !entries.empty()) {
        for (int32_t f = 0; f < db.FieldCount(); ++f)
            out += (f ? sep : "") + Cell(db.Field(f)->name, delimiter, separator, false);
        if (categories) {
            out += sep;
            // Levels count from 0 and include `deepest`, the names from 1: with deepest at 1 the
            // columns are CATEGORY_1 and CATEGORY_2.
            for (size_t level = 0; level <= deepest; ++level)
                out += "CATEGORY_" + std::to_string(level + 1) + sep;
            out += "BALTRUNE_ID" + sep + "BALTRUNE_INFO";
        }
        out += "\r\n";
    }
    // The key column keeps the keys the file gave; an entry without one gets
    // one above them all, never an engine id that may be a user's key.
    TDBFieldInfo* keyField = nullptr;
    // With no key column set the loop does not run, keyField stays null and every field is written
    // as an ordinary one.
    for (int32_t f = 0; f < db.FieldCount() && !db.SqlLink().keyColumn.empty(); ++f)
        if (zlv::equalsNoCase(db.Field(f)->name, db.SqlLink().keyColumn))
            keyField = db.Field(f);
    // All keys are read before any row is written, since a new number could otherwise meet a key
    // further down. With stored keys 4 and 9, nextKey becomes 10 and two entries without a key get
    // 10 and 11.
    int64_t nextKey = 0;
    if (keyField)
        for (const TDBCategoryData* entry : entries)
            if (const auto key = StoredKey(db, *entry, *keyField))
                nextKey = std::max(nextKey, *key + 1);

    std::string shown;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TDBCategoryData& entry = *entries[i];
        for (int32_t f = 0; f < db.FieldCount(); ++f) {
            TDBFieldInfo* field = db.Field(f);
            if (f)
                out += sep;
            if (field == keyField) {
                const auto key = StoredKey(db, entry, *field);
                // Category entries have no stored key, so they use up new numbers too. The numbers
                // go into the text only; the database is not changed here.
                out += std::to_string(key ? *key : nextKey++);
                continue;
            }
            const std::string stored(entry.isCategory ? std::string_view()
                                                      : db.GetValue(entry.id, *field).value_or(std::string_view()));
            // Text and date types go out in their stored form and ask for delimiters; other types
            // go through their display string and get them only where Cell finds a need.
            if (TextLike(field->Type())) {
                out += Cell(stored, delimiter, separator, true);
                continue;
            }
            // Category entries skip the call below, so without this they would repeat the text
            // left from an earlier cell.
            shown.clear();
            if (!entry.isCategory)
                TDataTypeInfo::CreateDisplayString(field, stored, shown, false, false, &db);
            out += Cell(shown, delimiter, separator, false);
        }
        if (categories) {
            out += sep;
            // Every level writes its separator even when the entry's path is shorter, which keeps
            // the id and info number in their columns. With deepest at 1, a path of one name gives
            // the name, an empty cell, then the id.
            for (size_t level = 0; level <= deepest; ++level) {
                if (level < paths[i].size()) {
                    const char* name = db.GetEntryName(paths[i][level], false);
                    out += Cell(name ? name : "", delimiter, separator, true);
                }
                out += sep;
            }
            out += std::to_string(entry.id) + sep + std::to_string(EntryInfo(db, entry, paths[i].size()));
        }
        // Line breaks stand between rows, so the text does not end in an empty line.
        if (i + 1 < entries.size())
            out += "\r\n";
    }
    return out;
}

bool WriteTextSource(TDBManager& db, const std::string& target, bool columnLine, char delimiter, char separator)
{
    // The text is complete before WriteEngineFile is called, so an exception while building it
    // leaves the target as it was.
    return WriteEngineFile(target, TextSourceBytes(db, columnLine, delimiter, separator));
}

} // namespace korvax
