#pragma once
// KORVAX_ImportDir's work: a folder tree becomes the database's contents. Every
// file matching a pattern becomes a record with the fields FILENAME (the full
// path) and SFILENAME (the name), its sub-folders its categories. The scan
// writes an import exchange file of its own (replace mode) and imports it.
// Paths keep their exact case: file names on this system depend on it.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/core/frame.h"

namespace korvax {

class TDBManager;

// The import's error code, or kErrorFileWrite when the exchange file cannot
// be written; leaves the last error code alone.
ErrorCode ImportDirectory(TDBManager& db, const std::string& folder, bool sorted, bool recursive,
                        const std::vector<std::string>& patterns);

// The exchange file's bytes for a list of found files below the folder
// (exposed for tests).
std::string DirectoryExchangeBytes(const std::string& folder, const std::vector<std::string>& files);

} // namespace korvax
