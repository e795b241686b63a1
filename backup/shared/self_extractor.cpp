/*
 * Writes and restores archives made of a program, one zlib stream per entry, a table of contents
 * and a fixed tail. Create packs the listed files under a temporary name and renames the finished
 * archive. ReadTOC walks the table backwards from the tail and refills the entries. ExtractAll
 * then goes through Run, which locks and probes companies, prepares every file with PrepareEntry
 * and lets Commit rename them. All of these share one zlib stream, the entry list and the last
 * failure, so an object can do one job at a time.
 */
#include "backup/shared/self_extractor.h"

#include "backup/shared/archive_names.h"
#include "backup/shared/fd.h"
#include "backup/shared/shell_file_op.h"
#include "backup/shared/target_guard.h"
#include "platform/atomic_file.h"
#include "platform/file_layer.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "zelvaro/base/company_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace backup {
namespace {

constexpr size_t kBufferSize = 4096;
// 4 + 4 + 9 bytes; being of fixed size, it can be found from the end of the file alone.
constexpr size_t kTailSize = 17;   // path length, version, signature

struct Resource {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The map is built on first use, so resources can be registered during static initialisation in
// whatever order the files are initialised.
std::map<int, Resource>& Resources()
{
    static std::map<int, Resource> resources;
    return resources;
}

// Repeats after short writes and signals until everything is written; on false, errno holds the
// reason.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the failure text.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// May return fewer bytes than asked for; 0 is the end of the file.
ssize_t ReadSome(int fd, void* data, size_t size)
{
    while (true) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

// Reads exactly size bytes or fails, so a file that ends too early is an error. pread leaves the
// descriptor's own position alone.
bool ReadAt(int fd, uint64_t offset, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Low byte first on every machine: 258 is written as 02 01 00 00.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more
    // would overflow.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string OwnProgramPath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating NUL, so the string is built from the returned length.
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "/";
    std::string folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // For "/a.bin" the part before the slash is empty and the result is "/"; "/x//a.bin" gives
    // "/x/".
    return folder + "/";
}

// Opens a new archive for writing and locks it for as long as it grows.
int OpenLocked(const std::string& path)
{
    // No O_TRUNC: one Create has already copied the program into this file and appends to it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

int CompareFileTime(const FILETIME& a, const FILETIME& b)
{
    const uint64_t x = zlv::fileTimeTicks(a), y = zlv::fileTimeTicks(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}


} // namespace

// The zlib state with its two buffers, reused for one entry after another.
struct CSelfExtractor::ZStream {
    z_stream z{};
    unsigned char in[kBufferSize];
    unsigned char out[kBufferSize];

    // Call this after z has been zeroed, which also clears the buffer pointers. With no input
    // pending, the packing and unpacking loops start by reading.
    void ResetBuffers()
    {
        z.next_in = in;
        z.avail_in = 0;
        z.next_out = out;
        z.avail_out = kBufferSize;
    }
    // Writes what the output buffer holds; gives the count, -1 on a write error.
    ssize_t WriteOutput(int fd)
    {
        // With 1096 bytes still free, 3000 are waiting. A result of 0 means that zlib produced
        // nothing, which ends the loops that drain it.
        const size_t n = kBufferSize - z.avail_out;
        if (n > 0) {
            if (!WriteAll(fd, out, n)) return -1;
            z.next_out = out;
            z.avail_out = kBufferSize;
        }
        return static_cast<ssize_t>(n);
    }
    // The same for a file written through the file layer.
    ssize_t WriteOutput(zlv::FileLayer& layer, int handle)
    {
        const size_t n = kBufferSize - z.avail_out;
        if (n > 0) {
            if (!layer.Write(handle, reinterpret_cast<const char*>(out), n)) return -1;
            z.next_out = out;
            z.avail_out = kBufferSize;
        }
        return static_cast<ssize_t>(n);
    }
};

// Keeps the pointer and not the bytes, so they must outlive the last Create. A second registration
// of an id replaces the first.
void RegisterSfxResource(int id, const unsigned char* data, size_t size)
{
    Resources()[id] = Resource{data, size};
}

CSelfExtractor::CSelfExtractor(std::string modulePath) : stream_(new ZStream)
{
    modulePath_ = modulePath.empty() ? OwnProgramPath() : std::move(modulePath);
    moduleFolder_ = FolderOf(modulePath_);
    // The default target is the archive's own folder; it stays empty when that folder cannot be
    // stored, as with "/".
    extractionPath_ = StoredPathFromFolder(moduleFolder_);
}

CSelfExtractor::~CSelfExtractor() { delete stream_; }

// Records the last failure, replacing an earlier one, and hands the code back so that callers can
// return it directly. An error of 0 leaves the reason empty.
int CSelfExtractor::Fail(int code, SfxFailure failure, const std::string& path, int error)
{
    failure_ = failure;
    failurePath_ = path;
    failureReason_ = error ? std::strerror(error) : std::string();
    return code;
}

bool CSelfExtractor::SetExtractionFolder(const std::string& folder)
{
    std::string stored = StoredPathFromFolder(folder);
    // A refused folder leaves the earlier one in force.
    if (stored.empty()) return false;
    extractionPath_ = std::move(stored);
    return true;
}

// The stored path is checked at this point, so one from an archive that is not a plain absolute
// folder comes out empty.
std::string CSelfExtractor::GetExtractionFolder() const { return FolderFromStoredPath(extractionPath_); }

bool CSelfExtractor::AddFile(const std::string& fullPath, const std::string& root, EntryProblem* problem)
{
    // ReadTOC refuses tables above the same limit, so a longer one could be written but not
    // restored.
    if (entries_.size() >= kMaxEntries) {
        if (problem) *problem = EntryProblem::TableFull;
        return false;
    }
    CSEFileInfo info;
    if (!info.SetData(fullPath, root, problem)) return false;
    entries_.push_back(std::move(info));
    return true;
}

int CSelfExtractor::GetProgress() const
{
    // total_in counts file bytes while packing and compressed bytes while restoring;
    // progressTotal_ is set to match in each case.
    return ProgressPercent(progressTotal_, static_cast<uint32_t>(stream_->z.total_in));
}

// Percentage in 32-bit arithmetic; an empty total counts as complete.
int ProgressPercent(uint32_t total, uint32_t consumed)
{
    if (total == 0) return 100;
    // Up to this limit consumed * 100 is at most 1,000,000,000 and fits in 32 bits. Above it the
    // total is divided first: 1,000,000,000 of 4,000,000,000 gives 1,000,000,000 / 40,000,000 =
    // 25.
    if (total <= 10000000u) return static_cast<int>(consumed * 100u / total);
    return static_cast<int>(consumed / (total / 100u));
}

// Builds the archive on a program registered in memory. The early returns for missing entries or a
// missing resource come before anything touches the disk.
int CSelfExtractor::Create(int resourceId, const std::string& outputPath, SfxCallback callback, void* user)
{
    failure_ = SfxFailure::None;
    if (entries_.empty()) return SFX_NO_ENTRIES;
    const auto found = Resources().find(resourceId);
    if (found == Resources().end() || found->second.size == 0) return SFX_NO_RESOURCE;
    // The archive grows under a temporary name beside its target and takes
    // the name only when complete, so no half-written archive is ever left.
    // It is locked while it grows; one no run holds any more is a killed
    // run's and goes.
    RemoveAbandonedArchives(FolderOf(outputPath));
    // The same folder means the same file system, which the final rename needs.
    const std::string temp = zlv::makeTempFile(kBackupPartialPrefix, FolderOf(outputPath));
    if (temp.empty()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, errno);
    const int fd = OpenLocked(temp);
    if (fd < 0) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, error);
    }
    if (found->second.size > UINT32_MAX) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::ArchiveTooLarge, outputPath);
    }
    if (!WriteAll(fd, found->second.data, found->second.size)) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, outputPath, error);
    }
    // WriteData runs first, as an argument; its result decides whether FinishArchive keeps or
    // deletes the file.
    return FinishArchive(fd, temp, outputPath, WriteData(fd, callback, user));
}

