#pragma once
// The sort index: an in-memory B-tree whose pages also count the items below
// each child, so the k-th item in order is found by one descent. Items are
// copied by value; their order comes from the owner's equal and less tests.
// A new item lands in front of every item equal to it.
//
// The descent path grows as needed, and every page a split may need is
// allocated before the tree is touched: an insert either places its item or
// fails with the tree unchanged, so a sort can fail as a whole instead of
// losing items.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace korvax {

constexpr int32_t kSortIndexPageItems = 64;

// Owns every page of one tree and frees them together.
template <class Page>
class BT_MBASE {
public:
    // maxPages < 0: no limit; otherwise allocations beyond it fail.
    explicit BT_MBASE(int32_t maxPages = -1) : maxPages_(maxPages) {}
    BT_MBASE(const BT_MBASE&) = delete;
    BT_MBASE& operator=(const BT_MBASE&) = delete;
    ~BT_MBASE() { FreeAll(); }

    // A new zero-filled page; nullptr when no page can be had.
    Page* Alloc()
    {
        if (maxPages_ >= 0 && static_cast<int32_t>(pages_.size()) >= maxPages_)
            return nullptr;
        try {
            pages_.reserve(pages_.size() + 1);
            pages_.push_back(std::make_unique<Page>());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return pages_.back().get();
    }
    void FreeAll() { pages_.clear(); }
    int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }

private:
    int32_t maxPages_;
    std::vector<std::unique_ptr<Page>> pages_;
};

// Order supplies bool Equal(newItem, pageItem) and bool Less(newItem, pageItem).
template <class Item, class Order>
class MTREE {
public:
    struct Page;
    struct Child {
        Page* page = nullptr;
        int32_t count = 0;   // items in that child's whole subtree
    };
    struct Page {
        int16_t count = 0;
        std::array<Item, kSortIndexPageItems> items{};
        std::array<Child, kSortIndexPageItems + 1> children{};
        bool IsLeaf() const { return children[0].page == nullptr; }
    };

    explicit MTREE(Order& order, int32_t maxPages = -1) : order_(order), base_(maxPages) {}

    int32_t Count() const { return count_; }
    const Page* Root() const { return root_; }

