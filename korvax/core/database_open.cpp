#include "korvax/core/database_open.h"

#include <memory>
#include <string>

#include "korvax/base/path_helpers.h"
#include "korvax/base/system_helpers.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/database_attach.h"
#include "korvax/core/database_file_layer.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/hooks.h"
#include "korvax/core/links.h"
#include "platform/text.h"

namespace korvax {

namespace {

bool Exists(const std::string& name) { return !name.empty() && CurrentFileLayer().Exists(name); }

DefinitionImporter g_definitionImporter = nullptr;

// Fills a registered database from a definition's source; the definition's
// time is kept for the reload check. When the import fails the database is
// unregistered and destroyed, and the import's error code is given.
ErrorCode ImportDefinition(TDBManager& db, const std::string& fileName)
{
    db.MarkImportDefinition();
    db.SetFileName(fileName);
    const ErrorCode code = g_definitionImporter(db, fileName);
    if (code != kErrorNone) {
        DestroyDatabase(TDBPoolManager::Instance().Remove(&db));
        return code;
    }
    zlv::FILETIME time;
    if (FileWriteTime(fileName, time))
        db.NoteFileTimeAsRead(time);
    db.NoteFileTimeCheck(MonotonicMilliseconds());
    return kErrorNone;
}

// A database that shows what its definition's source holds now: registered
// under the definition's name and filled by the import (null and the
// import's code when it fails).
TDBManager* OpenDefinition(TDBPoolManager& pool, const std::string& fileName, int32_t sizeClass, ErrorCode& code)
{
    if (!g_definitionImporter || !Exists(fileName))
        return nullptr;
    TDBManager* db = pool.Add(fileName, std::make_unique<TDBManager>(sizeClass));
    code = ImportDefinition(*db, fileName);
    return code == kErrorNone ? db : nullptr;
}

// The candidates for a missing file, in order: the search folder, then the
// program's folder, each with the file's name. (A stored name's drive letter
// has no counterpart here, so there is no candidate on the program's drive.)
bool SearchMissingFile(const std::string& fileName, const char* searchFolder, std::string& found)
{
    std::string namePart;
    if (!ExtractFileName(fileName, namePart))
        return false;
    std::string candidates[2];
    if (searchFolder && *searchFolder) {
        candidates[0] = searchFolder;
        AddTrailingBackslash(candidates[0]);
        candidates[0] += namePart;
    }
    static const TSystemInfo system;
    if (!system.programFolder.empty())
        candidates[1] = system.programFolder + namePart;
    for (const std::string& candidate : candidates) {
        if (!candidate.empty() && candidate.size() <= kMaxPathChars && Exists(candidate)) {
            found = candidate;
            return true;
        }
    }
    return false;
}

// A read-only or definition database whose file another program rewrote is
// replaced; the time is looked at no more than every two seconds.
bool StillCurrent(TDBManager& db)
{
    const uint64_t now = MonotonicMilliseconds();
    if (now - db.LastFileTimeCheck() <= kReloadCheckInterval)
        return true;
    db.NoteFileTimeCheck(now);
    zlv::FILETIME time;
    return FileWriteTime(db.FileName(), time) && time.dwLowDateTime == db.FileTimeAsRead().dwLowDateTime
           && time.dwHighDateTime == db.FileTimeAsRead().dwHighDateTime;
}

} // namespace

Outcome AttachDefinition(TDBManager& db, const std::string& fileName)
{
    // A definition that is not there leaves the database as it was; the
    // file attached so far is let go (its changes saved) before the import
    // replaces the content.
    if (!g_definitionImporter || !Exists(fileName) || !CloseDatabaseFile(db))
        return Outcome::Refused();
    const ErrorCode code = ImportDefinition(db, fileName);
    return code == kErrorNone ? Outcome::Done() : Outcome::Refused(code);
}

Outcome LoadDatabase(TDBManager& db, const char* fileName, bool failIfNotWritable)
{
    if (!fileName || zlv::equalsNoCase(fileName, db.FileName()))
        return ReloadDatabase(db);
    const std::string trimmed = TrimBlanks(fileName);
    if (IsDefinitionName(trimmed))
        return AttachDefinition(db, trimmed);
    return AttachDatabaseFile(db, fileName, false, db.IsReadOnly(), failIfNotWritable);
}

DefinitionImporter SetDefinitionImporter(DefinitionImporter importer)
{
    DefinitionImporter previous = g_definitionImporter;
    g_definitionImporter = importer;
    return previous;
}

TDBManager* OpenDatabaseByName(const char* fileNameArg, const char* password, int32_t noSearch,
                               int32_t searchIfMissing, const char* searchFolder, int32_t sizeClass,
                               int32_t readOnly, int32_t failIfNotWritable, ErrorCode& code)
{
    TDBPoolManager& pool = TDBPoolManager::Instance();
    if (!fileNameArg)
        return pool.AddUnnamed(std::make_unique<TDBManager>(sizeClass));

    // Names count without the blanks at their ends, for the pool and the file.
    std::string fileName = TrimBlanks(fileNameArg);
    if (TDBManager* registered = pool.FindByName(fileNameArg)) {
        if (registered->IsClosing())
            return nullptr;
        const bool definition = IsDefinitionName(fileName);
        if (!definition && !readOnly && registered->IsReadOnly() && !registered->IsImportDefinition()) {
            const Outcome reopened =
                AttachDatabaseFile(*registered, registered->FileName(), false, false, failIfNotWritable != 0);
            code = reopened.code;
            return reopened.done ? registered : nullptr;
        }
        if (!definition && !(readOnly && registered->IsReadOnly()))
            return registered;
        if (StillCurrent(*registered))
            return registered;
        DestroyDatabase(pool.Remove(registered));
    }

    if (!Exists(fileName) && !fileName.empty() && noSearch == 0 && searchIfMissing != 0) {
        std::string found;
        if (!SearchMissingFile(fileName, searchFolder, found))
            return nullptr;
        fileName = found;
        if (TDBManager* registered = pool.FindByName(fileName.c_str()))
            return registered;
    }

    if (IsDefinitionName(fileName))
        return OpenDefinition(pool, fileName, sizeClass, code);
    auto db = std::make_unique<TDBManager>(sizeClass);
    if (password)
        db->SetPassword(password);
    const Outcome attached = AttachDatabaseFile(*db, fileName, !readOnly, readOnly != 0, failIfNotWritable != 0);
    if (!attached.done) {
        code = attached.code;
        DestroyDatabase(std::move(db));
        return nullptr;
    }
    return pool.Add(fileName, std::move(db));
}

TDBManager* OpenDatabaseAndLinks(const char* fileName, const char* password, int32_t noSearch,
                                 int32_t searchIfMissing, const char* searchFolder, int32_t sizeClass,
                                 int32_t readOnly, int32_t failIfNotWritable, ErrorCode& code)
{
    TDBManager* db = OpenDatabaseByName(fileName, password, noSearch, searchIfMissing, searchFolder, sizeClass,
                                        readOnly, failIfNotWritable, code);
    if (db)
        OpenLinkedDatabases(*db);
    return db;
}

TDBManager* OpenLinkedDatabaseFile(const LinkOpenRequest& request)
{
    std::string name = request.fileName;
    if (!Exists(name)) {
        std::string namePart;
        if (!request.search || request.searchFolder.empty() || !ExtractFileName(name, namePart))
            return nullptr;
        name = request.searchFolder;
        AddTrailingBackslash(name);
        name += namePart;
        if (!Exists(name))
            return nullptr;
    }
    // The export that follows the link learns why its file could not be
    // opened (25: it cannot be read); an opened one leaves the caller's code
    // as it was.
    const int32_t lastError = LastError();
    ErrorCode code = kErrorNone;
    TDBManager* db = OpenDatabaseByName(name.c_str(), request.password.c_str(), 1, 0, nullptr, 1,
                                        request.readOnly ? 1 : 0, 1, code);
    if (db)
        SetLastError(lastError);
    else if (code != kErrorNone)
        SetLastError(code);
    return db;
}

} // namespace korvax
