/*
 * Opens files with share modes mapped to flock locks and moves length-prefixed strings through
 * them. Open builds the descriptor, locks it and stores it only when every step has passed, so a
 * handle is either fully open or closed. The string functions work on the raw descriptor at its
 * current position, so strings must be read in the order they were written. Prefixes are put
 * together byte by byte and do not depend on the machine's byte order.
 */
#include "zelvaro/base/file_handle.h"

#include "zelvaro/base/path_helpers.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelvaro {
namespace {

// One write may take fewer bytes than asked, so it goes on with the rest. A signal just repeats
// the call; a result of 0 counts as failure, or the loop might never end.
bool writeAll(int fd, const char* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// The end of the file before count bytes is a failure, though the buffer may be partly filled by
// then.
bool readAll(int fd, char* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::read(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

size_t textLength(const char* text) { return text ? std::strlen(text) : 0; }

} // namespace

CFileHandle::CFileHandle(const char* name, uint16_t flags, int permission) : owns_(true)
{
    Open(name, flags, permission);
}

CFileHandle::~CFileHandle()
{
    // A default-constructed handle does not own its file, so whoever opens one must call Close or
    // SetOwns(true).
    if (owns_ && IsOpen()) Close();
}

bool CFileHandle::Open(const char* name, uint16_t flags, int permission)
{
    if (IsOpen() || !name || !*name) return false;
    // The low four bits hold the access mode and the next four the share mode: 0x0322 (ReadWrite,
    // DenyWrite, Create, Truncate) gives access 2 and share 0x20.
    const int access = flags & 0x0F;
    const int share = flags & 0xF0;
    int oflags = O_CLOEXEC;
    bool writes = true;
    switch (access) {
    case 0: oflags |= O_RDONLY; writes = false; break;
    case 1: oflags |= O_WRONLY; break;
    case 2: oflags |= O_RDWR; break;
    case 8: oflags |= O_WRONLY | O_APPEND; break;
    default: return false;
    }
    if (flags & OpenFlags::Create) oflags |= O_CREAT;
    if (flags & OpenFlags::Exclusive) oflags |= O_CREAT | O_EXCL;
    const std::string path = SystemPath(name);
    // The default 0x180 sets both bits and gives 0666, which the process umask then narrows.
    const mode_t mode = ((permission & 0x100) ? 0444 : 0) | ((permission & 0x80) ? 0222 : 0);
    const int fd = ::open(path.c_str(), oflags, mode);
    if (fd < 0) return false;
    struct stat st {};
    // A folder can be opened read-only without an error, so it is sorted out here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const bool deniesWrite = share == OpenFlags::DenyReadWrite || share == OpenFlags::DenyWrite;
    int lock = 0;
    if (deniesWrite)
        lock = LOCK_EX;
    else if (writes)
        lock = LOCK_SH;
    if (lock) {
        int rc;
        // LOCK_NB makes a held file fail at once instead of waiting for its holder; only an
        // interrupting signal repeats the attempt.
        do rc = ::flock(fd, lock | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            return false;
        }
    }
    // Emptied only once the lock is ours.
    if ((flags & OpenFlags::Truncate) && writes && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool CFileHandle::Close()
{
    if (!IsOpen()) return false;
    const int fd = fd_;
    // Forgotten before the close, so a second Close gives false and cannot hit a descriptor number
    // that has been handed out again.
    fd_ = -1;
    return ::close(fd) == 0;
}

// May give fewer bytes than asked, 0 at the end of the file and -1 on failure; callers that need
// all bytes must loop.
int CFileHandle::Read(void* buffer, int count)
{
    if (!IsOpen() || count < 0) return -1;
    ssize_t n;
    do n = ::read(fd_, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int CFileHandle::Write(const void* buffer, int count)
{
    if (!IsOpen() || count < 0) return -1;
    ssize_t n;
    do n = ::write(fd_, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int64_t CFileHandle::GetLength()
{
    if (!IsOpen()) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

int64_t CFileHandle::Remaining()
{
    const int64_t length = GetLength();
    const off_t position = IsOpen() ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    if (length < 0 || position < 0) return -1;
    // A position beyond the end counts as nothing left, not as a negative number.
    return length > position ? length - position : 0;
}

// A text of 300 bytes (0x012C) gets the prefix 2C 01. Null is written as an empty text, just the
// two zero bytes.
bool WriteString16(CFileHandle& file, const char* text)
{
    const size_t n = textLength(text);
    const uint16_t prefix = static_cast<uint16_t>(n < 65536 ? n : 65535);
    const unsigned char bytes[2] = {static_cast<unsigned char>(prefix & 0xFF), static_cast<unsigned char>(prefix >> 8)};
    return file.IsOpen() && writeAll(file.Descriptor(), reinterpret_cast<const char*>(bytes), 2)
        && writeAll(file.Descriptor(), text ? text : "", prefix);
}

bool WriteString32(CFileHandle& file, const char* text)
{
    const size_t n = textLength(text);
    // Refused rather than cut as in the 16-bit form, and before anything is written.
    if (n > static_cast<size_t>(INT32_MAX)) return false;
    const uint32_t v = static_cast<uint32_t>(n);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return file.IsOpen() && writeAll(file.Descriptor(), reinterpret_cast<const char*>(bytes), 4)
        && writeAll(file.Descriptor(), text ? text : "", n);
}

bool WriteString16Stream(std::FILE* stream, const char* text)
{
    if (!stream) return false;
    const size_t n = textLength(text);
    const uint16_t prefix = static_cast<uint16_t>(n < 65536 ? n : 65535);
    const unsigned char bytes[2] = {static_cast<unsigned char>(prefix & 0xFF), static_cast<unsigned char>(prefix >> 8)};
    // An empty text ends after its prefix, so a null pointer never reaches fwrite.
    return std::fwrite(bytes, 1, 2, stream) == 2
        && (prefix == 0 || std::fwrite(text, 1, prefix, stream) == prefix);
}

namespace {

// The stored length against what the file still holds, before any buffer.
bool readCounted(CFileHandle& file, int64_t n, mystring& out)
{
    out.Empty();
    if (n < 0) return false;
    const int64_t remaining = file.Remaining();
    // Keeps a damaged length of, say, 2 GB from allocating a buffer for bytes the file does not
    // have.
    if (remaining < 0 || n > remaining) return false;
    if (n == 0) return true;
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    if (!readAll(file.Descriptor(), buffer.data(), static_cast<size_t>(n))) return false;
    buffer[static_cast<size_t>(n)] = 0;
    out = buffer.data();   // the text ends at its first zero byte
    return true;
}

} // namespace

bool ReadString16(CFileHandle& file, mystring& out)
{
    unsigned char bytes[2];
    if (!file.IsOpen() || !readAll(file.Descriptor(), reinterpret_cast<char*>(bytes), 2)) {
        out.Empty();
        return false;
    }
    return readCounted(file, bytes[0] | (bytes[1] << 8), out);
}

bool ReadString32(CFileHandle& file, mystring& out)
{
    unsigned char bytes[4];
    if (!file.IsOpen() || !readAll(file.Descriptor(), reinterpret_cast<char*>(bytes), 4)) {
        out.Empty();
        return false;
    }
    // Joined as unsigned, so the top byte is not shifted into a sign bit. A stored length of
    // 0x80000000 or more turns negative and readCounted refuses it.
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
                                           | (static_cast<uint32_t>(bytes[2]) << 16)
                                           | (static_cast<uint32_t>(bytes[3]) << 24));
    return readCounted(file, n, out);
}

// Has no Remaining to ask; a short file shows when fread falls short, and out is set only after
// that.
bool ReadString16Stream(std::FILE* stream, mystring& out)
{
    unsigned char bytes[2];
    if (!stream || std::fread(bytes, 1, 2, stream) != 2) return false;
    const size_t n = bytes[0] | (bytes[1] << 8);
    std::vector<char> buffer(n + 1);   // at most 64 KB, whatever the file says
    if (n && std::fread(buffer.data(), 1, n, stream) != n) return false;
    buffer[n] = 0;
    out = buffer.data();
    return true;
}

} // namespace zelvaro
