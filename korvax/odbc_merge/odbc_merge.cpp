// libodbc_merge.so: the merge library the engine loads from its own folder.
// It reads ODBC data sources and text files into import exchange files,
// writes export exchange files to text files and ODBC tables, and carries
// the row and column changes of linked tables to their ODBC table.

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/merge_entries.h"
#include "korvax/odbc_merge/linked_rows.h"
#include "korvax/odbc_merge/merge_definition.h"
#include "korvax/odbc_merge/merge_dialogs.h"
#include "korvax/odbc_merge/merge_dialogs_widget.h"
#include "korvax/odbc_merge/odbc_catalog.h"
#include "korvax/odbc_merge/odbc_session.h"
#include "korvax/ui/qt_ui_services.h"
#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"

// C linkage keeps the entry names unmangled, so a host can look them up by plain name, and default
// visibility exports them even where the build hides symbols. An exception must not cross such a
// boundary, so the import, export and statement entries turn one into a 0 result.
#define ODBC_MERGE_API extern "C" __attribute__((visibility("default")))

using namespace odbc_merge;

namespace {

// Counts the terminating zero, so the longest path that can be mapped has 259 characters.
constexpr size_t kPathChars = 260;

// What one linked database needs between calls. Import creates it for a linked table, the
// ODBC_EXEC_ entries find it again by its handle, and ODBC_CLOSE_DBHANDLE destroys it together
// with its session.
struct LinkedConnection {
    std::unique_ptr<OdbcSession> session;
    // Keyed by the table name exactly as the caller spelled it, so two spellings of one table make
    // two entries. ChangeColumns empties the whole map, and with it goes any ResultColumn pointer
    // taken from it.
    std::map<std::string, std::vector<ResultColumn>> columnCache;
    std::map<std::string, bool> triggerFree;
    StoredText justStored;  // the text an update just stored whole, for the read-back that follows it
    // The columns of the row being added, one ADDNEW call each.
    std::vector<std::pair<std::string, Value>> pendingRow;
    // Owns the bytes ODBC_EXEC_GETVALUE hands out, so the caller's pointer outlives the call. It
    // is good until the next read-back on this connection or until the connection is closed.
    std::string lastValue;
};

struct State {
    // A std::map keeps its elements in place when others are added or erased, so a
    // LinkedConnection pointer from Find stays good until its own handle is closed.
    std::map<int32_t, LinkedConnection> connections;
    // Counts up with each linked import and is not wound back on closing, so an old handle does
    // not come to mean a newer connection. Handles are not 0, which lets Import read a zero in the
    // exchange file as "no connection kept".
    int32_t nextHandle = 0x4F440001;
    std::string applicationName;
    // Steps in for import and export alike when the caller passes no source or target; a dialog
    // comes up only when this is empty too.
    std::string unattendedSource;
    // Null until the helper has been loaded once. A failed load leaves it null, so the next
    // request tries again.
    void* mySqlHelper = nullptr;
    ~State()
    {
        // Members are destroyed only after this body has run, so without the explicit clear the
        // sessions would close after the helper had been unloaded.
        connections.clear();
        if (mySqlHelper)
            dlclose(mySqlHelper);
    }
};

State& Global()
{
    // Built on first use, so it is ready no matter in which order the library's static objects are
    // initialised. Its destructor closes the connections the engine left open.
    static State state;
    return state;
}

// A connection this library issued. Every call but the read-back of a
// value forgets the text an update just stored.
LinkedConnection* Find(int32_t handle, bool keepStoredText = false)
{
    auto found = Global().connections.find(handle);
    if (found == Global().connections.end())
        return nullptr;
    // Another statement may change the value in between. After an update to "A" and a delete of
    // the same row, a read-back must ask the database and not answer "A" from memory.
    if (!keepStoredText)
        found->second.justStored.valid = false;
    return &found->second;
}

// The helper beside this library, for definitions of MySQL tables and for
// values read back from them.
void* MySqlHelper()
{
    State& state = Global();
    if (state.mySqlHelper)
        return state.mySqlHelper;
    Dl_info info{};
    // The address of this very function tells dladdr which library file it lives in. Only an
    // absolute name is accepted: cutting "libodbc_merge.so" would leave no folder, and dlopen
    // would then look for the bare helper name along its search path instead of beside this
    // library.
    if (!dladdr(reinterpret_cast<void*>(&MySqlHelper), &info) || !info.dli_fname || info.dli_fname[0] != '/')
        return nullptr;
    std::string path = info.dli_fname;
    // Keeps the folder with its slash: in "/opt/engine/libodbc_merge.so" the last slash is at 11,
    // so the first 12 characters stay and the helper's name follows them.
    path = path.substr(0, path.rfind('/') + 1) + "libmysqlhelper.so";
    // RTLD_NOW makes an unresolved symbol fail here, where the caller can report it, rather than
    // in the middle of a later call. RTLD_LOCAL keeps the helper's symbols from serving other
    // libraries.
    state.mySqlHelper = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return state.mySqlHelper;
}

// Looks up a function of the helper by name. The result is null when either the library or the
// symbol is missing, so callers test it first. The cast is unchecked: Entry must match the
// function's real signature.
template <typename Entry>
Entry HelperEntry(const char* name)
{
    void* helper = MySqlHelper();
    return helper ? reinterpret_cast<Entry>(dlsym(helper, name)) : nullptr;
}


// A column of the table (null when unknown), from a cache per table.
const ResultColumn* ColumnOf(LinkedConnection& link, const std::string& table, const std::string& column)
{
    // The pointer this function returns leads into the cache, so it must not be kept across a
    // ChangeColumns call.
    auto cached = link.columnCache.find(table);
    if (cached == link.columnCache.end()) {
        std::vector<ResultColumn> columns;
        std::string ignored;
        // The outcome is not tested: whatever the vector holds afterwards is cached, even an empty
        // list. The table's columns then count as unknown, without another question to the
        // database, until ChangeColumns clears the cache.
        link.session->Columns(table, columns, ignored);
        cached = link.columnCache.emplace(table, std::move(columns)).first;
    }
    for (const ResultColumn& c : cached->second)
        if (zlv::equalsNoCase(c.name, column))
            return &c;
    return nullptr;
}

int16_t ColumnType(LinkedConnection& link, const std::string& table, const std::string& column)
{
    const ResultColumn* found = ColumnOf(link, table, column);
    // 0 stands for an unknown column, so callers need no separate error path.
    return found ? found->sqlType : 0;
}

// True when the table has no trigger that could rewrite a value (asked once
// per table; only the dialects we know how to ask).
bool WithoutTriggers(LinkedConnection& link, const std::string& table)
{
    if (auto known = link.triggerFree.find(table); known != link.triggerFree.end())
        return known->second;
    OdbcSession& session = *link.session;
    // Stays empty for the other dialects. The query is then skipped and the answer is false, as if
    // the table had triggers, which costs no more than a real read-back.
    std::string sql;
    if (session.GetDialect() == Dialect::SQLite)
        sql = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND lower(tbl_name) = lower(?)";
    else if (session.GetDialect() == Dialect::MySql)
        sql = "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE() "
              "AND EVENT_OBJECT_TABLE = ?";
    ResultTable result;
    std::string ignored;
    // Only a clear count of "0" counts as free of triggers. A failed query, an empty result or a
    // NULL cell all give false, the answer that keeps the database as the source of the value.
    const bool none = !sql.empty() && session.Query(sql, {table}, result, ignored) && !result.rows.empty()
                      && result.rows[0][0] && *result.rows[0][0] == "0";
    link.triggerFree[table] = none;
    return none;
}

// Whether a text sent to the column is stored as it is: a VARCHAR or long
// text column (not CHAR, which drops trailing blanks; in SQLite one whose
// declared type gives it text affinity, else "012" becomes 12) wide enough
// for it (counted in UTF-8 bytes, never fewer than its characters), of a
// table without triggers.
bool StoredWhole(LinkedConnection& link, const std::string& table, const std::string& column, const std::string& text)
{
    const ResultColumn* found = ColumnOf(link, table, column);
    if (!found || (found->sqlType != 12 && found->sqlType != -1))
        return false;
    if (link.session->GetDialect() == Dialect::SQLite) {
        std::string declared = found->typeName;
        // Upper-cases ASCII letters by hand, since find below is case-sensitive and toupper would
        // depend on the locale: "varchar(40)" becomes "VARCHAR(40)" and matches CHAR.
        for (char& c : declared) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (declared.find("CHAR") == std::string::npos && declared.find("CLOB") == std::string::npos
            && declared.find("TEXT") == std::string::npos)
            return false;
    }
    // Counting bytes errs towards reading back: "Müller" has 6 characters but 7 UTF-8 bytes, so a
    // column of size 6 is turned down although the text may fit. The trigger question stands last
    // because it may need a query, which && spares when the size already rules the text out.
    return static_cast<int64_t>(zlv::utf8FromCp1252(text).size()) <= found->size && WithoutTriggers(link, table);
}

// The value the statement gets: empty non-text values are NULL, dates go in
// the column's SQL form.
Value SqlValue(LinkedConnection& link, const std::string& table, const std::string& column, const char* valueType,
               const char* value)
{
    // The type is handed over as a callback rather than a value, so the column catalog is asked
    // only if StatementValue needs it for this value.
    return StatementValue(valueType, value, [&](const std::string&) { return ColumnType(link, table, column); });
}

// Table and column names become part of the statement text, because a ? placeholder can stand for
// a value but not for a name. They therefore have to pass this check before any statement is
// built, while values travel separately as parameters.
bool Names(std::initializer_list<const char*> names, char* buffer, int32_t size)
{
    return CheckNames(names, &OdbcSession::ValidName, buffer, size);
}

// The start of every statement export: the link of the handle, with the
// table and column names it was given checked; null (reported) otherwise.
LinkedConnection* LinkWithNames(int32_t connection, std::initializer_list<const char*> names, char* buffer,
                                int32_t size)
{
    // Looking the handle up this way also drops the text remembered for a read-back, so any
    // statement entry that starts here invalidates it, even one that then fails on a bad name.
    LinkedConnection* link = Find(connection);
    if (!link) {
        Report(buffer, size, "Unbekannte Verbindung.");
        return nullptr;
    }
    return Names(names, buffer, size) ? link : nullptr;
}

// The entries that change a table's columns: the link with the names
// checked, its column cache let go, then the change; 1 when it is made.
template <class Change>
int32_t ChangeColumns(int32_t connection, std::initializer_list<const char*> names, char* buffer, int32_t size,
                      Change change)
{
    try {
        LinkedConnection* link = LinkWithNames(connection, names, buffer, size);
        if (!link)
            return 0;
        // Cleared before the change and whatever its outcome. ODBC_EXEC_CHANGEFIELD may rename a
        // column and then fail on its type; the old column list would be wrong by then.
        link->columnCache.clear();
        return change(*link->session) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// --- Reading sources -------------------------------------------------------

struct SourceTable {
    // The shape both kinds of source are brought into, so the rest of Import need not know where
    // the data came from. Cells are addressed by column position, so a row needs a cell for each
    // entry in columns.
    std::vector<ResultColumn> columns;
    std::vector<std::vector<std::string>> rows;
};

void MapPath(KORVAX_PathMapper mapper, std::string& path)
{
    // The mapper rewrites the path in place in a fixed buffer, so a path of 260 characters or more
    // cannot be offered to it and stays as it is. At 259 the zeroed buffer still ends in a
    // terminator.
    if (!mapper || path.size() >= kPathChars)
        return;
    char buffer[kPathChars] = {};
    std::memcpy(buffer, path.data(), path.size());
    mapper(buffer);
    // Guards the assignment below, which reads up to the first zero, against a mapper that filled
    // the buffer to its last byte.
    buffer[kPathChars - 1] = '\0';
    path = buffer;
}

bool ReadTextSource(const MergeDefinition& definition, SourceTable& out, std::string& error)
{
    std::string bytes;
    if (!zlv::readWholeFile(definition.dataSource, bytes)) {
        error = "Die Textdatei " + definition.dataSource + " kann nicht gelesen werden.";
        return false;
    }
    TextTable table;
    if (!ReadTextTable(bytes, definition, table)) {
        error = "Die Textdatei " + definition.dataSource + " endet in einem offenen Textbegrenzer.";
        return false;
    }
    // A text file declares no types, so its columns are all passed on as type 12 and the cells go
    // through unconverted.
    for (const std::string& name : table.names) out.columns.push_back({name, 12, -1, 0, {}});
    out.rows = std::move(table.rows);
    return true;
}

bool ReadOdbcSource(OdbcSession& session, const MergeDefinition& definition, SourceTable& out, std::string& error)
{
    // The name goes into the SELECT text below and comes from a definition, so it is checked
    // before it is used.
    if (!OdbcSession::ValidName(definition.table)) {
        error = "Die Importdefinition nennt keine gültige Tabelle."_cp1252;
        return false;
    }
    ResultTable result;
    if (!session.Query("SELECT * FROM " + session.Quote(definition.table), {}, result, error))
        return false;
    out.columns = result.columns;
    for (auto& row : result.rows) {
        std::vector<std::string> cells;
        for (size_t c = 0; c < row.size(); ++c) {
            std::string cell = row[c].value_or("");
            // The cell's own presence is tested, not its text: a NULL date stays an empty string
            // and is not sent through the date conversion. From here on NULL and an empty text
            // look the same.
            if (row[c] && IsDateType(out.columns[c].sqlType))
                cell = StoredDateFromSql(cell);
            cells.push_back(std::move(cell));
        }
        out.rows.push_back(std::move(cells));
    }
    return true;
}

// Chooses the source columns the exchange file carries, in its order: the
// offered fields the user linked (named after the fields), or every column
// with the category columns first. False when the caller refused the links.
bool ChooseColumns(const SourceTable& source, const MergeDefinition& definition, int32_t columnCount,
                   const char* const* captions, const char* const* names, KORVAX_MergeCallback callback,
                   std::vector<std::pair<size_t, std::string>>& chosen, int16_t& categoryColumns, std::string& error)
{
    // Compares without regard to case and stops at the first match, so of two columns with the
    // same name the left one is taken.
    const auto columnOf = [&](const std::string& name) -> std::optional<size_t> {
        for (size_t c = 0; c < source.columns.size(); ++c)
            if (zlv::equalsNoCase(source.columns[c].name, name))
                return c;
        return std::nullopt;
    };
    categoryColumns = 0;
    if (columnCount > 0 && names) {
        for (int32_t i = 0; i < columnCount; ++i) {
            if (!names[i])
                continue;
            const std::string field = names[i];
            std::optional<size_t> column;
            // Once a definition has links, they alone decide: a field without a link is dropped
            // even if a column bears its name. If a field is linked twice the last pair wins, even
            // when its column does not exist and the field is thereby lost.
            if (!definition.fieldLinks.empty()) {
                for (const auto& [linkedField, sourceColumn] : definition.fieldLinks)
                    if (zlv::equalsNoCase(linkedField, field))
                        column = columnOf(sourceColumn);
            } else {
                // Without links the field's name is tried first and its caption second, so a
                // source headed with the displayed captions still finds its fields.
                column = columnOf(field);
                if (!column && captions && captions[i])
                    column = columnOf(captions[i]);
            }
            // Pairs the source position with the field's name, not the column's, so the exchange
            // file speaks the engine's names. Fields without a column are left out, and the file
            // can have fewer columns than were offered.
            if (column)
                chosen.emplace_back(*column, field);
        }
        // The caller judges the links one at a time, and the last argument marks the final one:
        // three chosen fields arrive with 0, 0, 1. A zero answer ends the import. With nothing
        // chosen there is a single call with an empty name. Links already marked as judged are not
        // put to the caller again.
        if (callback && !definition.linksJudged) {
            if (chosen.empty()) {
                callback(0, "", 0, 1);
                error = "Es ist kein Datenfeld verknüpft."_cp1252;
                return false;
            }
            for (size_t i = 0; i < chosen.size(); ++i) {
                if (!callback(0, chosen[i].second.c_str(), 1, i + 1 == chosen.size() ? 1 : 0)) {
                    error = "Die Verknüpfung der Datenfelder wurde abgelehnt."_cp1252;
                    return false;
                }
            }
        }
        return true;
    }
    // The columns the import dialog left chosen, else every one.
    const auto imported = [&](size_t c) {
        // An empty list means no restriction, not that nothing was chosen.
        if (definition.importedColumns.empty())
            return true;
        for (const std::string& name : definition.importedColumns)
            if (zlv::equalsNoCase(name, source.columns[c].name))
                return true;
        return false;
    };
    // Pairs sort by category number and then by position, so equal numbers keep the order of the
    // source. If the columns are Name, a category 2 and a category 1, the file gets category 1,
    // category 2, Name.
    std::vector<std::pair<int, size_t>> categories;
    for (size_t c = 0; c < source.columns.size(); ++c)
        if (const int n = CategoryNumber(source.columns[c].name); n && imported(c))
            categories.emplace_back(n, c);
    std::sort(categories.begin(), categories.end());
    for (const auto& [n, c] : categories) chosen.emplace_back(c, source.columns[c].name);
    // Tells the reader of the exchange file how many of its leading columns are categories, which
    // is why they must be placed before the others.
    categoryColumns = static_cast<int16_t>(categories.size());
    for (size_t c = 0; c < source.columns.size(); ++c)
        if (!CategoryNumber(source.columns[c].name) && imported(c))
            chosen.emplace_back(c, source.columns[c].name);
    if (chosen.empty()) {
        error = "Die Quelle hat keine der gewählten Spalten."_cp1252;
        return false;
    }
    return true;
}

bool EndsWithDefinition(const std::string& name)
{
    // The name must be longer than the ending itself: "Kunden.IMP" is a definition, a bare ".imp"
    // is not.
    return name.size() > 4 && zlv::equalsNoCase(std::string_view(name).substr(name.size() - 4), ".imp");
}

// The user chooses the source in the import dialog; false when cancelled
// or when no dialog can be shown.
bool ChooseSourceInDialog(void* parent, int32_t columnCount, const char* const* captions, const char* const* names,
                          KORVAX_MergeCallback callback, MergeDefinition& definition, std::string& error)
{
    MergeDialogs* dialogs = CurrentMergeDialogs();
    if (!dialogs) {
        error = "Keine Importdefinition angegeben.";
        return false;
    }
    std::vector<OfferedField> offered;
    // With no names the loop ends at once and the dialog offers no fields. A field without a
    // caption is shown under its name.
    for (int32_t i = 0; names && i < columnCount; ++i)
        if (names[i])
            offered.push_back({names[i], captions && captions[i] ? captions[i] : names[i]});
    // Declared ahead of the choice that is given it, so it is destroyed after it.
    OdbcCatalog catalog;
    ImportChoice choice(catalog, std::move(offered), callback);
    if (!dialogs->ChooseImport(choice, parent)) {
        error = "Der Import wurde abgebrochen.";
        return false;
    }
    definition = choice.Result();
    return true;
}

// Settles on a definition, reads its source into a SourceTable, picks the columns and writes the
// exchange file. A failure on the way returns 0 and leaves its message in error; for a linked
// table the open session outlives the call.
int32_t Import(const char* sourceArg, const char* exchangePath, void* parent, KORVAX_PathMapper mapper,
               int32_t columnCount, const char* const* captions, const char* const* names,
               KORVAX_MergeCallback callback, std::string& error)
{
    if (!exchangePath) {
        error = "Keine Austauschdatei angegeben.";
        return 0;
    }
    // The caller's argument comes first, then the unattended source; only when both are empty is
    // the user asked.
    std::string source = sourceArg && *sourceArg ? sourceArg : Global().unattendedSource;
    MergeDefinition definition;
    if (source.empty()) {
        if (!ChooseSourceInDialog(parent, columnCount, captions, names, callback, definition, error))
            return 0;
    } else {
        MapPath(mapper, source);
        if (EndsWithDefinition(source)) {
            if (!ReadMergeDefinition(source, definition, error))
                return 0;
        } else if (!TextFileDefinition(source, definition)) {
            error = "Die Quelle " + source + " ist weder eine Importdefinition noch eine Textdatei.";
            return 0;
        }
    }
    // The helper does the whole import itself, from the definition's path to the finished exchange
    // file, so none of the steps below apply. Its message is copied even on success, which does no
    // harm because Logged prints only for a failed run.
    if (definition.mySql) {
        auto select = HelperEntry<MySQLSelectInfo_Entry>("MySQLSelectInfo");
        if (!select) {
            error = "Die MySQL-Bibliothek libmysqlhelper.so ist nicht verfügbar."_cp1252;
            return 0;
        }
        char buffer[1024] = {};
        const int32_t done = select(source.c_str(), exchangePath, buffer, sizeof buffer);
        error = buffer;
        return done;
    }

    SourceTable table;
    // Declared out here because a linked import hands it on to the connection table below. In the
    // other modes it closes when the function returns.
    std::unique_ptr<OdbcSession> session;
    if (definition.textFile) {
        // Only a text source is a file path that needs mapping; the name of an ODBC data source
        // goes to Open as it stands.
        MapPath(mapper, definition.dataSource);
        if (!ReadTextSource(definition, table, error))
            return 0;
    } else {
        session = OdbcSession::Open(definition.dataSource, error);
        if (!session || !ReadOdbcSource(*session, definition, table, error))
            return 0;
    }

    std::vector<std::pair<size_t, std::string>> chosen;
    korvax::ImportExchangeFile file;
    if (!ChooseColumns(table, definition, columnCount, captions, names, callback, chosen, file.categoryColumnCount,
                       error))
        return 0;
    const bool offered = columnCount > 0 && names;
    // A mode set in the definition wins, and a negative one means it was left open. The default
    // then depends on the caller: 2 when it offered fields, 0 otherwise.
    file.mode = static_cast<int16_t>(definition.mode >= 0 ? definition.mode : (offered ? 2 : 0));
    for (const auto& [c, name] : chosen) file.columns.push_back({name, table.columns[c].sqlType, table.columns[c].decimals});

    std::optional<size_t> keyColumn;
    if (file.mode == korvax::kImportLinked) {
        for (size_t c = 0; c < table.columns.size(); ++c)
            if (!definition.keyColumn.empty() && zlv::equalsNoCase(table.columns[c].name, definition.keyColumn))
                keyColumn = c;
        // Later updates and deletes find their row by this key, so a linked database table cannot
        // do without one. A text file can, as its rows get numbers instead.
        if (!definition.textFile && !keyColumn) {
            error = "Die verknüpfte Tabelle braucht ein Schlüsselfeld (KEY_COLUMN)."_cp1252;
            return 0;
        }
        file.tableName = definition.table;
        file.keyColumnName = keyColumn ? table.columns[*keyColumn].name : std::string();
        file.databaseName = definition.textFile ? definition.dataSource : definition.table;
    }
    for (size_t r = 0; r < table.rows.size(); ++r) {
        std::vector<std::string> cells;
        for (const auto& [c, name] : chosen) cells.push_back(table.rows[r][c]);
        // A linked row carries one cell more than the file has columns: its key, at the end. For a
        // text file without a key column this is the row number counted from 1, so the row at r =
        // 0 gets "1".
        if (file.mode == korvax::kImportLinked)
            cells.push_back(keyColumn ? table.rows[r][*keyColumn] : std::to_string(r + 1));
        file.rows.push_back(std::move(cells));
    }
    // The session stays open under a new handle, which travels to the engine in the exchange file.
    // The engine passes it back with each row or column change and ends it with
    // ODBC_CLOSE_DBHANDLE.
    if (file.mode == korvax::kImportLinked && session) {
        State& state = Global();
        const int32_t handle = state.nextHandle++;
        state.connections[handle].session = std::move(session);
        file.connection = handle;
    }
    if (!zlv::writeFileAtomically(exchangePath, korvax::WriteImportExchangeFile(file))) {
        // Without the file the engine never learns the handle and could not close the connection,
        // so it is closed here.
        if (file.connection)
            Global().connections.erase(file.connection);
        error = "Die Austauschdatei kann nicht geschrieben werden.";
        return 0;
    }
    return 1;
}

// The export dialog over the definition file the engine handed over: what
// the user confirms replaces the keys the dialog sets; Cancel leaves the
// file as it is.
int32_t EditDefinition(const std::string& target, void* parent, std::string& error)
{
    MergeDialogs* dialogs = CurrentMergeDialogs();
    // Without a file to edit or a dialog to show, the answer is the same silent 0 as for Cancel.
    if (target.empty() || !dialogs)
        return 0;
    MergeDefinition start;
    std::string ignored;
    ReadMergeDefinition(target, start, ignored);   // an empty file starts a new definition
    OdbcCatalog catalog;
    ExportChoice choice(catalog, start);
    if (!dialogs->ChooseExport(choice, true, parent))
        return 0;
    return WriteMergeDefinition(target, choice.Result(), error) ? 1 : 0;
}

// Settles on a definition, reads the exchange file and picks the columns, then writes either one
// text file or one INSERT per row, creating the table first if need be.
int32_t Export(const char* targetArg, const char* exchangePath, void* parent, KORVAX_PathMapper mapper,
               int32_t flags, int32_t columnCount, const char* const* captions, const char* const* names,
               std::string& error)
{
    std::string target = targetArg && *targetArg ? targetArg : Global().unattendedSource;
    if (!target.empty())
        MapPath(mapper, target);
    // Stands before the check of the exchange file because editing a definition moves no data and
    // needs none.
    if (flags & kMergeExportEditDefinition)
        return EditDefinition(target, parent, error);
    if (!exchangePath) {
        error = "Keine Austauschdatei angegeben.";
        return 0;
    }
    MergeDefinition definition;
    if (target.empty()) {
        MergeDialogs* dialogs = CurrentMergeDialogs();
        if (!dialogs) {
            error = "Kein Exportziel angegeben.";
            return 0;
        }
        OdbcCatalog catalog;
        ExportChoice choice(catalog, MergeDefinition());
        if (!dialogs->ChooseExport(choice, false, parent)) {
            error = "Der Export wurde abgebrochen.";
            return 0;
        }
        definition = choice.Result();
    } else if ((flags & kMergeExportTargetIsDefinition) || EndsWithDefinition(target)
                   ? !ReadMergeDefinition(target, definition, error)
                   : !TextFileDefinition(target, definition)) {
        // ReadMergeDefinition brings its own message; TextFileDefinition has no way to give one,
        // so an empty error means the target was no known text file.
        if (error.empty())
            error = "Das Exportziel " + target + " ist weder eine Definition noch eine Textdatei.";
        return 0;
    }
    std::string bytes;
    korvax::ExportExchangeFile file;
    if (!zlv::readWholeFile(exchangePath, bytes) || !korvax::ReadExportExchangeFile(bytes, file)) {
        error = "Die Austauschdatei kann nicht gelesen werden.";
        return 0;
    }
    // The caller's column choice, else every column.
    std::vector<std::pair<size_t, std::string>> chosen;
    // The columns follow the order of the caller's names, not that of the file. A null name or one
    // the file does not have is passed over without an error.
    if (columnCount > 0 && names) {
        for (int32_t i = 0; i < columnCount; ++i)
            for (size_t c = 0; names[i] && c < file.columns.size(); ++c)
                if (zlv::equalsNoCase(file.columns[c].name, names[i]))
                    chosen.emplace_back(c, file.columns[c].name);
    } else {
        for (size_t c = 0; c < file.columns.size(); ++c) chosen.emplace_back(c, file.columns[c].name);
    }
    (void)captions;

    if (definition.textFile) {
        TextTable table;
        for (const auto& [c, name] : chosen) table.names.push_back(name);
        for (const auto& row : file.rows) {
            std::vector<std::string> cells;
            // A cell comes in two forms: the second goes to text files, while the first, the
            // stored value, is what the database branch below converts.
            for (const auto& [c, name] : chosen) cells.push_back(row[c].second);
            table.rows.push_back(std::move(cells));
        }
        MapPath(mapper, definition.dataSource);
        if (!zlv::writeFileAtomically(definition.dataSource,
                                      WriteTextTable(table, definition, definition.firstLineNames), &error))
            return 0;
        return 1;
    }

    std::unique_ptr<OdbcSession> session = OdbcSession::Open(definition.dataSource, error);
    if (!session)
        return 0;
    if (!OdbcSession::ValidName(definition.table)) {
        error = "Die Definition nennt keine gültige Tabelle."_cp1252;
        return 0;
    }
    std::vector<ResultColumn> existing;
    std::string ignored;
    // A failure here is taken to mean that the table does not exist yet, and it is created from
    // the chosen columns.
    if (!session->Columns(definition.table, existing, ignored)) {
        std::string create = "CREATE TABLE " + session->Quote(definition.table) + " (";
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (!OdbcSession::ValidName(chosen[i].second)) {
                error = "Ungültiger Spaltenname: "_cp1252 + chosen[i].second;
                return 0;
            }
            // The width is raised to at least 255, so a column of width 40 is created with 255 and
            // one of 400 keeps its 400. Later, longer values then have room.
            const korvax::ExportColumn& column = file.columns[chosen[i].first];
            create += (i ? ", " : "") + session->Quote(column.name) + " "
                      + ColumnTypeFor(session->GetDialect(), column.sqlType, std::max(column.width, 255));
        }
        // The columns are read again after the creation because the inserts below choose the form
        // of each value by the type the table really has.
        if (!session->Execute(create + ")", {}, error) || !session->Columns(definition.table, existing, error))
            return 0;
    }
    // Names its columns, so an existing table may hold them in another order or have more of them.
    // For the columns A and B the statement ends in "VALUES (?, ?)", and the values must be pushed
    // in that same order.
    std::string insert = "INSERT INTO " + session->Quote(definition.table) + " (";
    std::string marks;
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (!OdbcSession::ValidName(chosen[i].second)) {
            error = "Ungültiger Spaltenname: "_cp1252 + chosen[i].second;
            return 0;
        }
        insert += (i ? ", " : "") + session->Quote(chosen[i].second);
        marks += i ? ", ?" : "?";
    }
    insert += ") VALUES (" + marks + ")";
    for (const auto& row : file.rows) {
        std::vector<Value> values;
        for (const auto& [c, name] : chosen) {
            const std::string& stored = row[c].first;
            // Stays 0 when the table has no column of that name, which the test below treats like
            // any non-text type.
            int16_t type = 0;
            for (const ResultColumn& e : existing)
                if (zlv::equalsNoCase(e.name, name))
                    type = e.sqlType;
            // An empty string is a proper value only for the three text types. For a number or a
            // date it would be refused or misread, so NULL is sent.
            if (stored.empty() && type != 12 && type != 1 && type != -1)
                values.emplace_back(std::nullopt);
            else
                values.emplace_back(IsDateType(type) ? SqlFromStoredDate(stored, type) : stored);
        }
        // The first row that fails ends the export with that row's message.
        if (!session->Execute(insert, values, error))
            return 0;
    }
    return 1;
}


// The result of an import or export; the engine gives no buffer for a
// failure's message, so it goes to the standard error.
int32_t Logged(int32_t done, const std::string& error)
{
    // Messages are kept in CP1252 inside the library, while the standard error is written in
    // UTF-8.
    if (!done && !error.empty())
        std::fprintf(stderr, "odbc_merge: %s\n", zlv::utf8FromCp1252(error).c_str());
    return done;
}

// The library's dialogs on Qt Widgets, in place from its load to its unload;
// they answer Cancel while the host has no QApplication.
struct InstalledDialogs {
    korvax::QtMergeDialogs qt;
    InstalledDialogs()
    {
        korvax::KeepQtLoaded();
        SetMergeDialogs(&qt);
    }
    ~InstalledDialogs()
    {
        // Takes the dialogs out only if they are still this object's own. Leaving them would keep
        // a pointer to a destroyed member, and clearing blindly would remove dialogs a host has
        // put in place since.
        if (CurrentMergeDialogs() == &qt)
            SetMergeDialogs(nullptr);
    }
} g_installedDialogs;

} // namespace

