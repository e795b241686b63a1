#include "backup/shared/self_extractor.h"

#include "backup/shared/archive_names.h"
#include "backup/shared/shell_file_op.h"
#include "platform/atomic_file.h"
#include "platform/temp_files.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace backup {
namespace {

constexpr size_t kBufferSize = 4096;
constexpr size_t kTailSize = 17;   // path length, version, signature

struct Resource {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

std::map<int, Resource>& Resources()
{
    static std::map<int, Resource> resources;
    return resources;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t ReadSome(int fd, void* data, size_t size)
{
    while (true) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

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

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string OwnProgramPath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "/";
    std::string folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/";
}

int CompareFileTime(const FILETIME& a, const FILETIME& b)
{
    const uint64_t x = zlv::fileTimeTicks(a), y = zlv::fileTimeTicks(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

struct CSelfExtractor::ZStream {
    z_stream z{};
    unsigned char in[kBufferSize];
    unsigned char out[kBufferSize];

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
        const size_t n = kBufferSize - z.avail_out;
        if (n > 0) {
            if (!WriteAll(fd, out, n)) return -1;
            z.next_out = out;
            z.avail_out = kBufferSize;
        }
        return static_cast<ssize_t>(n);
    }
};

void RegisterSfxResource(int id, const unsigned char* data, size_t size)
{
    Resources()[id] = Resource{data, size};
}

CSelfExtractor::CSelfExtractor(std::string modulePath) : stream_(new ZStream)
{
    modulePath_ = modulePath.empty() ? OwnProgramPath() : std::move(modulePath);
    moduleFolder_ = FolderOf(modulePath_);
    extractionPath_ = StoredPathFromFolder(moduleFolder_);
}

CSelfExtractor::~CSelfExtractor() { delete stream_; }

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
    if (stored.empty()) return false;
    extractionPath_ = std::move(stored);
    return true;
}

std::string CSelfExtractor::GetExtractionFolder() const { return FolderFromStoredPath(extractionPath_); }

bool CSelfExtractor::AddFile(const std::string& fullPath, const std::string& root, EntryProblem* problem)
{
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
    return ProgressPercent(progressTotal_, static_cast<uint32_t>(stream_->z.total_in));
}

int ProgressPercent(uint32_t total, uint32_t consumed)
{
    if (total == 0) return 100;
    if (total <= 10000000u) return static_cast<int>(consumed * 100u / total);
    return static_cast<int>(consumed / (total / 100u));
}

int CSelfExtractor::Create(int resourceId, const std::string& outputPath, SfxCallback callback, void* user)
{
    failure_ = SfxFailure::None;
    if (entries_.empty()) return SFX_NO_ENTRIES;
    const auto found = Resources().find(resourceId);
    if (found == Resources().end() || found->second.size == 0) return SFX_NO_RESOURCE;
    // The archive grows under a temporary name beside its target and takes
    // the name only when complete, so no half-written archive is ever left.
    const std::string temp = zlv::makeTempFile(".zlv_backup_", FolderOf(outputPath));
    if (temp.empty()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, errno);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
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
    return FinishArchive(fd, temp, outputPath, WriteData(fd, callback, user));
}

int CSelfExtractor::Create(const std::string& stubFile, const std::string& outputPath, SfxCallback callback,
                           void* user)
{
    failure_ = SfxFailure::None;
    if (entries_.empty()) return SFX_NO_ENTRIES;
    const std::string temp = zlv::makeTempFile(".zlv_backup_", FolderOf(outputPath));
    if (temp.empty()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, errno);
    CShellFileOp copy;
    copy.SetFlags(FOF_FILESONLY | FOF_NOCONFIRMATION | FOF_SILENT);
    copy.AddFile(SH_SRC_FILE, stubFile);
    copy.AddFile(SH_DEST_FILE, temp);
    if (copy.Copy() != 0) {
        ::unlink(temp.c_str());
        return SFX_COPY_FAILED;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::lseek(fd, 0, SEEK_END) < 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, error);
    }
    return FinishArchive(fd, temp, outputPath, WriteData(fd, callback, user));
}

int CSelfExtractor::FinishArchive(int fd, const std::string& tempPath, const std::string& outputPath, int code)
{
    if (code == SFX_DATA_WRITTEN) {
        // The archive holds the whole data folder in clear: owner only.
        if (::fchmod(fd, 0700) != 0 || ::fsync(fd) != 0) {
            code = Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, outputPath, errno);
        }
    }
    if (::close(fd) != 0 && code == SFX_DATA_WRITTEN)
        code = Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, outputPath, errno);
    if (code == SFX_DATA_WRITTEN) {
        if (::rename(tempPath.c_str(), outputPath.c_str()) != 0) {
            code = Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateOutput, outputPath, errno);
        } else {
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

int CSelfExtractor::WriteData(int archiveFd, SfxCallback callback, void* user)
{
    const off_t start = ::lseek(archiveFd, 0, SEEK_CUR);
    if (start < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {}, errno);
    uint64_t position = static_cast<uint64_t>(start);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int result = WriteEntry(archiveFd, position, i, callback, user);
        if (result != 0) return result;
    }
    std::string toc;
    for (const auto& entry : entries_) {
        PutU32(toc, entry.GetOffset());
        PutU32(toc, entry.GetFileSize());
        PutU32(toc, entry.GetCompressedSize());
        toc += entry.GetFilename();
        PutU32(toc, static_cast<uint32_t>(entry.GetFilename().size()));
        PutU32(toc, entry.GetFileTime().dwLowDateTime);
        PutU32(toc, entry.GetFileTime().dwHighDateTime);
    }
    PutU32(toc, static_cast<uint32_t>(entries_.size()));
    toc += extractionPath_;
    PutU32(toc, static_cast<uint32_t>(extractionPath_.size()));
    toc += kSfxVersion;
    toc += kSfxSignature;
    if (position + toc.size() > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ArchiveTooLarge, {});
    if (!WriteAll(archiveFd, toc.data(), toc.size()))
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {}, errno);
    return SFX_DATA_WRITTEN;
}

