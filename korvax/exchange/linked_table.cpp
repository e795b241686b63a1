/*
 * Carries changes made in a database over to the outside SQL table or text source it is linked to.
 * A single hook object does the writing: each of its methods reads the link from db.SqlLink(),
 * picks the MySQL or the ODBC helper library by link.mySql, and reports a failure in a message box
 * when it has a window. Connection 0 means that no table is linked, and the writing methods then
 * count as done. CloseSource writes the text source back and runs SyncLinkedTree, which stores the
 * category tree as columns through the database's own Sql calls. It still needs the open
 * connection, so it has to run before ReleaseConnection.
 */
#include "korvax/exchange/linked_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "korvax/base/path_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"
#include "korvax/core/frame.h"
#include "korvax/core/hooks.h"
#include "korvax/core/node_tree.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/exchange_operations.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/exchange/text_source.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

constexpr int32_t kBufferSize = 1024;
// The ODBC type codes SQL_VARCHAR and SQL_INTEGER, given to the columns that SyncLinkedTree adds
// itself.
constexpr int16_t kSqlVarchar = 12;
constexpr int16_t kSqlInteger = 4;

// The error buffer every call gets, zeroed before each.
struct ErrorBuffer {
    char text[kBufferSize];
    ErrorBuffer() { Clear(); }
    // Zeroing the whole buffer is what makes Empty() reliable: after a call, a first byte other
    // than zero means that the library wrote a text.
    void Clear() { std::memset(text, 0, sizeof text); }
    char* Data() { return text; }
    bool Empty() const { return text[0] == '\0'; }
};

// Without an owner window nothing is shown. A caller that passes no window learns of a failure
// from the return value alone.
void Show(void* owner, const char* text, const char* caption)
{
    if (owner)
        zlv::ui().messageBox(text, caption, zlv::MessageIcon::Information, zlv::MessageButtons::Ok, owner);
}

// The word that tells the library how to treat a value. MySQL links tell date, time and both
// together apart, while ODBC links get "date" for all three. Other types, numbers among them, give
// an empty word. UpdateValue also compares the result with "text" to decide whether to read the
// value back.
const char* ValueType(const TDBManager& db, const TDBFieldInfo& field)
{
    const TSqlLink& link = db.SqlLink();
    switch (field.Type()) {
    case kTypeText: return "text";
    case kTypeDateTime: return link.mySql ? "datetime" : "date";
    case kTypeDate: return "date";
    case kTypeTime: return link.mySql ? "time" : "date";
    default: return "";
    }
}

// A stored SQL type of 0 means that none is set, and the type is then derived from the engine's
// own field type. A CATEGORY_ column made by ColumnField has its type set and so goes out as 12.
int16_t SqlTypeOf(const TDBFieldInfo& field)
{
    return field.typeInfo.sqlType != 0 ? field.typeInfo.sqlType : field.typeInfo.ToSqlType();
}

// Column names are compared without regard to case. With no key column in the link, no field is
// the key and all are written like ordinary ones.
bool IsKey(const TDBManager& db, const TDBFieldInfo& field)
{
    const TSqlLink& link = db.SqlLink();
    return !link.keyColumn.empty() && zlv::equalsNoCase(field.name, link.keyColumn);
}

// Missing record data and a missing value both come back as an empty string, so callers cannot
// tell them from a value that is really empty.
std::string StoredValue(const TDBManager& db, const TDBCategoryData& entry, const TDBFieldInfo& field)
{
    const TDBRecordData* data = db.GetRecordData(entry.dataKey);
    const auto value = data ? data->Value(field.valuePosition) : std::nullopt;
    return value ? std::string(*value) : std::string();
}

// Describes a table column that need not be a field of the database. valuePosition is not set
// here, so the result must not be used to look up a record's value.
TDBFieldInfo ColumnField(const std::string& name, int16_t type, int16_t sqlType)
{
    TDBFieldInfo field;
    field.name = field.caption = name;
    field.typeInfo.type = type;
    field.typeInfo.sqlType = sqlType;
    field.typeInfo.decimals = 0;
    return field;
}

