#pragma once
// TUSStrings: the engine's string list. It holds every record's field values,
// split texts and the stored lists of the settings. Elements compare byte for
// byte; a list either refuses or allows duplicates. A bad index reads as the
// empty text and writing through it changes nothing; the list never raises.
// The stored form (WriteStream/ReadStream) lives in stored_forms.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvax {

class TBaseFile;

class TUSStrings {
public:
    // Empty; duplicates refused.
    TUSStrings() = default;

    // Split at every separator, each piece trimmed of blanks; empty pieces are
    // kept except an empty last one. Duplicates allowed.
    TUSStrings(std::string_view text, char separator);

    // Split character by character. Once the list holds maxCount elements
    // (maxCount != -1) further separators belong to the last piece. Ended
    // pieces are trimmed when trim is set; with emptyEntries an empty element
    // follows every ended piece. The rest after the last separator is always
    // trimmed and kept only when not empty. Duplicates allowed.
    TUSStrings(std::string_view text, char separator, int32_t maxCount, bool trim, bool emptyEntries);

    TUSStrings(const TUSStrings&) = default;
    TUSStrings(TUSStrings&&) noexcept = default;
    // Empties this list, then adds every element of the other one under this
    // list's own duplicate rule.
    TUSStrings& operator=(const TUSStrings& other);
    TUSStrings& operator=(TUSStrings&& other);

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

    // -1 when duplicates are refused and an equal element exists; else
    // appends and gives the index of the first element equal to the text.
    int32_t Add(std::string_view text);
    int32_t AddStr(const char* text) { return Add(text ? std::string_view(text) : std::string_view()); }

    const std::string& At(int32_t index) const;
    const std::string& operator[](int32_t index) const { return At(index); }
    // Writing through an index outside the list lands in a scratch text that
    // is thrown away.
    std::string& operator[](int32_t index);

    // Index of the first element equal to the text, or -1.
    int32_t IndexOf(std::string_view text) const;
    void Clear() { items_.clear(); }

    bool AllowDuplicates() const { return allowDuplicates_; }
    void SetAllowDuplicates(bool allow) { allowDuplicates_ = allow; }

    const std::vector<std::string>& Items() const { return items_; }

    // The count, then every element as a length-prefixed string.
    void WriteStream(TBaseFile& stream) const;
    // Empties the list, reads the count and that many strings, adding each
    // under the list's duplicate rule. A count of 0 or less reads nothing.
    // Raises the stream's exception on a string that does not fit; the list
    // then holds the strings read before it.
    void ReadStream(TBaseFile& stream);

private:
    std::vector<std::string> items_;
    bool allowDuplicates_ = false;
};

// Blanks (byte 32) cut from both ends.
std::string TrimBlanks(std::string_view text);
// The same, as a view into the text.
std::string_view TrimBlanksView(std::string_view text);

} // namespace korvax