// Puts other dialogs in place of the library's (a host's own, or a test's
// scripted answers); NULL takes them out, so every question is answered
// Cancel. Gives the dialogs in place before.
ODBC_MERGE_API odbc_merge::MergeDialogs* ODBC_SetDialogs(odbc_merge::MergeDialogs* dialogs)
{
    return SetMergeDialogs(dialogs);
}

// Puts the library's own Qt dialogs back.
ODBC_MERGE_API void ODBC_RestoreDialogs() { SetMergeDialogs(&g_installedDialogs.qt); }

// A run without a source takes this definition instead of asking in a
// dialog (unattended runs and tests); NULL forgets it.
ODBC_MERGE_API void ODBC_SetUnattendedSource(const char* definition)
{
    // The text is copied, so the caller may free its string right after the call.
    Global().unattendedSource = definition ? definition : "";
}

ODBC_MERGE_API int32_t ODBC_IMPORT_DQV(const char* source, const char* exchangePath, void* parent,
                                       KORVAX_PathMapper mapper, int32_t /*value*/, int32_t /*flags*/,
                                       int32_t columnCount, const char* const* captions, const char* const* names,
                                       KORVAX_MergeCallback callback)
{
    try {
        std::string error;
        // Logged takes the message by reference, so it sees what Import wrote even though both are
        // arguments of the same call.
        return Logged(Import(source, exchangePath, parent, mapper, columnCount, captions, names, callback, error), error);
    } catch (...) {
        return 0;
    }
}