// Has no data members: whatever a call needs comes from the database passed in, so one object can
// serve several databases.
class LinkedTableWriteThrough final : public SqlWriteThrough {
public:
    // The row is sent one column per call, and the key the library hands back becomes the entry's
    // sqlRowKey. Afterwards, fields still empty in the engine are read back from the table.
    bool InsertRecord(TDBManager& db, void* window, TDBCategoryData& entry) override
    {
        const TSqlLink& link = db.SqlLink();
        if (link.connection == 0)
            return true;
        // Finds the first and the last field that are not the key, because the library is told
        // which call begins and which ends the row. With the fields ID (key), Name and City this
        // gives first = 1 and last = 2: Name goes with the flags 1, 0 and City with 0, 1. A single
        // ordinary field gets 1, 1.
        int32_t first = -1, last = -1;
        for (int32_t i = 0; i < db.FieldCount(); ++i) {
            if (IsKey(db, *db.Field(i)))
                continue;
            if (first < 0)
                first = i;
            last = i;
        }
        // A table with nothing but its key offers no column to send, so the insert fails, and
        // without a message.
        if (first < 0)
            return false;
        const char* failed = "Fehler beim Einfügen des Datensatzes:"_cp1252;
        const TODBCMergeLib* merge = link.mySql ? nullptr : MergeLibrary();
        const TMySQLHelperLib* mySql = link.mySql ? MySqlLibrary() : nullptr;
        // Checked once before the loop, which then calls through the pointers without testing them
        // again.
        if (link.mySql ? !(mySql && mySql->MySQLNewRec) : !(merge && merge->ODBC_EXEC_ADDNEW)) {
            Show(window, "", failed);
            return false;
        }
        // Shared by all calls of the loop and read only after the last one. If no call fills it
        // in, it stays -1, which the other methods take as "no row".
        int32_t newKey = -1;
        ErrorBuffer buffer;
        for (int32_t i = first; i <= last; ++i) {
            const TDBFieldInfo& field = *db.Field(i);
            // The key can lie between first and last, so it has to be skipped here as well.
            if (IsKey(db, field))
                continue;
            // Without this, a warning about one column would show again for the next.
            buffer.Clear();
            const std::string value = StoredValue(db, entry, field);
            const int32_t isFirst = i == first ? 1 : 0, isLast = i == last ? 1 : 0;
            const int32_t done =
                link.mySql ? mySql->MySQLNewRec(static_cast<int32_t>(link.connection), link.databaseName.c_str(),
                                              link.tableName.c_str(), link.keyColumn.c_str(), ValueType(db, field),
                                              value.c_str(), field.name.c_str(), isFirst, isLast, buffer.Data(),
                                              kBufferSize, &newKey)
                         : merge->ODBC_EXEC_ADDNEW(static_cast<int32_t>(link.connection), link.tableName.c_str(),
                                                   link.keyColumn.c_str(), ValueType(db, field), value.c_str(),
                                                   field.name.c_str(), isFirst, isLast, buffer.Data(), kBufferSize,
                                                   &newKey);
            // The first column that fails ends the insert: later columns are not sent and
            // sqlRowKey keeps its old value.
            if (!done) {
                Show(window, buffer.Data(), failed);
                return false;
            }
            // Text in the buffer after a successful call is only a warning, so the loop goes on.
            if (!buffer.Empty())
                Show(window, buffer.Data(), "Warnung beim Einfügen des Datensatzes:"_cp1252);
        }
        entry.sqlRowKey = newKey;

        // Values the table filled in itself (counters, defaults) come back;
        // the key field shows the row's key.
        const TODBCMergeLib* reader = MergeLibrary();
        TDBRecordData* data = db.GetRecordData(entry.dataKey);
        for (int32_t i = 0; data && i < db.FieldCount(); ++i)
            if (IsKey(db, *db.Field(i)))
                data->SetValue(db.Field(i)->valuePosition, std::to_string(newKey));
        for (int32_t i = 0; reader && reader->ODBC_EXEC_GETVALUE && data && i < db.FieldCount(); ++i) {
            TDBFieldInfo& field = *db.Field(i);
            const int16_t type = field.Type();
            // Only fields that are still empty are read back, so a value already in the record is
            // not overwritten. The types listed here are left out even when empty.
            if (IsKey(db, field) || type == kTypeText || type == kTypeDateTime || type == kTypeDate || type == kTypeTime
                || type == kTypeYesNo || !StoredValue(db, entry, field).empty())
                continue;
            char* text = nullptr;
            // A value that cannot be read leaves its field empty; the insert still counts as done,
            // since the row exists.
            if (!reader->ODBC_EXEC_GETVALUE(static_cast<int32_t>(link.connection), link.tableName.c_str(),
                                            field.name.c_str(), link.keyColumn.c_str(), newKey, &text)
                || !text)
                continue;
            std::string input = text, stored;
            field.typeInfo.Normalize(input, stored, false, nullptr);
            data->SetValue(field.valuePosition, stored);
        }
        return true;
    }

