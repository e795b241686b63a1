// A stand-in for the outside merge library: it records what the engine hands
// it, writes the import exchange file it was given, keeps a copy of the
// export exchange file, edits a definition it is given to edit, and answers
// as told.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "korvax/korvax.h"

namespace {

// The scripted answers and the traces of the import and export calls, kept in one global. The test
// sets the answers first, the engine then calls an entry that fills in the rest, and the
// FakeMerge_ getters read it back. The strings live here, so the pointers the getters return go
// stale when their field is next written.
struct Record {
    std::string importBytes;
    int32_t importResult = 1;
    int32_t exportResult = 1;
    std::string exchangePath;
    std::string exportBytes;
    std::string targetBytes;   // the export's target file as it was handed over
    std::string source;
    int32_t flags = 0;
    // Stays -1 until an import or export has been called, so that a call offering no columns (0)
    // can be told apart.
    int32_t columnCount = -1;
    std::string firstName;
    int calls = 0;
    unsigned mode = 0;
} g;

} // namespace

extern "C" {

// Replaces the whole record, so it also clears the traces of earlier calls and sets the export
// result back to 1. Call it before FakeMerge_SetExportResult. The size is passed separately, which
// lets the bytes contain zeros; it must not be negative.
__attribute__((visibility("default"))) void FakeMerge_SetImport(const char* bytes, int32_t size, int32_t result)
{
    g = Record();
    g.importBytes.assign(bytes, static_cast<size_t>(size));
    g.importResult = result;
}
// Changes this one answer and keeps the rest, so it can be switched between two exports.
__attribute__((visibility("default"))) void FakeMerge_SetExportResult(int32_t result) { g.exportResult = result; }
__attribute__((visibility("default"))) const char* FakeMerge_ExchangePath() { return g.exchangePath.c_str(); }
__attribute__((visibility("default"))) const char* FakeMerge_ExportBytes(int32_t* size)
{
    *size = static_cast<int32_t>(g.exportBytes.size());
    return g.exportBytes.data();
}
__attribute__((visibility("default"))) const char* FakeMerge_TargetBytes(int32_t* size)
{
    *size = static_cast<int32_t>(g.targetBytes.size());
    return g.targetBytes.data();
}
__attribute__((visibility("default"))) int32_t FakeMerge_Flags() { return g.flags; }
__attribute__((visibility("default"))) int32_t FakeMerge_ColumnCount() { return g.columnCount; }
__attribute__((visibility("default"))) const char* FakeMerge_FirstName() { return g.firstName.c_str(); }
__attribute__((visibility("default"))) int32_t FakeMerge_Calls() { return g.calls; }
// Permission bits of the exchange file as the library found it.
__attribute__((visibility("default"))) unsigned FakeMerge_Mode() { return g.mode; }

// The unnamed parameters are neither looked at nor recorded. The rest is noted before the file is
// written, so the test can ask for the path even when the answer is a failure.
__attribute__((visibility("default"))) int32_t ODBC_IMPORT_DQV(const char* source, const char* exchangePath, void*,
                                                             KORVAX_PathMapper, int32_t, int32_t flags,
                                                             int32_t columnCount, const char* const*,
                                                             const char* const* names, KORVAX_MergeCallback)
{
    ++g.calls;
    g.source = source ? source : "";
    // Must not be null, because a std::string cannot be assigned from a null pointer.
    g.exchangePath = exchangePath;
    g.flags = flags;
    g.columnCount = columnCount;
    // The count is tested before names[0] is read, so an empty list is not touched.
    g.firstName = names && columnCount > 0 && names[0] ? names[0] : "";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the engine gets the answer. It is written for a failing result as well, which
    // leaves the engine a file to wipe.
    std::ofstream(exchangePath, std::ios::binary | std::ios::trunc) << g.importBytes;
    return g.importResult;
}

__attribute__((visibility("default"))) int32_t ODBC_EXPORT_DQV(const char* target, const char* exchangePath, void*,
                                                             KORVAX_PathMapper, int32_t flags, int32_t columnCount,
                                                             const char* const*, const char* const*,
                                                             KORVAX_MergeCallback)
{
    ++g.calls;
    g.exchangePath = exchangePath;
    g.flags = flags;
    g.columnCount = columnCount;
    struct stat info {};
    // Taken during the call, because the test expects the file to be gone afterwards. The mask
    // drops the file type bits and leaves, for example, 0600. If stat fails, the mode of the
    // previous call stays.
    if (stat(exchangePath, &info) == 0)
        g.mode = info.st_mode & 0777;
    std::ifstream in(exchangePath, std::ios::binary);
    g.exportBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    {
        // The inner block closes this reader before the same file is opened for appending below.
        // targetBytes therefore holds the definition without the added "+".
        std::ifstream definition(target ? target : "", std::ios::binary);
        g.targetBytes.assign(std::istreambuf_iterator<char>(definition), std::istreambuf_iterator<char>());
    }
    // Asked to edit a definition (flag 0x400), the user adds "+" to it.
    if ((flags & 0x400) && target && g.exportResult)
        std::ofstream(target, std::ios::binary | std::ios::app) << '+';
    return g.exportResult;
}

} // extern "C"

