/*
 * Gives block ciphers their shared groundwork: the refusal to run unkeyed, the fill of a short
 * last block and the XOR of one block.
 */
#include "korvax/crypto/cipher_method.h"

#include <climits>
#include <cstring>
#include <stdexcept>

namespace korvax {

void IMethod::RequireKey() const
{
    // Until a key is set m_blockSize is 0, and PadToBlock would divide by it.
    if (!m_keySet) throw std::runtime_error("Crypto: Error#1!");
}

int32_t IMethod::GetBlockSize() const
{
    RequireKey();
    return m_blockSize;
}

int32_t IMethod::PadToBlock(uint8_t* buffer, int32_t length) const
{
    RequireKey();
    // A negative length would put the fill in front of the buffer.
    if (length < 0) throw std::runtime_error("Crypto: Error#6!");
    const int32_t partial = length % m_blockSize;
    if (partial == 0) return length;
    // With 32-byte blocks, length 40 leaves partial 8, so 24 bytes are added.
    const int32_t added = m_blockSize - partial;
    if (length > INT32_MAX - added) throw std::runtime_error("Crypto: Error#6!");
    uint8_t fill = 0;
    switch (m_padding) {
    case BLANKS: fill = 0x20; break;
    case PKCS7: fill = uint8_t(added); break;
    default: fill = 0; break;
    }
    std::memset(buffer + length, fill, size_t(added));
    return length + added;
}

void IMethod::XorBlock(uint8_t* target, const uint8_t* source) const
{
    RequireKey();
    for (int32_t i = 0; i < m_blockSize; ++i) target[i] ^= source[i];
}

} // namespace korvax