// The same, with the program copied from a file instead of taken from memory.
int CSelfExtractor::Create(const std::string& stubFile, const std::string& outputPath, SfxCallback callback,
                           void* user)
{
    failure_ = SfxFailure::None;
    if (entries_.empty()) return SFX_NO_ENTRIES;
    RemoveAbandonedArchives(FolderOf(outputPath));
    const std::string temp = zlv::makeTempFile(kBackupPartialPrefix, FolderOf(outputPath));
    if (temp.empty()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, errno);
    CShellFileOp copy;
    copy.SetFlags(FOF_FILESONLY | FOF_NOCONFIRMATION | FOF_SILENT);
    copy.AddFile(SH_SRC_FILE, stubFile);
    copy.AddFile(SH_DEST_FILE, temp);
    if (copy.Copy() != 0) {
        ::unlink(temp.c_str());
        return SFX_COPY_FAILED;
    }
    const int fd = OpenLocked(temp);
    // The file is opened at its start; without the seek the first stream would overwrite the
    // copied program.
    if (fd < 0 || ::lseek(fd, 0, SEEK_END) < 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, error);
    }
    return FinishArchive(fd, temp, outputPath, WriteData(fd, callback, user));
}

// Takes over the descriptor and the temporary file. Afterwards the descriptor is closed and the
// file has either become outputPath or been unlinked.
int CSelfExtractor::FinishArchive(int fd, const std::string& tempPath, const std::string& outputPath, int code)
{
    if (code == SFX_DATA_WRITTEN) {
        // The archive holds the whole data folder in clear: owner only.
        if (::fchmod(fd, 0700) != 0 || ::fsync(fd) != 0) {
            code = Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, outputPath, errno);
        }
    }
    // close can still report a failed write. An earlier failure keeps its own code.
    if (::close(fd) != 0 && code == SFX_DATA_WRITTEN)
        code = Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, outputPath, errno);
    if (code == SFX_DATA_WRITTEN) {
        // rename replaces an existing archive in one step; until then the old one stays usable.
        if (::rename(tempPath.c_str(), outputPath.c_str()) != 0) {
            code = Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, errno);
        } else {
            // Makes the new name itself survive a crash, not just the contents.
            zlv::syncParentFolder(outputPath);
            return SFX_SUCCESS;
        }
    }
    ::unlink(tempPath.c_str());
    // Failures inside the stream part know no name: they concern the archive.
    if (failurePath_.empty() && (failure_ == SfxFailure::WriteFailed || failure_ == SfxFailure::ArchiveTooLarge))
        failurePath_ = outputPath;
    return code;
}

