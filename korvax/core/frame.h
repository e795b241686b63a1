#pragma once
// What every export has in common: the process-wide last error code with its
// German texts, the process settings, the trace sink, and the run of an
// export body that turns every failure (also an exception) into the export's
// failure result with an error code.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvax/base/text_helpers.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

// Error codes of the exports: the names of korvax.h.
enum ErrorCode : int32_t {
    kErrorNone = KORVAX_ERROR_NONE,
    kErrorHandle = KORVAX_ERROR_HANDLE,
    kErrorFieldIndex = KORVAX_ERROR_FIELD_INDEX,
    kErrorCrossFieldIndex = KORVAX_ERROR_CROSS_FIELD_INDEX,
    kErrorCrossOpen = KORVAX_ERROR_CROSS_OPEN,
    kErrorCursor = KORVAX_ERROR_CURSOR,
    kErrorCategoryCursor = KORVAX_ERROR_CATEGORY_CURSOR,
    kErrorCrossTable = KORVAX_ERROR_CROSS_TABLE,
    kErrorCancelled = KORVAX_ERROR_CANCELLED,
    kErrorReadOnlyField = KORVAX_ERROR_READ_ONLY_FIELD,
    kErrorTargetData = KORVAX_ERROR_TARGET_DATA,
    kErrorInputData = KORVAX_ERROR_INPUT_DATA,
    kErrorView = KORVAX_ERROR_VIEW,
    kErrorQuery = KORVAX_ERROR_QUERY,
    kErrorOdbcLibrary = KORVAX_ERROR_ODBC_LIBRARY,
    kErrorImportCancelled = KORVAX_ERROR_IMPORT_CANCELLED,
    kErrorExchangeMissing = KORVAX_ERROR_EXCHANGE_MISSING,
    kErrorExchangeOpen = KORVAX_ERROR_EXCHANGE_OPEN,
    kErrorSqlInsert = KORVAX_ERROR_SQL_INSERT,
    kErrorCategoryInfo = KORVAX_ERROR_CATEGORY_INFO,
    kErrorParentIsRecord = KORVAX_ERROR_PARENT_IS_RECORD,
    kErrorUnknown = KORVAX_ERROR_UNKNOWN,
    kErrorSpecialSlot = KORVAX_ERROR_SPECIAL_SLOT,
    kErrorSqlDelete = KORVAX_ERROR_SQL_DELETE,
    kErrorSqlUpdate = KORVAX_ERROR_SQL_UPDATE,
    kErrorFileRead = KORVAX_ERROR_FILE_READ,
    kErrorFileWrite = KORVAX_ERROR_FILE_WRITE,
    kErrorFreeText = KORVAX_ERROR_FREE_TEXT,
    kErrorSqlAddField = KORVAX_ERROR_SQL_ADD_FIELD,
};

// The German text of a code; "Unbekannter Fehler." for a code without one.
// Code 27 gives the free error text.
std::string ErrorText(int32_t code);

int32_t LastError();
void SetLastError(int32_t code);
void SetFreeErrorText(const std::string& text);

// Process settings of the engine; they live as long as the library.
struct ProcessSettings {
    std::string applicationTitle = "Korvax Version 1.0";
    bool thousandsSeparators = false;
    bool thousandsOnlyWithDecimals = false;
    KORVAX_PathMapper pathMapper = nullptr;
    bool resolveReferencesLocally = false;
};
ProcessSettings& Settings();

// Back to the start values (module start).
void ResetFrameState();

// A handle the pool knows, else nullptr (no dereference before the check);
// the database's views are settled (TDBManager::SettleViews) first.
TDBManager* FindDatabase(KORVAX_DB handle);
// The same without settling: for deleting, which leaves the views waiting.
TDBManager* FindDatabaseAsLeft(KORVAX_DB handle);

