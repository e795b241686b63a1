#pragma once
// The password frame of database bodies. Stored in database files, so its
// layout is fixed (all integers little-endian):
//
//   offset  size  content
//   0       32    SHA-256 of the L clear-text bytes
//   32      33    zero bytes (the 65-byte check field is compared whole)
//   65      4     L, the clear-text length, int32
//   69      P     Rijndael, 32-byte block and key, ECB, over the clear text
//                 and P - L zero bytes; P is L rounded up to a multiple of 32
//
// The key is the password (at most its first 31 bytes) repeated to 32 bytes.
// There is no salt and no chain: equal clear text under an equal password
// gives an equal frame. Errors are std::runtime_error with the texts of the
// digest and the cipher.

#include <cstdint>

namespace korvax {

inline constexpr int32_t kPasswordFrameHeaderLength = 69;

// Frames length bytes of data. The frame is allocated with new[] and owned by
// the caller (delete[]); it is set only when framing succeeded, else null.
// Throws for an empty password ("Crypto: Error#5!"), an empty body
// ("Crypto: Error#6!") and a negative length; the caller must then fail its
// save rather than store the body in the clear.
void EncryptWithPassword(const char* password, const uint8_t* data, int32_t length, uint8_t*& frame,
                         int32_t& totalLength, int32_t& headerLength);

// True when password opens the frame; clearText (new[], owned by the caller
// whatever the answer) then holds the frameLength - 69 deciphered bytes, the
// first clearLength of them the body. A wrong password answers false. A frame
// too short to hold one block, or whose stored length is not within its
// cipher text, also answers false and leaves clearText null. Throws for an
// empty password and for cipher text that is no whole number of blocks.
bool DecryptWithPassword(const char* password, const uint8_t* frame, int32_t frameLength, uint8_t*& clearText,
                         int32_t& clearLength);

} // namespace korvax