// Appends the streams and then the table and tail. The descriptor must stand at the end of the
// program part.
int CSelfExtractor::WriteData(int archiveFd, SfxCallback callback, void* user)
{
    const off_t start = ::lseek(archiveFd, 0, SEEK_CUR);
    if (start < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {}, errno);
    // Offsets count from the start of the whole file, so the first entry's offset is the length of
    // the program.
    uint64_t position = static_cast<uint64_t>(start);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int result = WriteEntry(archiveFd, position, i, callback, user);
        if (result != 0) return result;
    }
    // Built after the streams, because WriteEntry fills in offsets, sizes and times.
    std::string toc;
    for (const auto& entry : entries_) {
        PutU32(toc, entry.GetOffset());
        PutU32(toc, entry.GetFileSize());
        PutU32(toc, entry.GetCompressedSize());
        toc += entry.GetFilename();
        // The length follows the name because the reader comes from behind. "Firma\buch.dbd" has
        // 14 bytes, so its record takes 12 + 14 + 12 = 38.
        PutU32(toc, static_cast<uint32_t>(entry.GetFilename().size()));
        PutU32(toc, entry.GetFileTime().dwLowDateTime);
        PutU32(toc, entry.GetFileTime().dwHighDateTime);
    }
    PutU32(toc, static_cast<uint32_t>(entries_.size()));
    toc += extractionPath_;
    PutU32(toc, static_cast<uint32_t>(extractionPath_.size()));
    toc += kSfxVersion;
    toc += kSfxSignature;
    // Limits the complete archive, not just the stream offsets, to what 32 bits can address.
    if (position + toc.size() > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ArchiveTooLarge, {});
    if (!WriteAll(archiveFd, toc.data(), toc.size()))
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {}, errno);
    return SFX_DATA_WRITTEN;
}

