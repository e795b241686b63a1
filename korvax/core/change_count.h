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

// Moves whenever a database joins or leaves the pool or starts closing:
// what a link reaches by name holds only while it stays the same (the
// chains links.cpp keeps). Never 0, which stands for nothing kept.
inline uint64_t g_poolGeneration = 1;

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

struct TDBCategoryData;

// Something a database keeps for its own callers and drops with itself.
// The database tells it of a few changes whose whole effect on a walk is
// known, made while the count went from before to now; what it kept at
// before may be brought up to now instead of being dropped.
struct TDBDerivedCache {
    virtual ~TDBDerivedCache() = default;
    // Slots, links, running numbers or depths changed: every walk takes the
    // same entries in the same order with the same values.
    virtual void KeepPastLayout(uint64_t before, uint64_t now) { (void)before, (void)now; }
    // One value of the entry changed, at the value position.
    virtual void KeepPastValue(uint64_t before, uint64_t now, int32_t id, int32_t position)
    {
        (void)before, (void)now, (void)id, (void)position;
    }
    // A record left the database.
    virtual void KeepPastRemoval(uint64_t before, uint64_t now, int32_t id) { (void)before, (void)now, (void)id; }
    // A record came (or stopped being temporary) with its node in the
    // default view.
    virtual void KeepPastNewRecord(uint64_t before, uint64_t now, const TDBCategoryData& entry)
    {
        (void)before, (void)now, (void)entry;
    }
};

} // namespace korvax
