/*
 * Decodes the bytes of the administration file and of the booking file into a number, a year and
 * raw booking strings. One Cursor walks the booking data from behind the header: ReadDatevBookings
 * takes the sign and the amount of a record, then ParseFields goes on with the same cursor and
 * leaves it behind the closing "y". A record joins the result only when it reached that "y" and no
 * digit run was too long.
 */
#include "zelvaro/reports/exchange/datev_reader.h"

#include <cstdio>

#include "platform/cp1252_literal.h"
#include "zelvaro/base/mystring.h"
#include "zelvaro/reports/exchange/datev_format.h"

namespace zelvaro::exchange {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the data; the end of the data reads as the end mark.
class Cursor {
public:
    // The start is held to the data's size, so data shorter than the header gives a cursor that is
    // at its end at once.
    explicit Cursor(std::string_view data, size_t at) : data_(data), at_(at < data.size() ? at : data.size()) {}

    bool AtEnd() const { return at_ >= data_.size(); }
    // The byte at the cursor, the end mark 0xFF behind the data.
    unsigned char Peek() const { return AtEnd() ? 0xFF : static_cast<unsigned char>(data_[at_]); }
    // At the end this returns 0xFF without moving, so a record cut off by the end of the data
    // meets an unknown code and the field loop finishes.
    unsigned char Take()
    {
        const unsigned char c = Peek();
        if (!AtEnd()) ++at_;
        return c;
    }
    // May be empty. The cursor stays on the first byte that is no digit, which is read next as a
    // field code.
    std::string_view Digits()
    {
        const size_t start = at_;
        while (!AtEnd() && IsDigit(data_[at_])) ++at_;
        return data_.substr(start, at_ - start);
    }
    std::string_view Text()
    {
        const size_t start = at_;
        while (!AtEnd() && data_[at_] != '\x1C') ++at_;
        const std::string_view text = data_.substr(start, at_ - start);
        // Steps over the 0x1C, which would otherwise be taken as the next field code.
        if (!AtEnd()) ++at_;
        return text;
    }

private:
    // Only a view: the bytes must outlive the cursor and the texts it hands out.
    std::string_view data_;
    size_t at_;
};

std::string AmountText(std::string_view digits)
{
    // Whole cents keep the value exact: "12345" gives "123.45", "5" gives "0.05", no digits
    // "0.00". The caller lets at most 15 digits through, which fit the type.
    unsigned long long cents = 0;
    for (char c : digits) cents = cents * 10 + static_cast<unsigned long long>(c - '0');
    char text[48];
    std::snprintf(text, sizeof text, "%llu.%02llu", cents / 100, cents % 100);
    return text;
}

// ddmm or dmm and the year: "05.03.2024", "5.03.2024"; other lengths give
// no date.
std::string DateText(std::string_view digits, int year)
{
    if (digits.size() != 3 && digits.size() != 4) return {};
    // The last two digits are the month and the rest is the day, so "503" splits into "5" and
    // "03".
    const size_t dayLength = digits.size() - 2;
    return std::string(digits.substr(0, dayLength)) + "." + std::string(digits.substr(dayLength)) + "." +
           std::to_string(year);
}

enum class RecordEnd { Complete, Stop };

// The fields behind the amount up to "y". overflow is set when a digit run
// is longer than its field; the record still reads to its end.
RecordEnd ParseFields(Cursor& in, bool sollFirst, int year, DatevRawBooking& booking, bool& overflow)
{
    // Consumes the whole run even when it is too long, so that the next byte is a field code
    // again.
    auto digits = [&](size_t limit) {
        const std::string_view run = in.Digits();
        if (run.size() > limit) overflow = true;
        return std::string(run);
    };
    for (;;) {
        const unsigned char code = in.Take();
        switch (code) {
        case 0x00: break;
        case 0x1E: {
            mystring text(in.Text());
            text.OemToAnsi();
            booking.text = text.str();
            break;
        }
        // With "+" this account goes to the Haben side and "e" to the Soll side; any other sign
        // exchanges the two.
        case 'a': (sollFirst ? booking.haben : booking.soll) = digits(kDatevAccountDigits); break;
        case 'e': (sollFirst ? booking.soll : booking.haben) = digits(kDatevAccountDigits); break;
        case 'd': {
            const std::string run = digits(kDatevDateDigits);
            booking.date = DateText(run, year);
            break;
        }
        case 'l': {
            const std::string key = digits(kDatevKeyDigits);
            // An "l" without digits leaves the key as it was.
            if (!key.empty()) booking.taxKey = key;
            break;
        }
        // The digits have to be consumed although nobody uses them; left in place they would be
        // read as codes and stop the reading.
        case 'h': case 'j': case 'k': case 'm': case 'n': in.Digits(); break;
        case 0xBD: booking.receipt = std::string(in.Text()); break;
        case 0xB3: case 0xB4: case 0xB7: case 0xBA: case 0xBB: case 0xBC: case 0xBE: in.Text(); break;
        case 0xB8:
            in.Text();
            in.Take();
            break;
        case 'y': return RecordEnd::Complete;
        default: return RecordEnd::Stop;
        }
    }
}

} // namespace

bool ReadDatevAdministration(std::string_view bytes, DatevAdministration& out, std::string& error)
{
    if (bytes.size() != kDatevAdministrationSize) {
        error = "Ungültiges Dateiformat."_cp1252;
        return false;
    }
    // The offsets below count from byte 128, so the number lies in bytes 129 to 133 and the year
    // in 164 and 165.
    const std::string_view record = bytes.substr(128);
    const std::string_view number = record.substr(1, 5);
    const std::string_view year = record.substr(36, 2);
    for (char c : number)
        if (!IsDigit(c)) {
            error = "Ungültiges Dateiformat."_cp1252;
            return false;
        }
    for (char c : year)
        if (!IsDigit(c)) {
            error = "Ungültiges Dateiformat."_cp1252;
            return false;
        }
    // out is written only after both checks, so a refused file leaves it untouched.
    out.dataFileNumber = 0;
    for (char c : number) out.dataFileNumber = out.dataFileNumber * 10 + (c - '0');
    out.year = 2000 + (year[0] - '0') * 10 + (year[1] - '0');
    return true;
}

std::string DatevDataFileName(int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "ED%.05d", number);
    return name;
}

bool IsDatevDataLength(size_t length) { return length > 0 && length % kDatevBlockSize == 0; }

DatevReadResult ReadDatevBookings(std::string_view data, int year)
{
    DatevReadResult result;
    Cursor in(data, kDatevHeaderSize);
    for (;;) {
        while (!in.AtEnd() && in.Peek() == 0x00) in.Take();
        const unsigned char first = in.Peek();
        if (first == 0xFF || first == 'x' || first == 'w') break;
        const bool sollFirst = in.Take() == '+';
        bool overflow = false;
        DatevRawBooking booking;
        const std::string_view amount = in.Digits();
        // Too long an amount is not converted, but its fields are still parsed to find where the
        // next record starts.
        if (amount.size() > kDatevAmountDigits) overflow = true;
        else booking.amount = AmountText(amount);
        if (ParseFields(in, sollFirst, year, booking, overflow) == RecordEnd::Stop) {
            result.stopped = true;
            break;
        }
        if (overflow) {
            ++result.dropped;
            continue;
        }
        result.bookings.push_back(std::move(booking));
    }
    return result;
}

} // namespace zelvaro::exchange