ODBC_MERGE_API int32_t ODBC_EXPORT_DQV(const char* target, const char* exchangePath, void* parent,
                                       KORVAX_PathMapper mapper, int32_t flags, int32_t columnCount,
                                       const char* const* captions, const char* const* names,
                                       KORVAX_MergeCallback /*callback*/)
{
    try {
        std::string error;
        return Logged(Export(target, exchangePath, parent, mapper, flags, columnCount, captions, names, error), error);
    } catch (...) {
        return 0;
    }
}

ODBC_MERGE_API int32_t ODBC_CLOSE_DBHANDLE(int32_t connection)
{
    // Erasing destroys the session and also the text last handed out by ODBC_EXEC_GETVALUE, so
    // that pointer must not be used afterwards. An unknown handle gives 0.
    return Global().connections.erase(connection) ? 1 : 0;
}

// Builds a row over several calls, one per column. For three columns the flags first/last run 1/0,
// 0/0, 0/1; the earlier calls only collect, and the last one finds a key and inserts the row.
// Calls for two rows must not be interleaved on one connection.
ODBC_MERGE_API int32_t ODBC_EXEC_ADDNEW(int32_t connection, const char* table, const char* keyColumn,
                                        const char* valueType, const char* value, const char* column, int32_t first,
                                        int32_t last, char* buffer, int32_t bufferSize, int32_t* key)
{
    try {
        LinkedConnection* link = LinkWithNames(connection, {table, keyColumn, column}, buffer, bufferSize);
        if (!link)
            return 0;
        if (first)
            link->pendingRow.clear();
        const Value sqlValue = SqlValue(*link, table, column, valueType, value);
        // An empty non-text value is left out, so the table's default fills it.
        if (sqlValue)
            link->pendingRow.emplace_back(column, sqlValue);
        // Success here means only that the value was collected; an error from the database can
        // show up no earlier than the last call.
        if (!last)
            return 1;
        OdbcSession& session = *link->session;
        std::string error;
        ResultTable highest;
        if (!session.Query("SELECT MAX(" + session.Quote(keyColumn) + ") FROM " + session.Quote(table), {}, highest,
                           error)) {
            Report(buffer, bufferSize, error);
            return 0;
        }
        int32_t newKey = 0;
        // MAX over an empty table yields one row holding NULL, while a missing row is passed as a
        // null pointer, so NextRowKey has to deal with both.
        if (!NextRowKey(highest.rows.empty() ? nullptr : &highest.rows[0][0], newKey, buffer, bufferSize))
            return 0;
        const RowInsert insert = NewRowInsert(table, keyColumn, newKey, link->pendingRow,
                                              [&session](const std::string& name) { return session.Quote(name); });
        // Emptied before the insert runs, so a refused row leaves no columns behind for the next
        // one.
        link->pendingRow.clear();
        if (!Run(session, insert.statement, insert.values, buffer, bufferSize))
            return 0;
        // Set only after the insert went through; the caller may pass null if it does not need the
        // new key.
        if (key)
            *key = newKey;
        return 1;
    } catch (...) {
        return 0;
    }
}