    // An entry without a row in the table has nothing to delete and counts as done. UpdateValue
    // differs: there a negative row key is a failure.
    bool DeleteRecord(TDBManager& db, void* window, TDBCategoryData& entry) override
    {
        const TSqlLink& link = db.SqlLink();
        if (link.connection == 0 || entry.sqlRowKey < 0)
            return true;
        const char* failed = "Fehler beim Löschen des Datensatzes:"_cp1252;
        ErrorBuffer buffer;
        // Stays 0 when the library or its entry is missing, which is then handled like a failed
        // call, with an empty message text.
        int32_t done = 0;
        if (link.mySql) {
            const TMySQLHelperLib* mySql = MySqlLibrary();
            done = mySql && mySql->MySQLDelRec
                       ? mySql->MySQLDelRec(static_cast<int32_t>(link.connection), link.databaseName.c_str(),
                                            link.tableName.c_str(), link.keyColumn.c_str(), entry.sqlRowKey,
                                            buffer.Data(), kBufferSize)
                       : 0;
        } else {
            const TODBCMergeLib* merge = MergeLibrary();
            done = merge && merge->ODBC_EXEC_DEL
                       ? merge->ODBC_EXEC_DEL(static_cast<int32_t>(link.connection), link.tableName.c_str(),
                                              link.keyColumn.c_str(), entry.sqlRowKey, buffer.Data(), kBufferSize)
                       : 0;
        }
        if (!done)
            Show(window, buffer.Data(), failed);
        return done != 0;
    }