// Packs one entry at the archive's position; 0 when done, else the result code.
int CSelfExtractor::WriteEntry(int archiveFd, uint64_t& position, size_t index, SfxCallback callback, void* user)
{
    CSEFileInfo& entry = entries_[index];
    // The file may have been replaced since it was listed, so links are refused again.
    Fd input(::open(entry.GetPathname().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    if (!input.ok()) return Fail(SFX_INPUT_ERROR, SfxFailure::CannotOpenInput, entry.GetPathname(), errno);
    // Asked of the open descriptor, so the answer belongs to the very file that is read below.
    struct stat st {};
    if (::fstat(input.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(SFX_INPUT_ERROR, SfxFailure::CannotOpenInput, entry.GetPathname(), errno);
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX)
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::FileTooLarge, entry.GetPathname());
    // The callback's answer is not used while packing; a stop is possible only in a restore.
    if (callback) callback(SFX_CB_BEGIN, &entry, user);
    if (position > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ArchiveTooLarge, {});
    entry.SetOffset(static_cast<uint32_t>(position));

    z_stream& z = stream_->z;
    z = z_stream{};
    stream_->ResetBuffers();
    progressTotal_ = static_cast<uint32_t>(st.st_size);
    if (deflateInit(&z, 6) != Z_OK) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {});
    // Frees the zlib state on every way out, including the early error returns.
    struct Ender {
        z_stream& z;
        ~Ender() { deflateEnd(&z); }
    } ender{z};

    uint64_t bytesRead = 0;
    while (true) {
        // New input is read only when deflate has used up the old; a full output buffer can leave
        // some of it over.
        if (z.avail_in == 0) {
            const ssize_t n = ReadSome(input.get(), stream_->in, kBufferSize);
            if (n < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ReadFailed, entry.GetPathname(), errno);
            z.next_in = stream_->in;
            z.avail_in = static_cast<uInt>(n);
            bytesRead += static_cast<uint64_t>(n);
            // Checked while reading because the file may grow after fstat.
            if (bytesRead > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::FileTooLarge, entry.GetPathname());
        }
        // Still empty after a read means end of file. An empty file leaves the loop here at once
        // and gets its stream from the finishing loop.
        if (z.avail_in == 0) break;
        const int result = deflate(&z, Z_NO_FLUSH);
        if (stream_->WriteOutput(archiveFd) < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {}, errno);
        if (result != Z_OK) break;
        if (callback) {
            int percent = GetProgress();
            callback(SFX_CB_PROGRESS, &percent, user);
        }
    }
    int result;
    ssize_t written;
    do {
        // Z_OK from Z_FINISH means the output buffer filled up before the stream was complete, so
        // it is emptied and the call repeated.
        result = deflate(&z, Z_FINISH);
        written = stream_->WriteOutput(archiveFd);
        if (written < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {}, errno);
    } while (written > 0 && result == Z_OK);
    if (result != Z_STREAM_END) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {});

    // The entry describes what was packed, even when the file changed since it was listed.
    entry.SetFileSize(static_cast<uint32_t>(bytesRead));
    entry.SetFileTime(zlv::fileTimeFromUnix(st.st_mtim));
    // The next stream starts directly behind this one.
    position += z.total_out;
    if (position > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ArchiveTooLarge, {});
    entry.SetCompressedSize(static_cast<uint32_t>(z.total_out));
    if (callback) callback(SFX_CB_DONE, &entry, user);
    return 0;
}

// Reads the archive from its end towards its start. A failed read leaves the entry list empty,
// though the extraction path may already have been replaced.
int CSelfExtractor::ReadTOC(const std::string& archivePath)
{
    entries_.clear();
    Fd fd(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.ok()) return SFX_CANNOT_OPEN;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return SFX_CANNOT_OPEN;
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    if (fileSize < kTailSize) return SFX_NO_SIGNATURE;

    unsigned char tail[kTailSize];
    if (!ReadAt(fd.get(), fileSize - kTailSize, tail, kTailSize)) return SFX_NO_SIGNATURE;
    // The tail holds the path length at 0, the version at 4 and the signature at 8.
    if (std::memcmp(tail + 8, kSfxSignature, 9) != 0 || std::memcmp(tail + 4, kSfxVersion, 4) != 0)
        return SFX_NO_SIGNATURE;
    // From here on position is the end of the part not yet read; each step checks that enough lies
    // before it and then moves it down.
    uint64_t position = fileSize - kTailSize;

    const uint32_t pathLength = GetU32(tail);
    // The 4 extra bytes are the entry count that must lie in front of the path.
    if (pathLength >= kMaxStoredPath || pathLength + 4u > position) return SFX_NO_SIGNATURE;
    std::string path(pathLength, '\0');
    if (!ReadAt(fd.get(), position - pathLength, path.data(), pathLength)) return SFX_NO_SIGNATURE;
    position -= pathLength;
    extractionPath_ = std::move(path);

    unsigned char word[4];
    if (!ReadAt(fd.get(), position - 4, word, 4)) return SFX_NO_SIGNATURE;
    position -= 4;
    const uint32_t count = GetU32(word);
    if (count == 0) return SFX_NO_ENTRIES;
    // Tested before the vector is sized, so a damaged count cannot demand gigabytes.
    if (count > kMaxEntries) return SFX_NO_SIGNATURE;

    // Filled apart from entries_, which is replaced only when the whole table has proved good.
    std::vector<CSEFileInfo> entries(count);
    // The last record is met first; filling from the back keeps each entry at the index it had
    // when written.
    for (size_t i = count; i-- > 0;) {
        // Last write time and name length, then the name, then three words.
        unsigned char fixed[12];
        // Both sides are unsigned: without this test the subtraction below would wrap around to a
        // huge offset.
        if (position < sizeof fixed) return SFX_NO_SIGNATURE;
        if (!ReadAt(fd.get(), position - sizeof fixed, fixed, sizeof fixed)) return SFX_NO_SIGNATURE;
        position -= sizeof fixed;
        const uint32_t nameLength = GetU32(fixed);
        // Checks room for the name and for the three words before it, so the next two reads need
        // no test of their own.
        if (nameLength >= kMaxStoredName || uint64_t(nameLength) + 12u > position) return SFX_NO_SIGNATURE;
        std::string name(nameLength, '\0');
        if (!ReadAt(fd.get(), position - nameLength, name.data(), nameLength)) return SFX_NO_SIGNATURE;
        position -= nameLength;
        unsigned char words[12];
        if (!ReadAt(fd.get(), position - sizeof words, words, sizeof words)) return SFX_NO_SIGNATURE;
        position -= sizeof words;
        CSEFileInfo& entry = entries[i];
        entry.SetFileTime(FILETIME{GetU32(fixed + 4), GetU32(fixed + 8)});
        entry.SetFilename(std::move(name));
        // The words are offset, file size and compressed size, in the order WriteData put them.
        entry.SetOffset(GetU32(words));
        entry.SetFileSize(GetU32(words + 4));
        entry.SetCompressedSize(GetU32(words + 8));
    }
    // Every stream lies in the data part, in front of the table of contents.
    for (const auto& entry : entries)
        if (uint64_t(entry.GetOffset()) + entry.GetCompressedSize() > position) return SFX_NO_SIGNATURE;
    entries_ = std::move(entries);
    return SFX_SUCCESS;
}