ODBC_MERGE_API int32_t ODBC_EXEC_UPDATE(int32_t connection, const char* table, const char* keyColumn, int32_t key,
                                        const char* valueType, const char* value, const char* column,
                                        int32_t /*first*/, int32_t /*last*/, char* buffer, int32_t bufferSize)
{
    try {
        LinkedConnection* link = LinkWithNames(connection, {table, keyColumn, column}, buffer, bufferSize);
        if (!link)
            return 0;
        OdbcSession& session = *link->session;
        // The first mark takes the value and the second the key. Unlike in ODBC_EXEC_ADDNEW, an
        // empty non-text value is not left out here: it is sent as NULL and so clears the cell.
        if (!Run(session, "UPDATE " + session.Quote(table) + " SET " + session.Quote(column) + " = ? WHERE "
                                 + session.Quote(keyColumn) + " = ?",
                 {SqlValue(*link, table, column, valueType, value), std::to_string(key)}, buffer, bufferSize))
            return 0;
        // The engine reads a text back at once to learn whether the column
        // cut it; one it holds whole needs no second statement.
        if (valueType && std::strcmp(valueType, "text") == 0 && value && StoredWhole(*link, table, column, value))
            link->justStored = {table, column, key, value, true};
        return 1;
    } catch (...) {
        return 0;
    }
}

