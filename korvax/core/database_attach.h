#pragma once
// Attaching a database to its .dbd file, the safe save, reading the file
// again, saving to another name and closing.
//
// Beside a database file "x.dbd" live its backup "x.dbd_backup" (made on
// the first read/write attach, refreshed before every save) and, only while
// a save runs, the temporary file "~x.dbd" in the same folder. A save writes
// the temporary file, syncs it and renames it over the database file, so the
// database's name always holds a complete file.

#include <string>

#include "korvax/core/frame.h"
#include "platform/win_time.h"

namespace korvax {

class TDBManager;

// Attaches the database to a file (an empty name detaches it). Refused
// with kErrorFileRead when an existing file cannot be read and
// kErrorFileWrite when a new file cannot be written, the other refusals
// without a code; the last error code is left alone. A failed attach leaves
// the database's contents as they were, detached.
Outcome AttachDatabaseFile(TDBManager& db, const std::string& fileName, bool create, bool readOnly,
                           bool failIfNotWritable);

// An import definition's name: it ends in ".imp" (without regard to case).
// Such a file is never attached as a database file.
bool IsDefinitionName(const std::string& fileName);

// Replaces the attached file by the current state; true also when nothing
// had to be written (read-only, no file). The modified flag is cleared only
// by a save that succeeded.
bool SafeSaveDatabase(TDBManager& db);

// Saves a modified writable database and lets the file go; false (the file
// stays attached and the database modified) when that save failed.
bool CloseDatabaseFile(TDBManager& db);

// Destruction of a database: closing flag, the close with its save (whose
// failure nobody can be told of any more), the password wiped.
void ReleaseDatabase(TDBManager& db);

// Name of the recovery file of a database file: "~<name>.recovered" in
// the same folder.
std::string RecoveryNameOf(const std::string& fileName);

// Writes a database that can no longer be saved to its recovery file
// (atomically) and tells the user where its changes went, or that they
// could not be written; for the end of the process, where nothing can be
// kept open. False when nothing could be written.
bool RecoverUnsavedDatabase(TDBManager& db);

// Reads the attached file again, replacing unsaved changes; refused
// (kErrorFileRead for a file that cannot be read, no code when no file is
// attached) with the database unchanged.
Outcome ReloadDatabase(TDBManager& db);

// Writes the whole database to another file, replacing it safely; the
// database keeps its own file, modified flag and backup.
bool SaveDatabaseAs(TDBManager& db, const std::string& fileName);

// KORVAX_Save's work: without a name or with the database's own (compared
// without regard to case) the safe save; to another name a database filled
// from a definition copies the definition file, any other is written whole
// (SaveDatabaseAs). kErrorFileWrite when that fails; the last error code is
// left alone.
ErrorCode SaveDatabaseTo(TDBManager& db, const char* fileName);

// Last-write time of a file; false when it cannot be looked at.
bool FileWriteTime(const std::string& fileName, zlv::FILETIME& time);

// The database's file is open (it is attached).
bool IsAttached(const TDBManager& db);

// Milliseconds of a monotonic clock, for the reload check of read-only files.
uint64_t MonotonicMilliseconds();

} // namespace korvax