    // Places a copy of the item (direction <= 0: in front of equal items,
    // > 0: behind them); rank receives its position in order. False when a
    // page could not be had; the tree is then as before.
    bool Insert(const Item& item, int direction, int32_t* rank = nullptr)
    {
        std::vector<std::pair<Page*, int32_t>> path;
        std::vector<Page*> spare;
        int32_t position = 0;
        try {
            for (Page* page = root_; page;) {
                const int32_t at = PositionIn(*page, item, direction);
                path.emplace_back(page, at);
                position += at;
                if (page->IsLeaf())
                    break;
                for (int32_t j = 0; j < at; ++j)
                    position += page->children[static_cast<size_t>(j)].count;
                page = page->children[static_cast<size_t>(at)].page;
            }
            // Full pages from the leaf upwards split; a full root needs a new root.
            size_t needed = path.empty() ? 1 : 0;
            for (size_t level = path.size(); level-- > 0 && path[level].first->count == kSortIndexPageItems;)
                ++needed;
            if (!path.empty() && needed == path.size())
                ++needed;
            spare.reserve(needed);
            for (size_t i = 0; i < needed; ++i) {
                Page* page = base_.Alloc();
                if (!page)
                    return false;
                spare.push_back(page);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (rank)
            *rank = position;
        if (!root_) {
            root_ = spare.back();
            root_->items[0] = item;
            root_->count = 1;
            count_ = 1;
            return true;
        }
        Place(path, spare, item);
        ++count_;
        return true;
    }

    // Copies the k-th item in order (0-based); false outside the count.
    bool GetAt(int32_t k, Item& out) const
    {
        if (k < 0 || k >= count_)
            return false;
        const Page* page = root_;
        while (page) {
            if (page->IsLeaf()) {
                if (k >= page->count)
                    return false;
                out = page->items[static_cast<size_t>(k)];
                return true;
            }
            const Page* next = nullptr;
            for (int32_t j = 0; j <= page->count; ++j) {
                const int32_t c = page->children[static_cast<size_t>(j)].count;
                if (k < c) {
                    next = page->children[static_cast<size_t>(j)].page;
                    break;
                }
                if (k == c && j < page->count) {
                    out = page->items[static_cast<size_t>(j)];
                    return true;
                }
                k -= c + 1;
            }
            page = next;
        }
        return false;
    }

private:
    int32_t PositionIn(const Page& page, const Item& item, int direction) const
    {
        const auto atOrBefore = [&](int32_t i) {
            const Item& other = page.items[static_cast<size_t>(i)];
            return order_.Equal(item, other) || order_.Less(item, other);
        };
        const int32_t n = page.count;
        if (!atOrBefore(n - 1))
            return n;
        int32_t position = 0;
        if (!atOrBefore(0)) {
            int32_t low = 0;
            int32_t high = n - 1;
            while (high - low > 1) {
                const int32_t middle = low + (high - low) / 2;
                if (atOrBefore(middle))
                    high = middle;
                else
                    low = middle;
            }
            position = high;
        } else if (direction <= 0) {
            return 0;
        }
        if (direction > 0)
            while (position < n && order_.Equal(item, page.items[static_cast<size_t>(position)]))
                ++position;
        return position;
    }

    static int32_t SubtreeCount(const Page& page)
    {
        int32_t total = page.count;
        if (!page.IsLeaf())
            for (int32_t j = 0; j <= page.count; ++j)
                total += page.children[static_cast<size_t>(j)].count;
        return total;
    }

    // Puts the item (and the child to its right) into a page with room.
    static void PutInto(Page& page, int32_t at, const Item& item, Child right)
    {
        for (int32_t i = page.count; i > at; --i) {
            page.items[static_cast<size_t>(i)] = page.items[static_cast<size_t>(i - 1)];
            page.children[static_cast<size_t>(i + 1)] = page.children[static_cast<size_t>(i)];
        }
        page.items[static_cast<size_t>(at)] = item;
        page.children[static_cast<size_t>(at + 1)] = right;
        ++page.count;
    }

    void Place(const std::vector<std::pair<Page*, int32_t>>& path, std::vector<Page*>& spare, const Item& item)
    {
        Item carry = item;
        Child right;
        for (size_t level = path.size(); level-- > 0;) {
            Page& page = *path[level].first;
            const int32_t at = path[level].second;
            if (page.count < kSortIndexPageItems) {
                PutInto(page, at, carry, right);
                for (size_t up = level; up-- > 0;)
                    path[up].first->children[static_cast<size_t>(path[up].second)].count += 1;
                return;
            }
            // Split the 65 items: the lower 32 stay, the middle goes up, the
            // upper 32 move to a new page.
            scratchItems_ = {};
            scratchChildren_ = {};
            for (int32_t i = 0, from = 0; i <= kSortIndexPageItems; ++i) {
                if (i == at) {
                    scratchItems_[static_cast<size_t>(i)] = carry;
                    continue;
                }
                scratchItems_[static_cast<size_t>(i)] = page.items[static_cast<size_t>(from++)];
            }
            for (int32_t i = 0, from = 0; i <= kSortIndexPageItems + 1; ++i) {
                if (i == at + 1) {
                    scratchChildren_[static_cast<size_t>(i)] = right;
                    continue;
                }
                scratchChildren_[static_cast<size_t>(i)] = page.children[static_cast<size_t>(from++)];
            }
            constexpr int32_t half = kSortIndexPageItems / 2;
            Page& upper = *spare.back();
            spare.pop_back();
            page.items = {};
            page.children = {};
            for (int32_t i = 0; i < half; ++i) {
                page.items[static_cast<size_t>(i)] = scratchItems_[static_cast<size_t>(i)];
                upper.items[static_cast<size_t>(i)] = scratchItems_[static_cast<size_t>(half + 1 + i)];
            }
            for (int32_t i = 0; i <= half; ++i) {
                page.children[static_cast<size_t>(i)] = scratchChildren_[static_cast<size_t>(i)];
                upper.children[static_cast<size_t>(i)] = scratchChildren_[static_cast<size_t>(half + 1 + i)];
            }
            page.count = half;
            upper.count = half;
            carry = scratchItems_[static_cast<size_t>(half)];
            right = Child{&upper, SubtreeCount(upper)};
            if (level > 0) {
                path[level - 1].first->children[static_cast<size_t>(path[level - 1].second)].count =
                    SubtreeCount(page);
                continue;
            }
            Page& newRoot = *spare.back();
            spare.pop_back();
            newRoot.items[0] = carry;
            newRoot.children[0] = Child{&page, SubtreeCount(page)};
            newRoot.children[1] = right;
            newRoot.count = 1;
            root_ = &newRoot;
        }
    }

    Order& order_;
    BT_MBASE<Page> base_;
    Page* root_ = nullptr;
    int32_t count_ = 0;
    std::array<Item, kSortIndexPageItems + 1> scratchItems_{};
    std::array<Child, kSortIndexPageItems + 2> scratchChildren_{};
};

} // namespace korvax
