#pragma once
// Reading an import exchange file into a database (the body of
// KORVAX_Import once the file is there). The whole file is read and checked
// first: a broken file gives error 17 and leaves the database as it was; a
// column that names no field (update and append) gives error 11.

#include <cstdint>
#include <string>
#include <string_view>

#include "korvax/exchange/exchange_file.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

// KORVAX_Import's flags that the engine itself reads.
constexpr int32_t kImportFromExchangeFile = 0x100000;
constexpr int32_t kImportStopAfterLibrary = 0x400;
constexpr int32_t kImportAlwaysAdded = 0x200;
constexpr int32_t kImportAsDelivered = 0x100;

// callersFile: the bytes came from a caller (flag 0x100000), not from the
// library, so they may name no connection and no linked table. source: the
// import's source (a definition), kept by a linked table.
int32_t ImportExchangeBytes(TDBManager& db, std::string_view bytes, bool callersFile, int32_t flags,
                            KORVAX_ProgressCallback progress, int32_t* count, int32_t** ids, const char* source);

// The whole of KORVAX_Import on an open database (the export's frame
// aside): the library writes the exchange file, which is then read in.
int32_t RunImport(TDBManager& db, const char* source, const void* libraryContext, KORVAX_PathMapper mapper,
                  KORVAX_ProgressCallback progress, int32_t libraryValue, int32_t flags, int32_t* count,
                  int32_t** ids, int32_t columnCount, const char* const* captions, const char* const* names,
                  KORVAX_MergeCallback fieldCallback);

// The same for a ready exchange file (engine path); the file is left alone.
// Error 16 when it is missing, 17 when it cannot be read or is empty.
int32_t ImportExchangeFileAt(TDBManager& db, const std::string& path, int32_t flags, KORVAX_ProgressCallback progress,
                             int32_t* count, int32_t** ids);

} // namespace korvax
