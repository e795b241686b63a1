#pragma once
// A whole database to and from the bytes of its .dbd file, and the password
// sessions of the process (the passwords that opened a file, remembered
// until the library is unloaded).

#include <string>
#include <string_view>

#include "korvax/base/page_buffer.h"
#include "korvax/core/database_file_format.h"

namespace korvax {

class TDBManager;
class TBaseFile;
class TMemFile;

// The complete file (header, payload) of the database into the image. False
// when a password is set and the body could not be framed with it: then no
// byte of the body may reach a file.
bool WriteDatabaseImage(TDBManager& db, TMemFile& image);

// True when the database's file holds its body plain (neither compressed
// nor framed with a password): such a file can be written as it is made.
bool SavesPlainBody(const TDBManager& db);
// The complete file of a database that saves its body plain, written to the
// stream as it is made (the sizes in the header are filled in last). False
// when the stream failed.
bool WritePlainDatabaseImage(TDBManager& db, TBaseFile& out);

// Reads the database from a file image into a fresh object and takes that
// over only when every block was read; on Refused or Cancelled the database
// is exactly as it was. The image is taken over and let go as soon as its
// bytes are read, so a large file is not held twice. An encrypted file is opened with the database's
// password, else the password remembered for its file name, else through the
// password prompt; cancelling the prompt empties the database's password.
DecodeResult ReadDatabaseImage(TDBManager& db, std::string image);
DecodeResult ReadDatabaseImage(TDBManager& db, TPageBuffer image);

// Records the password for a file name (compared without regard to case).
void RememberPassword(const std::string& fileName, std::string_view password);
// The remembered password of a file name; empty when none.
SecretText RememberedPassword(const std::string& fileName);

// The initial size of the memory stream a body is built in.
constexpr int64_t kBodyBlockSize = 2000000;

} // namespace korvax
