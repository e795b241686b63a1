/*
 * Keeps texts with an attached value in one vector, in insertion order or sorted. Add normalises
 * the text, asks Find about duplicates and then places the entry. Both search through compare, and
 * the binary searches hold only while every entry was placed by that same order. In a sorted list
 * a later Add can shift indices given out before.
 */
#include "korvax/base/cookie_string_list.h"

#include "korvax/base/us_strings.h"
#include "platform/text.h"

#include <algorithm>

namespace korvax {

TCookieStringList::TCookieStringList(bool sorted, bool caseSensitive, bool allowDuplicates, bool trim,
                                     bool lowerCase, int32_t initialCapacity)
    : sorted_(sorted), caseSensitive_(caseSensitive), allowDuplicates_(allowDuplicates), trim_(trim),
      lowerCase_(lowerCase)
{
    if (initialCapacity > 0)
        entries_.reserve(static_cast<std::size_t>(std::min(initialCapacity, 1 << 16)));
}

int TCookieStringList::compare(std::string_view a, std::string_view b) const
{
    return caseSensitive_ ? zlv::compareText(a, b) : zlv::compareNoCase(a, b);
}

// The text is compared as given, without the lower-casing and trimming that Add applies.
int32_t TCookieStringList::Find(std::string_view text) const
{
    if (sorted_) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), text,
                                   [this](const TCookieString& entry, std::string_view wanted) {
                                       return compare(entry.text, wanted) < 0;
                                   });
        if (it != entries_.end() && compare(it->text, text) == 0)
            return static_cast<int32_t>(it - entries_.begin());
        return -1;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (compare(entries_[i].text, text) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TCookieStringList::Add(std::string_view text, int32_t value)
{
    TCookieString entry;
    entry.value = value;
    entry.caseSensitive = caseSensitive_;
    entry.text = lowerCase_ ? zlv::lower1252(text) : std::string(text);
    if (trim_)
        entry.text = TrimBlanks(entry.text);
    // Checked after normalising, so with both options on " Ab " is refused once "ab" is stored.
    if (!allowDuplicates_ && Find(entry.text) >= 0)
        return -1;
    if (!sorted_) {
        entries_.push_back(std::move(entry));
        return Count() - 1;
    }
    // Landing behind equal entries keeps duplicates in the order they came: adding "b" to a, b, c
    // gives index 2.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.text,
                               [this](std::string_view wanted, const TCookieString& stored) {
                                   return compare(wanted, stored.text) < 0;
                               });
    at = entries_.insert(at, std::move(entry));
    return static_cast<int32_t>(at - entries_.begin());
}

const std::string& TCookieStringList::Text(int32_t index) const
{
    // Static, so the returned reference outlives the call.
    static const std::string empty;
    if (index < 0 || index >= Count())
        return empty;
    return entries_[static_cast<std::size_t>(index)].text;
}

int32_t TCookieStringList::Value(int32_t index) const
{
    if (index < 0 || index >= Count())
        return -1;
    return entries_[static_cast<std::size_t>(index)].value;
}

} // namespace korvax
