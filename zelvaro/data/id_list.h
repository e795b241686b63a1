#pragma once
// The engine's id lists as every part of the company layer walks them; kept
// apart from the booking, on the engine binding alone.

#include <cstdint>

#include "korvax/korvax.h"

namespace zlv {

// An id list of the engine, freed when it goes.
class IdList {
public:
    IdList() = default;
    ~IdList();
    IdList(const IdList&) = delete;
    IdList& operator=(const IdList&) = delete;
    bool ok = false;
    int32_t count = 0;
    int32_t* ids = nullptr;
    const int32_t* begin() const { return ids; }
    const int32_t* end() const { return ids ? ids + count : ids; }
};

// The entries below the root (view 0, recursive): kind 1 categories,
// 2 records, 3 both; with a filter text or none.
bool ListEntries(KORVAX_DB table, const char* filter, IdList& list, int32_t kind = 2, int32_t parent = -2,
                 bool recursive = true);

} // namespace zlv
