// The import and the export of entries through the outside merge library:
// tables cross to it only as exchange files that the engine makes in its
// private working folder and wipes after use.

#include "korvax/exchange/exchange_operations.h"

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/exchange_import.h"
#include "korvax/exchange/merge_library.h"
#include "platform/cp1252_literal.h"

namespace korvax {

namespace {

KORVAX_PathMapper MapperOr(KORVAX_PathMapper mapper) { return mapper ? mapper : Settings().pathMapper; }

} // namespace

ErrorCode ImportEntries(TDBManager& db, const ImportRequest& request, int32_t* count, int32_t** ids)
{
    const char* source = request.source;
    const int32_t flags = request.flags | kImportAlwaysAdded;
    // A ready exchange file needs no library; the caller's file is read
    // and left as it is.
    if (flags & kImportFromExchangeFile)
        return ImportExchangeFileAt(db, source ? source : "", flags, request.progress, count, ids);
    const TODBCMergeLib* library = MergeLibrary();
    if (!library)
        return kErrorOdbcLibrary;
    // Without a source and columns the library is offered the
    // database's own fields.
    int32_t columnCount = request.columnCount;
    const char* const* captions = request.captions;
    const char* const* names = request.names;
    std::vector<const char*> fieldNames;
    if ((!source || !*source) && columnCount == 0) {
        for (int32_t i = 0; i < db.FieldCount(); ++i) fieldNames.push_back(db.Field(i)->name.c_str());
        fieldNames.push_back(nullptr);
        columnCount = db.FieldCount();
        captions = names = fieldNames.data();
    }
    OwnExchangeFile exchange("korvax");
    if (exchange.Path().empty())
        return kErrorFileWrite;
    // A library without the entry counts as one that failed.
    const int32_t done = library->ODBC_IMPORT_DQV
                         && library->ODBC_IMPORT_DQV(source, NativePath(exchange.Path()).c_str(),
                                                     const_cast<void*>(request.libraryContext),
                                                     MapperOr(request.mapper), request.libraryValue, flags,
                                                     columnCount, captions, names, request.fieldCallback);
    if (flags & kImportStopAfterLibrary)
        return kErrorNone;
    if (!done)
        return kErrorImportCancelled;
    if (!FileExists(exchange.Path()))
        return kErrorExchangeMissing;
    std::string bytes;
    if (!ReadEngineFile(exchange.Path(), bytes) || bytes.empty())
        return kErrorExchangeOpen;
    return ImportExchangeBytes(db, bytes, false, flags, request.progress, count, ids, source);
}

ErrorCode ExportEntries(TDBManager& db, const ExportRequest& request)
{
    const TODBCMergeLib* library = MergeLibrary();
    if (!library)
        return kErrorOdbcLibrary;
    const bool categories = (request.flags & kMergeExportWithCategories) != 0;
    // Written straight into the file, piece by piece.
    OwnExchangeFile exchange("tmp");
    if (exchange.Path().empty() || !WriteExchangeFile(exchange.Path(), [&](const ExchangeSink& sink) {
            return WriteExportExchange(db, request.ids, categories, sink);
        }))
        return kErrorFileWrite;
    if (!library->ODBC_EXPORT_DQV
        || !library->ODBC_EXPORT_DQV(request.target, NativePath(exchange.Path()).c_str(),
                                     const_cast<void*>(request.libraryContext), MapperOr(request.mapper),
                                     request.flags, request.columnCount, request.captions, request.names,
                                     request.callback)) {
        SetFreeErrorText("Die Bibliothek odbc_merge hat den Export nicht ausgeführt."_cp1252);
        return kErrorFreeText;
    }
    return kErrorNone;
}

} // namespace korvax
