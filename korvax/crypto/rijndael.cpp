/*
 * Turns a key into two round-key schedules and runs blocks of 16, 24 or 32 bytes through them in
 * ECB, CBC or CFB. MakeKey comes first and fixes the block size, which then selects the template
 * instance with 4, 6 or 8 columns. Encrypt and Decrypt check key and length, then pass the whole
 * run to the block loops. Both directions share m_chain, which carries over from call to call, so
 * ResetChain belongs before each new message in a chained mode.
 */
#include "korvax/crypto/rijndael.h"

#include "korvax/crypto/rijndael_tables.h"
#include "korvax/crypto/secure_wipe.h"
#include "korvax/crypto/sha.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace korvax {

namespace {

using rijndael_tables::kTables;

// How far rows 1, 2 and 3 move in the row shift, by block size in words.
template <int Nb> struct RowShift;
template <> struct RowShift<4> { static constexpr int c1 = 1, c2 = 2, c3 = 3; };
template <> struct RowShift<6> { static constexpr int c1 = 1, c2 = 2, c3 = 3; };
// Eight columns need wider steps than four or six: rows 2 and 3 move by 3 and 4.
template <> struct RowShift<8> { static constexpr int c1 = 1, c2 = 3, c3 = 4; };

// The swap puts the first byte in the top eight bits on a little-endian host: bytes 01 02 03 04
// give 0x01020304. The round code relies on this, taking row 0 from w >> 24. memcpy allows an
// unaligned p.
inline uint32_t LoadWord(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return __builtin_bswap32(w);
}

inline void StoreWord(uint8_t* p, uint32_t w)
{
    w = __builtin_bswap32(w);
    std::memcpy(p, &w, 4);
}

inline uint32_t SubWord(uint32_t w)
{
    const uint8_t* S = kTables.S;
    return (uint32_t(S[w >> 24]) << 24) | (uint32_t(S[(w >> 16) & 0xff]) << 16) |
           (uint32_t(S[(w >> 8) & 0xff]) << 8) | S[w & 0xff];
}

// One block through all rounds; the column loops have constant bounds and
// offsets, so the compiler writes the columns out.
template <int Nb>
inline void EncipherBlock(const uint32_t (*rk)[8], int rounds, const uint8_t* in, uint8_t* out)
{
    constexpr int c1 = RowShift<Nb>::c1, c2 = RowShift<Nb>::c2, c3 = RowShift<Nb>::c3;
    const auto& T = kTables.Te;
    // Each new column draws on four old ones, so a round builds t completely before s is replaced.
    // As the input is loaded into s before any output is stored, in and out may be the same block.
    uint32_t s[Nb], t[Nb];
#pragma GCC unroll 8
    for (int j = 0; j < Nb; ++j) s[j] = LoadWord(in + 4 * j) ^ rk[0][j];
    // A Te lookup joins byte substitution and column mixing, and the column offsets c1 to c3 do
    // the row shift.
    for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < Nb; ++j)
            t[j] = T[0][s[j] >> 24] ^ T[1][(s[(j + c1) % Nb] >> 16) & 0xff] ^
                   T[2][(s[(j + c2) % Nb] >> 8) & 0xff] ^ T[3][s[(j + c3) % Nb] & 0xff] ^ rk[r][j];
#pragma GCC unroll 8
        for (int j = 0; j < Nb; ++j) s[j] = t[j];
    }
    // The last round has no column mixing, so it uses the plain S-box instead of Te.
    const uint8_t* S = kTables.S;
#pragma GCC unroll 8
    for (int j = 0; j < Nb; ++j)
        StoreWord(out + 4 * j, ((uint32_t(S[s[j] >> 24]) << 24) | (uint32_t(S[(s[(j + c1) % Nb] >> 16) & 0xff]) << 16) |
                                (uint32_t(S[(s[(j + c2) % Nb] >> 8) & 0xff]) << 8) | S[s[(j + c3) % Nb] & 0xff]) ^
                                   rk[rounds][j]);
}

