#pragma once
// One count of the process for every change of what a walk over a database
// reads: entries and their record data coming and going, stored values, the
// temporary flag, and the node trees of the views. Whatever is derived from
// those (the lists the filter exports keep for the next call) holds only
// while the count stays the same. Every export runs on one thread.

#include <cstdint>

namespace korvax {

inline uint64_t g_dataChangeCount = 0;

inline uint64_t DataChangeCount() { return g_dataChangeCount; }
inline void NoteDataChange() { ++g_dataChangeCount; }

// Something a database keeps for its own callers and drops with itself.
struct TDBDerivedCache {
    virtual ~TDBDerivedCache() = default;
};

} // namespace korvax
