#pragma once
// One of the three tables of a database (entries, categories, record data):
// a THashMap from a 32-bit key to an object the table owns. Its walking
// order is the hash map's (bucket by bucket, newest first), which decides
// for example the order in which a new counting field numbers the entries.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "korvax/base/hash_map.h"
#include "korvax/base/key_index.h"
#include "korvax/core/change_count.h"

namespace korvax {

template <class T>
class OwningTable {
public:
    explicit OwningTable(int32_t bucketRequest) : map_(bucketRequest) {}
    ~OwningTable() { Clear(); }
    OwningTable(const OwningTable&) = delete;
    OwningTable& operator=(const OwningTable&) = delete;

    // False (and the object is dropped) when the key is taken already.
    bool Insert(int32_t key, std::unique_ptr<T> object)
    {
        if (!object || Find(key))
            return false;
        // The index has room first: once the map holds the object nothing
        // may fail before the table owns it.
        index_.Reserve();
        if (!map_.Insert(THashPair(object.get(), key)))
            return false;
        index_.Set(key, object.get());
        NoteDataChange();
        object.release();
        return true;
    }

    // A stored pair is told by the map holding one, never by the key's value.
    // The last object found is remembered: hosts work on one entry at a time.
    T* Find(int32_t key) const
    {
        if (lastFound_ && lastKey_ == key)
            return lastFound_;
        T* object = static_cast<T*>(index_.Find(key));
        if (object) {
            lastKey_ = key;
            lastFound_ = object;
        }
        return object;
    }

    std::unique_ptr<T> Take(int32_t key)
    {
        T* object = Find(key);
        if (object) {
            map_.Remove(THashPair(nullptr, key));
            index_.Erase(key);
            lastFound_ = nullptr;
            NoteDataChange();
        }
        return std::unique_ptr<T>(object);
    }

    void Clear()
    {
        NoteDataChange();
        for (T* object : All())
            delete object;
        map_.Clear();
        index_.Clear();
        lastFound_ = nullptr;
    }

    // Exchanges the contents of two tables (a database read anew takes over
    // the tables of the object it was read into).
    void Swap(OwningTable& other)
    {
        NoteDataChange();
        std::swap(map_, other.map_);
        index_.Swap(other.index_);
        lastFound_ = other.lastFound_ = nullptr;
    }

    int32_t Count() const { return map_.Count(); }
    int32_t BucketCount() const { return map_.BucketCount(); }

    // Every object in the table's walking order.
    std::vector<T*> All() const
    {
        // An empty table has no bucket worth walking.
        if (map_.Count() == 0)
            return {};
        TPairVector pairs(map_.Count(), 0);
        const int32_t n = map_.GetAll(pairs);
        std::vector<T*> objects;
        objects.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            objects.push_back(static_cast<T*>(pairs[i].value));
        return objects;
    }

private:
    THashMap map_;
    TKeyIndex index_;   // key -> object, the same pairs as map_
    mutable int32_t lastKey_ = 0;
    mutable T* lastFound_ = nullptr;
};

} // namespace korvax
