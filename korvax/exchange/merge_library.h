#pragma once
// TODBCMergeLib: the outside merge library (libodbc_merge.so beside the
// engine's own module), loaded on first use by absolute path and bound by
// entry name. While it is missing every use tries again.

#include <cstdint>
#include <string>
#include <string_view>

#include "korvax/korvax.h"

namespace korvax {

struct TODBCMergeLib {
    using ImportEntry = int32_t (*)(const char* source, const char* exchangePath, void* parent,
                                    KORVAX_PathMapper mapper, int32_t value, int32_t flags, int32_t columnCount,
                                    const char* const* captions, const char* const* names,
                                    KORVAX_MergeCallback callback);
    using ExportEntry = int32_t (*)(const char* target, const char* exchangePath, void* parent,
                                    KORVAX_PathMapper mapper, int32_t flags, int32_t columnCount,
                                    const char* const* captions, const char* const* names,
                                    KORVAX_MergeCallback callback);

    ImportEntry ODBC_IMPORT_DQV = nullptr;
    ExportEntry ODBC_EXPORT_DQV = nullptr;
};

// The bound library, or null when it cannot be loaded or lacks an entry.
const TODBCMergeLib* MergeLibrary();

// Tests load a double from another path (empty: the default again); the
// library loaded before is let go.
void SetMergeLibraryPath(const std::string& path);

// A fresh empty file (0600) in the engine's private working folder for an
// exchange file (engine path); empty when none can be made.
std::string NewExchangeFile(const char* prefix);
// Writes the bytes into that file; false when any write fails.
bool WriteExchangeFile(const std::string& path, std::string_view bytes);

} // namespace korvax
