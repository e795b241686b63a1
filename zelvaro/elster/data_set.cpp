/*
 * Parses a tax data set from two byte blocks, the data file and a separate header, and gathers
 * messages on what breaks the expected layout. ReadDataSet reads the header, then record 1, the
 * variable-length record 2 and the trailer. The readers share one DataSetContents, which they
 * fill, and one Errors, whose text becomes the result. A wrong field adds a message and reading
 * goes on; a broken length in the file stops it, since later positions depend on it. PreviewAmount
 * stands apart and formats one value for display.
 */
#include "zelvaro/elster/data_set.h"

#include "platform/cp1252_literal.h"

#include <algorithm>
#include <cstdlib>

namespace zelvaro::elster {

namespace {

// kHead2 is the part of record 2 before its length digits; kLength2 covers those four digits and
// the "00" after them. The other sizes include the closing CR LF.
constexpr std::size_t kRecord1 = 998, kHead2 = 29, kLength2 = 6, kRecord3 = 148, kHeader = 2667;

bool Digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Blanks(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A signed whole number: an optional "-" and digits.
bool SignedNumber(std::string_view text)
{
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    return Digits(text);
}

// A field of the signed kind: "-" or a digit first, digits after.
bool SignedField(std::string_view text) { return !text.empty() && (text[0] == '-' || Digits(text.substr(0, 1))) && Digits(text.substr(1)); }

// Needs at least one character, as text[0] is read unchecked. Drops padding zeros so that texts of
// different width compare equal: "-000000001250" gives "-1250", and zeros alone give "0", with or
// without a minus.
std::string SignedFieldValue(std::string_view text)
{
    const bool negative = text[0] == '-';
    std::string digits(text.substr(negative ? 1 : 0));
    const auto first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    return negative && digits != "0" ? "-" + digits : digits;
}

bool ValidDate(std::string_view text)
{
    if (text.size() != 8 || !Digits(text)) return false;
    const int month = std::atoi(std::string(text.substr(4, 2)).c_str()), day = std::atoi(std::string(text.substr(6, 2)).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool ValidPeriod(const std::string& code)
{
    if (code.size() != 2 || !Digits(code)) return false;
    const int n = std::atoi(code.c_str());
    return (n >= 1 && n <= 12) || (n >= 41 && n <= 44);
}

// Collects one message per line; an empty text_ at the end means no check failed.
class Errors {
public:
    void Add(const std::string& text) { text_ += text + "\n"; }
    void Expect(bool ok, const std::string& text)
    {
        if (!ok) Add(text);
    }
    std::string text_;
};

// Needs the full 998 bytes that ReadDataSet cuts out, as the offsets are fixed. They count from 0
// while the messages count from 1: offset 253 is "Stelle 254".
void ReadRecord1(std::string_view r, DataSetContents& c, Errors& e)
{
    e.Expect(r.substr(0, 1) == "1", "Satz 1: Satzart ist nicht \"1\".");
    e.Expect(r.substr(1, 8) == "00000000" && r.substr(9, 6) == "000000", "Satz 1: Vorlauffelder sind nicht leer.");
    c.companyName = Trimmed(r.substr(15, 45));
    c.companyStreet = Trimmed(r.substr(60, 30));
    c.companyPostcode = Trimmed(r.substr(90, 12));
    c.companyTown = Trimmed(r.substr(102, 30));
    c.officeName = Trimmed(r.substr(132, 45));
    c.officeStreet = Trimmed(r.substr(177, 30));
    c.officePostcode = std::string(r.substr(207, 5));
    c.officeTown = Trimmed(r.substr(212, 30));
    e.Expect(Digits(c.officePostcode), "Satz 1: Postleitzahl des Finanzamts ist nicht numerisch.");
    e.Expect(r.substr(242, 3) == "UST", "Satz 1: Kennung \"UST\" fehlt.");
    c.created = std::string(r.substr(245, 8));
    e.Expect(ValidDate(c.created), "Satz 1: Erstellungsdatum ist ungültig."_cp1252);
    e.Expect(r.substr(253, 9) == "000000000", "Satz 1: Felder ab Stelle 254 sind nicht \"0\".");
    const std::string_view counter = r.substr(262, 4);
    e.Expect(Digits(counter), "Satz 1: Zähler ist nicht numerisch."_cp1252);
    c.counter = Digits(counter) ? std::atoi(std::string(counter).c_str()) : 0;
    e.Expect(r.substr(266, 2) == "02", "Satz 1: Version ist nicht \"02\".");
    e.Expect(Blanks(r.substr(268, 728)), "Satz 1: Reserve ist nicht leer.");
    e.Expect(r.substr(996, 2) == "\r\n", "Satz 1: Satzende fehlt.");
}

// Record "2" from its start; the bytes it takes (0 when it cannot be read).
std::size_t ReadRecord2(std::string_view r, DataSetContents& c, Errors& e)
{
    if (r.size() < kHead2 + kLength2 + 2) {
        e.Add("Satz 2: Der Satz ist unvollständig."_cp1252);
        return 0;
    }
    e.Expect(r.substr(0, 1) == "2", "Satz 2: Satzart ist nicht \"2\".");
    e.Expect(r.substr(1, 6) == "000001" && r.substr(7, 2) == "11", "Satz 2: Kopffelder sind ungültig."_cp1252);
    c.elsterNumber = std::string(r.substr(9, 13));
    e.Expect(Digits(c.elsterNumber), "Satz 2: Die Steuernummer hat nicht 13 Ziffern.");
    e.Expect(r.substr(22, 2) == "58", "Satz 2: Vordruckart ist nicht \"58\".");
    c.year = std::string(r.substr(24, 2));
    e.Expect(Digits(c.year), "Satz 2: Das Jahr ist nicht numerisch.");
    c.periodCode = std::string(r.substr(26, 2));
    e.Expect(ValidPeriod(c.periodCode), "Satz 2: Der Zeitraum \"" + c.periodCode + "\" ist kein Monat und kein Quartal.");
    e.Expect(r.substr(28, 1) == "1", "Satz 2: Kennung an Stelle 29 ist nicht \"1\".");
    const std::string_view length = r.substr(29, 4);
    e.Expect(r.substr(33, 2) == "00", "Satz 2: Kennung an Stelle 34 ist nicht \"00\".");
    if (!Digits(length)) {
        e.Add("Satz 2: Die Satzlänge ist nicht numerisch."_cp1252);
        return 0;
    }
    const std::size_t declared = static_cast<std::size_t>(std::atoi(std::string(length).c_str()));
    // The length counts from offset 29, with its own 6 bytes but without the line end. A record
    // whose only field is "08831250" declares 14, so end is 43 and 45 bytes must be there. Less
    // than 6 would put end before the first field.
    if (declared < kLength2 || kHead2 + declared + 2 > r.size()) {
        e.Add("Satz 2: Die Satzlänge passt nicht zur Datei."_cp1252);
        return 0;
    }
    std::size_t at = kHead2 + kLength2;
    const std::size_t end = kHead2 + declared;
    while (at < end) {
        if (end - at < 4 || !Digits(r.substr(at, 2)) || !Digits(r.substr(at + 2, 2))) {
            e.Add("Satz 2: Ein Kennzahlfeld ist ungültig."_cp1252);
            return 0;
        }
        const std::size_t size = static_cast<std::size_t>(std::atoi(std::string(r.substr(at, 2)).c_str()));
        // The size includes the four digits in front, so 5 means a one-character value: "08831250"
        // has size 8, Kennzahl 83 and value "1250". The lower bound also keeps the loop moving, as
        // a size of 0 would leave the position unchanged.
        if (size < 5 || size > end - at) {
            e.Add("Satz 2: Die Länge eines Kennzahlfelds passt nicht."_cp1252);
            return 0;
        }
        const std::string kennzahl(r.substr(at + 2, 2));
        const std::string value(r.substr(at + 4, size - 4));
        // Kennzahl 09 may hold something other than a number, so its value is not tested.
        if (kennzahl != "09")
            e.Expect(SignedNumber(value), "Satz 2: Der Wert der Kennzahl " + kennzahl + " ist keine Zahl.");
        // A repeat is reported yet still stored, and Value returns the first. Entries from an
        // earlier read would count too, so ReadDataSet empties contents beforehand.
        const bool twice = std::any_of(c.entries.begin(), c.entries.end(), [&](const auto& p) { return p.first == kennzahl; });
        e.Expect(!twice, "Satz 2: Die Kennzahl " + kennzahl + " steht mehrfach im Satz.");
        c.entries.emplace_back(kennzahl, value);
        at += size;
    }
    e.Expect(r.substr(end, 2) == "\r\n", "Satz 2: Satzende fehlt.");
    // Includes the line end, so the trailer starts right after these bytes. Success gives at least
    // 37, which leaves 0 free for failure.
    return end + 2;
}

void ReadRecord3(std::string_view r, DataSetContents& c, Errors& e)
{
    e.Expect(r.substr(0, 1) == "3", "Satz 3: Satzart ist nicht \"3\".");
    e.Expect(r.substr(1, 6) == "000003" && r.substr(7, 6) == "000001" && r.substr(13, 12) == "000000000000",
             "Satz 3: Zählfelder sind ungültig."_cp1252);
    const std::string_view total = r.substr(25, 13);
    // The field holds 13 digits, or a minus and 12. On a bad number total stays empty, which makes
    // ReadDataSet skip the comparison with Kennzahl 83.
    if (SignedField(total)) c.total = SignedFieldValue(total);
    else e.Add("Satz 3: Die Summe ist keine Zahl.");
    e.Expect(r.substr(38, 13) == "0000000000000", "Satz 3: Feld an Stelle 39 ist nicht \"0\".");
    e.Expect(Blanks(r.substr(51, 95)), "Satz 3: Reserve ist nicht leer.");
    e.Expect(r.substr(146, 2) == "\r\n", "Satz 3: Satzende fehlt.");
}

void ReadHeader(std::string_view v, DataSetContents& c, Errors& e)
{
    // The fixed offsets below need the full size. After this return landCode is empty, so
    // ReadDataSet skips its comparison with the tax number.
    if (v.size() != kHeader) {
        e.Add("Vorsatz: Der Vorsatz hat nicht 2667 Zeichen.");
        return;
    }
    e.Expect(v.substr(0, 1) == "V" && v.substr(1, 4) == "0004", "Vorsatz: Satzart ist ungültig."_cp1252);
    c.landCode = std::string(v.substr(5, 2));
    e.Expect(Digits(c.landCode) && v.substr(7, 2) == "  ", "Vorsatz: Die Landesnummer ist ungültig."_cp1252);
    e.Expect(Blanks(v.substr(9, 36)), "Vorsatz: Feld an Stelle 10 ist nicht leer.");
    e.Expect(v.substr(45, 2) == "UV" && v.substr(47, 8) == "EDS-V   " && v.substr(55, 4) == "0001",
             "Vorsatz: Verfahrenskennung ist ungültig."_cp1252);
    c.headerDate = std::string(v.substr(68, 8));
    c.headerTime = std::string(v.substr(76, 6));
    e.Expect(ValidDate(c.headerDate) && Digits(c.headerTime), "Vorsatz: Datum oder Uhrzeit ist ungültig."_cp1252);
    c.producer = std::string(v.substr(82, 5));
    e.Expect(Digits(c.producer), "Vorsatz: Die Herstellernummer ist nicht numerisch.");
    e.Expect(Digits(v.substr(162, 5)), "Vorsatz: Die Postleitzahl ist nicht numerisch.");
    c.testNumber = std::string(v.substr(256, 9));
    e.Expect(Digits(c.testNumber), "Vorsatz: Die Testmerker-Nummer ist nicht numerisch.");
    c.sender = Trimmed(v.substr(275, 80));
    e.Expect(Blanks(v.substr(355, 2310)), "Vorsatz: Reserve ist nicht leer.");
    e.Expect(v.substr(2665, 2) == "\r\n", "Vorsatz: Satzende fehlt.");
}

} // namespace

std::string DataSetContents::Value(const std::string& kennzahl) const
{
    for (const auto& [k, v] : entries)
        if (k == kennzahl) return v;
    return {};
}

std::string ReadDataSet(std::string_view file, std::string_view header, DataSetContents& contents)
{
    contents = {};
    Errors e;
    ReadHeader(header, contents, e);
    // The least is 1183 bytes, with no fields in record 2. For a smaller file the unsigned
    // subtraction below could wrap around.
    if (file.size() < kRecord1 + kHead2 + kLength2 + 2 + kRecord3) {
        e.Add("Die Datensatz-Datei ist unvollständig."_cp1252);
        return e.text_;
    }
    ReadRecord1(file.substr(0, kRecord1), contents, e);
    // The last 148 bytes are held back, so a length in record 2 that would reach into the trailer
    // is rejected there.
    const std::size_t used = ReadRecord2(file.substr(kRecord1, file.size() - kRecord1 - kRecord3), contents, e);
    if (used == 0) return e.text_;
    const std::string_view rest = file.substr(kRecord1 + used);
    // More than 148 bytes are left over when record 2 declares less than the file holds between
    // record 1 and the trailer.
    if (rest.size() != kRecord3) {
        e.Add("Satz 3: Der Satz hat nicht 148 Zeichen.");
        return e.text_;
    }
    ReadRecord3(rest, contents, e);
    if (!contents.landCode.empty() && contents.elsterNumber.size() == 13)
        e.Expect(contents.elsterNumber.substr(0, 2) == contents.landCode,
                 "Vorsatz: Die Landesnummer passt nicht zur Steuernummer.");
    // A missing Kennzahl 83 counts as "0". Both sides lose their padding first, so "0000000001250"
    // in the trailer matches "1250" in the entry.
    const std::string k83 = contents.Value("83");
    const std::string total83 = k83.empty() ? "0" : SignedFieldValue(k83);
    e.Expect(contents.total.empty() || contents.total == total83, "Satz 3: Die Summe weicht von Kennzahl 83 ab.");
    return e.text_;
}

std::string PreviewAmount(const std::string& value, bool cents)
{
    if (!SignedNumber(value)) return value;
    const bool negative = value[0] == '-';
    std::string digits = value.substr(negative ? 1 : 0);
    std::string fraction;
    // Padding to three digits leaves at least one before the comma: "5" becomes "005" and ends as
    // "0,05".
    if (cents) {
        while (digits.size() < 3) digits.insert(0, "0");
        fraction = "," + digits.substr(digits.size() - 2);
        digits.resize(digits.size() - 2);
    }
    // For zeros alone find_first_not_of gives npos, and min then keeps the last digit.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Works from the right so that positions still to come do not shift: "1234567" gets a dot at
    // 4, then at 1, giving "1.234.567". The index is signed so it can fall below zero.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ".");
    return (negative ? "-" : "") + digits + fraction;
}

} // namespace zelvaro::elster
