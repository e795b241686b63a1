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
// What stays as it is while no database is open: 64 MB. Regions beyond wait
// too, but the system may take their pages back whenever it needs them.
constexpr size_t kKeptRegions = 32;
// Room for 128 GB of regions; the list lies in zero pages until used.
constexpr size_t kMostRegions = 65536;

struct FreeBlock {
    FreeBlock* next;
};

// Plain data, so that it outlives every object that may still give a block
// back while the program ends.
struct HeapState {
    FreeBlock* freeLists[kSizeCount];
    char* next;           // unused room of the region in use
    char* end;
    size_t regionCount;   // regions mapped, in the order they are used
    size_t regionsInUse;  // the first ones hold blocks, the others wait
    size_t liveBlocks;
    char* regions[kMostRegions];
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
        for (size_t i = 0; i < g_state.regionCount; ++i)
            munmap(g_state.regions[i], kRegionBytes);
        g_state.regionCount = g_state.regionsInUse = 0;
        g_state.next = g_state.end = nullptr;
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

// Every block is back: the regions wait for the next database. The first
// ones stay as they are, used again without a single fault; the system may
// take the pages of the others (MADV_FREE), else they too come back as they
// were.
void ReleaseRegions(HeapState& state)
{
    for (size_t i = kKeptRegions; i < state.regionsInUse; ++i)
        madvise(state.regions[i], kRegionBytes, MADV_FREE);
    std::fill(std::begin(state.freeLists), std::end(state.freeLists), nullptr);
    state.next = state.end = nullptr;
    state.regionsInUse = 0;
}

// The next waiting region, or a new one.
char* NextRegion(HeapState& state)
{
    if (state.regionsInUse == state.regionCount) {
        if (state.regionCount == kMostRegions)
            throw std::bad_alloc();
        state.regions[state.regionCount++] = MapRegion();
    }
    return state.regions[state.regionsInUse++];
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
            state.next = NextRegion(state);
            state.end = state.next + kRegionBytes;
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
