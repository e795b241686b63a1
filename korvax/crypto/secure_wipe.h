#pragma once
// Clearing memory that held passwords, keys or clear text. A plain memset
// before a buffer dies may be dropped by the optimiser; explicit_bzero may not.

#include <cstddef>
#include <cstdint>
#include <string.h>
#include <string>

namespace korvax {

inline void WipeBytes(void* bytes, size_t count)
{
    if (bytes && count)
        explicit_bzero(bytes, count);
}

// Clears a text's bytes, then empties it.
inline void WipeText(std::string& text)
{
    WipeBytes(text.data(), text.size());
    text.clear();
}

// A fixed-size byte area that is cleared when it goes out of scope.
template <size_t N>
struct WipedBytes {
    uint8_t bytes[N] = {};

    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { WipeBytes(bytes, N); }
};

} // namespace korvax
