#pragma once
// Rijndael with 16-, 24- and 32-byte blocks and keys (FIPS 197 AES is the
// 16-byte-block subset) in ECB, CBC and whole-block CFB. The password frame of
// database bodies needs 32-byte blocks, which no AES library offers.
//
// Errors are std::runtime_error with fixed texts; every check runs before the
// first change, so a call that throws leaves the cipher as it was. Key, key
// schedules and chain blocks are wiped when the object dies.

#include "korvax/crypto/cipher_method.h"

#include <cstdint>
#include <string>

namespace korvax {

class CRijndael : public IMethod {
public:
    CRijndael() = default;
    ~CRijndael() override;
    CRijndael(const CRijndael&) = delete;
    CRijndael& operator=(const CRijndael&) = delete;

    // keyData is repeated (or cut) to keyLength bytes; chain holds at least
    // blockSize bytes (it may be null for a block of zeroes). Re-keying is
    // allowed and restarts the chain.
    void MakeKey(const uint8_t* keyData, int32_t keyDataLength, const uint8_t* chain,
                 int32_t keyLength = 16, int32_t blockSize = 16, int32_t mode = ECB,
                 int32_t padding = ZEROES);

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

    void GetKeyDigest(uint8_t* out) override;
    // n must be a non-zero multiple of the block size ("Crypto: Error#6!").
    void Encrypt(const uint8_t* in, uint8_t* out, uint32_t n) override;
    void Decrypt(const uint8_t* in, uint8_t* out, uint32_t n) override;
    // Writes a 32-byte header (the key digest) and the cipher text of the
    // source, its last block filled by the padding rule.
    void EncryptFile(const std::string& source, const std::string& target) override;
    void Reserved() override {}
    void ResetChain() override;

private:
    static constexpr int kMaxRows = 15;   // rounds + 1 for the longest schedule

    template <int Nb> void EncryptBlocks(const uint8_t* in, uint8_t* out, uint32_t blocks);
    template <int Nb> void DecryptBlocks(const uint8_t* in, uint8_t* out, uint32_t blocks);
    void EncryptBlock16(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock16(const uint8_t* in, uint8_t* out) const;
    void RequireWholeBlocks(uint32_t n) const;

    uint8_t m_key[32] = {};
    uint32_t m_Ke[kMaxRows][8] = {};
    uint32_t m_Kd[kMaxRows][8] = {};
    int32_t m_rounds = 0;
    uint8_t m_initialChain[32] = {};
    uint8_t m_chain[32] = {};
};

} // namespace korvax
