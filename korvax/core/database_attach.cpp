#include "korvax/core/database_attach.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "korvax/base/file_helpers.h"
#include "korvax/base/mem_file.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/database_file.h"
#include "korvax/core/database_file_layer.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

// Folder (with its separator, or empty) and name of a path.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t cut = path.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string TemporaryNameOf(const std::string& path)
{
    std::string folder, name;
    SplitPath(path, folder, name);
    return folder + "~" + name;
}

bool PathExists(const std::string& path) { return CurrentFileLayer().Exists(path); }

// A file we may replace: the file itself and its folder (where the
// temporary file is made and renamed) are writable. Permissions are never
// changed to make them so.
bool CanReplace(const std::string& path)
{
    std::string folder, name;
    SplitPath(path, folder, name);
    const std::string nativeFolder = NativePath(folder.empty() ? std::string(".") : folder);
    return ::access(NativePath(path).c_str(), W_OK) == 0 && ::access(nativeFolder.c_str(), W_OK | X_OK) == 0;
}

bool OpenFileObject(TDBManager& db, bool readOnly)
{
    auto file = std::make_unique<TFileEx>();
    const int mode = readOnly ? (TFileEx::ModeRead | TFileEx::ShareDenyNone)
                              : (TFileEx::ModeReadWrite | TFileEx::ModeCreate | TFileEx::ShareDenyWrite);
    if (!file->Open(db.FileName(), mode))
        return false;
    db.blocks.file = std::move(file);
    return true;
}

bool ReadAttachedFile(TDBManager& db, TPageBuffer& bytes)
{
    // A file that could not be held open after a save is opened again first.
    if (!db.blocks.file && !OpenFileObject(db, db.IsReadOnly()))
        return false;
    TFileEx* file = db.blocks.file.get();
    if (!file)
        return false;
    try {
        const int64_t length = file->Length();
        if (length < 0 || file->SeekToBegin() != 0)
            return false;
        bytes.Resize(size_t(length));
        file->Read(bytes.Data(), length);
        return true;
    } catch (...) {
        return false;
    }
}

// What tells the file as it now stands from any later version of it: a
// save puts a new file in place by a rename (another inode), another
// program's write changes its time or size. "" when it cannot be looked at.
std::string FileStampOf(const std::string& fileName)
{
    struct stat info {};
    const std::string path = NativePath(fileName);
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return path + "|" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":"
           + std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "."
           + std::to_string(info.st_mtim.tv_nsec);
}

// Reads the attached file into the database; false (error 25 for the
// caller) when it cannot be read.
bool LoadFromAttachedFile(TDBManager& db)
{
    TPageBuffer bytes;
    db.knownFileStamp = FileStampOf(db.FileName());
    const bool read = ReadAttachedFile(db, bytes) && ReadDatabaseImage(db, std::move(bytes)) == DecodeResult::Ok;
    if (!read)
        db.knownFileStamp.clear();
    return read;
}

bool WriteImageTo(TDBManager& db, const std::string& target, const std::string& temporary)
{
    // A plain body goes to the file as it is made; a compressed or framed
    // one needs the whole body first.
    if (SavesPlainBody(db)) {
        TFileLayer& layer = CurrentFileLayer();
        return zlv::replaceFileAtomically(layer, target, temporary, [&](int handle) {
            TLayerFileStream out(layer, handle);
            return WritePlainDatabaseImage(db, out) && out.Finish();
        });
    }
    // The stream grows by its first size at a time: starting near the last
    // known body size spares copying a large body over and over.
    const int64_t lastBody = std::max<int64_t>(db.FileState().bodySize, 0);
    TMemFile image(std::max(kBodyBlockSize, lastBody + lastBody / 8 + 65536));
    if (!image.IsValid() || !WriteDatabaseImage(db, image))
        return false;
    return ReplaceFileAtomically(CurrentFileLayer(), target, temporary,
                                 std::string_view(image.Data(), size_t(image.Length())));
}

} // namespace

uint64_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsAttached(const TDBManager& db) { return db.fileAttached; }

bool IsDefinitionName(const std::string& fileName)
{
    return fileName.size() >= 4 && zlv::equalsNoCase(fileName.substr(fileName.size() - 4), ".imp");
}

bool FileWriteTime(const std::string& fileName, zlv::FILETIME& time)
{
    struct stat info {};
    if (::stat(NativePath(fileName).c_str(), &info) != 0)
        return false;
    time = zlv::fileTimeFromUnix(info.st_mtim);
    return true;
}

