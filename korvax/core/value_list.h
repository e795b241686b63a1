#pragma once
// The stored values of one record, all in one block of the small-block heap: a count, the end
// offset of every value, then the values back to back, each followed by a
// zero byte. A database holds millions of short values; one block per record
// instead of one string per value keeps an open database small. Values may
// hold any byte; the zero behind each one lets a value be handed out as a C
// string from where it is stored.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korvax/core/change_count.h"

namespace korvax {

// A block of the small-block heap and the bytes it holds.
struct TValueBlock {
    char* bytes = nullptr;
    uint32_t capacity = 0;
};

class TValueList {
public:
    TValueList() = default;
    TValueList(const TValueList& other);
    TValueList(TValueList&& other) noexcept : block_(other.block_), capacity_(other.capacity_)
    {
        NoteDataChange(); // the other list is emptied
        other.block_ = nullptr;
        other.capacity_ = 0;
    }
    TValueList& operator=(const TValueList& other);
    TValueList& operator=(TValueList&& other) noexcept;
    ~TValueList();

    int32_t Size() const
    {
        if (!block_)
            return 0;
        uint32_t count;
        std::memcpy(&count, block_, sizeof count);
        return int32_t(count);
    }
    bool Empty() const { return block_ == nullptr; }

    // The value at a position (a zero byte follows it); nothing outside the
    // list. Valid until the list changes.
    std::optional<std::string_view> Get(int32_t position) const
    {
        if (position < 0 || position >= Size())
            return std::nullopt;
        const uint32_t begin = position == 0 ? 0 : EndOf(position - 1);
        return std::string_view(Values() + begin, EndOf(position) - begin - 1);
    }
    // Where the values start; null for an empty list.
    const char* Data() const { return block_ ? Values() : nullptr; }
    // The one allocation, to prefetch; null for an empty list.
    const void* Block() const { return block_; }
    // Starts loading the block (its first 512 bytes: counts, ends and the
    // values of a usual record) ahead of reading it. Always inlined: as a
    // call of its own the compiler finds it without effect (a prefetch
    // changes nothing it can see) and drops the call.
    [[gnu::always_inline]] void PrefetchBlock() const
    {
        const uint32_t bytes = capacity_ < 512 ? capacity_ : 512;
        for (uint32_t offset = 0; block_ && offset < bytes; offset += 64)
            __builtin_prefetch(block_ + offset);
    }

    // False (and nothing changes) for a position outside the list. The text
    // may be a value of this very list.
    bool Set(int32_t position, std::string_view text);
    void Append(std::string_view text);
    // New positions hold empty values; a count of 0 or less empties the list.
    // room: bytes kept free behind the values, so that values set later fit
    // without a new block.
    void Resize(int32_t count, size_t room = 0);
    // The list holds exactly these values, with room bytes kept free behind
    // them as Resize keeps them.
    void Fill(std::span<const std::string_view> values, size_t room);
    // False for a position outside the list.
    bool Erase(int32_t position);
    void Clear();

    // The whole list at once: value i is bytes[ends[i-1], ends[i]) (from 0 for
    // the first). Throws std::invalid_argument when the ends do not fit the
    // bytes, std::length_error when the list would grow beyond 4 GB.
    void Assign(std::span<const uint32_t> ends, std::string_view bytes);

    bool operator==(const TValueList& other) const;

    // Bytes the list's block holds: the count, the ends and the values with
    // their zero bytes (never fewer than a length and the bytes of every
    // value); 0 for an empty list.
    size_t BlockSize() const;

private:
    // Offset of the end of a value's zero byte, from where the values start.
    uint32_t EndOf(int32_t position) const
    {
        uint32_t end;
        std::memcpy(&end, block_ + sizeof(uint32_t) * (1 + size_t(position)), sizeof end);
        return end;
    }
    const char* Values() const { return block_ + sizeof(uint32_t) * (1 + size_t(Size())); }
    void Replace(TValueBlock block);
    // Set by way of a fresh block, with spare bytes behind the values; apart,
    // so that setting within the block keeps few registers.
    [[gnu::noinline]] void SetInNewBlock(int32_t position, std::string_view text, size_t spare);

    char* block_ = nullptr;   // null while the list is empty
    uint32_t capacity_ = 0;   // bytes of the block, room behind the values included
};

} // namespace korvax
