#include "korvax/core/value_list.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "korvax/base/small_block_heap.h"
#include "korvax/core/change_count.h"

namespace korvax {

namespace {

uint32_t LoadEnd(const char* ends, int32_t position)
{
    uint32_t end;
    std::memcpy(&end, ends + sizeof(uint32_t) * size_t(position), sizeof end);
    return end;
}

// memmove for the few bytes a value mostly has, without the call: each
// range is read whole before it is written, so they may overlap.
[[gnu::always_inline]] inline void MoveBytes(char* to, const char* from, size_t size)
{
    const auto move = [&](auto word) {
        decltype(word) head;
        decltype(word) last;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&last, from + size - sizeof last, sizeof last);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + size - sizeof last, &last, sizeof last);
    };
    if (size > 32) {
        std::memmove(to, from, size);
    } else if (size > 16) {
        using Word = char __attribute__((vector_size(16)));
        move(Word{});
    } else if (size > 8) {
        move(uint64_t{});
    } else if (size >= 4) {
        move(uint32_t{});
    } else if (size > 0) {
        const char first = from[0];
        const char middle = from[size / 2];
        const char final = from[size - 1];
        to[0] = first;
        to[size / 2] = middle;
        to[size - 1] = final;
    }
}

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
    // Locals throughout: a store through a char pointer could be one into
    // block_, which would have to be read again after every copy.
    char* const block = block_;
    const int32_t count = Size();
    if (position < 0 || position >= count)
        return false;
    char* const ends = block + sizeof(uint32_t);
    char* const values = ends + sizeof(uint32_t) * size_t(count);
    const uint32_t begin = position == 0 ? 0 : LoadEnd(ends, position - 1);
    const size_t oldSize = LoadEnd(ends, position) - begin - 1;
    char* const at = values + begin;
    if (oldSize == text.size()) {
        // In place; the text may be this very list's.
        MoveBytes(at, text.data(), text.size());
        return true;
    }
    const size_t size = size_t(values - block) + LoadEnd(ends, count - 1);
    const bool ownText = text.data() >= block && text.data() < block + size;
    const size_t grownSize = size - oldSize + text.size();
    if (!ownText && grownSize <= capacity_ && text.size() < UINT32_MAX - size) {
        // The block has room: move the values behind this one and fix their ends.
        const char* tail = at + oldSize;
        MoveBytes(at + text.size(), tail, size_t(block + size - tail));
        MoveBytes(at, text.data(), text.size());
        const uint32_t delta = uint32_t(text.size()) - uint32_t(oldSize);   // wraps when shrinking
        // Four ends at a time: a record has some dozens of values.
        using Lanes = uint32_t __attribute__((vector_size(16)));
        int32_t i = position;
        for (; i + 4 <= count; i += 4) {
            char* end = ends + sizeof(uint32_t) * size_t(i);
            Lanes lanes;
            std::memcpy(&lanes, end, sizeof lanes);
            lanes += delta;
            std::memcpy(end, &lanes, sizeof lanes);
        }
        for (; i < count; ++i) {
            const uint32_t moved = LoadEnd(ends, i) + delta;
            std::memcpy(ends + sizeof(uint32_t) * size_t(i), &moved, sizeof moved);
        }
        return true;
    }
    SetInNewBlock(position, text, grownSize > size ? grownSize : 0);
    return true;
}

void TValueList::SetInNewBlock(int32_t position, std::string_view text, size_t spare)
{
    Replace(BuildBlock(
        uint32_t(Size()), [&](uint32_t i) { return i == uint32_t(position) ? text : *Get(int32_t(i)); }, spare));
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
