#pragma once
// Reading DATEV KNE booking data in the layout of datev_format.h: the
// administration file "EV01" gives the data file's number and the year of
// the start date; the data file's booking records become raw bookings.
// Plain code on bytes, no engine calls (the fuzz target runs it alone).
//
// A booking record, as read from byte 93 on (zero bytes between records are
// skipped; "x"/"w" or the end of the data end the booking data):
//   sign ("+": the "e" account is the Soll side, anything else swaps),
//   amount digits (cents), then fields until "y":
//   0x00 nothing | 0x1E text (OEM code page) | "a" digits, counter account |
//   "d" digits, ddmm or dmm | "e" digits, account | "l" digits, tax key |
//   "h" "j" "k" "m" "n" digits, skipped | 0xBD text, receipt number |
//   0xB3 0xB4 0xB7 0xBA 0xBB 0xBC 0xBE text, skipped | 0xB8 text and one
//   byte, skipped. Texts end at 0x1C (consumed) or the end of the data.
// Any other code ends reading; that record is dropped, the ones before it
// stay. A digit run longer than its field can hold drops its record (the
// reading goes on behind it).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvaro::exchange {

struct DatevAdministration {
    int dataFileNumber = 0;
    int year = 0;           // 2000 + the start date's two year digits
};

// False, with the message, for a file that is not 256 bytes or whose data
// file number or start year is not made of digits.
bool ReadDatevAdministration(std::string_view bytes, DatevAdministration& out, std::string& error);

// "ED" and the number in five digits ("ED00001").
std::string DatevDataFileName(int number);

// True when a data file of that length can be read: a nonzero multiple of
// 256 that holds the header.
bool IsDatevDataLength(size_t length);

// One booking record as read. Texts are the program's 1252 bytes.
struct DatevRawBooking {
    std::string amount;     // BRUTTO_BETRAG, "%.02f" of the cents
    std::string soll;       // account numbers as read
    std::string haben;
    std::string date;       // BELEGDATUM, empty when the record has none
    std::string receipt;    // BELEGNUMMER
    std::string text;       // BUCHUNGSTEXT
    std::string taxKey;     // STEUERSCHLUESSEL; when set STEUERAUTOMATIK is "0"
};

struct DatevReadResult {
    std::vector<DatevRawBooking> bookings;
    int dropped = 0;        // records left out because a digit run overflowed
    bool stopped = false;   // reading ended at a code that is no field
};

// The booking records of a whole data file (the caller checked its length);
// year completes the receipt dates.
DatevReadResult ReadDatevBookings(std::string_view data, int year);

// Limits of the digit runs: a longer run drops its record.
inline constexpr size_t kDatevAmountDigits = 15;
inline constexpr size_t kDatevAccountDigits = 9;
inline constexpr size_t kDatevKeyDigits = 4;
inline constexpr size_t kDatevDateDigits = 4;

} // namespace zelvaro::exchange
