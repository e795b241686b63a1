// CRijndael::EncryptFile: a 32-byte header holding the key digest, then the
// source enciphered in chunks of 384 bytes (a multiple of every block size, so
// only the last chunk is ever filled). The source length is not recorded.
//
// The target is replaced atomically, so a failed run never leaves a
// half-written file in place of the old one.

#include "korvax/base/exceptions.h"
#include "korvax/crypto/rijndael.h"
#include "korvax/crypto/secure_wipe.h"
#include "korvax/base/native_path.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvax {

namespace {

constexpr size_t kChunkBytes = 384;

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

void ReadExactly(int fd, uint8_t* buffer, size_t count)
{
    while (count > 0) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) KORVAX_THROW(TReadWriteException);
        buffer += got;
        count -= size_t(got);
    }
}

} // namespace

void CRijndael::EncryptFile(const std::string& source, const std::string& target)
{
    RequireKey();
    if (source == target) throw std::runtime_error("Crypto: Error#8!" + source + "!");

    ReadOnlyFile in(NativePath(source));
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("Crypto: Error#7!" + source + "!");

    std::string output(32, '\0');
    GetKeyDigest(reinterpret_cast<uint8_t*>(output.data()));
    output.reserve(32 + size_t(info.st_size) + kChunkBytes);

    ResetChain();
    WipedBytes<kChunkBytes> clear;
    uint8_t cipher[kChunkBytes];
    uint64_t remaining = uint64_t(info.st_size);
    while (remaining > 0) {
        const size_t chunk = remaining < kChunkBytes ? size_t(remaining) : kChunkBytes;
        ReadExactly(in.Get(), clear.bytes, chunk);
        int32_t length = int32_t(chunk);
        if (remaining < kChunkBytes) {
            length = PadToBlock(clear.bytes, length);
            remaining = 0;
        } else {
            remaining -= kChunkBytes;
        }
        Encrypt(clear.bytes, cipher, uint32_t(length));
        output.append(reinterpret_cast<const char*>(cipher), size_t(length));
    }

    if (!WriteEngineFile(target, output)) throw std::runtime_error("Crypto: Error#7!" + target + "!");
}

} // namespace korvax