// A restore run. Every entry is first inflated into a partial file beside its
// target and synced there; only when every stream of the archive has proved
// whole are the files renamed into place, a company's all together and its
// lock file last. So a damaged archive, a stop or a failure before the
// renames leaves the old files, and a company another program holds keeps
// every file it had.
struct CSelfExtractor::Prepared {
    size_t index = 0;
    std::vector<std::string> parts;   // file-system names, the file's own last
    std::string company;              // first-level folder; empty for a file at the top
    std::string partial;              // the partial file beside the target, once written
    bool skipped = false;             // the existing file is not older: it stays
};

namespace {

// {"Firma", "buch.dbd"} gives "Firma/buch.dbd".
std::string JoinParts(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const auto& part : parts) joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

// Two levels exactly: a file of that name at the top or deeper down is an ordinary file.
bool IsCompanyLockFile(const std::vector<std::string>& parts)
{
    return parts.size() == 2 && parts[1] == zelvaro::kCompanyLockFileName;
}

} // namespace

// Restores all entries into folder. The table is read afresh on each call, so entries added with
// AddFile are replaced by those of the archive.
int CSelfExtractor::ExtractAll(std::string folder, SfxCallback callback, void* user)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    failed_ = 0;
    written_ = 0;
    const int read = ReadTOC(modulePath_);
    if (read != SFX_SUCCESS) return read;
    // PrepareEntry reports its percentages through these two members, as the callback is not among
    // its arguments.
    progressCallback_ = callback;
    progressUser_ = user;
    Fd archive(::open(modulePath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!archive.ok()) return SFX_INPUT_ERROR;
    std::vector<size_t> order;
    // Entries are handled from the last to the first.
    for (size_t i = entries_.size(); i-- > 0;) order.push_back(i);
    return Run(archive.get(), folder, order, callback, user);
}