template <int Nb>
inline void DecipherBlock(const uint32_t (*rk)[8], int rounds, const uint8_t* in, uint8_t* out)
{
    // Moving a row back by c equals moving it forward by Nb - c: for eight columns the offsets 1,
    // 3, 4 become 7, 5, 4.
    constexpr int c1 = Nb - RowShift<Nb>::c1, c2 = Nb - RowShift<Nb>::c2, c3 = Nb - RowShift<Nb>::c3;
    const auto& T = kTables.Td;
    uint32_t s[Nb], t[Nb];
#pragma GCC unroll 8
    // m_Kd is stored in reverse, so rk[0] is the last round key of encryption and the loop can
    // count upwards here too.
    for (int j = 0; j < Nb; ++j) s[j] = LoadWord(in + 4 * j) ^ rk[0][j];
    for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < Nb; ++j)
            t[j] = T[0][s[j] >> 24] ^ T[1][(s[(j + c1) % Nb] >> 16) & 0xff] ^
                   T[2][(s[(j + c2) % Nb] >> 8) & 0xff] ^ T[3][s[(j + c3) % Nb] & 0xff] ^ rk[r][j];
#pragma GCC unroll 8
        for (int j = 0; j < Nb; ++j) s[j] = t[j];
    }
    const uint8_t* Si = kTables.Si;
#pragma GCC unroll 8
    for (int j = 0; j < Nb; ++j)
        StoreWord(out + 4 * j, ((uint32_t(Si[s[j] >> 24]) << 24) | (uint32_t(Si[(s[(j + c1) % Nb] >> 16) & 0xff]) << 16) |
                                (uint32_t(Si[(s[(j + c2) % Nb] >> 8) & 0xff]) << 8) | Si[s[(j + c3) % Nb] & 0xff]) ^
                                   rk[rounds][j]);
}

} // namespace

CRijndael::~CRijndael()
{
    WipeBytes(m_key, sizeof m_key);
    WipeBytes(m_Ke, sizeof m_Ke);
    WipeBytes(m_Kd, sizeof m_Kd);
    WipeBytes(m_initialChain, sizeof m_initialChain);
    WipeBytes(m_chain, sizeof m_chain);
}

void CRijndael::MakeKey(const uint8_t* keyData, int32_t keyDataLength, const uint8_t* chain,
                        int32_t keyLength, int32_t blockSize, int32_t mode, int32_t padding)
{
    if (!keyData) throw std::runtime_error("Crypto: Error#4!");
    if (keyDataLength < 1) throw std::runtime_error("Crypto: Error#5!");
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) throw std::runtime_error("Illegal Key Length!");
    if (blockSize != 16 && blockSize != 24 && blockSize != 32) throw std::runtime_error("Crypto: Error#6!");
    if (mode < ECB || mode > CFB) throw std::runtime_error("Crypto: Error#2!");
    if (padding < ZEROES || padding > PKCS7) throw std::runtime_error("Crypto: Error#3!");

    m_mode = mode;
    m_padding = padding;
    // A short key repeats from its start and a long one is cut: three bytes stretched to 16 end
    // with the first byte again, as 15 % 3 is 0.
    for (int32_t i = 0; i < keyLength; ++i) m_key[i] = keyData[i % keyDataLength];

    m_blockSize = blockSize;
    if (chain)
        std::memcpy(m_initialChain, chain, size_t(blockSize));
    else
        std::memset(m_initialChain, 0, sizeof m_initialChain);
    // m_initialChain stays untouched by the block loops, so ResetChain can return to it; m_chain
    // is the working copy.
    std::memcpy(m_chain, m_initialChain, sizeof m_chain);

    m_keyLength = keyLength;
    const int nk = keyLength / 4;
    const int nb = blockSize / 4;
    // The longer of key and block decides: a 16-byte key with 16-byte blocks gives 10 rounds, and
    // 32 bytes in either gives 14, which fills the 15 rows of kMaxRows.
    m_rounds = std::max(nk, nb) + 6;
    std::memset(m_Ke, 0, sizeof m_Ke);
    std::memset(m_Kd, 0, sizeof m_Kd);

    // One round key of nb words precedes the first round and one belongs to each round. The
    // largest case is 15 * 8 = 120 words, exactly the size of w.
    const int words = (m_rounds + 1) * nb;
    uint32_t w[kMaxRows * 8] = {};
    for (int i = 0; i < nk; ++i) w[i] = LoadWord(m_key + 4 * i);
    // Each word is the one nk places back XORed with its predecessor, which is rotated,
    // substituted and given a round constant at every nk-th word. Keys of eight words get one more
    // substitution halfway. A 16-byte key with 32-byte blocks reaches furthest into Rcon: i = 116
    // reads index 28.
    for (int i = nk; i < words; ++i) {
        uint32_t temp = w[i - 1];
        if (i % nk == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t(kTables.Rcon[i / nk - 1]) << 24);
        else if (nk == 8 && i % nk == 4)
            temp = SubWord(temp);
        w[i] = w[i - nk] ^ temp;
    }
    for (int i = 0; i < words; ++i) {
        // Rows follow the block size, not the key size. With 10 rounds and nb = 4, word 5 goes to
        // m_Ke[1][1] and m_Kd[9][1].
        m_Ke[i / nb][i % nb] = w[i];
        m_Kd[m_rounds - i / nb][i % nb] = w[i];
    }
    // The key can be read straight from the first words of w, so it must not stay on the stack.
    WipeBytes(w, sizeof w);

    // The equivalent inverse cipher needs InvMixColumns applied to the inner
    // round keys.
    const auto& U = kTables.U;
    // Rows 0 and m_rounds stay as they are, because the first key addition and the final round
    // involve no column mixing.
    for (int r = 1; r < m_rounds; ++r)
        for (int j = 0; j < nb; ++j) {
            const uint32_t k = m_Kd[r][j];
            m_Kd[r][j] = U[0][k >> 24] ^ U[1][(k >> 16) & 0xff] ^ U[2][(k >> 8) & 0xff] ^ U[3][k & 0xff];
        }

    m_keySet = true;
}

