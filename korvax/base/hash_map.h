#pragma once
// The map from 32-bit keys to object pointers that holds the database's
// entry, category-data and record-data tables, and the index-testing vector
// it is copied into for walking. Neither owns the objects the values point to.
//
// The bucket count is a prime fixed at construction and never rehashed; the
// order GetAll gives (bucket by bucket, newest first inside a bucket) is the
// order in which the tables are stored, so it must not change.

#include <cstdint>
#include <vector>

namespace korvax {

struct THashPair {
    void* value = nullptr;
    int32_t key = 0;

    THashPair() = default;
    THashPair(void* v, int32_t k) : value(v), key(k) {}
    // Pairs are equal when their keys are; the value plays no part.
    bool operator==(const THashPair& other) const { return key == other.key; }
};

// A vector of pairs that tests every index: below 0 raises, at or beyond the
// size grows in steps of growBy (or raises when growBy is 0).
class TPairVector {
public:
    explicit TPairVector(int32_t size = 0, int32_t growBy = 0);

    THashPair& operator[](int32_t index);
    const THashPair& operator[](int32_t index) const;

    int32_t Size() const { return static_cast<int32_t>(slots_.size()); }
    int32_t GrowBy() const { return growBy_; }
    // New zero-filled slots; the first min(old, new) pairs carry over.
    void Resize(int32_t newSize);

private:
    std::vector<THashPair> slots_;
    int32_t growBy_;
};

class THashMap {
public:
    // bucketCount = NextPrime(requestedSize).
    explicit THashMap(int32_t requestedSize, THashPair defaultPair = {});

    // Puts the pair at the front of its bucket; a key that is stored already
    // keeps its old value. True when the pair was added.
    bool Insert(const THashPair& pair);
    // Unlinks the pair with the same key; true when one was removed.
    bool Remove(const THashPair& pair);
    // The stored pair with the same key, else the default pair.
    THashPair Lookup(const THashPair& pair) const;
    void Clear();
    // Copies every pair into the vector from slot 0 on, bucket by bucket,
    // newest first inside a bucket; gives the number copied.
    int32_t GetAll(TPairVector& out) const;

    int32_t Count() const { return count_; }
    int32_t BucketCount() const { return static_cast<int32_t>(buckets_.size()); }
    // Keys are taken as unsigned numbers: -1 lands where 4294967295 does.
    int32_t BucketOf(int32_t key) const;
    const THashPair& DefaultPair() const { return defaultPair_; }

private:
    // A chain is its newest pair, held in the bucket array itself, then its
    // older pairs in the overflow slots. Tables are looked up far more often
    // than they change, and keys are mostly one per bucket: a lookup then
    // reads one slot of one array.
    struct Slot {
        THashPair pair;
        int32_t next = kEmpty; // overflow index of the next older pair, kEnd, or kEmpty (bucket only)
    };
    static constexpr int32_t kEnd = -1;
    static constexpr int32_t kEmpty = -2;

    int32_t bucketIndex(int32_t key) const;
    int32_t newOverflowSlot(const Slot& slot);
    void freeOverflowSlot(int32_t index);

    std::vector<Slot> buckets_;
    uint64_t bucketDivisor_; // for the remainder by the bucket count without a division (see BucketOf)
    std::vector<Slot> overflow_;
    std::vector<int32_t> freeOverflow_;
    THashPair defaultPair_;
    int32_t count_ = 0;
};

} // namespace korvax