// Packs one entry at the archive's position; 0 when done, else the result code.
int CSelfExtractor::WriteEntry(int archiveFd, uint64_t& position, size_t index, SfxCallback callback, void* user)
{
    CSEFileInfo& entry = entries_[index];
    Fd input(::open(entry.GetPathname().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!input.ok()) return Fail(SFX_INPUT_ERROR, SfxFailure::CannotOpenInput, entry.GetPathname(), errno);
    struct stat st {};
    if (::fstat(input.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(SFX_INPUT_ERROR, SfxFailure::CannotOpenInput, entry.GetPathname(), errno);
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX)
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::FileTooLarge, entry.GetPathname());
    if (callback) callback(SFX_CB_BEGIN, &entry, user);
    if (position > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ArchiveTooLarge, {});
    entry.SetOffset(static_cast<uint32_t>(position));

    z_stream& z = stream_->z;
    z = z_stream{};
    stream_->ResetBuffers();
    progressTotal_ = static_cast<uint32_t>(st.st_size);
    if (deflateInit(&z, 6) != Z_OK) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {});
    struct Ender {
        z_stream& z;
        ~Ender() { deflateEnd(&z); }
    } ender{z};

    uint64_t bytesRead = 0;
    while (true) {
        if (z.avail_in == 0) {
            const ssize_t n = ReadSome(input.get(), stream_->in, kBufferSize);
            if (n < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ReadFailed, entry.GetPathname(), errno);
            z.next_in = stream_->in;
            z.avail_in = static_cast<uInt>(n);
            bytesRead += static_cast<uint64_t>(n);
            if (bytesRead > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::FileTooLarge, entry.GetPathname());
        }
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
        result = deflate(&z, Z_FINISH);
        written = stream_->WriteOutput(archiveFd);
        if (written < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {}, errno);
    } while (written > 0 && result == Z_OK);
    if (result != Z_STREAM_END) return Fail(SFX_OUTPUT_ERROR, SfxFailure::WriteFailed, {});

    // The entry describes what was packed, even when the file changed since it was listed.
    entry.SetFileSize(static_cast<uint32_t>(bytesRead));
    entry.SetFileTime(zlv::fileTimeFromUnix(st.st_mtim));
    position += z.total_out;
    if (position > UINT32_MAX) return Fail(SFX_OUTPUT_ERROR, SfxFailure::ArchiveTooLarge, {});
    entry.SetCompressedSize(static_cast<uint32_t>(z.total_out));
    if (callback) callback(SFX_CB_DONE, &entry, user);
    return 0;
}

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
    if (std::memcmp(tail + 8, kSfxSignature, 9) != 0 || std::memcmp(tail + 4, kSfxVersion, 4) != 0)
        return SFX_NO_SIGNATURE;
    uint64_t position = fileSize - kTailSize;

    const uint32_t pathLength = GetU32(tail);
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
    if (count > kMaxEntries) return SFX_NO_SIGNATURE;

    std::vector<CSEFileInfo> entries(count);
    for (size_t i = count; i-- > 0;) {
        // Last write time and name length, then the name, then three words.
        unsigned char fixed[12];
        if (position < sizeof fixed) return SFX_NO_SIGNATURE;
        if (!ReadAt(fd.get(), position - sizeof fixed, fixed, sizeof fixed)) return SFX_NO_SIGNATURE;
        position -= sizeof fixed;
        const uint32_t nameLength = GetU32(fixed);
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

int CSelfExtractor::ExtractAll(std::string folder, SfxCallback callback, void* user)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    failed_ = 0;
    const int read = ReadTOC(modulePath_);
    if (read != SFX_SUCCESS) return read;
    progressCallback_ = callback;
    progressUser_ = user;
    Fd archive(::open(modulePath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!archive.ok()) return SFX_INPUT_ERROR;
    bool stopped = false;
    for (size_t i = entries_.size(); i-- > 0;) {
        if (callback && !callback(SFX_CB_BEGIN, &entries_[i], user)) {
            stopped = true;
            break;
        }
        if (ExtractFile(archive.get(), i, folder) == SFX_SUCCESS) {
            if (callback) callback(SFX_CB_DONE, &entries_[i], user);
        } else {
            ++failed_;
        }
    }
    if (stopped) return SFX_STOPPED;
    return failed_ > 0 ? SFX_OUTPUT_ERROR : SFX_SUCCESS;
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
    if (index >= entries_.size()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::UnsafeName, {});
    const CSEFileInfo& entry = entries_[index];
    const std::string shownName = zlv::utf8FromCp1252(entry.GetFilename());
    std::vector<std::string> parts;
    if (!SplitStoredName(entry.GetFilename(), parts))
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::UnsafeName, shownName);

    // Every level below the target is made and opened without following a
    // symbolic link, so no name in the archive reaches outside the target.
    CreateFolders(folder);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, folder, errno);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (::mkdirat(dir.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST)
            return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, folder + shownName, errno);
        const int next = ::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, folder + shownName, errno);
        dir.reset(next);
    }
    const std::string& name = parts.back();
    const std::string target = folder + shownName;

    struct stat existing {};
    if (::fstatat(dir.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(existing.st_mode)) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, EEXIST);
        Fd old(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!old.ok() || ::fstat(old.get(), &existing) != 0)
            return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, errno);
        if (keepNewer_ && CompareFileTime(entry.GetFileTime(), zlv::fileTimeFromUnix(existing.st_mtim)) <= 0) {
            ++skipped_;
            return SFX_SUCCESS;
        }
    }

    // Inflate into a fresh file beside the target; it replaces the target
    // only when the stream is whole.
    std::string pattern = "/proc/self/fd/" + std::to_string(dir.get()) + "/.zlv-restore-XXXXXX";
    Fd out(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!out.ok()) return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, errno);
    const std::string tempName = pattern.substr(pattern.find_last_of('/') + 1);
    auto discard = [&](SfxFailure failure, int error) {
        out.reset();
        ::unlinkat(dir.get(), tempName.c_str(), 0);
        return Fail(SFX_OUTPUT_ERROR, failure, failure == SfxFailure::DamagedEntry ? shownName : target, error);
    };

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
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kBufferSize, remaining));
            if (!ReadAt(archiveFd, offset, stream_->in, n)) return discard(SfxFailure::DamagedEntry, errno);
            offset += n;
            remaining -= n;
            z.next_in = stream_->in;
            z.avail_in = static_cast<uInt>(n);
        }
        if (z.avail_in == 0) break;
        result = inflate(&z, Z_NO_FLUSH);
        if (z.total_out > entry.GetFileSize()) return discard(SfxFailure::DamagedEntry, 0);
        if (stream_->WriteOutput(out.get()) < 0) return discard(SfxFailure::CannotCreateFile, errno);
        if (result != Z_OK) break;
        if (progressCallback_) {
            int percent = GetProgress();
            progressCallback_(SFX_CB_PROGRESS, &percent, progressUser_);
        }
    }
    if (result == Z_OK) {
        ssize_t written;
        do {
            result = inflate(&z, Z_FINISH);
            if (z.total_out > entry.GetFileSize()) return discard(SfxFailure::DamagedEntry, 0);
            written = stream_->WriteOutput(out.get());
            if (written < 0) return discard(SfxFailure::CannotCreateFile, errno);
        } while (written > 0 && result == Z_OK);
    }
    if (result != Z_STREAM_END || z.total_out != entry.GetFileSize() || z.total_in != entry.GetCompressedSize())
        return discard(SfxFailure::DamagedEntry, 0);

    static const mode_t umask = CurrentUmask();
    const timespec modified = zlv::unixFromFileTime(entry.GetFileTime());
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    if (::fchmod(out.get(), 0666 & ~umask) != 0 || ::futimens(out.get(), times) != 0 || ::fsync(out.get()) != 0)
        return discard(SfxFailure::CannotCreateFile, errno);
    if (::close(out.release()) != 0) {
        const int error = errno;
        ::unlinkat(dir.get(), tempName.c_str(), 0);
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, error);
    }
    if (::renameat(dir.get(), tempName.c_str(), dir.get(), name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(dir.get(), tempName.c_str(), 0);
        return Fail(SFX_OUTPUT_ERROR, SfxFailure::CannotCreateFile, target, error);
    }
    ::fsync(dir.get());
    return SFX_SUCCESS;
}

bool CreateFolders(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        const std::string folder = path.substr(0, i);
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) continue;
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

} // namespace backup