int CSelfExtractor::ExtractOne(size_t index, std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    const int read = ReadTOC(modulePath_);
    if (read != SFX_SUCCESS) return read;
    Fd archive(::open(modulePath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!archive.ok()) return SFX_INPUT_ERROR;
    return ExtractFile(archive.get(), index, folder);
}

int CSelfExtractor::ExtractFile(int archiveFd, size_t index, const std::string& folder)
{
    // An index outside the table is reported as an unsafe name with an empty path.
    if (index >= entries_.size()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::UnsafeName, {});
    return Run(archiveFd, folder, {index}, nullptr, nullptr);
}

// One restore in phases: lock the companies, look for held files, inflate everything into partial
// files, rename. No existing file is replaced before Commit, so each return ahead of it only has
// to remove partial files.
int CSelfExtractor::Run(int archiveFd, const std::string& folder, const std::vector<size_t>& order,
                        SfxCallback callback, void* user)
{
    // skipped_ is not reset here; callers compare it before and after a run.
    failed_ = 0;
    written_ = 0;
    companiesInUse_.clear();
    failure_ = SfxFailure::None;
    failurePath_.clear();
    failureReason_.clear();

    // Stays in scope until Run returns, so the company locks are asked for and used through the
    // same object up to the last rename.
    TargetGuard guard;
    if (!guard.Open(folder)) {
        failed_ = order.size();
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, folder, errno);
    }
    // Must come before the first PrepareEntry, or it would meet the partial files of this run.
    guard.RemovePartialFiles();

    // Every company the archive writes into is locked first, so that the
    // program cannot open it half restored.
    std::set<std::string> inUse;
    for (size_t i : order) {
        std::vector<std::string> parts;
        // Unsafe names are left for PrepareEntry to report, and files at the top belong to no
        // company. A company that could be locked is asked for again with each of its entries.
        if (!SplitStoredName(entries_[i].GetFilename(), parts) || parts.size() < 2 || inUse.count(parts[0])) continue;
        CompanyHolder holder;
        if (!guard.LockCompany(parts[0], holder)) {
            inUse.insert(parts[0]);
            companiesInUse_.push_back(holder);
        }
    }
    // A company one of whose files another program holds (a table open in
    // the engine) is left as it is, before anything is written into it.
    for (size_t i : order) {
        std::vector<std::string> parts;
        if (!SplitStoredName(entries_[i].GetFilename(), parts) || parts.size() < 2 || inUse.count(parts[0])) continue;
        Fd dir;
        // A company folder that cannot be opened has no file to probe; PrepareEntry reports a real
        // problem later.
        if (!OpenEntryFolder(guard.Folder(), parts, false, dir)) continue;
        // Tells the probe that the lock on this file is the run's own, so that it is not taken for
        // another program's.
        const bool ownLock = IsCompanyLockFile(parts) && guard.HoldsCompany(parts[0]);
        if (ProbeExistingFile(dir.get(), parts.back(), nullptr, ownLock) == ExistingFile::Held) {
            inUse.insert(parts[0]);
            NoteCompanyInUse(parts[0]);
        }
    }

    std::vector<Prepared> prepared;
    std::set<std::string> leftAlone = inUse;   // companies of which nothing is replaced
    for (size_t i : order) {
        // The stop is asked for between entries, not within one. Nothing has been renamed yet, so
        // all old files remain.
        if (callback && !callback(SFX_CB_BEGIN, &entries_[i], user)) {
            Discard(guard, prepared);
            return SFX_STOPPED;
        }
        Prepared entry;
        if (PrepareEntry(archiveFd, guard, i, folder, inUse, entry) == SFX_SUCCESS) {
            // Entries whose existing file stays are listed too; Commit counts them as skipped.
            prepared.push_back(std::move(entry));
            if (callback) callback(SFX_CB_DONE, &entries_[i], user);
            continue;
        }
        // failure_ was set by the PrepareEntry call that has just failed.
        if (failure_ == SfxFailure::DamagedEntry) {
            // A damaged archive replaces nothing at all.
            Discard(guard, prepared);
            failed_ = order.size();
            return SFX_OUTPUT_ERROR;
        }
        // Other failures do not end the run. The entry's company is left alone as a whole, while a
        // file at the top fails by itself.
        ++failed_;
        if (!entry.company.empty()) {
            leftAlone.insert(entry.company);
            if (failure_ == SfxFailure::FileInUse) NoteCompanyInUse(entry.company);
        }
    }
    Commit(guard, prepared, leftAlone, folder);
    return failed_ > 0 ? SFX_OUTPUT_ERROR : SFX_SUCCESS;
}

void CSelfExtractor::NoteCompanyInUse(const std::string& company)
{
    // Keeps one record per company, so an earlier one that names the user is not doubled.
    for (const auto& holder : companiesInUse_)
        if (holder.company == company) return;
    companiesInUse_.push_back(CompanyHolder{company, {}, {}});
}

