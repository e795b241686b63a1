// Exports that load and save database files, set their password and
// compression, and open the backup dialog.

#include <cstring>
#include <string>

#include "korvax/base/text_helpers.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/backup_dialog_runner.h"
#include "korvax/core/database_attach.h"
#include "korvax/core/database_file.h"
#include "korvax/core/database_open.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"

using namespace korvax;

namespace {

constexpr size_t kMinPasswordLength = 5;
constexpr size_t kMaxPasswordLength = 31;

// The file-type filter of the backup dialog's file chooser when the host
// gives none.
const char* DefaultBackupFilter()
{
    return IsGermanSystem() ? "Unterstützte Formate(*.dbd;*.imp)|*.dbd;*.imp|DQV-Datenbanken(*.dbd)|*.dbd|"
                              "DQV-DB-Import-Definitionen (*.imp)|*.imp|"_cp1252
                            : "Korvax Database (*.dbd)|*.dbd|";
}

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_Load(KORVAX_DB handle, const char* fileName, int32_t failIfNotWritable)
{
    return RunFramedDb("Load", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(LoadDatabase(db, fileName, failIfNotWritable != 0)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_Save(KORVAX_DB handle, const char* fileName)
{
    return RunFramedDb("Save", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(SaveDatabaseTo(db, fileName)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_GetPWDAndCompression(KORVAX_DB handle, char* password, int32_t* compressed)
{
    return RunPlainDb(handle, int32_t{-1}, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        // The caller's buffer holds 32 bytes: a longer password (one given
        // to KORVAX_OpenDB) is cut rather than written past it.
        if (password)
            CopyToBuffer(password, kMaxPasswordLength + 1, db.Password());
        if (compressed)
            *compressed = db.FileState().compressed ? 1 : 0;
        return 1;
    });
}

KORVAX_API int32_t KORVAX_SetPWDAndCompression(KORVAX_DB handle, const char* password, int32_t compress)
{
    return RunPlainDb(handle, int32_t{-1}, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        std::string trimmed = TrimBlanks(password ? password : "");
        if (!trimmed.empty() && (trimmed.size() < kMinPasswordLength || trimmed.size() > kMaxPasswordLength)) {
            WipeText(trimmed);
            return -2;
        }
        db.SetProtection(trimmed, (compress & 0xFF) != 0);
        RememberPassword(db.FileName(), trimmed);
        WipeText(trimmed);
        return 1;
    });
}

KORVAX_API void KORVAX_Backup(int32_t /*reserved*/, int32_t fileCount, const char* const* fileNames,
                              int32_t replaceList, const char* fileFilter, const char* optionsFolder)
{
    // Nothing to report: the export has no result and leaves the last
    // error code alone.
    RunPlain([&] {
        TBackupDialogRequest request;
        // The dialog keeps copies; a missing array or a negative count gives
        // no files, and a missing name is no file.
        if (fileNames)
            for (int32_t i = 0; i < fileCount; ++i)
                if (fileNames[i])
                    request.fileNames.emplace_back(fileNames[i]);
        request.replaceList = replaceList != 0;
        if (optionsFolder)
            request.optionsFolder = optionsFolder;
        request.fileFilter = fileFilter ? fileFilter : DefaultBackupFilter();
        ShowBackupDialog(request);
    });
}

} // extern "C"
