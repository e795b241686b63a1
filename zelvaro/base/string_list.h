#pragma once
// TUSStrings: the program's list of strings. A list either allows or refuses
// duplicates (compared byte for byte); a bad index reads as the empty text.

#include <string>
#include <string_view>
#include <vector>

namespace zelvaro {

class TUSStrings {
public:
    explicit TUSStrings(bool allowDuplicates = false, int growBy = 10) : allowDuplicates_(allowDuplicates)
    {
        (void)growBy;   // growth is the vector's business
    }

    // Appends and gives the index; -1 without adding when duplicates are
    // refused and an equal text is held.
    int Add(std::string_view text)
    {
        if (!allowDuplicates_ && IndexOf(text) >= 0) return -1;
        items_.emplace_back(text);
        return static_cast<int>(items_.size()) - 1;
    }
    int IndexOf(std::string_view text) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == text) return static_cast<int>(i);
        return -1;
    }
    int Count() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return Count(); }
    const std::string& operator[](int index) const
    {
        static const std::string empty;
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : empty;
    }
    // Replaces an entry; false for a bad index.
    bool Set(int index, std::string_view text)
    {
        if (index < 0 || index >= Count()) return false;
        items_[static_cast<size_t>(index)] = text;
        return true;
    }
    void Clear() { items_.clear(); }
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
    bool allowDuplicates_;
};

} // namespace zelvaro
