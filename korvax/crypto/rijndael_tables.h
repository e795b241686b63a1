#pragma once
// The constant tables of Rijndael, computed at compile time from the field
// arithmetic of GF(2^8) with the polynomial x^8 + x^4 + x^3 + x + 1, so that no
// hand-typed table can hold a wrong entry. Words are big-endian: the byte of
// row 0 is the top byte.

#include <cstdint>

namespace korvax::rijndael_tables {

constexpr uint8_t Times2(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = Times2(a);
        b >>= 1;
    }
    return product;
}

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return (uint32_t(b0) << 24) | (uint32_t(b1) << 16) | (uint32_t(b2) << 8) | b3;
}

constexpr uint32_t RotateRight(uint32_t w, int bits) { return bits ? (w >> bits) | (w << (32 - bits)) : w; }

struct Tables {
    uint8_t S[256];
    uint8_t Si[256];
    uint32_t Te[4][256];   // SubBytes, ShiftRows and MixColumns in one look-up per byte
    uint32_t Td[4][256];   // the same with the inverse S-box and InvMixColumns
    uint32_t U[4][256];    // InvMixColumns alone, for the decryption key schedule
    uint8_t Rcon[30];      // enough for a 16-byte key expanded for 32-byte blocks
};

constexpr Tables MakeTables()
{
    Tables t{};

    // Powers of the generator 3 give every non-zero element; the inverse of
    // 3^i is 3^(255-i).
    uint8_t power[256] = {};
    uint8_t logarithm[256] = {};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = uint8_t(i);
        x = Multiply(x, 3);
    }
    for (int v = 0; v < 256; ++v) {
        const uint8_t inverse = v ? power[(255 - logarithm[v]) % 255] : 0;
        uint8_t s = inverse;
        for (int r = 1; r <= 4; ++r) s ^= uint8_t((inverse << r) | (inverse >> (8 - r)));
        s ^= 0x63;
        t.S[v] = s;
        t.Si[s] = uint8_t(v);
    }

    for (int v = 0; v < 256; ++v) {
        const uint8_t s = t.S[v];
        const uint32_t te0 = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        const uint8_t si = t.Si[v];
        const uint32_t td0 = Word(Multiply(si, 14), Multiply(si, 9), Multiply(si, 13), Multiply(si, 11));
        const uint8_t b = uint8_t(v);
        const uint32_t u0 = Word(Multiply(b, 14), Multiply(b, 9), Multiply(b, 13), Multiply(b, 11));
        for (int k = 0; k < 4; ++k) {
            t.Te[k][v] = RotateRight(te0, 8 * k);
            t.Td[k][v] = RotateRight(td0, 8 * k);
            t.U[k][v] = RotateRight(u0, 8 * k);
        }
    }

    uint8_t r = 1;
    for (int i = 0; i < 30; ++i) {
        t.Rcon[i] = r;
        r = Times2(r);
    }
    return t;
}

inline constexpr Tables kTables = MakeTables();

} // namespace korvax::rijndael_tables