    bool UpdateValue(TDBManager& db, void* window, std::string_view value, int32_t rowKey,
                     const TDBFieldInfo& field) override
    {
        const TSqlLink& link = db.SqlLink();
        if (link.connection == 0)
            return true;
        if (rowKey < 0)
            return false;
        // A string_view need not end in a zero byte, but the library takes a C string, hence the
        // copy.
        const std::string text(value);
        const char* type = ValueType(db, field);
        ErrorBuffer buffer;
        int32_t done = 0;
        if (link.mySql) {
            const TMySQLHelperLib* mySql = MySqlLibrary();
            // A single value is a whole request, so the two places where InsertRecord passes its
            // first and last flags both hold 1.
            done = mySql && mySql->MySQLUpdateRec
                       ? mySql->MySQLUpdateRec(static_cast<int32_t>(link.connection), link.databaseName.c_str(),
                                               link.tableName.c_str(), link.keyColumn.c_str(), rowKey, type,
                                               text.c_str(), field.name.c_str(), 1, 1, buffer.Data(), kBufferSize)
                       : 0;
        } else {
            const TODBCMergeLib* merge = MergeLibrary();
            done = merge && merge->ODBC_EXEC_UPDATE
                       ? merge->ODBC_EXEC_UPDATE(static_cast<int32_t>(link.connection), link.tableName.c_str(),
                                                 link.keyColumn.c_str(), rowKey, type, text.c_str(),
                                                 field.name.c_str(), 1, 1, buffer.Data(), kBufferSize)
                       : 0;
        }
        if (!done) {
            Show(window, buffer.Data(), "Fehler beim Ändern des Datenfeldes:"_cp1252);
            return false;
        }
        // A text the column could not hold whole: the engine keeps it all
        // and says so.
        const TODBCMergeLib* reader = MergeLibrary();
        char* back = nullptr;
        // Only text is read back and compared by length. If 300 characters were sent and 255 come
        // back, the warning names 255 of 300, yet the update still counts as done. A failed read
        // gives no warning.
        if (std::strcmp(type, "text") == 0 && reader && reader->ODBC_EXEC_GETVALUE
            && reader->ODBC_EXEC_GETVALUE(static_cast<int32_t>(link.connection), link.tableName.c_str(),
                                          field.name.c_str(), link.keyColumn.c_str(), rowKey, &back)
            && back && std::strlen(back) < text.size()) {
            char warning[2048];
            // snprintf cuts the message at the buffer's size, so long database, table or field
            // names cannot overrun it.
            std::snprintf(warning, sizeof warning,
                          "Datenbank: %s\nTabelle: %s\nDatenfeld: %s\n\nEs konnten nur %d von %d Zeichen geschrieben "
                          "werden, erhöhen Sie evtl. die Feldlänge des Datenfeldes oder wandeln Sie es in ein "
                          "MEMO-Feld um!"_cp1252,
                          link.databaseName.c_str(), link.tableName.c_str(), field.name.c_str(),
                          static_cast<int>(std::strlen(back)), static_cast<int>(text.size()));
            Show(window, warning, "Warnung beim Ändern des Datenfeldinhalts!"_cp1252);
        }
        return true;
    }

    // Only ODBC links pass a new field on. For a MySQL link the method returns true without
    // calling a library, so true does not prove that the column exists.
    bool AddField(TDBManager& db, void* window, const TDBFieldInfo& field) override
    {
        const TSqlLink& link = db.SqlLink();
        if (link.connection == 0 || link.mySql)
            return true;
        const TODBCMergeLib* merge = MergeLibrary();
        ErrorBuffer buffer;
        const int32_t done = merge && merge->ODBC_EXEC_ADDFIELD
                                 ? merge->ODBC_EXEC_ADDFIELD(static_cast<int32_t>(link.connection),
                                                             link.tableName.c_str(), field.name.c_str(),
                                                             SqlTypeOf(field), 255, buffer.Data(), kBufferSize)
                                 : 0;
        if (!done)
            Show(window, buffer.Data(), "Fehler beim Erzeugen des Datenfeldes:");
        return done != 0;
    }

    bool DeleteField(TDBManager& db, void* window, const TDBFieldInfo& field) override
    {
        const TSqlLink& link = db.SqlLink();
        if (link.connection == 0 || link.mySql)
            return true;
        const TODBCMergeLib* merge = MergeLibrary();
        ErrorBuffer buffer;
        const int32_t done = merge && merge->ODBC_EXEC_DELETEFIELD
                                 ? merge->ODBC_EXEC_DELETEFIELD(static_cast<int32_t>(link.connection),
                                                                link.tableName.c_str(), field.name.c_str(),
                                                                buffer.Data(), kBufferSize)
                                 : 0;
        if (!done)
            Show(window, buffer.Data(), "Fehler beim Löschen des Datenfeldes:"_cp1252);
        return done != 0;
    }

