/*
 * Folds, orders and converts Windows-1252 bytes without consulting the locale. One set of
 * 256-entry tables, computed at compile time, feeds the case functions and the comparisons. The
 * orders build on each other: compareText breaks the ties of compareNoCase by case, and
 * compareWordSort runs compareText on texts stripped of hyphens and apostrophes. The UTF-8
 * conversions don't use these tables; they code the bit patterns by hand and look up bytes 0x80 to
 * 0x9F in kHigh.
 */
#include "platform/text.h"
#include "platform/cp1252_literal.h"
#include "platform/text_order.h"

#include <array>

namespace zlv {
namespace {

using cp1252_literal::kHigh;

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> primary{};  // base letter (upper case) or the byte itself
};

// Built by the compiler: a function-local static would cost a guard check
// on every character compared.
constexpr CaseTables makeTables()
{
    CaseTables t;
    // Start from the identity, so a byte without a case pair maps to itself in both directions.
    for (int i = 0; i < 256; ++i) {
        t.upper[i] = static_cast<unsigned char>(i);
        t.lower[i] = static_cast<unsigned char>(i);
    }
    auto pair = [&](int up, int low) {
        t.upper[low] = static_cast<unsigned char>(up);
        t.lower[up] = static_cast<unsigned char>(low);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    // In this block the lower-case letter is 32 above its capital: Ä 0xC4 gives ä 0xE4. 0xD7 is
    // the multiplication sign and 0xF7 the division sign, so they must not become a pair.
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) pair(c, c + 32);
    pair(0x8A, 0x9A);  // Š š
    pair(0x8C, 0x9C);  // Œ œ
    pair(0x8E, 0x9E);  // Ž ž
    pair(0x9F, 0xFF);  // Ÿ ÿ

    // Must follow the case pairs: primary starts as the finished upper table, and base() uses
    // lower to reach the small letter too. For Ä it sets both 0xC4 and 0xE4 to 'A'.
    for (int i = 0; i < 256; ++i) t.primary[i] = t.upper[i];
    auto base = [&](const char* letters, char baseLetter) {
        for (const char* p = letters; *p; ++p) {
            unsigned char up = static_cast<unsigned char>(*p);
            t.primary[up] = static_cast<unsigned char>(baseLetter);
            t.primary[t.lower[up]] = static_cast<unsigned char>(baseLetter);
        }
    };
    base("ÀÁÂÃÄÅÆ"_cp1252, 'A');
    base("Ç"_cp1252, 'C');
    base("Ð"_cp1252, 'D');
    base("ÈÉÊË"_cp1252, 'E');
    base("ƒ"_cp1252, 'F');
    base("ÌÍÎÏ"_cp1252, 'I');
    base("Ñ"_cp1252, 'N');
    base("ÒÓÔÕÖØŒ"_cp1252, 'O');
    // ß has no case pair, so lower gives ß itself and both writes in base() hit the same entry.
    base("Šß"_cp1252, 'S');
    base("Þ"_cp1252, 'T');
    base("ÙÚÛÜ"_cp1252, 'U');
    base("ÝŸ"_cp1252, 'Y');
    base("Ž"_cp1252, 'Z');
    return t;
}

constexpr CaseTables kTables = makeTables();

constexpr const CaseTables& tables() { return kTables; }

// Plain char may be signed; without this cast a byte such as 0xE4 would become a negative table
// index.
inline unsigned char u(char c) { return static_cast<unsigned char>(c); }

// Compares by table weight at the first differing position; if one text is a prefix of the other,
// the shorter sorts first.
int compareBy(std::string_view a, std::string_view b, const std::array<unsigned char, 256>& weight)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int wa = weight[u(a[i])];
        const int wb = weight[u(b[i])];
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Splits the code point into groups of six bits behind a lead byte that tells the length: ä, 0xE4,
// becomes 0xC3 0xA4. The caller must pass a valid code point, as nothing is checked here.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char toUpper1252(char c) { return static_cast<char>(tables().upper[u(c)]); }
char toLower1252(char c) { return static_cast<char>(tables().lower[u(c)]); }

std::string upper1252(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = toUpper1252(c);
    return out;
}

std::string lower1252(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = toLower1252(c);
    return out;
}

// The accent pass runs over the whole text only after the base letters tie. "Ärger" therefore
// sorts before "Arm" (G before M), while "Bar" and "Bär" tie at first and are then split by a
// against Ä.
int compareNoCase(std::string_view a, std::string_view b)
{
    if (int r = compareBy(a, b, tables().primary)) return r;
    return compareBy(a, b, tables().upper);
}

int compareText(std::string_view a, std::string_view b)
{
    if (int r = compareNoCase(a, b)) return r;
    // Same letters: lower case sorts before upper case at the first difference.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        // The texts have equal length and equal upper-case forms here, so at a differing byte one
        // is the small letter and the other its capital. "ab" gives -1 against "Ab".
        const bool aLower = toUpper1252(a[i]) != a[i];
        return aLower ? -1 : 1;
    }
    return 0;
}

