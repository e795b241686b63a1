#pragma once
// A flat map from 32-bit keys to pointers that finds a key in about one
// step: open addressing with linear probing in a power-of-two table, at most
// half full, entries moved back on removal (no markers left behind). It
// keeps no order; the tables of a database keep theirs in THashMap and find
// their objects through this.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvax {

class TKeyIndex {
public:
    // The pointer stored for the key, or nullptr.
    void* Find(int32_t key) const
    {
        if (cells_.empty())
            return nullptr;
        for (size_t at = Home(key);; at = (at + 1) & Mask()) {
            const Cell& cell = cells_[at];
            if (!cell.value)
                return nullptr;
            if (cell.key == key)
                return cell.value;
        }
    }

    // Makes room for one more key, so that the next Set allocates nothing
    // (and cannot fail); throws std::bad_alloc, nothing changed, when the
    // system gives no memory.
    void Reserve()
    {
        if ((count_ + 1) * 2 > cells_.size())
            Grow();
    }

    // Stores a non-null pointer for the key, replacing one stored before.
    void Set(int32_t key, void* value)
    {
        if (!value)
            return;
        Reserve();
        size_t at = Home(key);
        while (cells_[at].value && cells_[at].key != key)
            at = (at + 1) & Mask();
        if (!cells_[at].value)
            ++count_;
        cells_[at] = {value, key};
    }

    // False when the key is not there.
    bool Erase(int32_t key)
    {
        if (cells_.empty())
            return false;
        size_t hole = Home(key);
        while (cells_[hole].key != key || !cells_[hole].value) {
            if (!cells_[hole].value)
                return false;
            hole = (hole + 1) & Mask();
        }
        // Later cells of the run whose home does not lie after the hole
        // move back into it, so that every key stays reachable from home.
        for (size_t at = (hole + 1) & Mask(); cells_[at].value; at = (at + 1) & Mask()) {
            const size_t home = Home(cells_[at].key);
            const bool between = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
            if (!between) {
                cells_[hole] = cells_[at];
                hole = at;
            }
        }
        cells_[hole] = {};
        --count_;
        return true;
    }

    void Clear()
    {
        cells_.clear();
        count_ = 0;
    }
    size_t Count() const { return count_; }
    void Swap(TKeyIndex& other) noexcept
    {
        cells_.swap(other.cells_);
        std::swap(count_, other.count_);
        std::swap(bits_, other.bits_);
    }

private:
    struct Cell {
        void* value = nullptr;   // null: the cell is free
        int32_t key = 0;
    };

    size_t Mask() const { return cells_.size() - 1; }
    size_t Home(int32_t key) const
    {
        // Keys that follow each other (ids are handed out in order) stay
        // side by side in runs of kRun cells, so a walk in key order reads
        // the cells in order; the runs themselves are spread by Fibonacci
        // hashing of the key's high bits.
        constexpr int kRunBits = 4;
        const uint32_t k = uint32_t(key);
        if (bits_ <= kRunBits) {
            const uint64_t product = uint64_t(k) * 0x9E3779B97F4A7C15ull;
            return size_t(product >> (64 - bits_));
        }
        const uint64_t run = (uint64_t(k >> kRunBits) * 0x9E3779B97F4A7C15ull) >> (64 - (bits_ - kRunBits));
        return size_t((run << kRunBits) | (k & ((1u << kRunBits) - 1)));
    }
    void Grow()
    {
        const int bits = cells_.empty() ? 4 : bits_ + 1;
        std::vector<Cell> grown(size_t(1) << bits);   // the only allocation
        std::vector<Cell> old;
        old.swap(cells_);
        cells_.swap(grown);
        bits_ = bits;
        count_ = 0;
        for (const Cell& cell : old)
            if (cell.value)
                Set(cell.key, cell.value);
    }

    std::vector<Cell> cells_;
    size_t count_ = 0;
    int bits_ = 0;
};

} // namespace korvax
