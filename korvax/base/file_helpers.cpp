/*
 * File operations on POSIX calls: copying, comparing, reading, wiping and deleting, temporary
 * names, and sizes and positions as long double. Functions that take engine names translate them
 * through NativePath, while CopyFileExact and the local helpers work on native paths or bare
 * descriptors. CopyFileTo only settles the names and leaves the work to CopyFileExact. Failures
 * come back as false or -1.0.
 */
#include "korvax/base/file_helpers.h"

#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/system_helpers.h"
#include "korvax/base/us_strings.h"
#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/temp_files.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace korvax {

namespace {

// Owns one descriptor and closes it at the end of the scope, which covers the early returns below.
// Copying is deleted because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// write may take fewer bytes than offered, so pointer and count advance by what went through.
// After false, part of the bytes may already be written.
bool writeAll(int fd, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

// Reads up to count bytes; fewer only at the end. -1 on error.
ssize_t readBlock(int fd, char* bytes, std::size_t count)
{
    // Filling the block despite short reads matters to CompareFiles, which takes unequal counts as
    // a difference.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// The slash stays on: "/a/b.txt" gives "/a/", and a bare name gives "./".
std::string folderOf(const std::string& nativePath)
{
    const std::size_t slash = nativePath.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : nativePath.substr(0, slash + 1);
}

} // namespace

bool CopyFileTo(const std::string& source, const std::string& target, int, bool makeWritable)
{
    if (source.empty() || target.empty())
        return false;
    // Names that differ only in case or outer blanks count as the same file, which needs no copy;
    // nothing is opened then.
    if (zlv::equalsNoCase(zlv::toInternalPath(TrimBlanks(source)), zlv::toInternalPath(TrimBlanks(target))))
        return true;
    return CopyFileExact(NativePath(source), NativePath(target), makeWritable);
}

bool CopyFileExact(const std::string& from, const std::string& to, bool makeWritable)
{
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // The check is made on the open descriptor, so it holds for the very file that is copied.
    // Folders, devices and pipes are refused.
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The copy goes to a new file beside the target and replaces it only when
    // complete, so a failed copy never leaves a half-written target.
    const std::string temp = zlv::makeTempFile(".copy-", folderOf(to));
    if (temp.empty())
        return false;
    bool ok = false;
    {
        Descriptor out(::open(temp.c_str(), O_WRONLY | O_CLOEXEC));
        std::vector<char> buffer(1 << 16);
        ok = out.get() >= 0;
        while (ok) {
            const ssize_t got = readBlock(in.get(), buffer.data(), buffer.size());
            if (got <= 0) {
                // 0 is the end of the source and ends the copy well; -1 is a read error.
                ok = got == 0;
                break;
            }
            ok = writeAll(out.get(), buffer.data(), static_cast<std::size_t>(got));
        }
        // Set-user-ID and set-group-ID are not passed on, so 04755 becomes 0755. makeWritable adds
        // the owner's write bit: 0444 becomes 0644.
        mode_t mode = info.st_mode & 07777 & ~(S_ISUID | S_ISGID);
        if (makeWritable)
            mode |= S_IWUSR;
        // The data has to reach the disk before the rename, or a crash could leave the target's
        // name on incomplete content.
        ok = ok && ::fchmod(out.get(), mode) == 0 && ::fsync(out.get()) == 0;
    }
    // rename replaces the target in one step, but only within one file system, which is why the
    // temporary file was made in the target's folder.
    if (ok && ::rename(temp.c_str(), to.c_str()) == 0) {
        zlv::syncParentFolder(to);
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}

bool MakeTempFileName(std::string& out, const std::string& prefix)
{
    // At most three characters of the prefix are used, "backup" giving "bac". The file made here
    // is left in place, so removing it falls to the caller.
    const std::string made = zlv::makeTempFile(prefix.substr(0, 3));
    if (made.empty()) {
        out.clear();
        return false;
    }
    out = zlv::engineName(made);
    return true;
}

bool GetTempDirectory(std::string& out)
{
    // The folder is learnt by making a file and removing it again, so success also shows that
    // files can be created there. The result keeps its trailing slash.
    const std::string made = zlv::makeTempFile("xyz");
    if (made.empty())
        return false;
    ::unlink(made.c_str());
    out = zlv::engineName(folderOf(made));
    return true;
}

bool OpenFileHandleEx(const std::string& name, bool readOnly, bool alwaysCreate, std::string* errorText,
                      int* handle)
{
    if (handle)
        *handle = -1;
    // A folder never yields a descriptor: the handle stays -1 even when the result is true.
    if (IsDirectory(name))
        return FileExists(name);
    const std::string path = NativePath(name);
    int fd;
    // readOnly wins over alwaysCreate and needs an existing file. Both writing forms create a
    // missing file, but only alwaysCreate empties one that exists.
    if (readOnly)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    else if (alwaysCreate)
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    else
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errorText)
            GetLastErrorText(*errorText);
        return false;
    }
    // The descriptor now belongs to the caller, who has to close it; without a handle the call
    // only tests or creates the file.
    if (handle)
        *handle = fd;
    else
        ::close(fd);
    return true;
}

long double GetFilePositionLD(int handle)
{
    const off_t position = ::lseek(handle, 0, SEEK_CUR);
    return position < 0 ? -1.0L : static_cast<long double>(position);
}

long double GetFileSizeLD(int handle)
{
    struct stat info {};
    return ::fstat(handle, &info) != 0 ? -1.0L : static_cast<long double>(info.st_size);
}

long double SetFilePositionLD(int handle, long double position, int origin)
{
    // The bound lies just below 2^63, about 9.22e18. Converting a larger value, an infinity or a
    // NaN to a 64-bit off_t would be undefined. Fractions are cut off, so 10.7 seeks to 10.
    if (origin < 0 || origin > 2 || !std::isfinite(position) || std::fabs(position) > 9.2e18L)
        return -1.0L;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(handle, static_cast<off_t>(position), whence);
    return result < 0 ? -1.0L : static_cast<long double>(result);
}

// The return value tells whether the comparison could be made, and identical holds its answer;
// both have to be looked at.
bool CompareFiles(const std::string& first, const std::string& second, bool& identical)
{
    identical = false;
    if (first.empty() || second.empty())
        return false;
    Descriptor a(::open(NativePath(first).c_str(), O_RDONLY | O_CLOEXEC));
    Descriptor b(::open(NativePath(second).c_str(), O_RDONLY | O_CLOEXEC));
    if (a.get() < 0 || b.get() < 0)
        return false;
    struct stat infoA {}, infoB {};
    if (::fstat(a.get(), &infoA) != 0 || ::fstat(b.get(), &infoB) != 0 || S_ISDIR(infoA.st_mode) ||
        S_ISDIR(infoB.st_mode))
        return false;
    // Different sizes settle the answer without reading: true, with identical left false.
    if (infoA.st_size != infoB.st_size)
        return true;
    constexpr std::size_t block = 65536;
    std::vector<char> bytesA(block), bytesB(block);
    off_t remaining = infoA.st_size;
    while (remaining > 0) {
        const ssize_t gotA = readBlock(a.get(), bytesA.data(), block);
        const ssize_t gotB = readBlock(b.get(), bytesB.data(), block);
        if (gotA < 0 || gotB < 0)
            return false;
        if (gotA != gotB)
            return true;
        if (gotA == 0)
            break;
        if (std::memcmp(bytesA.data(), bytesB.data(), static_cast<std::size_t>(gotA)) != 0)
            return true;
        remaining -= gotA;
    }
    identical = true;
    return true;
}

bool ReadTextFile(const std::string& name, std::string& out)
{
    if (!FileExists(name) || IsDirectory(name))
        return false;
    std::string bytes;
    if (!ReadEngineFile(name, bytes))
        return false;
    // The text ends at the first zero byte, so the bytes "ab", 0, "cd" give "ab".
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.erase(zero);
    out = std::move(bytes);
    return true;
}

bool WipeFile(const std::string& name)
{
    if (IsDirectory(name))
        return false;
    const std::string path = NativePath(name);
    bool overwritten = false;
    struct stat link {};
    // A link is only unlinked and the file it leads to keeps its content; the result is then
    // false, as nothing was overwritten.
    const bool isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (!isLink) {
        // O_NOFOLLOW makes open fail if a link has taken the name since the lstat above.
        Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        struct stat info {};
        if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
            const std::vector<char> blanks(64000, ' ');
            off_t remaining = info.st_size;
            overwritten = true;
            while (remaining > 0) {
                // A file of 150000 bytes takes blocks of 64000, 64000 and 22000, so the file does
                // not grow.
                const std::size_t take = static_cast<std::size_t>(std::min<off_t>(remaining, 64000));
                if (!writeAll(fd.get(), blanks.data(), take))
                    break;
                remaining -= static_cast<off_t>(take);
            }
            ::fsync(fd.get());
        }
    }
    const bool deleted = ::unlink(path.c_str()) == 0;
    return overwritten && deleted;
}

bool DeleteDirectoryTree(const std::string& folder, bool)
{
    if (folder.empty() || folder.size() > kMaxPathChars)
        return false;
    std::string path = NativePath(folder);
    // Trailing slashes have to go before the checks: lstat would follow a link written as "link/",
    // and "//" would not be recognised as the root.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path == "/")
        return false;
    struct stat info {};
    // A link to a folder is refused here, because lstat reports the link itself.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return zlv::removeTree(path);
}

long double GetDiskFreeBytes(const std::string& folder)
{
    struct statvfs info {};
    if (folder.empty() || ::statvfs(NativePath(folder).c_str(), &info) != 0)
        return -1.0L;
    // f_bavail leaves out blocks reserved for privileged users and counts in units of f_frsize:
    // 1000 blocks of 4096 give 4096000.
    return static_cast<long double>(info.f_bavail) * static_cast<long double>(info.f_frsize);
}

} // namespace korvax