Outcome AttachDatabaseFile(TDBManager& db, const std::string& fileName, bool create, bool readOnly,
                           bool failIfNotWritable)
{
    if (fileName.empty())
        return CloseDatabaseFile(db), Outcome::Done();

    const bool exists = PathExists(fileName);
    if (!readOnly && exists && !CanReplace(fileName)) {
        if (failIfNotWritable)
            return Outcome::Refused();
        readOnly = true;
    }
    // An import definition is never attached as a file: the open fills
    // such a database through the import (database_open.cpp).
    if (IsDefinitionName(fileName))
        return Outcome::Refused();
    if (!exists && (readOnly || !create))
        return Outcome::Refused();

    // Pending changes of the file attached so far are saved first; when that
    // fails the database stays with its file rather than lose them.
    if (!CloseDatabaseFile(db))
        return Outcome::Refused();
    const std::string oldName = db.FileName(), oldBackup = db.backupName, oldTemporary = db.temporaryName;
    const bool oldReadOnly = db.IsReadOnly();
    auto restore = [&] {
        db.blocks.file.reset();
        db.fileAttached = false;
        db.SetFileName(oldName);
        db.backupName = oldBackup;
        db.temporaryName = oldTemporary;
        db.SetReadOnly(oldReadOnly);
    };

    db.SetFileName(fileName);
    db.temporaryName = TemporaryNameOf(fileName);
    ChangeFileExt(fileName, db.backupName, ".dbd_backup");
    db.SetReadOnly(readOnly);
    if (!OpenFileObject(db, readOnly)) {
        restore();
        return Outcome::Refused();
    }
    db.fileAttached = true;

    if (exists) {
        if (!LoadFromAttachedFile(db)) {
            restore();
            return Outcome::Refused(kErrorFileRead);
        }
    } else {
        const std::string backup = db.backupName;
        const bool hadBackup = PathExists(backup);
        if (!SafeSaveDatabase(db)) {
            restore();
            // The empty file made for the new database must not stay behind
            // as a database that cannot be read.
            CurrentFileLayer().Remove(fileName);
            if (!hadBackup)
                CurrentFileLayer().Remove(backup);
            return Outcome::Refused(kErrorFileWrite);
        }
    }

    if (!readOnly && exists && !PathExists(db.backupName))
        CopyFileAtomically(CurrentFileLayer(), fileName, db.backupName, TemporaryNameOf(db.backupName));
    zlv::FILETIME time;
    if (readOnly && FileWriteTime(fileName, time))
        db.NoteFileTimeAsRead(time);
    return Outcome::Done();
}

bool SafeSaveDatabase(TDBManager& db)
{
    if (db.IsReadOnly() || db.IsImportDefinition() || !IsAttached(db))
        return true;
    RememberPassword(db.FileName(), db.Password().str());
    // Unchanged since it was read or saved, and the file is still the one
    // it was read from or written to: the file already holds these bytes.
    // (A change undone by hand is still a change, and is written.)
    if (!db.FileFormChanged() && !db.knownFileStamp.empty() && db.knownFileStamp == FileStampOf(db.FileName())) {
        db.ClearModified();
        return true;
    }
    db.blocks.file.reset();

    // The database stays attached whatever happens: when the folder is gone
    // for a while, the changes stay modified and the next save tries again.
    TFileLayer& layer = CurrentFileLayer();
    // The file is only ever replaced by a rename, never written in place,
    // so the backup can be a second name of the file as it stands.
    bool saved = KeepFileAside(layer, db.FileName(), db.backupName, TemporaryNameOf(db.backupName))
                 && WriteImageTo(db, db.FileName(), db.temporaryName);
    if (saved)
        db.ClearModified();
    db.knownFileStamp = saved ? FileStampOf(db.FileName()) : std::string();
    const bool reopened = OpenFileObject(db, false);
    return saved && reopened;
}

bool CloseDatabaseFile(TDBManager& db)
{
    if (db.IsModified() && !db.IsReadOnly() && db.SavesOnClose() && IsAttached(db)) {
        if (!SafeSaveDatabase(db))
            return false;
    }
    db.blocks.file.reset();
    db.fileAttached = false;
    if (!db.temporaryName.empty() && PathExists(db.temporaryName))
        WipeFile(db.temporaryName);
    return true;
}

void ReleaseDatabase(TDBManager& db)
{
    db.MarkClosing();
    db.SqlCloseSource();
    CloseDatabaseFile(db);
    db.SqlReleaseConnection();
    db.blocks.file.reset();
    db.fileAttached = false;
    db.ClearPassword();
}

std::string RecoveryNameOf(const std::string& fileName)
{
    std::string folder, name;
    SplitPath(fileName, folder, name);
    return folder + "~" + name + ".recovered";
}

bool RecoverUnsavedDatabase(TDBManager& db)
{
    if (!db.IsModified() || db.IsReadOnly() || !IsAttached(db))
        return true;
    const std::string target = RecoveryNameOf(db.FileName());
    bool written = false;
    try {
        written = SaveDatabaseAs(db, target);
    } catch (...) {
        written = false;
    }
    const std::string text =
        written ? "Die Änderungen an der Datenbank \"" + db.FileName()
                      + "\" konnten nicht gespeichert werden. Sie wurden in \"" + target + "\" gesichert."
                : "Die Änderungen an der Datenbank \"" + db.FileName()
                      + "\" konnten nicht gespeichert werden und gehen verloren.";
    zlv::ui().messageBox(text, Settings().applicationTitle, written ? zlv::MessageIcon::Warning : zlv::MessageIcon::Error,
                         zlv::MessageButtons::Ok, nullptr);
    return written;
}

Outcome ReloadDatabase(TDBManager& db)
{
    if (!IsAttached(db))
        return Outcome::Refused();
    return LoadFromAttachedFile(db) ? Outcome::Done() : Outcome::Refused(kErrorFileRead);
}

bool SaveDatabaseAs(TDBManager& db, const std::string& fileName)
{
    return WriteImageTo(db, fileName, TemporaryNameOf(fileName));
}

ErrorCode SaveDatabaseTo(TDBManager& db, const char* fileName)
{
    bool saved = false;
    if (!fileName || !*fileName || zlv::equalsNoCase(fileName, db.FileName()))
        saved = SafeSaveDatabase(db);
    else if (IsDefinitionName(db.FileName()))
        saved = CopyFileTo(db.FileName(), fileName, 0, true);
    else
        saved = SaveDatabaseAs(db, fileName);
    return saved ? kErrorNone : kErrorFileWrite;
}

} // namespace korvax
