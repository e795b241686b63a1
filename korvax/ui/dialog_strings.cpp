#include "korvax/ui/dialog_strings.h"

#include "korvax/base/text_helpers.h"
#include "platform/regional.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace korvax {

std::string FormatNumber(long double number, int decimals, bool localise)
{
    // to_chars never looks at the process locale, which Qt sets from the
    // environment, so the text is always in the "C" form.
    decimals = std::max(decimals, 0);
    std::vector<char> buffer(64 + static_cast<size_t>(decimals));
    std::to_chars_result result;
    while ((result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                   std::chars_format::fixed, decimals))
               .ec != std::errc())
        buffer.resize(buffer.size() * 2);
    std::string text(buffer.data(), result.ptr);
    if (localise) std::replace(text.begin(), text.end(), '.', zlv::regionalSettings().decimalSeparator);
    return text;
}

namespace {

// The leading number of a text as strtold reads it in the "C" locale (blanks
// first, an optional sign), 0 when there is none.
long double LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0;
    long double value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument) return 0;
    return negative ? -value : value;
}

} // namespace

long double NumberFromText(std::string_view text, int decimals)
{
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), ',', '.');
    return LeadingNumber(FormatNumber(LeadingNumber(copy), decimals, false));
}

void ReplaceAll(const std::string& source, std::string& destination, const std::string& search,
                const std::string& replacement, bool caseSensitive, bool all)
{
    destination = source;
    if (search.empty()) return;
    // Searching again from the start finds nothing before the text just
    // inserted, so the search may resume where a new match could begin. When
    // the replacement is not shorter than the search text that restart could
    // loop for ever (a replacement holding the search text) or grow the text
    // without bound, so the search then goes on behind the inserted text.
    const bool resumeBehind = replacement.size() >= search.size();
    int32_t from = 0;
    for (;;) {
        const int32_t at = FindSubString(destination.c_str(), search.c_str(), caseSensitive, from);
        if (at < 0) return;
        destination.replace(static_cast<size_t>(at), search.size(), replacement);
        if (!all) return;
        const auto overlap = static_cast<int32_t>(search.size()) - 1;
        from = resumeBehind ? at + static_cast<int32_t>(replacement.size()) : std::max(at - overlap, 0);
    }
}

int StripInvalidFileNameChars(std::string& text, bool strict)
{
    const auto invalid = [strict](char c) {
        switch (c) {
        case '/': case '*': case '?': case '"': case '<': case '>': case '|': return true;
        case '\\': case ':': return strict;
        default: return false;
        }
    };
    const auto before = text.size();
    text.erase(std::remove_if(text.begin(), text.end(), invalid), text.end());
    return static_cast<int>(before - text.size());
}

} // namespace korvax