// --- The requests of linked tables: every call goes into a log, one line
// each; the call numbered failAt (from 1) fails with a text.
namespace {

// State shared by the ODBC_EXEC_ entries: the log they write and the answers they give. It is
// separate from the import and export record, so resetting one leaves the other alone.
struct Calls {
    std::string log;
    int count = 0;
    int failAt = 0;
    int32_t nextKey = 100;
    std::string value;      // what GETVALUE gives
    // Kept beside the value because an empty text and a null are different answers.
    bool valueIsNull = true;
    std::string warning;    // left in the buffer of successful calls
} c;

// Building a std::string from null is undefined, so null gets a text of its own. In the log "[]"
// is an empty value and "[(null)]" a missing one.
std::string Text(const char* text) { return text ? text : "(null)"; }

// Common end of the logged requests: it writes the line, counts the call, decides on failure and
// fills the caller's text buffer. Refused calls are logged too.
int32_t Answer(const std::string& line, char* buffer, int32_t size)
{
    c.log += line + "\n";
    // The count is raised before the comparison. With failAt 2 the first call compares 1 and
    // passes, the second compares 2 and fails, and the third passes again. A failAt of 0 matches
    // no call, as counting starts at 1.
    const bool fails = ++c.count == c.failAt;
    // snprintf cuts the text to size - 1 characters and ends it with a zero. A successful call
    // overwrites the buffer too, with the warning.
    if (buffer && size > 0)
        snprintf(buffer, static_cast<size_t>(size), "%s", fails ? "abgelehnt" : c.warning.c_str());
    return fails ? 0 : 1;
}

} // namespace

