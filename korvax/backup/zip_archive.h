#pragma once
// ZIP archives of the backup run, written through minizip: deflate at level
// 9, entry names with "/" separators stored as UTF-8 (general purpose flag
// bit 11), ZIP64 for a file too large for the plain form. An archive is
// written under a temporary name in its folder and takes its own name only
// once it is closed whole, so an older archive of that name stays until the
// new one is complete.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvax {

class ZipArchive;
struct ZipArchiveDeleter {
    // An archive dropped without ZipCloseArchive is abandoned: its
    // temporary file is removed and no archive takes its name.
    void operator()(ZipArchive* archive) const;
};

// An archive kept open between calls of ZipAddFiles (empty: none open).
using ZipArchiveHandle = std::unique_ptr<ZipArchive, ZipArchiveDeleter>;

// Adds the files (engine paths) to the archive. With a handle that holds an
// open archive that one is used; otherwise the archive of that name is
// started (an empty name, or a name without a file part, fails) and, when a
// handle is given, kept open there. Without a handle the archive is closed
// before returning. Entry names are the paths, with stripDrive without their
// leading separators (or "C:\"). False at the first file that cannot be
// read or stored.
bool ZipAddFiles(const std::string& archiveName, const std::vector<std::string>& paths, ZipArchiveHandle* handle,
                 bool stripDrive);

// Closes the open archive and gives it its name. True when none was open or
// it closed whole; the handle is empty afterwards either way.
bool ZipCloseArchive(ZipArchiveHandle& handle);

// Bytes minizip has written into the open archive so far (0 when none is
// open); the central directory written at closing is not counted.
uint64_t ZipBytesWritten(const ZipArchiveHandle& handle);

// The file's last change in local time as a DOS date (high 16 bits) and time
// (low 16 bits); false when the file is missing. Times before 1980 give
// 1 January 1980.
bool ZipGetFileTime(const std::string& path, uint32_t& dosDateTime);

// The name an entry gets for a path.
std::string ZipEntryName(const std::string& path, bool stripDrive);

} // namespace korvax
