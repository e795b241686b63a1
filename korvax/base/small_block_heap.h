#pragma once
// The heap of the many small blocks an open database is made of (record
// data, entry headers, view nodes, packed values). A database of 100,000
// records holds half a million of them; taken one by one from the system
// heap, most of the time of adding records went into fresh pages, which the
// system heap hands back at every close and faults in again page by page.
// Here blocks come in sizes of 16-byte steps from large regions that the
// system may back with huge pages; a freed block waits in a list of its size
// for the next one. When the last block is given back (every database
// closed) the regions wait for the next database: 64 MB as they are, the
// rest with pages the system may take back whenever it needs them.
//
// Like the rest of the engine the heap is used from one thread. Under
// AddressSanitizer every block comes from the system heap, so that the
// checks see each one.

#include <cstddef>
#include <cstdint>

namespace korvax {

class TSmallBlockHeap {
public:
    // The room a block asked for with this size gets (at least size).
    static size_t Capacity(size_t size);
    // A block of Capacity(size) bytes; throws std::bad_alloc when the system
    // gives no memory.
    static void* Allocate(size_t size);
    // Gives back a block; capacity is what Capacity said for it (or any size
    // that leads to the same capacity). nullptr is ignored.
    static void Release(void* block, size_t capacity);

    // Blocks handed out and not given back, for tests.
    static size_t LiveBlocks();
    // Bytes the heap holds from the system, for tests and benchmarks.
    static size_t RegionBytes();
    // False in builds where every block comes from the system heap.
    static bool UsesRegions();
};

// Objects of a class deriving from this are made in the heap.
struct TSmallBlockObject {
    static void* operator new(size_t size) { return TSmallBlockHeap::Allocate(size); }
    static void operator delete(void* object, size_t size) { TSmallBlockHeap::Release(object, size); }
};

} // namespace korvax
