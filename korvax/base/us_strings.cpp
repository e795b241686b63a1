/*
 * Implements the string list: splitting texts, adding under the duplicate rule, and reading by
 * index without raising. Both splitting constructors and both assignments put their elements in
 * through Add, so the duplicate rule is applied in one place.
 */
#include "korvax/base/us_strings.h"

namespace korvax {

std::string_view TrimBlanksView(std::string_view text)
{
    // Only byte 32 counts as a blank; tabs and line ends stay. The result points into the caller's
    // text and must not outlive it.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

TUSStrings::TUSStrings(std::string_view text, char separator) : allowDuplicates_(true)
{
    std::size_t start = 0;
    // The equal case matters after a trailing separator: one more round finds an empty last piece
    // and drops it. "a;;b;" gives "a", "", "b".
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string piece = TrimBlanks(text.substr(start, end - start));
        if (last) {
            if (!piece.empty())
                Add(piece);
            break;
        }
        Add(piece);
        start = end + 1;
    }
}

TUSStrings::TUSStrings(std::string_view text, char separator, int32_t maxCount, bool trim, bool emptyEntries)
    : allowDuplicates_(true)
{
    std::string piece;
    for (char c : text) {
        // Count includes the empty entries added below, so these use up maxCount too. With
        // maxCount 1 and no empty entries, "a;b;c" gives "a" and "b;c".
        if (c == separator && (maxCount == -1 || Count() < maxCount)) {
            Add(trim ? TrimBlanks(piece) : piece);
            if (emptyEntries)
                Add(std::string_view());
            piece.clear();
        } else {
            piece += c;
        }
    }
    piece = TrimBlanks(piece);
    if (!piece.empty())
        Add(piece);
}

TUSStrings& TUSStrings::operator=(const TUSStrings& other)
{
    if (this == &other)
        return *this;
    std::vector<std::string> source = other.items_;
    // The duplicate setting is not taken over: a list that refuses duplicates keeps only the first
    // of equal elements.
    items_.clear();
    for (const std::string& text : source)
        Add(text);
    return *this;
}

TUSStrings& TUSStrings::operator=(TUSStrings&& other)
{
    // Goes through the copying form so that this list's duplicate rule still applies; the source
    // keeps its elements.
    if (this != &other)
        *this = static_cast<const TUSStrings&>(other);
    return *this;
}

int32_t TUSStrings::IndexOf(std::string_view text) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == text)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TUSStrings::Add(std::string_view text)
{
    const int32_t existing = IndexOf(text);
    if (existing >= 0 && !allowDuplicates_)
        return -1;
    items_.emplace_back(text);
    // A repeated text is appended at the end, yet the index of its first equal is returned: adding
    // "a" to "a", "b" gives 0, not 2.
    return existing >= 0 ? existing : Count() - 1;
}

const std::string& TUSStrings::At(int32_t index) const
{
    static const std::string empty;
    if (index < 0 || index >= Count())
        return empty;
    return items_[static_cast<std::size_t>(index)];
}

std::string& TUSStrings::operator[](int32_t index)
{
    if (index < 0 || index >= Count()) {
        // Shared by all lists of the thread and emptied on each bad index, so no earlier write
        // shows through.
        thread_local std::string scratch;
        scratch.clear();
        return scratch;
    }
    return items_[static_cast<std::size_t>(index)];
}

} // namespace korvax
