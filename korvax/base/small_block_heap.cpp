#include "korvax/base/small_block_heap.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVAX_HEAP_FROM_SYSTEM 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVAX_HEAP_FROM_SYSTEM 1
#endif
#endif

namespace korvax {

namespace {

constexpr size_t kStep = 16;
constexpr size_t kLargestBlock = 2048;   // larger blocks come from the system heap
constexpr size_t kSizeCount = kLargestBlock / kStep;
// A huge page where the system has them; regions are aligned to it.
constexpr size_t kRegionBytes = size_t(2) << 20;
// What stays mapped while no database is open: 64 MB.
constexpr size_t kKeptRegions = 32;

struct FreeBlock {
    FreeBlock* next;
};

// Each region starts with the link to the next one; blocks follow.
struct Region {
    Region* next;
};
constexpr size_t kRegionHeader = 64;

// Plain data, so that it outlives every object that may still give a block
// back while the program ends.
struct HeapState {
    FreeBlock* freeLists[kSizeCount];
    char* next;      // unused room of the region in use
    char* end;
    Region* first;   // every region, in the order they are used
    Region* inUse;   // the last region holding blocks; the ones after it wait
    size_t regionCount;
    size_t liveBlocks;
};

constinit HeapState g_state{};

HeapState& State() { return g_state; }

// The regions go back to the system when the library is unloaded or the
// program ends, unless a block is still out.
struct RegionsAtExit {
    ~RegionsAtExit()
    {
        if (g_state.liveBlocks != 0)
            return;
        for (Region* region = g_state.first; region;) {
            Region* next = region->next;
            munmap(region, kRegionBytes);
            region = next;
        }
        g_state = HeapState{};
    }
} g_regionsAtExit;

// A fresh region aligned to its size: more is mapped and the rest unmapped.
char* MapRegion()
{
    void* mapped = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kRegionBytes - 1) &
                                            ~uintptr_t(kRegionBytes - 1));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    char* tail = aligned + kRegionBytes;
    if (tail < start + 2 * kRegionBytes)
        munmap(tail, size_t(start + 2 * kRegionBytes - tail));
#ifdef MADV_HUGEPAGE
    madvise(aligned, kRegionBytes, MADV_HUGEPAGE);   // a hint; without it pages come one by one
#endif
    return aligned;
}

// Every block is back: up to kKeptRegions regions wait for the next
// database as they are (used again without a single fault), the rest go
// back to the system.
void ReleaseRegions(HeapState& state)
{
    Region* last = state.first;
    for (size_t kept = 1; last && kept < kKeptRegions; ++kept)
        last = last->next;
    if (last) {
        for (Region* region = last->next; region;) {
            Region* next = region->next;
            munmap(region, kRegionBytes);
            --state.regionCount;
            region = next;
        }
        last->next = nullptr;
    }
    std::fill(std::begin(state.freeLists), std::end(state.freeLists), nullptr);
    state.next = state.end = nullptr;
    state.inUse = nullptr;
}

// The next waiting region, or a new one.
Region* NextRegion(HeapState& state)
{
    Region* waiting = state.inUse ? state.inUse->next : state.first;
    if (waiting)
        return waiting;
    auto* region = reinterpret_cast<Region*>(MapRegion());
    region->next = nullptr;
    if (state.inUse)
        state.inUse->next = region;
    else
        state.first = region;
    ++state.regionCount;
    return region;
}

} // namespace

size_t TSmallBlockHeap::Capacity(size_t size)
{
    if (size > kLargestBlock)
        return size;
    return size == 0 ? kStep : (size + kStep - 1) & ~(kStep - 1);
}

void* TSmallBlockHeap::Allocate(size_t size)
{
    const size_t capacity = Capacity(size);
    HeapState& state = State();
#ifdef KORVAX_HEAP_FROM_SYSTEM
    constexpr bool fromSystem = true;
#else
    const bool fromSystem = capacity > kLargestBlock;
#endif
    void* block = nullptr;
    if (fromSystem) {
        block = std::malloc(capacity);
        if (!block)
            throw std::bad_alloc();
    } else if (FreeBlock*& list = state.freeLists[capacity / kStep - 1]; list) {
        block = list;
        list = list->next;
    } else {
        if (size_t(state.end - state.next) < capacity) {
            state.inUse = NextRegion(state);
            state.next = reinterpret_cast<char*>(state.inUse) + kRegionHeader;
            state.end = reinterpret_cast<char*>(state.inUse) + kRegionBytes;
        }
        block = state.next;
        state.next += capacity;
    }
    ++state.liveBlocks;
    return block;
}

void TSmallBlockHeap::Release(void* block, size_t capacity)
{
    if (!block)
        return;
    HeapState& state = State();
    capacity = Capacity(capacity);
#ifdef KORVAX_HEAP_FROM_SYSTEM
    std::free(block);
#else
    if (capacity > kLargestBlock) {
        std::free(block);
    } else {
        FreeBlock*& list = state.freeLists[capacity / kStep - 1];
        list = new (block) FreeBlock{list};
    }
#endif
    if (--state.liveBlocks == 0)
        ReleaseRegions(state);
}

size_t TSmallBlockHeap::LiveBlocks() { return State().liveBlocks; }

bool TSmallBlockHeap::UsesRegions()
{
#ifdef KORVAX_HEAP_FROM_SYSTEM
    return false;
#else
    return true;
#endif
}

size_t TSmallBlockHeap::RegionBytes() { return State().regionCount * kRegionBytes; }

} // namespace korvax