    // A rename (and a retype) goes as one request, so no column is dropped
    // while its values are only in the engine.
    bool ChangeField(TDBManager& db, void* window, const TDBFieldInfo& field, const TDBFieldInfo& changed) override
    {
        const TSqlLink& link = db.SqlLink();
        if (link.connection == 0)
            return true;
        // Only the name, the type and the SQL type reach the table; a change to anything else,
        // such as the caption, ends here as done. Names are compared exactly, so Name to NAME
        // counts as a rename.
        if (field.name == changed.name && field.Type() == changed.Type()
            && field.typeInfo.sqlType == changed.typeInfo.sqlType)
            return true;
        if (link.mySql)
            return true;
        const TODBCMergeLib* merge = MergeLibrary();
        ErrorBuffer buffer;
        const int32_t done = merge && merge->ODBC_EXEC_CHANGEFIELD
                                 ? merge->ODBC_EXEC_CHANGEFIELD(static_cast<int32_t>(link.connection),
                                                                link.tableName.c_str(), field.name.c_str(),
                                                                changed.name.c_str(), SqlTypeOf(changed), 255,
                                                                buffer.Data(), kBufferSize)
                                 : 0;
        if (!done) {
            Show(window, buffer.Data(), "Fehler beim Ändern des Datenfeldes:"_cp1252);
            return false;
        }
        // The link still holds the old name at this point, so the test has to use field and not
        // changed. The link follows only after the table has accepted the rename; otherwise later
        // calls would look for rows by a column that is not there.
        if (IsKey(db, field))
            db.RenameSqlKeyColumn(changed.name);
        return true;
    }

    void CloseSource(TDBManager& db) override
    {
        const TSqlLink& link = db.SqlLink();
        // An unchanged or read-only database leaves its source untouched.
        if (!db.IsModified() || db.IsReadOnly())
            return;
        TextImportProfile profile;
        // The profile says where and in what layout to write. If it cannot be read, the text
        // source is skipped without a trace line; only a failed write is traced.
        if (link.textSource && !link.sourceName.empty() && ReadTextImportProfile(link.sourceName, profile)
            && !WriteTextSource(db, profile.dataSource, profile.columnLine, profile.delimiter, profile.separator))
            Trace("Die Textquelle " + profile.dataSource + " konnte nicht geschrieben werden.");
        // Existing category columns are reason enough to sync even when the database has no
        // categories left, because the old names in the table must then be cleared. With no return
        // value, a failure can only be traced.
        if (link.connection != 0 && (link.categoryColumnCount > 0 || db.HasCategoryData()) && !SyncLinkedTree(db))
            Trace("Der Kategoriebaum konnte nicht vollständig in die Tabelle "_cp1252 + link.tableName
                  + " geschrieben werden.");
    }

    void ReleaseConnection(TDBManager& db) override
    {
        const TSqlLink& link = db.SqlLink();
        const int32_t connection = static_cast<int32_t>(link.connection);
        if (link.mySql) {
            if (const TMySQLHelperLib* mySql = MySqlLibrary(); mySql && mySql->MySQLDeleteCon)
                mySql->MySQLDeleteCon(connection);
        } else if (const TODBCMergeLib* merge = MergeLibrary(); merge && merge->ODBC_CLOSE_DBHANDLE) {
            merge->ODBC_CLOSE_DBHANDLE(connection);
        }
    }

    void Unload() override { ForgetOutsideLibraries(); }
};

// Made when the library loads and never destroyed: the databases closed at
// the unload still write through it.
constinit LinkedTableWriteThrough g_linkedTables;

} // namespace