ODBC_MERGE_API int32_t ODBC_EXEC_DEL(int32_t connection, const char* table, const char* keyColumn, int32_t key,
                                     char* buffer, int32_t bufferSize)
{
    try {
        // This also forgets a text stored by an update just before, so a read-back cannot return
        // the value of a row that is gone.
        LinkedConnection* link = LinkWithNames(connection, {table, keyColumn}, buffer, bufferSize);
        if (!link)
            return 0;
        OdbcSession& session = *link->session;
        if (!Run(session, "DELETE FROM " + session.Quote(table) + " WHERE " + session.Quote(keyColumn) + " = ?",
                 {std::to_string(key)}, buffer, bufferSize))
            return 0;
        return 1;
    } catch (...) {
        return 0;
    }
}

ODBC_MERGE_API int32_t ODBC_EXEC_GETVALUE(int32_t connection, const char* table, const char* column,
                                          const char* keyColumn, int32_t key, char** text)
{
    try {
        if (!text)
            return 0;
        *text = nullptr;
        // The one lookup that keeps the remembered text, since this is the call it was stored for.
        LinkedConnection* link = Find(connection, true);
        if (!link) {
            // A MySQL table's value is read back through its own library.
            static MySQLGetFieldValue_Entry get = nullptr;
            // The address is kept between calls but belongs to the loaded helper, so it is fetched
            // again whenever no helper is recorded. A handle that is not in this library's table
            // is passed on unchanged for the helper to judge.
            if (!get || !Global().mySqlHelper)
                get = HelperEntry<MySQLGetFieldValue_Entry>("MySQLGetFieldValue");
            return get ? get(connection, table, column, keyColumn, key, text) : 0;
        }
        // This entry has no message buffer, so a bad name shows only as 0.
        if (!Names({table, keyColumn, column}, nullptr, 0))
            return 0;
        // Answers without a query when the last update stored this very text whole. Otherwise the
        // SELECT below shows what the column made of it, such as a text it cut short.
        if (TakeStoredText(link->justStored, table, column, key, link->lastValue)) {
            *text = link->lastValue.data();
            return 1;
        }
        OdbcSession& session = *link->session;
        return ReadBackValue<ResultTable>(session,
                                          "SELECT " + session.Quote(column) + " FROM " + session.Quote(table)
                                              + " WHERE " + session.Quote(keyColumn) + " = ?",
                                          key, link->lastValue, text);
    } catch (...) {
        return 0;
    }
}

