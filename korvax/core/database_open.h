#pragma once
// How KORVAX_OpenDB finds or makes the database of a file name: the pool by
// name, reopening read/write, the reload check of read-only files, the
// search for a missing file, and a new object attached to the file.

#include <cstdint>
#include <string>

#include "korvax/core/frame.h"

namespace korvax {

class TDBManager;

// The export frame (error reset, exceptions) is the caller's. Null on
// failure, code then kErrorFileRead for a file that cannot be read and
// kErrorFileWrite for a new file that cannot be written, the import's code
// for a definition whose import fails; the last error code is left alone.
TDBManager* OpenDatabaseByName(const char* fileName, const char* password, int32_t noSearch,
                               int32_t searchIfMissing, const char* searchFolder, int32_t sizeClass,
                               int32_t readOnly, int32_t failIfNotWritable, ErrorCode& code);

// OpenDatabaseByName, then every database the returned one's link fields
// reach is opened too (KORVAX_OpenDB).
TDBManager* OpenDatabaseAndLinks(const char* fileName, const char* password, int32_t noSearch,
                                 int32_t searchIfMissing, const char* searchFolder, int32_t sizeClass,
                                 int32_t readOnly, int32_t failIfNotWritable, ErrorCode& code);

// KORVAX_Load of an import definition (".imp"): the database is filled by
// the import with the definition as its source and keeps its name in the
// pool. A definition file that does not exist changes nothing (refused
// without a code); an import that fails destroys the database (its handle is
// invalid afterwards) and is refused with the import's code.
Outcome AttachDefinition(TDBManager& db, const std::string& fileName);

// KORVAX_Load's work: another file's name attaches the database to it
// (a definition: AttachDefinition; a .dbd file: read-only when the database
// is), no name or its own reads its file again (ReloadDatabase).
Outcome LoadDatabase(TDBManager& db, const char* fileName, bool failIfNotWritable);

struct LinkOpenRequest;
// The database a link names, opened without following its own links (the
// link walk does that itself, and stops at cycles). Only an existing file is
// opened; a missing one gives null and no file. A file that cannot be read
// leaves error 25 for the export that followed the link.
TDBManager* OpenLinkedDatabaseFile(const LinkOpenRequest& request);

// Milliseconds that must pass before a read-only database looks at its
// file's time again.
constexpr uint64_t kReloadCheckInterval = 2000;

} // namespace korvax