// Works in a fixed order: missing rows, missing columns, values, and last the removal of surplus
// columns. A failure on the way therefore leaves the old columns in place.
bool SyncLinkedTree(TDBManager& db)
{
    const TSqlLink& link = db.SqlLink();
    if (link.connection == 0)
        return true;
    // entries and paths run in parallel: paths[i] belongs to entries[i].
    const EntryPaths tree = DefaultViewPaths(db);
    const std::vector<TDBCategoryData*>& entries = tree.entries;
    const std::vector<std::vector<int32_t>>& paths = tree.paths;
    const size_t deepest = tree.deepest;
    bool ok = true;
    for (TDBCategoryData* entry : entries)
        if (entry->sqlRowKey < 0)
            ok = db.SqlInsertRecord(nullptr, *entry) && ok;

    // Only missing columns are added; nothing is dropped before every
    // value is in the table.
    const int32_t had = std::max(link.categoryColumnCount, 0);
    // With deepest = 2 the table needs CATEGORY_1 to CATEGORY_3.
    const int32_t wanted = static_cast<int32_t>(deepest) + 1;
    std::vector<TDBFieldInfo> columns;
    // columns[i - 1] describes CATEGORY_i. The list covers the larger of the two counts, so that
    // adding (had below wanted) and dropping (had above wanted) both find their column in it.
    for (int32_t i = 1; i <= std::max(had, wanted); ++i)
        columns.push_back(ColumnField("CATEGORY_" + std::to_string(i), kTypeText, kSqlVarchar));
    const TDBFieldInfo idColumn = ColumnField(kIdColumnName, kTypeNumber, kSqlInteger);
    const TDBFieldInfo infoColumn = ColumnField(kInfoColumnName, kTypeNumber, kSqlInteger);
    for (int32_t i = had + 1; i <= wanted; ++i)
        if (!db.SqlAddField(nullptr, columns[static_cast<size_t>(i - 1)]))
            return false;
    if (!link.hasInfoColumn && !db.SqlAddField(nullptr, infoColumn))
        return false;
    // Noted straight after the column is known to exist, before the next step that can return
    // early.
    db.NoteSqlInfoColumn();
    if (!link.hasIdColumn && !db.SqlAddField(nullptr, idColumn))
        return false;
    db.NoteSqlIdColumn();
    // Only raised here; a lower count is set column by column at the end, as each surplus column
    // goes.
    if (wanted > had)
        db.SetSqlCategoryColumnCount(wanted);

    for (size_t i = 0; i < entries.size(); ++i) {
        const TDBCategoryData& entry = *entries[i];
        // Its insert failed above, so there is no row to write to, and ok is already false.
        if (entry.sqlRowKey < 0)
            continue;
        // Each entry gets a value for all wanted columns, with an empty text past the end of its
        // own path. An entry whose path has one level thus has CATEGORY_2 and CATEGORY_3 emptied,
        // which clears names left from an earlier, deeper place in the tree.
        for (int32_t c = 1; c <= wanted; ++c) {
            const size_t level = static_cast<size_t>(c - 1);
            const char* name = level < paths[i].size() ? db.GetEntryName(paths[i][level], false) : "";
            ok = db.SqlUpdateValue(nullptr, name ? name : "", entry.sqlRowKey, columns[level]) && ok;
        }
        const int32_t info = EntryInfo(db, entry, paths[i].size());
        ok = db.SqlUpdateValue(nullptr, std::to_string(entry.id), entry.sqlRowKey, idColumn) && ok;
        ok = db.SqlUpdateValue(nullptr, std::to_string(info), entry.sqlRowKey, infoColumn) && ok;
    }
    // One failed insert or value is enough to keep the surplus columns, which may hold the only
    // copy in the table.
    if (!ok)
        return false;
    // Category columns deeper than the tree now are surplus.
    for (int32_t i = had; i > wanted; --i) {
        if (!db.SqlDeleteField(nullptr, columns[static_cast<size_t>(i - 1)]))
            return false;
        // Dropping from the highest number down keeps the remaining columns numbered without gaps.
        // With had = 5 and wanted = 3, CATEGORY_5 goes first and the count becomes 4; if
        // CATEGORY_4 then fails, the count still matches the table.
        db.SetSqlCategoryColumnCount(i - 1);
    }
    return true;
}

void InstallExchangeHooks()
{
    SetSqlWriteThrough(&g_linkedTables);
    // A database opened from a definition shows its source's content; the
    // open export that runs it reports a failed import's code.
    SetDefinitionImporter([](TDBManager& db, const std::string& definition) {
        // No flags are set, so ImportEntries goes through the merge library and not a ready
        // exchange file. The source pointer is borrowed from definition, which outlives the call.
        ImportRequest request;
        request.source = definition.c_str();
        return ImportEntries(db, request, nullptr, nullptr);
    });
}

} // namespace korvax
