#include "korvax/crypto/password_frame.h"

#include "korvax/crypto/rijndael.h"
#include "korvax/crypto/secure_wipe.h"
#include "korvax/crypto/sha.h"

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace korvax {

namespace {

constexpr int32_t kBlockBytes = 32;
constexpr int32_t kCheckFieldBytes = 65;
constexpr int32_t kLengthOffset = 65;
constexpr int32_t kMaxPasswordBytes = 31;

// ECB takes no part of the chain block; it is fixed so that the cipher set-up
// is the same in both directions.
constexpr uint8_t kChainBlock[kBlockBytes] = {};

// Cuts the password to 31 bytes and keys the cipher with it; the cut copy
// lives in a wiped area and the cipher wipes its key when it dies.
void MakePasswordKey(CRijndael& cipher, const char* password)
{
    WipedBytes<kMaxPasswordBytes + 1> cut;
    int32_t length = 0;
    if (password)
        while (length < kMaxPasswordBytes && password[length] != '\0') {
            cut.bytes[length] = uint8_t(password[length]);
            ++length;
        }
    cipher.MakeKey(cut.bytes, length, kChainBlock, 32, kBlockBytes, IMethod::ECB, IMethod::ZEROES);
}

void StoreLittle32(uint8_t* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

int32_t LoadLittle32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

} // namespace

void EncryptWithPassword(const char* password, const uint8_t* data, int32_t length, uint8_t*& frame,
                         int32_t& totalLength, int32_t& headerLength)
{
    frame = nullptr;
    CRijndael cipher;
    MakePasswordKey(cipher, password);

    // Everything that can refuse the body does so before the frame exists.
    uint8_t checkField[kCheckFieldBytes] = {};
    CSHA sha(CSHA::SHA256);
    sha.AddData(data, length);
    if (length == 0 || length > INT32_MAX - kPasswordFrameHeaderLength - (kBlockBytes - 1))
        throw std::runtime_error("Crypto: Error#6!");
    sha.FinalDigest(checkField);

    const int32_t blockSize = cipher.GetBlockSize();
    const int32_t padded = length % blockSize ? (length / blockSize + 1) * blockSize : length;
    std::unique_ptr<uint8_t[]> result(new uint8_t[size_t(kPasswordFrameHeaderLength + padded)]);
    std::memcpy(result.get(), checkField, kCheckFieldBytes);
    StoreLittle32(result.get() + kLengthOffset, length);

    // Whole blocks straight from the caller's buffer; only the last, short
    // block is copied to be filled with zero bytes.
    cipher.ResetChain();
    uint8_t* cipherText = result.get() + kPasswordFrameHeaderLength;
    const int32_t whole = length - length % blockSize;
    if (whole > 0) cipher.Encrypt(data, cipherText, uint32_t(whole));
    if (whole < length) {
        WipedBytes<kBlockBytes> last;
        std::memcpy(last.bytes, data + whole, size_t(length - whole));
        const int32_t filled = cipher.PadToBlock(last.bytes, length - whole);
        cipher.Encrypt(last.bytes, cipherText + whole, uint32_t(filled));
    }

    headerLength = kPasswordFrameHeaderLength;
    totalLength = kPasswordFrameHeaderLength + padded;
    frame = result.release();
}

bool DecryptWithPassword(const char* password, const uint8_t* frame, int32_t frameLength, uint8_t*& clearText,
                         int32_t& clearLength)
{
    clearText = nullptr;
    clearLength = 0;
    CRijndael cipher;
    MakePasswordKey(cipher, password);

    // A damaged frame is refused like a wrong password, before anything is
    // allocated or read past its end.
    if (!frame || frameLength < kPasswordFrameHeaderLength + kBlockBytes) return false;
    const int32_t cipherBytes = frameLength - kPasswordFrameHeaderLength;
    if (cipherBytes % kBlockBytes != 0) throw std::runtime_error("Crypto: Error#6!");
    const int32_t storedLength = LoadLittle32(frame + kLengthOffset);
    if (storedLength <= 0 || storedLength > cipherBytes) return false;

    clearText = new uint8_t[size_t(cipherBytes)];
    clearLength = storedLength;
    cipher.ResetChain();
    cipher.Decrypt(frame + kPasswordFrameHeaderLength, clearText, uint32_t(cipherBytes));

    uint8_t computed[kCheckFieldBytes] = {};
    CSHA sha(CSHA::SHA256);
    sha.AddData(clearText, storedLength);
    sha.FinalDigest(computed);

    uint8_t difference = 0;
    for (int32_t i = 0; i < kCheckFieldBytes; ++i) difference |= uint8_t(computed[i] ^ frame[i]);
    return difference == 0;
}

} // namespace korvax
