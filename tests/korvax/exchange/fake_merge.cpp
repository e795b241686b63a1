// A stand-in for the outside merge library: it records what the engine hands
// it, writes the import exchange file it was given, keeps a copy of the
// export exchange file, and answers as told.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "korvax/korvax.h"

namespace {

struct Record {
    std::string importBytes;
    int32_t importResult = 1;
    int32_t exportResult = 1;
    std::string exchangePath;
    std::string exportBytes;
    std::string targetBytes;   // the export's target file as it was handed over
    std::string source;
    int32_t flags = 0;
    int32_t columnCount = -1;
    std::string firstName;
    int calls = 0;
    unsigned mode = 0;
} g;

} // namespace

extern "C" {

__attribute__((visibility("default"))) void FakeMerge_SetImport(const char* bytes, int32_t size, int32_t result)
{
    g = Record();
    g.importBytes.assign(bytes, static_cast<size_t>(size));
    g.importResult = result;
}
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

__attribute__((visibility("default"))) int32_t ODBC_IMPORT_DQV(const char* source, const char* exchangePath, void*,
                                                             KORVAX_PathMapper, int32_t, int32_t flags,
                                                             int32_t columnCount, const char* const*,
                                                             const char* const* names, KORVAX_MergeCallback)
{
    ++g.calls;
    g.source = source ? source : "";
    g.exchangePath = exchangePath;
    g.flags = flags;
    g.columnCount = columnCount;
    g.firstName = names && columnCount > 0 && names[0] ? names[0] : "";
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
    if (stat(exchangePath, &info) == 0)
        g.mode = info.st_mode & 0777;
    std::ifstream in(exchangePath, std::ios::binary);
    g.exportBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::ifstream definition(target ? target : "", std::ios::binary);
    g.targetBytes.assign(std::istreambuf_iterator<char>(definition), std::istreambuf_iterator<char>());
    return g.exportResult;
}

} // extern "C"
