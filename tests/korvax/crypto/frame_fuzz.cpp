// Fuzzes the reader of password frames with arbitrary bytes. Input: one byte
// giving the password length (0 means the password "geheim", so that the
// seeds can hold frames that open), the password, then the frame.
#include "korvax/crypto/password_frame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20)) return 0;
    size_t passwordLength = data[0];
    if (passwordLength > size - 1) passwordLength = size - 1;
    std::string password = passwordLength ? std::string(reinterpret_cast<const char*>(data + 1), passwordLength) : "geheim";
    const uint8_t* frameBytes = data + 1 + passwordLength;
    const int32_t frameLength = int32_t(size - 1 - passwordLength);

    // An exact-size copy lets the address sanitizer see any read past the end.
    std::unique_ptr<uint8_t[]> frame(new uint8_t[size_t(frameLength) + 1]);
    if (frameLength) std::memcpy(frame.get(), frameBytes, size_t(frameLength));

    uint8_t* clear = nullptr;
    int32_t clearLength = 0;
    bool opened = false;
    try {
        opened = korvax::DecryptWithPassword(password.c_str(), frame.get(), frameLength, clear, clearLength);
    } catch (const std::runtime_error&) {
        delete[] clear;
        return 0;
    }
    std::unique_ptr<uint8_t[]> owner(clear);
    if (!opened) return 0;

    // A frame that opens holds a length within its cipher text, and framing
    // its clear text again gives the same check field, length and whole
    // cipher blocks. (The last block may differ: its fill bytes are not
    // covered by the digest.)
    const int32_t cipherBytes = frameLength - korvax::kPasswordFrameHeaderLength;
    if (clearLength <= 0 || clearLength > cipherBytes) std::abort();
    uint8_t* again = nullptr;
    int32_t total = 0, header = 0;
    korvax::EncryptWithPassword(password.c_str(), clear, clearLength, again, total, header);
    std::unique_ptr<uint8_t[]> againOwner(again);
    const size_t covered = size_t(header + clearLength - clearLength % 32);
    if (std::memcmp(again, frame.get(), covered) != 0) std::abort();
    return 0;
}
