/*
 * Hands out zeroed blocks from a linked list of calloc segments, with MemMan owning the list and
 * MemStack moving a pointer through the newest regular segment. Blocks stay valid until freeAll or
 * destruction.
 */
#include "korvax/query/mem_stack.h"

#include <cstdlib>

namespace korvax::query {

void MemMan::freeAll()
{
    while (segments_) {
        Segment* next = segments_->next;
        std::free(segments_);
        segments_ = next;
    }
    usedBytes_ = 0;
}

int MemMan::segmentCount() const
{
    int count = 0;
    for (const Segment* s = segments_; s; s = s->next)
        ++count;
    return count;
}

Segment* MemMan::newSegment(uint32_t dataBytes)
{
    // Keeps the header from wrapping the 32-bit size.
    if (dataBytes > UINT32_MAX - kHeaderSize)
        return nullptr;
    const uint32_t size = dataBytes + kHeaderSize;
    auto* segment = static_cast<Segment*>(std::calloc(1, size));
    if (!segment)
        return nullptr;
    segment->next = segments_;
    segment->size = size;
    segments_ = segment;
    usedBytes_ += size;
    return segment;
}

MemStack::MemStack(uint32_t segmentSize)
{
    const uint32_t rounded = (segmentSize + 3) & ~uint32_t{3};
    // With the fallback of 4, each request rounds up to at least 8 and so gets its own segment.
    usableSize_ = rounded > kHeaderSize ? rounded - kHeaderSize : 4;
}

void* MemStack::allocate(uint32_t n)
{
    if (n == 0)
        return nullptr;
    if (n > UINT32_MAX - 7)
        return nullptr;
    // Requests come in multiples of 4; records hold 8-byte pointers, so every
    // block starts on an 8-byte boundary.
    n = (n + 7) & ~uint32_t{7};
    if (n <= remaining_) {
        void* block = current_;
        current_ += n;
        remaining_ -= n;
        return block;
    }
    if (n > usableSize_) {
        Segment* own = newSegment(n);
        return own ? dataOf(own) : nullptr;
    }
    Segment* segment = newSegment(usableSize_);
    if (!segment)
        return nullptr;
    // What was left of the previous segment stays unused until freeAll.
    current_ = dataOf(segment) + n;
    remaining_ = usableSize_ - n;
    return dataOf(segment);
}

void MemStack::freeAll()
{
    MemMan::freeAll();
    // Left set, the pointer would let the next allocate hand out freed memory.
    current_ = nullptr;
    remaining_ = 0;
}

} // namespace korvax::query
