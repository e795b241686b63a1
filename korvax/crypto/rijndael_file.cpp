// CRijndael::EncryptFile: a 32-byte header holding the key digest, then the
// source enciphered in chunks of 384 bytes (a multiple of every block size, so
// only the last chunk is ever filled). The source length is not recorded.
//
// The target is written beside itself under a temporary name and renamed over
// the old file only when complete, so a failed run never leaves a half-written
// file in its place.

#include "korvax/crypto/crypto_errors.h"
#include "korvax/crypto/rijndael.h"
#include "korvax/crypto/secure_wipe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvax {

namespace {

constexpr size_t kChunkBytes = 384;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close()
    {
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A new file beside target with an unpredictable name; the mode 0666 leaves
// the permissions to the user's umask, as for any file the program creates.
int CreateTemporaryBeside(const std::string& target, std::string& name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint8_t random[8];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
        char suffix[2 * sizeof random + 1];
        for (size_t i = 0; i < sizeof random; ++i) std::snprintf(suffix + 2 * i, 3, "%02x", random[i]);
        name = target + ".tmp-" + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void ReadExactly(int fd, uint8_t* buffer, size_t count, const std::string& name)
{
    while (count > 0) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw CryptoReadWriteError("Crypto: read of " + name + " failed!");
        buffer += got;
        count -= size_t(got);
    }
}

void WriteExactly(int fd, const uint8_t* buffer, size_t count, const std::string& name)
{
    while (count > 0) {
        const ssize_t put = ::write(fd, buffer, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw CryptoReadWriteError("Crypto: write of " + name + " failed!");
        buffer += put;
        count -= size_t(put);
    }
}

} // namespace

void CRijndael::EncryptFile(const std::string& source, const std::string& target)
{
    RequireKey();
    if (source == target) throw std::runtime_error("Crypto: Error#8!" + source + "!");

    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("Crypto: Error#7!" + source + "!");

    std::string temporary;
    FileDescriptor out(CreateTemporaryBeside(target, temporary));
    if (out.Get() < 0) throw std::runtime_error("Crypto: Error#7!" + target + "!");

    try {
        uint8_t header[32] = {};
        GetKeyDigest(header);
        WriteExactly(out.Get(), header, sizeof header, target);

        ResetChain();
        WipedBytes<kChunkBytes> clear;
        WipedBytes<kChunkBytes> cipher;
        uint64_t remaining = uint64_t(info.st_size);
        while (remaining > 0) {
            const size_t chunk = remaining < kChunkBytes ? size_t(remaining) : kChunkBytes;
            ReadExactly(in.Get(), clear.bytes, chunk, source);
            int32_t length = int32_t(chunk);
            if (remaining < kChunkBytes) {
                length = PadToBlock(clear.bytes, length);
                remaining = 0;
            } else {
                remaining -= kChunkBytes;
            }
            Encrypt(clear.bytes, cipher.bytes, uint32_t(length));
            WriteExactly(out.Get(), cipher.bytes, size_t(length), target);
        }

        if (::fsync(out.Get()) != 0 || !out.Close())
            throw CryptoReadWriteError("Crypto: write of " + target + " failed!");
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw std::runtime_error("Crypto: Error#7!" + target + "!");
    } catch (...) {
        out.Close();
        ::unlink(temporary.c_str());
        throw;
    }

    FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) ::fsync(folder.Get());
}

} // namespace korvax