// Runs the body of a framed export: the code is reset to 0; an exception
// that escapes the body becomes the failure result (a code the body set
// stays, otherwise code 21 "Unbekannter Fehler." is set); a failure result
// writes "Error in KORVAX_<name>: ID=<code>" to the trace.
template <class Result, class Body>
Result RunFramed(const char* exportName, Result failure, Body&& body)
{
    SetLastError(kErrorNone);
    Result result = failure;
    try {
        result = body();
    } catch (...) {
        if (LastError() == kErrorNone)
            SetLastError(kErrorUnknown);
        result = failure;
    }
    if (result == failure)
        TraceMade([&] { return std::string("Error in KORVAX_") + exportName + ": ID=" + std::to_string(LastError()); });
    return result;
}

// The same for an export that takes a database handle: a handle that is not
// open gives error 1 and the failure result before the body runs.
template <class Result, class Body>
Result RunFramedDb(const char* exportName, KORVAX_DB handle, Result failure, Body&& body, bool settle = true)
{
    return RunFramed(exportName, failure, [&]() -> Result {
        TDBManager* db = settle ? FindDatabase(handle) : FindDatabaseAsLeft(handle);
        if (!db) {
            SetLastError(kErrorHandle);
            return failure;
        }
        return body(*db);
    });
}

// Runs the body of a plain export, which takes no part in the error code
// (it neither resets nor sets it): an exception that escapes the body
// becomes the failure result.
template <class Result, class Body>
Result RunPlain(Result failure, Body&& body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// A plain export without a result.
template <class Body>
void RunPlain(Body&& body)
{
    try {
        body();
    } catch (...) {
    }
}

// A plain export that takes a database handle: a handle the pool does not
// know gives `noHandle` before the body runs.
template <class Result, class Body>
Result RunPlainDb(KORVAX_DB handle, Result noHandle, Result failure, Body&& body)
{
    return RunPlain(failure, [&]() -> Result {
        TDBManager* db = FindDatabase(handle);
        return db ? body(*db) : noHandle;
    });
}

// The buffer of one export's string result. A pointer it gave stays valid
// memory until the library is unloaded, as a host may still hold it: a
// longer text gets a new block and the old blocks are kept (each new one at
// least twice the last, so together they stay below twice the largest). The
// next call of the same export may overwrite the text in the current block.
class TResultBuffer {
public:
    TResultBuffer() = default;
    TResultBuffer(const TResultBuffer&) = delete;
    TResultBuffer& operator=(const TResultBuffer&) = delete;

    const char* Store(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t capacity_ = 0;
};

// Copies a text into the result buffer of an export and gives the buffer.
const char* StoreResult(TResultBuffer& buffer, std::string_view text);

// An operation's code as an export's result: true when done; otherwise the
// code becomes the last error.
inline bool Succeeded(ErrorCode code)
{
    if (code != kErrorNone)
        SetLastError(code);
    return code == kErrorNone;
}

// What an operation gives that may be refused without an error code: done,
// or refused with the code that applies, kErrorNone where none does (the
// export then fails with the last error code as it was).
struct Outcome {
    bool done = false;
    ErrorCode code = kErrorNone;

    static Outcome Done() { return {.done = true, .code = kErrorNone}; }
    static Outcome Refused(ErrorCode code = kErrorNone) { return {.done = false, .code = code}; }
    // An operation's code as an outcome: done exactly when there is none.
    static Outcome Of(ErrorCode code) { return {.done = code == kErrorNone, .code = code}; }
};

// An outcome as an export's result: true when done; a refusal's code, if it
// has one, becomes the last error.
inline bool Succeeded(const Outcome& outcome)
{
    if (!outcome.done && outcome.code != kErrorNone)
        SetLastError(outcome.code);
    return outcome.done;
}

// Copies a text into a caller's buffer of the given size, cut to fit and
// always terminated.
void CopyToBuffer(char* buffer, size_t size, const std::string& text);

} // namespace korvax
