#pragma once
// Message digests SHA-1, SHA-256, SHA-384 and SHA-512 (FIPS 180-2/180-4).
// Digests come out as raw bytes, never as text. Errors are std::runtime_error
// with fixed texts; an object that throws is left as it was.

#include <cstddef>
#include <cstdint>

namespace korvax {

class IMessageDigest {
public:
    virtual ~IMessageDigest() = default;
    virtual void AddData(const uint8_t* data, int32_t length) = 0;
    virtual void FinalDigest(uint8_t* out) = 0;
    virtual void Reset() = 0;
    virtual void Transform() = 0;

protected:
    bool m_dataAdded = false;
};

class CSHA : public IMessageDigest {
public:
    enum Method : uint32_t { SHA1 = 0, SHA256 = 1, SHA384 = 2, SHA512 = 3 };

    // Throws for a method other than 0 to 3.
    explicit CSHA(uint32_t method);
    ~CSHA() override;
    CSHA(const CSHA&) = delete;
    CSHA& operator=(const CSHA&) = delete;

    // Feeds length bytes; 0 is allowed and still counts as data added.
    void AddData(const uint8_t* data, int32_t length) override;
    // Writes 20, 32, 48 or 64 bytes by method, then starts afresh.
    void FinalDigest(uint8_t* out) override;
    void Reset() override;
    // Compresses the block buffer into the chaining state.
    void Transform() override;

private:
    size_t BlockBytes() const { return m_method <= SHA256 ? 64 : 128; }

    uint32_t m_method;
    uint32_t m_state32[8];
    uint64_t m_bitCount;           // SHA-1, SHA-256
    uint8_t m_block[128];
    uint64_t m_state64[8];
    uint64_t m_bitCount128[2];     // SHA-384, SHA-512: high word first
};

} // namespace korvax