void CRijndael::EncryptBlock16(const uint8_t* in, uint8_t* out) const
{
    EncipherBlock<4>(m_Ke, m_rounds, in, out);
}

void CRijndael::DecryptBlock16(const uint8_t* in, uint8_t* out) const
{
    DecipherBlock<4>(m_Kd, m_rounds, in, out);
}

void CRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    // Mode and chain play no part here: this is the bare block operation, and m_chain stays
    // unchanged.
    RequireKey();
    switch (m_blockSize) {
    case 16: EncryptBlock16(in, out); break;
    case 24: EncipherBlock<6>(m_Ke, m_rounds, in, out); break;
    default: EncipherBlock<8>(m_Ke, m_rounds, in, out); break;
    }
}

void CRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    RequireKey();
    switch (m_blockSize) {
    case 16: DecryptBlock16(in, out); break;
    case 24: DecipherBlock<6>(m_Kd, m_rounds, in, out); break;
    default: DecipherBlock<8>(m_Kd, m_rounds, in, out); break;
    }
}

void CRijndael::RequireWholeBlocks(uint32_t n) const
{
    // Zero is tested separately because 0 % m_blockSize is 0 and would pass as whole blocks.
    if (n == 0 || n % uint32_t(m_blockSize) != 0) throw std::runtime_error("Crypto: Error#6!");
}

// The chained modes read each input block before its output block is written,
// so in and out may also be the same area.
template <int Nb>
void CRijndael::EncryptBlocks(const uint8_t* in, uint8_t* out, uint32_t blocks)
{
    constexpr size_t B = 4 * Nb;
    uint8_t stream[B];
    for (uint32_t b = 0; b < blocks; ++b, in += B, out += B) {
        switch (m_mode) {
        case CBC:
            // The chain block doubles as the work area: it takes in the clear text, is enciphered,
            // then receives the cipher block for the next round.
            for (size_t i = 0; i < B; ++i) m_chain[i] ^= in[i];
            EncipherBlock<Nb>(m_Ke, m_rounds, m_chain, out);
            std::memcpy(m_chain, out, B);
            break;
        case CFB:
            // CFB enciphers the chain, not the data, and XORs the result onto the input.
            EncipherBlock<Nb>(m_Ke, m_rounds, m_chain, stream);
            for (size_t i = 0; i < B; ++i) out[i] = stream[i] ^ in[i];
            std::memcpy(m_chain, out, B);
            break;
        default:
            EncipherBlock<Nb>(m_Ke, m_rounds, in, out);
            break;
        }
    }
    WipeBytes(stream, sizeof stream);
}

