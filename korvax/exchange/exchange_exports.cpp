// The exports of data exchange. Tables cross to the outside merge library
// only as exchange files that the engine makes in its private working
// folder and wipes after use; a ready exchange file (flag 0x100000) needs no
// library and stays the caller's. SQL requests go to the MySQL access
// library behind a database linked to a MySQL table.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/directory_import.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/exchange_import.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/korvax.h"

using namespace korvax;

namespace {

// The engine's own exchange file: wiped on every path out.
class OwnExchangeFile {
public:
    explicit OwnExchangeFile(const char* prefix) : path_(NewExchangeFile(prefix)) {}
    ~OwnExchangeFile()
    {
        if (!path_.empty() && FileExists(path_))
            WipeFile(path_);
    }
    OwnExchangeFile(const OwnExchangeFile&) = delete;
    OwnExchangeFile& operator=(const OwnExchangeFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

KORVAX_PathMapper MapperOr(KORVAX_PathMapper mapper) { return mapper ? mapper : Settings().pathMapper; }

} // namespace

namespace korvax {

int32_t RunImport(TDBManager& db, const char* source, const void* libraryContext, KORVAX_PathMapper mapper,
                  KORVAX_ProgressCallback progress, int32_t libraryValue, int32_t flags, int32_t* count,
                  int32_t** ids, int32_t columnCount, const char* const* captions, const char* const* names,
                  KORVAX_MergeCallback fieldCallback)
{
    flags |= kImportAlwaysAdded;
    // A ready exchange file needs no library; the caller's file is read
    // and left as it is.
    if (flags & kImportFromExchangeFile)
        return ImportExchangeFileAt(db, source ? source : "", flags, progress, count, ids);
    const TODBCMergeLib* library = MergeLibrary();
    if (!library) {
        SetLastError(kErrorOdbcLibrary);
        return 0;
    }
    // Without a source and columns the library is offered the
    // database's own fields.
    std::vector<const char*> fieldNames;
    if ((!source || !*source) && columnCount == 0) {
        for (int32_t i = 0; i < db.FieldCount(); ++i) fieldNames.push_back(db.Field(i)->name.c_str());
        fieldNames.push_back(nullptr);
        columnCount = db.FieldCount();
        captions = names = fieldNames.data();
    }
    OwnExchangeFile exchange("korvax");
    if (exchange.Path().empty()) {
        SetLastError(kErrorFileWrite);
        return 0;
    }
    // A library without the entry counts as one that failed.
    const int32_t done =
        library->ODBC_IMPORT_DQV && library->ODBC_IMPORT_DQV(source, NativePath(exchange.Path()).c_str(), const_cast<void*>(libraryContext),
                                 MapperOr(mapper), libraryValue, flags, columnCount, captions, names, fieldCallback);
    if (flags & kImportStopAfterLibrary)
        return 1;
    if (!done) {
        SetLastError(kErrorImportCancelled);
        return 0;
    }
    if (!FileExists(exchange.Path())) {
        SetLastError(kErrorExchangeMissing);
        return 0;
    }
    std::string bytes;
    if (!ReadEngineFile(exchange.Path(), bytes) || bytes.empty()) {
        SetLastError(kErrorExchangeOpen);
        return 0;
    }
    return ImportExchangeBytes(db, bytes, false, flags, progress, count, ids, source);
}

} // namespace korvax

extern "C" {

KORVAX_API int32_t KORVAX_Import(KORVAX_DB handle, const char* source, const void* libraryContext,
                                 KORVAX_PathMapper mapper, KORVAX_ProgressCallback progress, int32_t libraryValue,
                                 int32_t flags, int32_t* count, int32_t** ids, int32_t columnCount,
                                 const char* const* captions, const char* const* names,
                                 KORVAX_MergeCallback fieldCallback)
{
    return RunFramedDb("Import", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return RunImport(db, source, libraryContext, mapper, progress, libraryValue, flags, count, ids, columnCount,
                         captions, names, fieldCallback);
    });
}

KORVAX_API int32_t KORVAX_Export(KORVAX_DB handle, const char* target, const void* libraryContext,
                                 KORVAX_PathMapper mapper, int32_t /*spare*/, int32_t flags, int32_t count,
                                 const int32_t* ids, int32_t columnCount, const char* const* captions,
                                 const char* const* names, KORVAX_MergeCallback callback)
{
    return RunFramedDb("Export", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TODBCMergeLib* library = MergeLibrary();
        if (!library) {
            SetLastError(kErrorOdbcLibrary);
            return 0;
        }
        std::vector<int32_t> chosen;
        if (count > 0 && ids)
            chosen.assign(ids, ids + count);
        const bool categories = (flags & 0x800) != 0;
        // Written straight into the file, piece by piece.
        OwnExchangeFile exchange("tmp");
        if (exchange.Path().empty() || !WriteExchangeFile(exchange.Path(), [&](const ExchangeSink& sink) {
                return WriteExportExchange(db, chosen, categories, sink);
            })) {
            SetLastError(kErrorFileWrite);
            return 0;
        }
        if (!library->ODBC_EXPORT_DQV || !library->ODBC_EXPORT_DQV(target, NativePath(exchange.Path()).c_str(), const_cast<void*>(libraryContext),
                                      MapperOr(mapper), flags, columnCount, captions, names, callback)) {
            SetFreeErrorText("Die Bibliothek odbc_merge hat den Export nicht ausgef\xFChrt.");
            SetLastError(kErrorFreeText);
            return 0;
        }
        return 1;
    });
}

KORVAX_API int32_t KORVAX_ImportDir(KORVAX_DB handle, const char* folder, int32_t sorted, int32_t recursive,
                                    int32_t patternCount, const char* const* patterns)
{
    return RunFramedDb("ImportDir", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        std::vector<std::string> wanted;
        for (int32_t i = 0; patterns && i < patternCount; ++i)
            if (patterns[i])
                wanted.emplace_back(patterns[i]);
        return ImportDirectory(db, folder ? folder : "", sorted != 0, recursive != 0, wanted);
    });
}

KORVAX_API int32_t KORVAX_ExecSQL(KORVAX_DB handle, intptr_t statement, intptr_t buffer, intptr_t bufferSize,
                                  intptr_t rowCount, intptr_t spare1, intptr_t spare2)
{
    return RunFramedDb("ExecSQL", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Only a database linked to a MySQL table has somewhere to send SQL;
        // the library takes only the connection it gave that table.
        if (!db.SqlLink().mySql || db.SqlLink().connection == 0)
            return 0;
        const TMySQLHelperLib* library = MySqlLibrary();
        if (!library || !library->MySQLExecuteSQL)
            return 0;
        return library->MySQLExecuteSQL(static_cast<int32_t>(db.SqlLink().connection), statement, buffer, bufferSize,
                                        rowCount, spare1, spare2);
    });
}

} // extern "C"
