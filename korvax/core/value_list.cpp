#include "korvax/core/value_list.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "korvax/base/small_block_heap.h"
#include "korvax/core/change_count.h"

namespace korvax {

namespace {

// A value that grows can use the room the heap left behind the block.
TValueBlock AllocateBlock(size_t size)
{
    const size_t capacity = TSmallBlockHeap::Capacity(size);
    if (capacity > UINT32_MAX)
        throw std::length_error("value list too long");
    return {static_cast<char*>(TSmallBlockHeap::Allocate(capacity)), uint32_t(capacity)};
}

// A fresh block of count values; valueAt(i) gives value i. The views may
// point into the block being replaced, which stays until this returns.
// spare: room kept free behind the values, for records being filled value by
// value; a record read from a file gets none.
template <class ValueAt>
TValueBlock BuildBlock(uint32_t count, ValueAt valueAt, size_t spare = 0)
{
    if (count == 0)
        return {};
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i)
        bytes += valueAt(i).size() + 1;
    // Offsets are 32 bits wide; a record never comes near that.
    if (bytes > UINT32_MAX)
        throw std::length_error("value list too long");
    const size_t size = sizeof(uint32_t) * (1 + size_t(count)) + size_t(bytes);
    const TValueBlock built = AllocateBlock(size + spare);
    char* block = built.bytes;
    std::memcpy(block, &count, sizeof count);
    char* ends = block + sizeof(uint32_t);
    char* out = ends + sizeof(uint32_t) * size_t(count);
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view value = valueAt(i);
        if (!value.empty())
            std::memcpy(out + at, value.data(), value.size());
        at += uint32_t(value.size());
        out[at++] = '\0';
        std::memcpy(ends + sizeof(uint32_t) * i, &at, sizeof at);
    }
    return built;
}

} // namespace

TValueList::TValueList(const TValueList& other)
{
    if (!other.block_)
        return;
    const size_t size = other.BlockSize();
    const TValueBlock copy = AllocateBlock(size);
    block_ = copy.bytes;
    capacity_ = copy.capacity;
    std::memcpy(block_, other.block_, size);
}

TValueList& TValueList::operator=(const TValueList& other)
{
    NoteDataChange();
    if (this != &other) {
        TValueList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TValueList& TValueList::operator=(TValueList&& other) noexcept
{
    NoteDataChange();
    if (this != &other) {
        TSmallBlockHeap::Release(block_, capacity_);
        block_ = std::exchange(other.block_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

TValueList::~TValueList() { TSmallBlockHeap::Release(block_, capacity_); }

size_t TValueList::BlockSize() const
{
    return block_ ? size_t(Values() - block_) + EndOf(Size() - 1) : 0;
}

void TValueList::Replace(TValueBlock block)
{
    NoteDataChange();
    TSmallBlockHeap::Release(block_, capacity_);
    block_ = block.bytes;
    capacity_ = block.capacity;
}

bool TValueList::Set(int32_t position, std::string_view text)
{
    NoteDataChange();
    const std::optional<std::string_view> old = Get(position);
    if (!old)
        return false;
    if (old->size() == text.size()) {
        // In place; memmove, as the text may be this very list's.
        if (!text.empty())
            std::memmove(const_cast<char*>(old->data()), text.data(), text.size());
        return true;
    }
    const size_t size = BlockSize();
    const bool ownText = text.data() >= block_ && text.data() < block_ + size;
    const size_t grownSize = size - old->size() + text.size();
    if (!ownText && grownSize <= capacity_ && text.size() < UINT32_MAX - size) {
        // The block has room: move the values behind this one and fix their ends.
        char* at = const_cast<char*>(old->data());
        const char* tail = at + old->size();
        std::memmove(at + text.size(), tail, size_t(block_ + size - tail));
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
        // Locals, so that the stores through char pointers need not reload them.
        const uint32_t delta = uint32_t(text.size()) - uint32_t(old->size());   // wraps when shrinking
        const int32_t count = Size();
        char* const ends = block_ + sizeof(uint32_t);
        // Four ends at a time: a record has some dozens of values.
        using Lanes = uint32_t __attribute__((vector_size(16)));
        int32_t i = position;
        for (; i + 4 <= count; i += 4) {
            char* at = ends + sizeof(uint32_t) * size_t(i);
            Lanes lanes;
            std::memcpy(&lanes, at, sizeof lanes);
            lanes += delta;
            std::memcpy(at, &lanes, sizeof lanes);
        }
        for (; i < count; ++i) {
            char* at = ends + sizeof(uint32_t) * size_t(i);
            uint32_t end;
            std::memcpy(&end, at, sizeof end);
            end += delta;
            std::memcpy(at, &end, sizeof end);
        }
        return true;
    }
    Replace(BuildBlock(
        uint32_t(Size()), [&](uint32_t i) { return i == uint32_t(position) ? text : *Get(int32_t(i)); },
        grownSize > size ? grownSize : 0));
    return true;
}

void TValueList::Append(std::string_view text)
{
    NoteDataChange();
    const uint32_t count = uint32_t(Size());
    Replace(BuildBlock(count + 1, [&](uint32_t i) { return i == count ? text : *Get(int32_t(i)); }));
}

void TValueList::Resize(int32_t count, size_t room)
{
    NoteDataChange();
    if (count == Size() && room == 0)
        return;
    Replace(BuildBlock(
        uint32_t(std::max(count, 0)), [&](uint32_t i) { return Get(int32_t(i)).value_or(std::string_view()); },
        room));
}

void TValueList::Fill(std::span<const std::string_view> values, size_t room)
{
    NoteDataChange();
    Replace(BuildBlock(uint32_t(values.size()), [&](uint32_t i) { return values[i]; }, room));
}

bool TValueList::Erase(int32_t position)
{
    NoteDataChange();
    if (position < 0 || position >= Size())
        return false;
    Replace(BuildBlock(uint32_t(Size() - 1), [&](uint32_t i) {
        return *Get(int32_t(i < uint32_t(position) ? i : i + 1));
    }));
    return true;
}

void TValueList::Clear() { Replace({}); }

void TValueList::Assign(std::span<const uint32_t> ends, std::string_view bytes)
{
    NoteDataChange();
    uint32_t previous = 0;
    for (uint32_t end : ends) {
        if (end < previous)
            throw std::invalid_argument("value ends out of order");
        previous = end;
    }
    if (previous != bytes.size() || ends.size() > UINT32_MAX)
        throw std::invalid_argument("value ends do not fit the bytes");
    Replace(BuildBlock(uint32_t(ends.size()), [&](uint32_t i) {
        const uint32_t begin = i == 0 ? 0 : ends[i - 1];
        return bytes.substr(begin, ends[i] - begin);
    }));
}

bool TValueList::operator==(const TValueList& other) const
{
    // Equal lists have equal blocks, byte for byte.
    const size_t size = BlockSize();
    return size == other.BlockSize() && (size == 0 || std::memcmp(block_, other.block_, size) == 0);
}

} // namespace korvax