ODBC_MERGE_API int32_t ODBC_EXEC_ADDFIELD(int32_t connection, const char* table, const char* column, int32_t sqlType,
                                          int32_t size, char* buffer, int32_t bufferSize)
{
    // The statement is built inside the lambda, so the names are joined into it only after
    // ChangeColumns has checked them.
    return ChangeColumns(connection, {table, column}, buffer, bufferSize, [&](OdbcSession& session) {
        return Run(session,
                   "ALTER TABLE " + session.Quote(table) + " ADD COLUMN " + session.Quote(column) + " "
                       + ColumnTypeFor(session.GetDialect(), static_cast<int16_t>(sqlType), size),
                   {}, buffer, bufferSize);
    });
}

ODBC_MERGE_API int32_t ODBC_EXEC_DELETEFIELD(int32_t connection, const char* table, const char* column, char* buffer,
                                             int32_t bufferSize)
{
    return ChangeColumns(connection, {table, column}, buffer, bufferSize, [&](OdbcSession& session) {
        return Run(session, "ALTER TABLE " + session.Quote(table) + " DROP COLUMN " + session.Quote(column), {},
                   buffer, bufferSize);
    });
}

ODBC_MERGE_API int32_t ODBC_EXEC_CHANGEFIELD(int32_t connection, const char* table, const char* oldName,
                                             const char* newName, int32_t sqlType, int32_t size, char* buffer,
                                             int32_t bufferSize)
{
    // Works in up to two steps: a rename, then for MySQL a new type. They are separate statements,
    // so a failure in the second leaves the column already renamed.
    return ChangeColumns(connection, {table, oldName, newName}, buffer, bufferSize, [&](OdbcSession& session) {
        // The comparison is exact, so a change from "name" to "Name" is carried out as a rename,
        // while equal names skip the statement.
        if (std::strcmp(oldName, newName) != 0
            && !Run(session, "ALTER TABLE " + session.Quote(table) + " RENAME COLUMN " + session.Quote(oldName)
                                    + " TO " + session.Quote(newName),
                    {}, buffer, bufferSize))
            return false;
        // SQLite keeps any value in any column: its declared type stays.
        return session.GetDialect() != Dialect::MySql
               || Run(session, "ALTER TABLE " + session.Quote(table) + " MODIFY COLUMN " + session.Quote(newName)
                                   + " " + ColumnTypeFor(session.GetDialect(), static_cast<int16_t>(sqlType), size),
                      {}, buffer, bufferSize);
    });
}

ODBC_MERGE_API int32_t ODBC_SETAPPNAME(const char* name)
{
    // A null name is stored as an empty one, since building a std::string from null is not
    // allowed.
    Global().applicationName = name ? name : "";
    return 1;
}

// Kept for the entry table; the engine never calls them.
ODBC_MERGE_API int32_t ODBC_IMPORT_DQV_BATCH(const char*, const char*) { return 0; }
// Answers 0, the same result a failed import gives.
ODBC_MERGE_API int32_t ODBC_IMPORT_TEXTFILE(const char*, const char*) { return 0; }
