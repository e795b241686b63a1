#include "zelvaro/data/belegnummer_order.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace zlv {
namespace {

constexpr uint32_t kNoNumber = 2147483647u;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct ParsedBelegnummer {
    uint32_t first = kNoNumber;
    uint32_t second = kNoNumber;
    bool firstFound = false;
    bool secondFound = false;
    bool lettersFound = false;
    std::string letters;
};

uint32_t RunValue(std::string_view run)
{
    if (run.size() > 255) return kNoNumber;
    uint64_t value = 0;
    for (char c : run) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX) return UINT32_MAX; // saturates like strtoul
    }
    return static_cast<uint32_t>(value);
}

ParsedBelegnummer Parse(std::string_view text)
{
    ParsedBelegnummer p;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        size_t end = i;
        if (IsDigit(c) && !p.lettersFound && !p.firstFound) {
            while (end < text.size() && IsDigit(text[end])) ++end;
            p.first = RunValue(text.substr(i, end - i));
            p.firstFound = true;
        } else if (IsDigit(c) && !p.secondFound) {
            while (end < text.size() && IsDigit(text[end])) ++end;
            p.second = RunValue(text.substr(i, end - i));
            p.secondFound = true;
        } else if (IsLetter(c) && !p.lettersFound) {
            while (end < text.size() && IsLetter(text[end])) ++end;
            p.lettersFound = true;
            if (end - i <= 255) p.letters.assign(text.substr(i, end - i));
        } else {
            ++i;
            continue;
        }
        // A one-character run skips the character after it as well.
        i = end - i == 1 ? i + 2 : end;
    }
    return p;
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

template <class T>
int Order(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

int32_t CompareBelegnummer(const char* a, const char* b)
{
    if (!a || !b) return -1;
    if (equalsNoCase(a, b)) return 0;
    const ParsedBelegnummer pa = Parse(a);
    const ParsedBelegnummer pb = Parse(b);
    const bool lettersA = !pa.letters.empty();
    const bool lettersB = !pb.letters.empty();
    // The parts order as (no letters before letters, first number, letters
    // ignoring case, second number where letters are present); this is the
    // specified order written as one key, so it is transitive.
    if (int o = Order(lettersA, lettersB)) return o;
    if (int o = Order(pa.first, pb.first)) return o;
    if (int o = Sign(compareNoCase(pa.letters, pb.letters))) return o;
    // Pairs the parts leave unordered ("2007-1", "2007-2"; "1a", "1b") get
    // a stable order: the second number, then the text.
    if (int o = Order(pa.second, pb.second)) return o;
    if (int o = Sign(compareNoCase(a, b))) return o;
    return Sign(std::strcmp(a, b));
}

} // namespace zlv
