/*
 * Computes SHA-1, SHA-256, SHA-384 and SHA-512 digests incrementally behind one class. AddData
 * gathers input in a block buffer and has Transform compress each full block into the chaining
 * state; FinalDigest pads what is left, compresses it, writes the state big-endian and resets the
 * object. SHA-1 and SHA-256 share the 32-bit state, 64-byte blocks and a 64-bit length; SHA-384
 * and SHA-512 share the 64-bit state, 128-byte blocks and a 128-bit length. The bit count doubles
 * as the buffer's fill level, so the two cannot drift apart. At least one AddData call must come
 * before each FinalDigest.
 */
#include "korvax/crypto/sha.h"

#include "korvax/crypto/secure_wipe.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace korvax {

namespace {

// Five words only; Reset copies them over a zeroed eight-word state, and the last three words stay
// zero and unused for SHA-1.
constexpr uint32_t kInitSha1[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

constexpr uint32_t kInitSha256[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// SHA-384 runs the same compression as SHA-512, so these start values and the shorter output are
// all that set the two apart.
constexpr uint64_t kInitSha384[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                     0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                     0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

// The upper half of each word equals the word at the same place in kInitSha256, which gives a
// quick check after an edit.
constexpr uint64_t kInitSha512[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                     0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                     0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

constexpr uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The upper halves of the first 64 entries repeat kSha256K in order; the last 16 serve only the
// longer run of 80 steps.
constexpr uint64_t kSha512K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// The three rotations need n strictly between 0 and the word size. With n = 0 the second shift
// would be by the full width, which is undefined in C++; the callers here pass only fixed non-zero
// amounts.
inline uint32_t Rotl32(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Rotr32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint64_t Rotr64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// Built from single bytes, so neither the machine's byte order nor the alignment of p matters. The
// casts precede the shifts because a plain uint8_t is promoted to signed int, where 0x80 shifted
// by 24 would run into the sign bit.
inline uint32_t LoadBig32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The first half must be widened before the shift, since shifting a 32-bit value by 32 is
// undefined. Bytes 01 02 03 04 05 06 07 08 give 0x0102030405060708.
inline uint64_t LoadBig64(const uint8_t* p)
{
    return (uint64_t(LoadBig32(p)) << 32) | LoadBig32(p + 4);
}

inline void StoreBig32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline void StoreBig64(uint8_t* p, uint64_t v)
{
    StoreBig32(p, uint32_t(v >> 32));
    StoreBig32(p + 4, uint32_t(v));
}

// Adds one 64-byte block to a SHA-1 state: expands 16 message words to 80, runs 80 steps on a copy
// of the state, then adds the copy back. Additions wrap modulo 2^32 as the algorithm requires,
// hence the unsigned types.
void TransformSha1(uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBig32(block + 4 * i);
    // Each new word depends on words up to 16 places back, so the loop must run upwards; w[16] is
    // w[13] ^ w[8] ^ w[2] ^ w[0] rotated left by one.
    for (int i = 16; i < 80; ++i) w[i] = Rotl32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    // Five steps per line with the working variables renamed instead of moved.
#define SHA1_STEP(f, k, a, b, c, d, e, i)                      \
    e += Rotl32(a, 5) + (f) + (k) + w[i];                      \
    b = Rotl32(b, 30);
// Each step changes only the variables in the e and b places, and reads b for f before rotating
// it. After five steps every variable is back in its first role, so the next group can start with
// the same names, and i must advance by 5.
#define SHA1_FIVE(f_of, k, i)                                  \
    SHA1_STEP(f_of(b, c, d), k, a, b, c, d, e, i)              \
    SHA1_STEP(f_of(a, b, c), k, e, a, b, c, d, i + 1)          \
    SHA1_STEP(f_of(e, a, b), k, d, e, a, b, c, i + 2)          \
    SHA1_STEP(f_of(d, e, a), k, c, d, e, a, b, i + 3)          \
    SHA1_STEP(f_of(c, d, e), k, b, c, d, e, a, i + 4)
#define SHA1_CH(x, y, z) (((x) & (y)) | (~(x) & (z)))
#define SHA1_PARITY(x, y, z) ((x) ^ (y) ^ (z))
#define SHA1_MAJ(x, y, z) (((x) & (y)) | ((x) & (z)) | ((y) & (z)))
    // The function and constant change every 20 steps, that is every four lines; the order of the
    // lines is part of the algorithm.
    SHA1_FIVE(SHA1_CH, 0x5a827999, 0)
    SHA1_FIVE(SHA1_CH, 0x5a827999, 5)
    SHA1_FIVE(SHA1_CH, 0x5a827999, 10)
    SHA1_FIVE(SHA1_CH, 0x5a827999, 15)
    SHA1_FIVE(SHA1_PARITY, 0x6ed9eba1, 20)
    SHA1_FIVE(SHA1_PARITY, 0x6ed9eba1, 25)
    SHA1_FIVE(SHA1_PARITY, 0x6ed9eba1, 30)
    SHA1_FIVE(SHA1_PARITY, 0x6ed9eba1, 35)
    SHA1_FIVE(SHA1_MAJ, 0x8f1bbcdc, 40)
    SHA1_FIVE(SHA1_MAJ, 0x8f1bbcdc, 45)
    SHA1_FIVE(SHA1_MAJ, 0x8f1bbcdc, 50)
    SHA1_FIVE(SHA1_MAJ, 0x8f1bbcdc, 55)
    SHA1_FIVE(SHA1_PARITY, 0xca62c1d6, 60)
    SHA1_FIVE(SHA1_PARITY, 0xca62c1d6, 65)
    SHA1_FIVE(SHA1_PARITY, 0xca62c1d6, 70)
    SHA1_FIVE(SHA1_PARITY, 0xca62c1d6, 75)
#undef SHA1_STEP
#undef SHA1_FIVE
#undef SHA1_CH
#undef SHA1_PARITY
#undef SHA1_MAJ

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    // The schedule's first 16 words are the message block itself, so it is wiped before the stack
    // space is given up.
    WipeBytes(w, sizeof w);
}

// The SHA-256 counterpart of TransformSha1, with eight working variables, a schedule of 64 words
// and one constant from kSha256K for each step.
void TransformSha256(uint32_t state[8], const uint8_t block[64])
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBig32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        // The last term of s0 and s1 is a plain shift, not a rotation; turning it into one would
        // change every digest.
        const uint32_t s0 = Rotr32(w[i - 15], 7) ^ Rotr32(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr32(w[i - 2], 17) ^ Rotr32(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
// t1 and t2 are both taken from the old values before d and h are written. Only those two change,
// so shifting the names by one place in the next step replaces moving eight variables. The braces
// let each step declare its own t1 and t2.
#define SHA256_STEP(a, b, c, d, e, f, g, h, i)                                               \
    {                                                                                        \
        const uint32_t t1 = h + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) +             \
                            ((e & f) ^ (~e & g)) + kSha256K[i] + w[i];                       \
        const uint32_t t2 = (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) +                 \
                            ((a & b) ^ (a & c) ^ (b & c));                                   \
        d += t1;                                                                             \
        h = t1 + t2;                                                                         \
    }
// Eight steps bring the names round to where they began, so the groups below start at multiples of
// 8.
#define SHA256_EIGHT(i)                            \
    SHA256_STEP(a, b, c, d, e, f, g, h, i)         \
    SHA256_STEP(h, a, b, c, d, e, f, g, i + 1)     \
    SHA256_STEP(g, h, a, b, c, d, e, f, i + 2)     \
    SHA256_STEP(f, g, h, a, b, c, d, e, i + 3)     \
    SHA256_STEP(e, f, g, h, a, b, c, d, i + 4)     \
    SHA256_STEP(d, e, f, g, h, a, b, c, i + 5)     \
    SHA256_STEP(c, d, e, f, g, h, a, b, i + 6)     \
    SHA256_STEP(b, c, d, e, f, g, h, a, i + 7)
    SHA256_EIGHT(0)
    SHA256_EIGHT(8)
    SHA256_EIGHT(16)
    SHA256_EIGHT(24)
    SHA256_EIGHT(32)
    SHA256_EIGHT(40)
    SHA256_EIGHT(48)
    SHA256_EIGHT(56)
#undef SHA256_STEP
#undef SHA256_EIGHT

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
    WipeBytes(w, sizeof w);
}

// Shaped like TransformSha256 but with 64-bit words, 128-byte blocks, 80 steps and rotation
// amounts of its own; the two sets of amounts must not be mixed.
void TransformSha512(uint64_t state[8], const uint8_t block[128])
{
    uint64_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBig64(block + 8 * i);
    for (int i = 16; i < 80; ++i) {
        const uint64_t s0 = Rotr64(w[i - 15], 1) ^ Rotr64(w[i - 15], 8) ^ (w[i - 15] >> 7);
        const uint64_t s1 = Rotr64(w[i - 2], 19) ^ Rotr64(w[i - 2], 61) ^ (w[i - 2] >> 6);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
#define SHA512_STEP(a, b, c, d, e, f, g, h, i)                                               \
    {                                                                                        \
        const uint64_t t1 = h + (Rotr64(e, 14) ^ Rotr64(e, 18) ^ Rotr64(e, 41)) +            \
                            ((e & f) ^ (~e & g)) + kSha512K[i] + w[i];                       \
        const uint64_t t2 = (Rotr64(a, 28) ^ Rotr64(a, 34) ^ Rotr64(a, 39)) +                \
                            ((a & b) ^ (a & c) ^ (b & c));                                   \
        d += t1;                                                                             \
        h = t1 + t2;                                                                         \
    }
#define SHA512_EIGHT(i)                            \
    SHA512_STEP(a, b, c, d, e, f, g, h, i)         \
    SHA512_STEP(h, a, b, c, d, e, f, g, i + 1)     \
    SHA512_STEP(g, h, a, b, c, d, e, f, i + 2)     \
    SHA512_STEP(f, g, h, a, b, c, d, e, i + 3)     \
    SHA512_STEP(e, f, g, h, a, b, c, d, i + 4)     \
    SHA512_STEP(d, e, f, g, h, a, b, c, i + 5)     \
    SHA512_STEP(c, d, e, f, g, h, a, b, i + 6)     \
    SHA512_STEP(b, c, d, e, f, g, h, a, i + 7)
    SHA512_EIGHT(0)
    SHA512_EIGHT(8)
    SHA512_EIGHT(16)
    SHA512_EIGHT(24)
    SHA512_EIGHT(32)
    SHA512_EIGHT(40)
    SHA512_EIGHT(48)
    SHA512_EIGHT(56)
    SHA512_EIGHT(64)
    SHA512_EIGHT(72)
#undef SHA512_STEP
#undef SHA512_EIGHT

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
    WipeBytes(w, sizeof w);
}

} // namespace

// The method is checked before Reset, so the switches on m_method need no default case. The value
// is shown as signed: 0xFFFFFFFF is reported as -1. The call to Reset in a constructor runs this
// class's own version, whatever a derived class overrides.
CSHA::CSHA(uint32_t method) : m_method(method)
{
    if (method > SHA512)
        throw std::runtime_error("FileDigest ERROR: in CSHA() Constructor, Illegal Method " +
                                 std::to_string(static_cast<int32_t>(method)) + "!");
    Reset();
}

CSHA::~CSHA()
{
    // The chaining state and the block buffer are derived from the message.
    WipeBytes(m_state32, sizeof m_state32);
    WipeBytes(m_block, sizeof m_block);
    WipeBytes(m_state64, sizeof m_state64);
}

// Puts everything but the method back to the start, dropping data that was added but not yet
// digested. Both states and both counters are cleared whatever the method, so no field is left
// undefined after construction.
void CSHA::Reset()
{
    std::memset(m_state32, 0, sizeof m_state32);
    std::memset(m_state64, 0, sizeof m_state64);
    std::memset(m_block, 0, sizeof m_block);
    m_bitCount = 0;
    m_bitCount128[0] = m_bitCount128[1] = 0;
    switch (m_method) {
    case SHA1: std::memcpy(m_state32, kInitSha1, sizeof kInitSha1); break;
    case SHA256: std::memcpy(m_state32, kInitSha256, sizeof kInitSha256); break;
    case SHA384: std::memcpy(m_state64, kInitSha384, sizeof kInitSha384); break;
    case SHA512: std::memcpy(m_state64, kInitSha512, sizeof kInitSha512); break;
    }
    m_dataAdded = false;
}

// Always reads a whole block from m_block and leaves the bit counts alone, so the caller must have
// filled the buffer and counted the bytes itself.
void CSHA::Transform()
{
    switch (m_method) {
    case SHA1: TransformSha1(m_state32, m_block); break;
    case SHA256: TransformSha256(m_state32, m_block); break;
    case SHA384:
    case SHA512: TransformSha512(m_state64, m_block); break;
    }
}

// Splits the input at block boundaries whatever the sizes of the calls. With 70 bytes already
// added, 6 are waiting; 100 more give 58 to complete that block and leave 42 in the buffer, which
// matches 170 % 64.
void CSHA::AddData(const uint8_t* data, int32_t length)
{
    // Tested before the count changes, so a rejected call leaves the digest usable.
    if (length < 0)
        throw std::runtime_error("FileDigest ERROR: in CSHA::AddData(), Data Length should be >= 0!");

    const size_t blockBytes = BlockBytes();
    // Widened before the shift: the largest int32_t length times 8 does not fit in 32 bits.
    const uint64_t addedBits = uint64_t(length) << 3;
    // The fill level must be read before the count grows, as it tells where the earlier bytes end.
    size_t fill;
    if (blockBytes == 64) {
        fill = size_t(m_bitCount >> 3) % 64;
        m_bitCount += addedBits;
    } else {
        fill = size_t(m_bitCount128[1] >> 3) % 128;
        m_bitCount128[1] += addedBits;
        // An unsigned sum smaller than what was added has wrapped: 2^64 - 8 plus 16 gives 8, and
        // the carry goes to the high word.
        if (m_bitCount128[1] < addedBits) ++m_bitCount128[0];
    }

    size_t remaining = size_t(length);
    if (fill != 0) {
        // The block stays incomplete, so nothing is compressed. m_dataAdded is already true here,
        // because a non-zero fill can only come from an earlier call.
        if (remaining < blockBytes - fill) {
            std::memcpy(m_block + fill, data, remaining);
            return;
        }
        std::memcpy(m_block + fill, data, blockBytes - fill);
        Transform();
        data += blockBytes - fill;
        remaining -= blockBytes - fill;
    }
    // A block that is exactly full is compressed at once, so fewer than blockBytes bytes ever wait
    // between calls. FinalDigest relies on this.
    while (remaining >= blockBytes) {
        std::memcpy(m_block, data, blockBytes);
        Transform();
        data += blockBytes;
        remaining -= blockBytes;
    }
    if (remaining) std::memcpy(m_block, data, remaining);
    m_dataAdded = true;
}

// Pads with a 0x80 byte, zeros and the message length in bits, so that the total is a whole number
// of blocks. The caller's buffer must hold the full digest for the method, as no size is passed.
void CSHA::FinalDigest(uint8_t* out)
{
    // The digest of an empty message needs an AddData call with length 0 first. Since Reset clears
    // the flag, a second FinalDigest in a row throws too.
    if (!m_dataAdded)
        throw std::runtime_error("FileDigest ERROR: in CSHA::FinalDigest(), No data Added before call!");

    const size_t blockBytes = BlockBytes();
    const size_t countBytes = blockBytes == 64 ? 8 : 16;
    size_t fill = blockBytes == 64 ? size_t(m_bitCount >> 3) % 64 : size_t(m_bitCount128[1] >> 3) % 128;

    // There is room for this byte because fill is at most blockBytes - 1.
    m_block[fill++] = 0x80;
    // The length needs the last 8 or 16 bytes of a block. With 55 bytes in a 64-byte block, fill
    // is now 56 and the length just fits; with 56 bytes only 7 places remain, so this block is
    // zero-filled and compressed and the length goes into another. For 128-byte blocks the limit
    // is 111 bytes.
    if (blockBytes - fill < countBytes) {
        std::memset(m_block + fill, 0, blockBytes - fill);
        Transform();
        // The buffer still holds the block just compressed, so it has to be cleared up to the
        // length field.
        std::memset(m_block, 0, blockBytes - countBytes);
    } else {
        std::memset(m_block + fill, 0, blockBytes - countBytes - fill);
    }
    // The count covers the message alone, since the padding was written straight into the buffer
    // without AddData.
    if (blockBytes == 64) {
        StoreBig64(m_block + 56, m_bitCount);
    } else {
        StoreBig64(m_block + 112, m_bitCount128[0]);
        StoreBig64(m_block + 120, m_bitCount128[1]);
    }
    Transform();

    switch (m_method) {
    case SHA1:
        for (int i = 0; i < 5; ++i) StoreBig32(out + 4 * i, m_state32[i]);
        break;
    case SHA256:
        for (int i = 0; i < 8; ++i) StoreBig32(out + 4 * i, m_state32[i]);
        break;
    case SHA384:
        // Only six of the eight state words go out, which makes the 48 bytes of SHA-384.
        for (int i = 0; i < 6; ++i) StoreBig64(out + 8 * i, m_state64[i]);
        break;
    case SHA512:
        for (int i = 0; i < 8; ++i) StoreBig64(out + 8 * i, m_state64[i]);
        break;
    }
    Reset();
}

} // namespace korvax
