#pragma once
// The work of the import and the export of entries through the outside
// merge library, one home each for KORVAX_Import and KORVAX_Export and the
// engine's own callers (a database opened from a definition, the file
// export action, the editing of a file export's definition). Each gives an
// error code (kErrorNone when done) and leaves the last error code alone:
// only an export's frame sets it.

#include <cstdint>
#include <vector>

#include "korvax/core/frame.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

struct ImportRequest {
    const char* source = nullptr;          // a definition, a text file, or none: the library asks
    const void* libraryContext = nullptr;
    KORVAX_PathMapper mapper = nullptr;    // none: the process's path mapper
    KORVAX_ProgressCallback progress = nullptr;
    int32_t libraryValue = 0;
    int32_t flags = 0;                     // kImport* (exchange_import.h) and the library's own
    int32_t columnCount = 0;               // none, without a source: the database's own fields
    const char* const* captions = nullptr;
    const char* const* names = nullptr;
    KORVAX_MergeCallback fieldCallback = nullptr;
};

// The library writes an import exchange file of the engine's working
// folder (wiped on every path out), which is then read in
// (ImportExchangeBytes; count and ids as there); a ready exchange file (flag
// kImportFromExchangeFile) is read without the library and left alone.
// kErrorOdbcLibrary without the library, kErrorFileWrite when no exchange
// file can be made, kErrorImportCancelled when the library does not do the
// import, kErrorExchangeMissing / kErrorExchangeOpen for a file that is not
// there or cannot be read; with kImportStopAfterLibrary done once the
// library was asked.
ErrorCode ImportEntries(TDBManager& db, const ImportRequest& request, int32_t* count, int32_t** ids);

struct ExportRequest {
    const char* target = nullptr;          // handed to the library as it is
    const void* libraryContext = nullptr;
    KORVAX_PathMapper mapper = nullptr;    // none: the process's path mapper
    int32_t flags = 0;                     // kMergeExport* (merge_entries.h) and the library's own
    std::vector<int32_t> ids;              // none: every entry
    int32_t columnCount = 0;
    const char* const* captions = nullptr;
    const char* const* names = nullptr;
    KORVAX_MergeCallback callback = nullptr;
};

// The entries go into an exchange file of the engine's working folder
// (wiped on every path out), which the merge library then hands on.
// kErrorOdbcLibrary without the library, kErrorFileWrite when the exchange
// file cannot be written, kErrorFreeText (with its text set) when the
// library does not do the export.
ErrorCode ExportEntries(TDBManager& db, const ExportRequest& request);

} // namespace korvax
