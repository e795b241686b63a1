#pragma once
// Plain little-endian values on the engine's streams, and the check that a
// size read from a stream still fits into what the stream holds.

#include <cstdint>
#include <type_traits>

#include "korvax/base/base_file.h"

namespace korvax {

// x86_64 is little-endian, the byte order of every stored form.
template <class T>
void WriteValue(TBaseFile& stream, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    stream.Write(&value, static_cast<int64_t>(sizeof value));
}

template <class T>
T ReadValue(TBaseFile& stream)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    stream.Read(&value, static_cast<int64_t>(sizeof value));
    return value;
}

// Raises the stream's own read exception unless `count` more bytes remain, so
// that nothing is allocated or looped over for a size the stream cannot hold.
inline void RequireRemaining(TBaseFile& stream, int64_t count)
{
    if (count < 0 || stream.Remaining() < count)
        stream.FailRead();
}

// A stored int32 count of items that each take at least `minimumEach`
// bytes: a negative count, or one the stream cannot hold, raises the
// stream's read exception.
inline int32_t ReadCount(TBaseFile& stream, int64_t minimumEach)
{
    const int32_t count = ReadValue<int32_t>(stream);
    if (count < 0)
        stream.FailRead();
    RequireRemaining(stream, static_cast<int64_t>(count) * minimumEach);
    return count;
}

} // namespace korvax