int compareWordSort(std::string_view a, std::string_view b)
{
    constexpr std::string_view kIgnored = "-'";
    if (a.find_first_of(kIgnored) == std::string_view::npos && b.find_first_of(kIgnored) == std::string_view::npos)
        return compareText(a, b);
    const auto without = [&](std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (char c : text)
            if (kIgnored.find(c) == std::string_view::npos) out += c;
        return out;
    };
    // The second compare keeps the order total: "co-op" and "coop" tie once stripped, then '-'
    // (0x2D) against 'O' (0x4F) puts "co-op" first.
    if (int r = compareText(without(a), without(b))) return r;
    return compareText(a, b);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toUpper1252(a[i]) != toUpper1252(b[i])) return false;
    return true;
}

bool endsWithNoCase(std::string_view text, std::string_view ending)
{
    // The size test must come first, because the unsigned subtraction would wrap for a text
    // shorter than the ending.
    return text.size() >= ending.size() && equalsNoCase(text.substr(text.size() - ending.size()), ending);
}

char32_t codePointFromCp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

char cp1252FromCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // Only 0x80 to 0x9F differ from the code point numbers, so a search of 32 entries is enough:
    // U+20AC (€) is found at index 0 and gives byte 0x80.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

std::string utf8FromCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) appendUtf8(out, codePointFromCp1252(u(c)));
    return out;
}

bool isUtf8WithMultibyte(std::string_view text)
{
    bool multibyte = false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = u(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t cp = 0, minimum = 0;
        if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
        else return false;
        // i is below the size, so the subtraction can't wrap. With one byte left and extra 1 the
        // sequence is cut off; passing this test keeps the reads of i + j in range.
        if (extra >= text.size() - i) return false;   // cut off at the end
        for (size_t j = 1; j <= extra; ++j) {
            if ((u(text[i + j]) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (u(text[i + j]) & 0x3F);
        }
        // The bit patterns alone would let through overlong forms (0xC0 0x80 decodes to 0, below
        // the minimum 0x80), surrogates and values past the last code point.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        multibyte = true;
        i += extra + 1;
    }
    return multibyte;
}

std::string cp1252FromUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = u(text[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) { cp = lead; }
        else if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
        else { out += '?'; ++i; continue; }

        size_t j = 1;
        bool ok = true;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= text.size() || (u(text[i + j]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (u(text[i + j]) & 0x3F);
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += '?';
            // j is at least 1, so the loop always advances, and a byte that broke the sequence is
            // read again as a new lead: 0xE2 0x82 0x41 gives "?A".
            i += j;  // the lead and the continuation bytes seen so far
            continue;
        }
        out += cp1252FromCodePoint(cp);
        i += j;
    }
    return out;
}

} // namespace zlv
