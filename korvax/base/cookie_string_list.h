#pragma once
// TCookieStringList: texts in insertion order or kept sorted, with optional
// lower-casing, trimming and refusal of duplicates (the file finder's pattern
// and result lists, the distinct values of automatic filters). Texts compare
// through the 1252 collation, with or without case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvax {

struct TCookieString {
    int32_t value = -1;
    std::string text;
    bool caseSensitive = false;
};

class TCookieStringList {
public:
    TCookieStringList(bool sorted, bool caseSensitive, bool allowDuplicates, bool trim, bool lowerCase,
                      int32_t initialCapacity = 0);

    // Lower-cases and trims the text as the list says; -1 when duplicates are
    // refused and an equal entry exists. A sorted list puts the entry after
    // the last one that does not compare greater. Gives the entry's index.
    int32_t Add(std::string_view text, int32_t value = -1);

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // The text at an index, the empty text for an index outside the list.
    const std::string& Text(int32_t index) const;
    int32_t Value(int32_t index) const;
    // Index of an entry equal to the text (by the list's comparison), or -1.
    int32_t Find(std::string_view text) const;
    void Clear() { entries_.clear(); }

    bool Sorted() const { return sorted_; }
    bool CaseSensitive() const { return caseSensitive_; }

private:
    int compare(std::string_view a, std::string_view b) const;

    std::vector<TCookieString> entries_;
    bool sorted_;
    bool caseSensitive_;
    bool allowDuplicates_;
    bool trim_;
    bool lowerCase_;
};

} // namespace korvax
