#pragma once
// The abstract block cipher: block size, key length, chaining mode and the rule
// that fills a short last block. Every operation refuses to run before a key
// has been set ("Crypto: Error#1!").

#include <cstdint>
#include <string>

namespace korvax {

class IMethod {
public:
    enum Mode : int32_t { ECB = 0, CBC = 1, CFB = 2 };
    enum Padding : int32_t { ZEROES = 0, BLANKS = 1, PKCS7 = 2 };

    virtual ~IMethod() = default;
    // 20 bytes that identify key, block size, key length, mode and padding.
    virtual void GetKeyDigest(uint8_t* out) = 0;
    virtual void Encrypt(const uint8_t* in, uint8_t* out, uint32_t n) = 0;
    virtual void Decrypt(const uint8_t* in, uint8_t* out, uint32_t n) = 0;
    virtual void EncryptFile(const std::string& source, const std::string& target) = 0;
    virtual void Reserved() = 0;
    virtual void ResetChain() = 0;

    int32_t GetBlockSize() const;
    // Fills buffer[length..] up to the next multiple of the block size by the
    // padding rule and gives the new length; a whole number of blocks is left
    // as it is. The buffer must have room for it.
    int32_t PadToBlock(uint8_t* buffer, int32_t length) const;
    // target[i] ^= source[i] over one block.
    void XorBlock(uint8_t* target, const uint8_t* source) const;

protected:
    void RequireKey() const;

    bool m_keySet = false;
    int32_t m_blockSize = 0;
    int32_t m_keyLength = 0;
    int32_t m_mode = ECB;
    int32_t m_padding = ZEROES;
};

} // namespace korvax
