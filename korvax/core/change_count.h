#pragma once
// Counts of changes to what a walk over a database reads: entries and their
// record data coming and going, stored values, the temporary flag, and the
// node trees of the views. Whatever is derived from those (the lists the
// filter exports keep for the next call, the values FindByValue keeps by
// text, the list kept for reading) holds only while its database's count
// stays the same. Every export runs on one thread.
//
// One count of the process moves with every change (KORVAX_GetDataChangeCount).
// Each database has its own count beside it, so that writing bookings does
// not throw away what the chart keeps: a change made while an export that
// changes only its own database runs (TChangingDatabase) counts for that
// database; any other change counts for every database.

#include <cstdint>

namespace korvax {

inline uint64_t g_dataChangeCount = 0;
// Changes not known to belong to one database.
inline uint64_t g_unattributedChanges = 0;
// The own count of the database whose export runs, or null.
inline uint64_t* g_changingDatabase = nullptr;

inline uint64_t DataChangeCount() { return g_dataChangeCount; }
inline void NoteDataChange()
{
    ++g_dataChangeCount;
    if (g_changingDatabase)
        ++*g_changingDatabase;
    else
        ++g_unattributedChanges;
}

// While it lives, changes count for the database whose own count it is
// given (null: for every database); the previous owner comes back after,
// so that an export a host calls from a notification counts for its own.
class TChangingDatabase {
public:
    explicit TChangingDatabase(uint64_t* ownCount) : previous_(g_changingDatabase) { g_changingDatabase = ownCount; }
    ~TChangingDatabase() { g_changingDatabase = previous_; }
    TChangingDatabase(const TChangingDatabase&) = delete;
    TChangingDatabase& operator=(const TChangingDatabase&) = delete;

private:
    uint64_t* previous_;
};

// Something a database keeps for its own callers and drops with itself.
struct TDBDerivedCache {
    virtual ~TDBDerivedCache() = default;
};

} // namespace korvax
