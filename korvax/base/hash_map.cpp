/*
 * Stores pairs in chains that start inside the bucket array and continue through overflow slots
 * linked by index. BucketOf picks the bucket, and Insert, Remove and Lookup then walk from the
 * head until the key matches or the link is kEnd. Freed overflow slots wait in a list and are
 * reused before the overflow vector grows. GetAll copies the chains into a TPairVector, which
 * tests each index and can grow while it is filled.
 */
#include "korvax/base/hash_map.h"

#include "korvax/base/arithmetic.h"
#include "korvax/base/exceptions.h"

namespace korvax {

TPairVector::TPairVector(int32_t size, int32_t growBy)
    : slots_(size > 0 ? static_cast<std::size_t>(size) : 0), growBy_(growBy < 0 ? 0 : growBy)
{
}

// Growing may move the slots, so a reference taken earlier does not outlive a call that grows the
// vector.
THashPair& TPairVector::operator[](int32_t index)
{
    if (index < 0)
        KORVAX_THROW(ArrayIndexOutOfBounds);
    if (index >= Size()) {
        if (growBy_ == 0)
            KORVAX_THROW(ArrayIndexOutOfBounds);
        // Whole steps are added until the index fits: size 10, growBy 4 and index 17 give 14, then
        // 18. The sum is 64 bits wide so that a step past the largest int32_t cannot wrap.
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

// The divisor is computed from buckets_.size(), so buckets_ must stay declared before
// bucketDivisor_. It is 2^64 divided by the bucket count, rounded up.
THashMap::THashMap(int32_t requestedSize, THashPair defaultPair)
    : buckets_(static_cast<std::size_t>(NextPrime(requestedSize))),
      bucketDivisor_(UINT64_MAX / static_cast<uint32_t>(buckets_.size()) + 1), defaultPair_(defaultPair)
{
}

int32_t THashMap::BucketOf(int32_t key) const
{
    // Every lookup takes a remainder; two multiplications give the exact
    // remainder of any 32-bit key by any 32-bit count (Lemire, Kaser and
    // Kurz, "Faster remainder by direct computation", 2019).
    const uint64_t fraction = bucketDivisor_ * static_cast<uint32_t>(key);
    const auto count = static_cast<uint32_t>(buckets_.size());
    // With 7 buckets and key 10, the fraction is about 3/7 of 2^64; times 7, the high 64 bits are
    // 3, which is 10 mod 7.
    return static_cast<int32_t>((static_cast<unsigned __int128>(fraction) * count) >> 64);
}

int32_t THashMap::bucketIndex(int32_t key) const
{
    const int32_t index = BucketOf(key);
    if (index < 0 || index >= BucketCount())
        KORVAX_THROW(ArrayIndexOutOfBounds);
    return index;
}

int32_t THashMap::newOverflowSlot(const Slot& slot)
{
    if (!freeOverflow_.empty()) {
        const int32_t index = freeOverflow_.back();
        freeOverflow_.pop_back();
        overflow_[static_cast<std::size_t>(index)] = slot;
        return index;
    }
    overflow_.push_back(slot);
    return static_cast<int32_t>(overflow_.size() - 1);
}

void THashMap::freeOverflowSlot(int32_t index)
{
    // The reset also sets next to kEmpty, so callers must have read the link before they free the
    // slot.
    overflow_[static_cast<std::size_t>(index)] = Slot{};
    freeOverflow_.push_back(index);
}

bool THashMap::Insert(const THashPair& pair)
{
    Slot& head = buckets_[static_cast<std::size_t>(bucketIndex(pair.key))];
    if (head.next == kEmpty) {
        head = {pair, kEnd};
        ++count_;
        return true;
    }
    for (const Slot* slot = &head;; slot = &overflow_[static_cast<std::size_t>(slot->next)]) {
        if (slot->pair == pair)
            return false;
        if (slot->next == kEnd)
            break;
    }
    // The new pair goes in front: the old head moves to an overflow slot.
    const int32_t older = newOverflowSlot(head);
    // The old head was copied with its link, so the chain behind it stays whole. Keys 1, 8 and 15
    // with 7 buckets share bucket 1 and end as 15, 8, 1.
    head = {pair, older};
    ++count_;
    return true;
}

bool THashMap::Remove(const THashPair& pair)
{
    Slot& head = buckets_[static_cast<std::size_t>(bucketIndex(pair.key))];
    if (head.next == kEmpty)
        return false;
    if (head.pair == pair) {
        if (head.next == kEnd) {
            head = Slot{};
        } else {
            const int32_t older = head.next;
            // The next older pair moves up into the bucket with its own link; only then may its
            // slot be freed.
            head = overflow_[static_cast<std::size_t>(older)];
            freeOverflowSlot(older);
        }
        --count_;
        return true;
    }
    for (Slot* before = &head; before->next != kEnd;) {
        const int32_t index = before->next;
        Slot& slot = overflow_[static_cast<std::size_t>(index)];
        if (slot.pair == pair) {
            before->next = slot.next;
            freeOverflowSlot(index);
            --count_;
            return true;
        }
        before = &slot;
    }
    return false;
}

THashPair THashMap::Lookup(const THashPair& pair) const
{
    const Slot* slot = &buckets_[static_cast<std::size_t>(bucketIndex(pair.key))];
    if (slot->next == kEmpty)
        return defaultPair_;
    for (;; slot = &overflow_[static_cast<std::size_t>(slot->next)]) {
        if (slot->pair == pair)
            return slot->pair;
        if (slot->next == kEnd)
            return defaultPair_;
    }
}

void THashMap::Clear()
{
    for (Slot& head : buckets_)
        head = Slot{};
    // Both vectors are emptied together: a free index left behind would point past the end of the
    // emptied overflow vector.
    overflow_.clear();
    freeOverflow_.clear();
    count_ = 0;
}

int32_t THashMap::GetAll(TPairVector& out) const
{
    int32_t copied = 0;
    for (const Slot& head : buckets_) {
        if (head.next == kEmpty)
            continue;
        for (const Slot* slot = &head;; slot = &overflow_[static_cast<std::size_t>(slot->next)]) {
            // A vector with growBy 0 must already hold Count() slots, or this raises partway.
            // Slots beyond the copied ones keep their old contents.
            out[copied++] = slot->pair;
            if (slot->next == kEnd)
                break;
        }
    }
    return copied;
}

} // namespace korvax
