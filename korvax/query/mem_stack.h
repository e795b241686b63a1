#pragma once
// The arena of the symbol tables: memory is taken by a pointer bump inside
// zero-filled segments and released only all at once.

#include <cstddef>
#include <cstdint>

namespace korvax::query {

struct Segment {
    Segment* next;
    uint32_t size; // header included
};

class MemMan {
public:
    MemMan() = default;
    MemMan(const MemMan&) = delete;
    MemMan& operator=(const MemMan&) = delete;
    ~MemMan() { freeAll(); }

    // Releases every segment.
    void freeAll();
    uint32_t usedBytes() const { return usedBytes_; }
    int segmentCount() const;

protected:
    // A new zero-filled segment with dataBytes of room, at the head of the list.
    Segment* newSegment(uint32_t dataBytes);
    static std::byte* dataOf(Segment* segment) { return reinterpret_cast<std::byte*>(segment) + kHeaderSize; }

public:
    static constexpr uint32_t kHeaderSize = (sizeof(Segment) + 7) & ~uint32_t{7};

private:
    Segment* segments_ = nullptr;
    uint32_t usedBytes_ = 0;
};

class MemStack : public MemMan {
public:
    // segmentSize must exceed the segment header.
    explicit MemStack(uint32_t segmentSize);

    // n bytes (n > 0), zero-filled, or null when memory cannot be had. A
    // request larger than a segment gets a segment of its own and leaves the
    // current one current.
    void* allocate(uint32_t n);
    void freeAll();

    uint32_t usableSize() const { return usableSize_; }
    uint32_t remaining() const { return remaining_; }

private:
    uint32_t usableSize_;
    std::byte* current_ = nullptr;
    uint32_t remaining_ = 0;
};

} // namespace korvax::query
