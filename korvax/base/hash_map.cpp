#include "korvax/base/hash_map.h"

#include "korvax/base/arithmetic.h"
#include "korvax/base/exceptions.h"

namespace korvax {

TPairVector::TPairVector(int32_t size, int32_t growBy)
    : slots_(size > 0 ? static_cast<std::size_t>(size) : 0), growBy_(growBy < 0 ? 0 : growBy)
{
}

THashPair& TPairVector::operator[](int32_t index)
{
    if (index < 0)
        KORVAX_THROW(ArrayIndexOutOfBounds);
    if (index >= Size()) {
        if (growBy_ == 0)
            KORVAX_THROW(ArrayIndexOutOfBounds);
        int64_t newSize = Size();
        while (newSize <= index)
            newSize += growBy_;
        slots_.resize(static_cast<std::size_t>(newSize));
    }
    return slots_[static_cast<std::size_t>(index)];
}

const THashPair& TPairVector::operator[](int32_t index) const
{
    if (index < 0 || index >= Size())
        KORVAX_THROW(ArrayIndexOutOfBounds);
    return slots_[static_cast<std::size_t>(index)];
}

void TPairVector::Resize(int32_t newSize)
{
    slots_.resize(newSize > 0 ? static_cast<std::size_t>(newSize) : 0);
}

THashMap::THashMap(int32_t requestedSize, THashPair defaultPair)
    : buckets_(static_cast<std::size_t>(NextPrime(requestedSize))), defaultPair_(defaultPair)
{
}

int32_t THashMap::BucketOf(int32_t key) const
{
    return static_cast<int32_t>(static_cast<uint32_t>(key) % static_cast<uint32_t>(buckets_.size()));
}

const std::forward_list<THashPair>& THashMap::bucket(int32_t key) const
{
    const int32_t index = BucketOf(key);
    if (index < 0 || index >= BucketCount())
        KORVAX_THROW(ArrayIndexOutOfBounds);
    return buckets_[static_cast<std::size_t>(index)];
}

bool THashMap::Insert(const THashPair& pair)
{
    auto& chain = const_cast<std::forward_list<THashPair>&>(bucket(pair.key));
    for (const THashPair& stored : chain)
        if (stored == pair)
            return false;
    chain.push_front(pair);
    ++count_;
    return true;
}

bool THashMap::Remove(const THashPair& pair)
{
    auto& chain = const_cast<std::forward_list<THashPair>&>(bucket(pair.key));
    auto before = chain.before_begin();
    for (auto it = chain.begin(); it != chain.end(); before = it, ++it) {
        if (*it == pair) {
            chain.erase_after(before);
            --count_;
            return true;
        }
    }
    return false;
}

THashPair THashMap::Lookup(const THashPair& pair) const
{
    for (const THashPair& stored : bucket(pair.key))
        if (stored == pair)
            return stored;
    return defaultPair_;
}

void THashMap::Clear()
{
    for (auto& chain : buckets_)
        chain.clear();
    count_ = 0;
}

int32_t THashMap::GetAll(TPairVector& out) const
{
    int32_t copied = 0;
    for (const auto& chain : buckets_)
        for (const THashPair& stored : chain)
            out[copied++] = stored;
    return copied;
}

} // namespace korvax