extern "C" {

// Keys keep counting, as a table's would.
__attribute__((visibility("default"))) void FakeMerge_ResetCalls(int32_t failAt)
{
    // Saved because the fresh Calls below would start again at 100.
    const int32_t key = c.nextKey;
    // Drops the value and the warning as well, so FakeMerge_SetValue and FakeMerge_SetWarning have
    // to come after a reset.
    c = Calls();
    c.nextKey = key;
    c.failAt = failAt;
}
__attribute__((visibility("default"))) const char* FakeMerge_CallLog() { return c.log.c_str(); }
__attribute__((visibility("default"))) void FakeMerge_SetValue(const char* value)
{
    c.valueIsNull = value == nullptr;
    c.value = value ? value : "";
}
// The text must not be null, unlike the one for FakeMerge_SetValue.
__attribute__((visibility("default"))) void FakeMerge_SetWarning(const char* text) { c.warning = text; }

// Closing counts as a call like the others, so failAt can hit it.
__attribute__((visibility("default"))) int32_t ODBC_CLOSE_DBHANDLE(int32_t connection)
{
    return Answer("CLOSE " + std::to_string(connection), nullptr, 0);
}

// One call carries one column of a new row; first and last mark the ends of the series. They are
// logged without a gap: "10" opens a row, "01" finishes it, and "11" would be a row of a single
// column.
__attribute__((visibility("default"))) int32_t ODBC_EXEC_ADDNEW(int32_t connection, const char* table,
                                                              const char* keyColumn, const char* valueType,
                                                              const char* value, const char* column, int32_t first,
                                                              int32_t last, char* buffer, int32_t size, int32_t* key)
{
    const int32_t done = Answer("ADDNEW " + std::to_string(connection) + " " + Text(table) + " " + Text(keyColumn) +
                                    " [" + Text(valueType) + "] [" + Text(value) + "] " + Text(column) + " " +
                                    std::to_string(first) + std::to_string(last) + " " + std::to_string(size),
                                buffer, size);
    // Only the finishing call of a row gives out a key, so a row of two columns uses up one key. A
    // refused call leaves *key untouched and uses up none.
    if (done && last)
        *key = c.nextKey++;
    return done;
}

// The buffer size is not part of this log line, unlike that of ODBC_EXEC_ADDNEW.
__attribute__((visibility("default"))) int32_t ODBC_EXEC_UPDATE(int32_t connection, const char* table,
                                                              const char* keyColumn, int32_t key,
                                                              const char* valueType, const char* value,
                                                              const char* column, int32_t first, int32_t last,
                                                              char* buffer, int32_t size)
{
    return Answer("UPDATE " + std::to_string(connection) + " " + Text(table) + " " + Text(keyColumn) + " " +
                      std::to_string(key) + " [" + Text(valueType) + "] [" + Text(value) + "] " + Text(column) + " " +
                      std::to_string(first) + std::to_string(last),
                  buffer, size);
}

#ifndef FAKE_MERGE_WITHOUT_DEL
// Left out when FAKE_MERGE_WITHOUT_DEL is defined; looking the name up in such a build finds
// nothing.
__attribute__((visibility("default"))) int32_t ODBC_EXEC_DEL(int32_t connection, const char* table,
                                                           const char* keyColumn, int32_t key, char* buffer,
                                                           int32_t size)
{
    return Answer("DEL " + std::to_string(connection) + " " + Text(table) + " " + Text(keyColumn) + " " +
                      std::to_string(key),
                  buffer, size);
}
#endif

// The text handed back points into the double's own storage. The caller must not free it, and the
// next FakeMerge_SetValue or FakeMerge_ResetCalls ends its use.
__attribute__((visibility("default"))) int32_t ODBC_EXEC_GETVALUE(int32_t connection, const char* table,
                                                                const char* column, const char* keyColumn,
                                                                int32_t key, char** text)
{
    // This entry has no text buffer, so a refusal shows only in the result and in the null text.
    const int32_t done = Answer("GETVALUE " + std::to_string(connection) + " " + Text(table) + " " + Text(column) +
                                    " " + Text(keyColumn) + " " + std::to_string(key),
                                nullptr, 0);
    *text = done && !c.valueIsNull ? c.value.data() : nullptr;
    return done;
}

__attribute__((visibility("default"))) int32_t ODBC_EXEC_ADDFIELD(int32_t connection, const char* table,
                                                                const char* column, int32_t sqlType, int32_t width,
                                                                char* buffer, int32_t size)
{
    return Answer("ADDFIELD " + std::to_string(connection) + " " + Text(table) + " " + Text(column) + " " +
                      std::to_string(sqlType) + " " + std::to_string(width),
                  buffer, size);
}

__attribute__((visibility("default"))) int32_t ODBC_EXEC_DELETEFIELD(int32_t connection, const char* table,
                                                                   const char* column, char* buffer, int32_t size)
{
    return Answer("DELETEFIELD " + std::to_string(connection) + " " + Text(table) + " " + Text(column), buffer,
                  size);
}

// Both names go into one line, old before new, so a test can tell a rename from a delete followed
// by an add.
__attribute__((visibility("default"))) int32_t ODBC_EXEC_CHANGEFIELD(int32_t connection, const char* table,
                                                                   const char* oldName, const char* newName,
                                                                   int32_t sqlType, int32_t width, char* buffer,
                                                                   int32_t size)
{
    return Answer("CHANGEFIELD " + std::to_string(connection) + " " + Text(table) + " " + Text(oldName) + " " +
                      Text(newName) + " " + std::to_string(sqlType) + " " + std::to_string(width),
                  buffer, size);
}

__attribute__((visibility("default"))) int32_t ODBC_SETAPPNAME(const char* name)
{
    // Written to the log directly and not through Answer: it does not count towards failAt and
    // cannot fail.
    c.log += "APPNAME " + Text(name) + "\n";
    return 1;
}

} // extern "C"