// Inflates one entry into a partial file beside its target, or finds that the
// target stays. On failure nothing of the entry is left behind.
int CSelfExtractor::PrepareEntry(int archiveFd, TargetGuard& guard, size_t index, const std::string& folder,
                                 const std::set<std::string>& inUse, Prepared& out)
{
    const CSEFileInfo& entry = entries_[index];
    out.index = index;
    if (!SplitStoredName(entry.GetFilename(), out.parts))
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::UnsafeName, zlv::utf8FromCp1252(entry.GetFilename()));
    // Set before the checks below, because Run reads the company even when this function fails.
    if (out.parts.size() > 1) out.company = out.parts[0];
    const std::string target = folder + JoinParts(out.parts);
    if (inUse.count(out.company)) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CompanyInUse, folder + out.company);

    Fd dir;
    if (!OpenEntryFolder(guard.Folder(), out.parts, true, dir))
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, errno);
    const std::string& name = out.parts.back();
    const bool ownLock = IsCompanyLockFile(out.parts) && guard.HoldsCompany(out.company);
    struct stat existing {};
    const ExistingFile state = ProbeExistingFile(dir.get(), name, &existing, ownLock);
    switch (state) {
    case ExistingFile::Missing:
        break;
    case ExistingFile::Free:
        // Equal times count as not older: the file stays and no partial file is made.
        if (keepNewer_ && CompareFileTime(entry.GetFileTime(), zlv::fileTimeFromUnix(existing.st_mtim)) <= 0) {
            out.skipped = true;
            return SFX_SUCCESS;
        }
        break;
    case ExistingFile::Held:
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::FileInUse, target);
    case ExistingFile::NotAFile:
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, EEXIST);
    case ExistingFile::Unreadable:
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, errno);
    }

    // A fresh name beside the target, then the file made new through the file layer.
    std::string reserved = PathInFolder(dir.get(), std::string(kRestorePartialPrefix) + "XXXXXX");
    {
        // Creates the file under a unique name, writing that name into reserved; the block closes
        // the descriptor before the file layer takes over.
        Fd reservation(::mkostemp(reserved.data(), O_CLOEXEC));
        if (!reservation.ok()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, errno);
    }
    // Just the name is kept, because dir closes on return; Commit and Discard open the folder
    // again.
    out.partial = reserved.substr(reserved.find_last_of('/') + 1);
    const std::string partialPath = PathInFolder(dir.get(), out.partial);
    zlv::FileLayer& layer = zlv::currentFileLayer();
    const int handle =
        layer.Create(partialPath, state == ExistingFile::Free ? PathInFolder(dir.get(), name) : std::string());
    bool open = handle >= 0;
    // Cleans up after any failure from here on. The caller's errno is passed in as an argument,
    // before closing and removing can change it; the cleared name tells others that no partial
    // file exists.
    auto discard = [&](SfxFailure failure, int error) {
        if (open) layer.CloseFile(handle);
        layer.Remove(partialPath);
        out.partial.clear();
        return Fail(SFX_OUTPUT_ERROR, failure,
                    failure == SfxFailure::DamagedEntry ? zlv::utf8FromCp1252(entry.GetFilename()) : target, error);
    };
    if (!open) return discard(SfxFailure::CannotCreateFile, errno);

    z_stream& z = stream_->z;
    z = z_stream{};
    stream_->ResetBuffers();
    progressTotal_ = entry.GetCompressedSize();
    if (inflateInit(&z) != Z_OK) return discard(SfxFailure::DamagedEntry, 0);
    struct Ender {
        z_stream& z;
        ~Ender() { inflateEnd(&z); }
    } ender{z};

    uint64_t offset = entry.GetOffset();
    uint64_t remaining = entry.GetCompressedSize();
    int result = Z_OK;
    while (true) {
        if (z.avail_in == 0 && remaining > 0) {
            // Capped by what remains, so the read does not run on into the next entry's stream.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kBufferSize, remaining));
            if (!ReadAt(archiveFd, offset, stream_->in, n)) return discard(SfxFailure::DamagedEntry, errno);
            offset += n;
            remaining -= n;
            z.next_in = stream_->in;
            z.avail_in = static_cast<uInt>(n);
        }
        if (z.avail_in == 0) break;
        result = inflate(&z, Z_NO_FLUSH);
        // Tested before writing: a damaged stream cannot put more on the disk than the table
        // announces.
        if (z.total_out > entry.GetFileSize()) return discard(SfxFailure::DamagedEntry, 0);
        if (stream_->WriteOutput(layer, handle) < 0) return discard(SfxFailure::CannotCreateFile, errno);
        if (result != Z_OK) break;
        if (progressCallback_) {
            int percent = GetProgress();
            progressCallback_(SFX_CB_PROGRESS, &percent, progressUser_);
        }
    }
    // All input is used but no end was seen; zlib may still hold output that did not fit into the
    // buffer.
    if (result == Z_OK) {
        ssize_t written;
        do {
            result = inflate(&z, Z_FINISH);
            if (z.total_out > entry.GetFileSize()) return discard(SfxFailure::DamagedEntry, 0);
            written = stream_->WriteOutput(layer, handle);
            if (written < 0) return discard(SfxFailure::CannotCreateFile, errno);
        } while (written > 0 && result == Z_OK);
    }
    // zlib reports the stream end only after its checksum has matched. The two totals also catch a
    // wrong size in the table and bytes left over behind the stream.
    if (result != Z_STREAM_END || z.total_out != entry.GetFileSize() || z.total_in != entry.GetCompressedSize())
        return discard(SfxFailure::DamagedEntry, 0);

    // Set after the last write, which would change the time again, and before the sync. The access
    // time is left as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, zlv::unixFromFileTime(entry.GetFileTime())};
    if (::utimensat(dir.get(), out.partial.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return discard(SfxFailure::CannotCreateFile, errno);
    if (!layer.Sync(handle)) return discard(SfxFailure::CannotCreateFile, errno);
    // Cleared first, so that discard does not close the handle a second time if closing fails.
    open = false;
    if (!layer.CloseFile(handle)) return discard(SfxFailure::CannotCreateFile, errno);
    return SFX_SUCCESS;
}

// Removes the partial files of a run that replaces nothing.
void CSelfExtractor::Discard(TargetGuard& guard, std::vector<Prepared>& prepared)
{
    for (auto& entry : prepared) {
        // Skipped entries have no partial file.
        if (entry.partial.empty()) continue;
        Fd dir;
        if (OpenEntryFolder(guard.Folder(), entry.parts, false, dir))
            zlv::currentFileLayer().Remove(PathInFolder(dir.get(), entry.partial));
        entry.partial.clear();
    }
}

// Renames the prepared files into place, one company (or one file at the
// top) at a time: each target is checked once more, and a company of which
// one file is held by another program keeps all its files.
void CSelfExtractor::Commit(TargetGuard& guard, std::vector<Prepared>& prepared, std::set<std::string>& leftAlone,
                            const std::string& folder)
{
    // The groups point into prepared, so it must not grow or be reordered while they are in use.
    std::vector<std::vector<Prepared*>> groups;
    std::map<std::string, size_t> groupOf;
    for (auto& entry : prepared) {
        if (entry.company.empty()) {
            groups.push_back({&entry});
            continue;
        }
        // The stored value is the index the new group is about to get. The order top file, A, B, A
        // gives the groups {top}, {A, A}, {B}.
        const auto found = groupOf.emplace(entry.company, groups.size());
        if (found.second) groups.emplace_back();
        groups[found.first->second].push_back(&entry);
    }
    zlv::FileLayer& layer = zlv::currentFileLayer();
    for (auto& group : groups) {
        const std::string& company = group.front()->company;
        bool replace = company.empty() || !leftAlone.count(company);
        // Checks the whole group before its first rename, since a file may have been opened while
        // the others were being inflated.
        for (size_t i = 0; replace && i < group.size(); ++i) {
            const Prepared& entry = *group[i];
            if (entry.skipped) continue;
            Fd dir;
            const std::string target = folder + JoinParts(entry.parts);
            if (!OpenEntryFolder(guard.Folder(), entry.parts, false, dir)) {
                Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, errno);
                replace = false;
                break;
            }
            const bool ownLock = IsCompanyLockFile(entry.parts) && guard.HoldsCompany(company);
            const ExistingFile state = ProbeExistingFile(dir.get(), entry.parts.back(), nullptr, ownLock);
            if (state == ExistingFile::Held) {
                Fail(SFX_OUTPUT_ERROR, SfxFailure::FileInUse, target);
                if (!company.empty()) NoteCompanyInUse(company);
                replace = false;
            } else if (state != ExistingFile::Missing && state != ExistingFile::Free) {
                Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, EEXIST);
                replace = false;
            }
        }
        if (!replace) {
            std::vector<Prepared> dropped;
            // Copies are enough for Discard, which needs just the names; the group is not used
            // again.
            for (Prepared* entry : group) dropped.push_back(*entry);
            Discard(guard, dropped);
            // Entries that failed earlier are counted already: of three files in a company one
            // fails in PrepareEntry and the other two are added here, which makes 3. Skipped ones
            // count as failed too.
            failed_ += group.size();
            continue;
        }
        // The company's lock file takes its place last: until then the company is ours.
        std::stable_partition(group.begin(), group.end(),
                              [](const Prepared* entry) { return !IsCompanyLockFile(entry->parts); });
        for (Prepared* entry : group) {
            if (entry->skipped) {
                ++skipped_;
                continue;
            }
            Fd dir;
            const std::string target = folder + JoinParts(entry->parts);
            const bool opened = OpenEntryFolder(guard.Folder(), entry->parts, false, dir);
            const std::string path = opened ? PathInFolder(dir.get(), entry->parts.back()) : std::string();
            // A failed rename affects this file alone; the rest of the group goes on.
            if (!opened || !layer.Rename(PathInFolder(dir.get(), entry->partial), path)) {
                // Saved before Remove can change it.
                const int error = errno;
                if (opened) layer.Remove(PathInFolder(dir.get(), entry->partial));
                Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, error);
                ++failed_;
                continue;
            }
            entry->partial.clear();
            // The new file is in place by now, but without a synced folder it counts as failed and
            // not as written.
            if (!layer.SyncFolder(path)) {
                Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, errno);
                ++failed_;
                continue;
            }
            ++written_;
        }
    }
}

// Creates each folder that is followed by a "/": "/a/b/" makes "/a" and "/a/b", whereas "/a/b"
// makes just "/a".
bool CreateFolders(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        const std::string folder = path.substr(0, i);
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) continue;
        // EEXIST is accepted because another process may create the folder between the two calls.
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

} // namespace backup
