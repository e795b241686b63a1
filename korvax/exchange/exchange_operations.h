#pragma once
// The work of the export of entries through the outside merge library, one
// home for KORVAX_Export and the engine's own callers (the file export
// action, the editing of a file export's definition). It gives an error code
// (kErrorNone when done) and leaves the last error code alone: only an
// export's frame sets it.

#include <cstdint>
#include <vector>

#include "korvax/core/frame.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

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
