/*
 * Reserves a company through an flock on a small file that also carries the holder's user and
 * domain as two length-prefixed strings. Acquire locks first and writes the names after;
 * TestCompanyLock probes the same lock and reads them back in that order. The lock lasts while the
 * descriptor is open, so a left-over file alone does not count as held.
 */
#include "zelvaro/data/company_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/file_lookup.h"

namespace zlv {
namespace {

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    // A write may take only part of the data; the loop goes on from there.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A 16-bit little-endian length and the bytes; longer texts are cut.
bool WriteString16(int fd, const std::string& text)
{
    const size_t n = text.size() < 65536 ? text.size() : 65535;
    // Low byte first: a length of 300 is stored as 2C 01 and read back as 44 + 256.
    const unsigned char prefix[2] = {static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>(n >> 8)};
    return WriteAll(fd, prefix, 2) && WriteAll(fd, text.data(), n);
}

bool ReadString16(const std::string& bytes, size_t& pos, std::string& out)
{
    // pos never passes the end, so the unsigned difference cannot wrap.
    if (bytes.size() - pos < 2) return false;
    const size_t n = static_cast<unsigned char>(bytes[pos]) | (static_cast<unsigned char>(bytes[pos + 1]) << 8);
    pos += 2;
    if (bytes.size() - pos < n) return false;
    out.assign(bytes, pos, n);
    pos += n;
    return true;
}

} // namespace

bool CompanyLock::Acquire(const std::string& path, const std::string& user, const std::string& domain)
{
    if (fd_ >= 0) return false;
    const std::string name = fileSystemName(path);
    // Opened without truncation: the holder's names stay readable until the
    // lock is ours.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (::ftruncate(fd, 0) != 0 || !WriteString16(fd, user) || !WriteString16(fd, domain)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void CompanyLock::Release()
{
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

LockState TestCompanyLock(const std::string& path, std::string& user, std::string& domain)
{
    user.clear();
    domain.clear();
    const std::string name = fileSystemName(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that exists but cannot be opened counts as held.
        struct stat info {};
        return ::stat(name.c_str(), &info) != 0 ? LockState::Free : LockState::HeldUnreadable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::close(fd);
        return LockState::Free;
    }
    std::string bytes;
    char buffer[4096];
    // Two full strings take 2 * 65537 = 131074 bytes, below the limit.
    ssize_t n;
    while (bytes.size() < 200000 && (n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    size_t pos = 0;
    // A holder may have truncated the file but not yet written; the names then stay empty.
    if (!ReadString16(bytes, pos, user)) user.clear();
    if (!ReadString16(bytes, pos, domain)) domain.clear();
    return LockState::HeldWithNames;
}

} // namespace zlv
