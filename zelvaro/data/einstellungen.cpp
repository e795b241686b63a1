#include "zelvaro/data/einstellungen.h"

#include <langinfo.h>

#include <cstdint>
#include <cstdlib>

#include "zelvaro/data/korvax_api.h"

namespace zlv {

namespace {

// Digits with at most one point read without the C library when the result
// is sure to be the same: the digits form a whole number below 2^53 and the
// fraction has at most 22 digits, so the number and the power of ten are
// both exact and one division rounds as the library's conversion does. The
// library reads by the process locale's decimal point, so this holds only
// while that is the point.
bool ReadPlainNumber(const char* p, const char* end, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    uint64_t whole = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        if (++digits > 15) return false;
        whole = whole * 10 + static_cast<uint64_t>(*p - '0');
        if (point) ++fraction;
    }
    if (digits == 0) {
        value = 0;
        return true;
    }
    const char* radix = nl_langinfo(RADIXCHAR);
    if (!radix || radix[0] != '.' || radix[1] != 0) return false;
    value = static_cast<double>(whole) / kPowers[fraction];
    if (negative) value = -value;
    return true;
}

} // namespace

double ReadNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    double fast = 0;
    if (ReadPlainNumber(text.data() + i, text.data() + text.size(), fast)) return fast;
    std::string plain;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        plain += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        plain += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            plain += text[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    return std::strtod(plain.c_str(), nullptr);
}

long ReadInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // A sign and up to 18 digits read here as strtol reads them; anything
    // else (more digits, other blanks) is left to it.
    size_t j = i < text.size() && (text[i] == '-' || text[i] == '+') ? i + 1 : i;
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        long value = 0;
        const size_t first = j;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9' && j - first < 18; ++j) value = value * 10 + (text[j] - '0');
        if (j == text.size() || text[j] < '0' || text[j] > '9') return text[i] == '-' ? -value : value;
    }
    return std::strtol(text.c_str() + i, nullptr, 10);
}

bool ReadsAsOne(const std::string& text) { return ReadNumber(text) == 1.0; }

} // namespace zlv

CEinstellungen::CEinstellungen()
{
    texts_[KONTONUMMERN_IM_BUCHUNGSDIALOG] = "1";
    texts_[BUCHUNGSTEXTE_ERFORDERLICH] = "1";
    texts_[FLAGS] = "65";
    texts_[NUTZEBUCHUNGSNUMMERN] = "1";
    texts_[DATEV_BERATERNUMMER] = "1";
    texts_[36] = "Berater";
    texts_[37] = "1";
    texts_[38] = "XY";
    texts_[39] = "1";
    texts_[40] = "1";
    texts_[KONTENVERSION] = "0";
    texts_[BELEGNUMMERN_ERFORDERLICH] = "0";
}

int CEinstellungen::GetWirtschaftsjahr() const { return static_cast<int>(zlv::ReadInteger(texts_[WIRTSCHAFTSJAHR])); }

int CEinstellungen::GetKontenversion() const { return static_cast<int>(zlv::ReadInteger(texts_[KONTENVERSION])); }

void CEinstellungen::Read(KORVAX_DB table)
{
    const int32_t id = theKorvaxApi.Seek(table, -3, nullptr);
    for (int i = 0; i < kFieldCount; ++i) {
        const char* value = id >= 0 ? theKorvaxApi.GetData(table, i, id, 1, 0) : nullptr;
        texts_[static_cast<size_t>(i)] = value ? value : "";
    }
}

void CEinstellungen::Write(KORVAX_DB table) const
{
    const int32_t id = theKorvaxApi.Seek(table, -3, nullptr);
    if (id < 0) return;
    for (int i = 1; i < kFieldCount; ++i)
        theKorvaxApi.SetData(table, i, texts_[static_cast<size_t>(i)].c_str(), id, 0, nullptr, nullptr);
}

bool CEinstellungen::IsUeberschussrechnung() const { return zlv::ReadsAsOne(texts_[UEBERSCHUSSRECHNUNG]); }
bool CEinstellungen::UseKontonummern() const { return zlv::ReadsAsOne(texts_[KONTONUMMERN_IM_BUCHUNGSDIALOG]); }
bool CEinstellungen::BuchungstexteErforderlich() const { return zlv::ReadsAsOne(texts_[BUCHUNGSTEXTE_ERFORDERLICH]); }
bool CEinstellungen::UseBuchungsnummern() const { return zlv::ReadsAsOne(texts_[NUTZEBUCHUNGSNUMMERN]); }
bool CEinstellungen::BelegnummernErforderlich() const { return zlv::ReadsAsOne(texts_[BELEGNUMMERN_ERFORDERLICH]); }
