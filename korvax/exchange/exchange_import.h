#pragma once
// Reading an import exchange file into a database (KORVAX_Import's work
// once the file is there, exchange_operations.h). The whole file is read and checked
// first: a broken file gives error 17 and leaves the database as it was; a
// column that names no field (update and append) gives error 11.

#include <cstdint>
#include <string>
#include <string_view>

#include "korvax/core/frame.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

// KORVAX_Import's flags that the engine itself reads.
constexpr int32_t kImportFromExchangeFile = 0x100000;
constexpr int32_t kImportStopAfterLibrary = 0x400;
constexpr int32_t kImportAlwaysAdded = 0x200;
constexpr int32_t kImportAsDelivered = 0x100;

// Each gives an error code (kErrorNone when done) and leaves the last error
// code alone. callersFile: the bytes came from a caller (flag 0x100000), not
// from the library, so they may name no connection and no linked table.
// source: the import's source (a definition), kept by a linked table.
// count, when given, gets the number of new records and ids (when given too
// and there are some) their ids, ended by -1 (malloc'ed).
ErrorCode ImportExchangeBytes(TDBManager& db, std::string_view bytes, bool callersFile, int32_t flags,
                              KORVAX_ProgressCallback progress, int32_t* count, int32_t** ids, const char* source);

// The same for a ready exchange file (engine path); the file is left alone.
// kErrorExchangeMissing when it is missing, kErrorExchangeOpen when it
// cannot be read or is empty.
ErrorCode ImportExchangeFileAt(TDBManager& db, const std::string& path, int32_t flags,
                               KORVAX_ProgressCallback progress, int32_t* count, int32_t** ids);

} // namespace korvax