template <int Nb>
void CRijndael::DecryptBlocks(const uint8_t* in, uint8_t* out, uint32_t blocks)
{
    constexpr size_t B = 4 * Nb;
    uint8_t stream[B];
    uint8_t cipherText[B];
    for (uint32_t b = 0; b < blocks; ++b, in += B, out += B) {
        switch (m_mode) {
        case CBC:
            // With in and out the same area, writing out destroys the cipher block that the next
            // step needs as its chain, so it is saved first.
            std::memcpy(cipherText, in, B);
            DecipherBlock<Nb>(m_Kd, m_rounds, in, stream);
            for (size_t i = 0; i < B; ++i) out[i] = stream[i] ^ m_chain[i];
            std::memcpy(m_chain, cipherText, B);
            break;
        case CFB:
            std::memcpy(cipherText, in, B);
            // CFB decryption also runs the cipher forwards, with m_Ke, since it must recreate the
            // same stream as encryption.
            EncipherBlock<Nb>(m_Ke, m_rounds, m_chain, stream);
            for (size_t i = 0; i < B; ++i) out[i] = stream[i] ^ cipherText[i];
            std::memcpy(m_chain, cipherText, B);
            break;
        default:
            DecipherBlock<Nb>(m_Kd, m_rounds, in, out);
            break;
        }
    }
    // In CBC, stream last held a deciphered block before its chain XOR, so it is wiped.
    WipeBytes(stream, sizeof stream);
}

void CRijndael::Encrypt(const uint8_t* in, uint8_t* out, uint32_t n)
{
    RequireKey();
    RequireWholeBlocks(n);
    // Splitting a message over several calls gives the same result as one call, provided each part
    // is whole blocks and the chain is not reset between them.
    const uint32_t blocks = n / uint32_t(m_blockSize);
    switch (m_blockSize) {
    case 16: EncryptBlocks<4>(in, out, blocks); break;
    case 24: EncryptBlocks<6>(in, out, blocks); break;
    default: EncryptBlocks<8>(in, out, blocks); break;
    }
}

void CRijndael::Decrypt(const uint8_t* in, uint8_t* out, uint32_t n)
{
    RequireKey();
    RequireWholeBlocks(n);
    const uint32_t blocks = n / uint32_t(m_blockSize);
    switch (m_blockSize) {
    case 16: DecryptBlocks<4>(in, out, blocks); break;
    case 24: DecryptBlocks<6>(in, out, blocks); break;
    default: DecryptBlocks<8>(in, out, blocks); break;
    }
}

void CRijndael::ResetChain()
{
    RequireKey();
    // Needed when switching from Encrypt to Decrypt on one object in CBC or CFB: the chain would
    // otherwise still hold the last cipher block.
    std::memcpy(m_chain, m_initialChain, sizeof m_chain);
}

void CRijndael::GetKeyDigest(uint8_t* out)
{
    RequireKey();
    // "Rijndael", the key bytes and the four settings as decimal digits; the
    // text ends at its first zero byte, which may lie inside the key.
    WipedBytes<48> text;
    char* chars = reinterpret_cast<char*>(text.bytes);
    std::memcpy(chars, "Rijndael", 8);
    std::memcpy(chars + 8, m_key, size_t(m_keyLength));
    // The longest text fits: 8 name bytes, 32 key bytes, six digits such as 323210 and the closing
    // zero make 47 of 48 bytes.
    std::snprintf(chars + 8 + m_keyLength, sizeof text.bytes - 8 - size_t(m_keyLength), "%d%d%d%d",
                  m_blockSize, m_keyLength, m_mode, m_padding);
    CSHA sha(CSHA::SHA1);
    sha.AddData(text.bytes, int32_t(strnlen(chars, sizeof text.bytes)));
    sha.FinalDigest(out);
}

} // namespace korvax
