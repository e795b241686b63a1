/*
 * Builds the bytes of the DATEV data file and administration file in memory. A header has to pass
 * DatevHeaderProblem first, because the fixed-width fields rely on its ranges. DatevHeaderRecord
 * then starts a DatevDataWriter, DatevBookingType and DatevTaxKey settle the key of a booking, and
 * DatevRecordBytes makes the bytes that the writer appends. The administration file comes last, as
 * it needs the block count of the finished data.
 */
#include "zelvaro/reports/exchange/datev_format.h"

#include "platform/cp1252_literal.h"

#include <algorithm>
#include <cstdio>

namespace zelvaro::exchange {

namespace {

constexpr char kVersion[] = "1,4,4,-ZLV";

// printf into a string; every caller's values are range-checked, so the
// result has the width the layout wants.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, args...);
    // snprintf returns the length it would have needed, so the result is capped at the 63
    // characters that fit. An error gives an empty string.
    return std::string(text, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

// Two digits for each part: 5 March 2024 becomes "050324". The year fits only because ValidDay
// limits it to 2000..2099.
std::string Date6(const DatevDay& day)
{
    return Format("%.02d%.02d%.02d", day.day, day.month, day.year - 2000);
}

// Cuts or fills to exactly width bytes: with width 2, "ABC" becomes "AB" and "A" becomes "A" and a
// blank.
std::string Padded(std::string_view text, size_t width)
{
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// Negative values are refused too, since a minus sign would make the fixed-width field one
// character longer.
bool InRange(long value, long high) { return value >= 0 && value <= high; }

bool ValidDay(const DatevDay& day)
{
    return day.year >= 2000 && day.year <= 2099 && day.month >= 1 && day.month <= 12 && day.day >= 1 &&
           day.day <= 31;
}

} // namespace

// An unsuitable carrier number is limited instead of refused, so DatevHeaderProblem does not test
// it: 1000 becomes 999 and -5 becomes 0. Both files go through here and therefore carry the same
// number.
long DatevCarrier(long carrier) { return std::clamp(carrier, 0L, 999L); }

std::string DatevHeaderProblem(const DatevHeader& header)
{
    if (!InRange(header.adviser, 9999999))
        return "Die Beraternummer muss zwischen 0 und 9999999 liegen.";
    if (!InRange(header.client, 99999))
        return "Die Mandantennummer muss zwischen 0 und 99999 liegen.";
    if (!InRange(header.accounting, 9999))
        return "Die Abrechnungsnummer muss zwischen 0 und 9999 liegen.";
    if (!ValidDay(header.start) || !ValidDay(header.end))
        return "Der Zeitraum muss in den Jahren 2000 bis 2099 liegen.";
    // The booking records carry day and month only; the reader takes the
    // year of the start date for all of them.
    if (header.start.year != header.end.year)
        return "Der DATEV-Export ist nur für einen Zeitraum innerhalb eines Kalenderjahres möglich."_cp1252;
    return {};
}

std::string DatevHeaderRecord(const DatevHeader& header)
{
    // The literal is split because a hex escape takes every hex digit that follows; written
    // together, "\x181" would be read as one escape.
    std::string out = "\x1D\x18" "1";
    out += Format("%-3ld", DatevCarrier(header.carrier));
    out += "11";
    out += Padded(header.abbreviation, 2);
    // The precision fills with leading zeros: adviser 1234 becomes "0001234". A field of another
    // width would shift all that follow.
    out += Format("%.07ld", header.adviser);
    out += Format("%.05ld", header.client);
    out += Format("%.04ld", header.accounting);
    out += Format("%.02d", header.start.year - 2000);
    out += Date6(header.start);
    out += Date6(header.end);
    out += "001";
    out += std::string(4 + 16 + 16, ' ');
    out += "y";
    out += '\xB5';
    out += kVersion;
    out += '\x1C';
    out += "y";
    return out;
}

// The block count is not checked here. Above 99999 it would take six digits and lengthen the
// record, so WriteDatevExport refuses such data before the call.
std::string DatevAdministrationFile(const DatevHeader& header, long blocks)
{
    std::string out = Format("%-3ld", DatevCarrier(header.carrier));
    out += "   ";
    out += Format("%.07ld", header.adviser);
    out += Padded(header.adviserName, 9);
    out += " ";
    out += "00001";
    out += "00001";
    out += std::string(95, ' ');

    out += "V";
    out += "00001";
    out += "11";
    out += Padded(header.abbreviation, 2);
    out += Format("%.07ld", header.adviser);
    out += Format("%.05ld", header.client);
    out += Format("%.04ld", header.accounting);
    out += Format("%.02d", header.start.year - 2000);
    out += "0000";
    out += Date6(header.start);
    out += Date6(header.end);
    out += "001";
    out += "    ";
    out += Format("%.05ld", blocks);
    out += "001";
    out += " ";
    out += "1";
    out += Padded(kVersion, 14);
    out += std::string(53, ' ');
    return out;
}

// Expects one byte per character, as in CP1252. "Büro-Möbel (2)" becomes "Buero-Moebel 2". Control
// codes are dropped as well, so a text cannot contain the 0x1C that ends its field.
std::string DatevCleanText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The cast matters where char is signed: 0xF6 would be negative there and match no case.
        switch (static_cast<unsigned char>(c)) {
        case 0xF6: out += "oe"; continue;
        case 0xE4: out += "ae"; continue;
        case 0xFC: out += "ue"; continue;
        case 0xC4: out += "Ae"; continue;
        case 0xD6: out += "Oe"; continue;
        case 0xDC: out += "Ue"; continue;
        case 0xDF: out += "ss"; continue;
        default: break;
        }
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '$' || c == '%' || c == '&' || c == '*' || c == '+' || c == '-' || c == '/';
        if (keep) out += c;
    }
    return out;
}

std::string DatevRecordBytes(const DatevRecord& record)
{
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose absolute value
    // has no signed counterpart.
    const uint64_t magnitude = record.grossCents < 0 ? 0 - static_cast<uint64_t>(record.grossCents)
                                                     : static_cast<uint64_t>(record.grossCents);
    std::string out = "+" + std::to_string(magnitude);
    // An amount of -119.00 with key "3" is written "+11900l23", and without a key "+11900l20".
    if (record.grossCents < 0)
        out += std::string("l") + kDatevGeneralReversal + (record.taxKey.empty() ? "0" : record.taxKey);
    else if (!record.taxKey.empty())
        out += "l" + record.taxKey;
    out += "a" + std::to_string(record.haben);
    // Cut after cleaning, because spelt-out umlauts make the text longer. A receipt that is empty
    // after cleaning, or just "0", gets no field.
    const std::string receipt = DatevCleanText(record.receipt).substr(0, 12);
    if (!receipt.empty() && receipt != "0") {
        out += '\xBD';
        out += receipt;
        out += '\x1C';
    }
    out += "d" + Format("%.02d%.02d", record.day, record.month);
    out += "e" + std::to_string(record.soll);
    const std::string text = DatevCleanText(record.text).substr(0, 30);
    if (!text.empty()) {
        out += '\x1E';
        out += text;
        out += '\x1C';
    }
    out += '\xB3';
    out += "EUR";
    out += '\x1C';
    out += "y";
    return out;
}

// The sign goes into the letter: -2500 gives "w2500yz", and zero gives "x0yz".
std::string DatevTotalBytes(int64_t totalCents)
{
    const uint64_t magnitude =
        totalCents < 0 ? 0 - static_cast<uint64_t>(totalCents) : static_cast<uint64_t>(totalCents);
    return (totalCents >= 0 ? "x" : "w") + std::to_string(magnitude) + "y" + "z";
}

int DatevBookingType(const std::string& habenType, const std::string& sollType, int64_t ustHabenCents,
                     int64_t ustSollCents)
{
    // The Haben account decides before the Soll account, and the tax amounts count only when
    // neither type is "0" or "1". Haben "0" with Soll "1" is therefore 0.
    if (habenType == "0") return 0;
    if (habenType == "1") return 1;
    if (sollType == "0") return 0;
    if (sollType == "1") return 1;
    if (ustHabenCents != 0) return 0;
    if (ustSollCents != 0) return 1;
    return 2;
}

std::string DatevTaxKey(long percent, int type, long haben, long soll, bool automatic)
{
    if (automatic) return {};
    const char* income = nullptr;
    const char* expense = nullptr;
    if (percent == 7) {
        income = "2";
        expense = "8";
    } else if (percent == 16 || percent == 19) {
        income = "3";
        expense = "9";
    } else {
        return {};
    }
    std::string key;
    if (type == 0) key = income;
    // Runs second so that it overrides the income key. At 19 % and type 0, accounts 8400 and 1200
    // give "3", but 8400 and 980 give "9". Type 2 with both numbers from 1000 up leaves the key
    // empty.
    if (type == 1 || haben < 1000 || soll < 1000) key = expense;
    return key;
}

DatevDataWriter::DatevDataWriter(const std::string& header) : bytes_(header) {}

void DatevDataWriter::Append(const std::string& record)
{
    const size_t used = bytes_.size() % kDatevBlockSize;
    // With 200 bytes used, a record of 60 would reach 260, so 56 zero bytes are added and it
    // starts the next block. At a block boundary there is nothing to fill.
    if (used != 0 && used + record.size() > kDatevBlockLimit) bytes_.append(kDatevBlockSize - used, '\0');
    bytes_ += record;
}

const std::string& DatevDataWriter::Finish()
{
    // The flag keeps a second call from adding another block. Records have to be appended before
    // the first call, or they would land behind the padding.
    if (!finished_) {
        finished_ = true;
        const size_t used = bytes_.size() % kDatevBlockSize;
        bytes_.append(kDatevBlockSize - used, '\0');
    }
    return bytes_;
}

} // namespace zelvaro::exchange
