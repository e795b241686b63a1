#pragma once
// The DATEV KNE booking data as this program writes it: the data file
// "ED00001" (256-byte blocks) and the administration file "EV01". Plain
// byte building, no engine calls; the export (datev_export.h) fills the
// values from the company and the reader (datev_reader.h) takes the same
// layout apart.
//
// ED00001, first block, header record (93 bytes):
//   0x1D 0x18 "1" | carrier "%-3d" | "11" | abbreviation "%-2.2s" |
//   adviser "%.07d" | client "%.05d" | accounting "%.04d" | start year - 2000
//   "%.02d" | start ddmmyy | end ddmmyy | "001" | 4 + 16 + 16 blanks | "y" |
//   0xB5 "1,4,4,-ZLV" 0x1C | "y"
// Booking record:
//   "+"/"-" cents | ["l" key] | "a" Haben number | [0xBD receipt 0x1C] |
//   "d" ddmm | "e" Soll number | [0x1E text 0x1C] | 0xB3 "EUR" 0x1C | "y"
//   and behind the last one "x"/"w" total cents "y" "z" (the total is the
//   sum of the signed gross amounts).
// "+" books the "e" account in Soll, "-" in Haben. A negative amount (a
// credit note) keeps its sides: it is written "+" with the absolute amount
// and the general reversal digit "2" in front of its key ("20" without
// one), so that it is read back as a negative amount on the same sides.
// A record never crosses a block: one that would make the block longer than
// 250 bytes starts the next block, the rest being zero bytes. The file ends
// padded with zero bytes to a multiple of 256, a whole zero block when it
// already is one.
//
// EV01 (256 bytes): administration header (128) and record (128):
//   carrier "%-3d" | 3 blanks | adviser "%.07d" | adviser name "%-9.9s" |
//   blank | "00001" "00001" | 95 blanks
//   "V" "00001" "11" | abbreviation | adviser | client | accounting |
//   year - 2000 | "0000" | start ddmmyy | end ddmmyy | "001" | 4 blanks |
//   blocks "%.05d" | "001" | blank | "1" | "1,4,4,-ZLV" to 14 | 53 blanks

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvaro::exchange {

inline constexpr size_t kDatevBlockSize = 256;
inline constexpr size_t kDatevBlockLimit = 250;
inline constexpr size_t kDatevHeaderSize = 93;
inline constexpr size_t kDatevAdministrationSize = 256;

struct DatevDay {
    int day = 1, month = 1, year = 2000;
};

// The master data and range of one export, as numbers.
struct DatevHeader {
    long carrier = 1;           // data carrier number; limited to 0..999 when written
    std::string abbreviation;   // name abbreviation, 2 characters used
    long adviser = 0;           // adviser number, 7 digits
    std::string adviserName;    // 9 characters used
    long client = 0;            // client number, 5 digits
    long accounting = 0;        // accounting number, 4 digits
    DatevDay start, end;
};

// The carrier number as written: 0..999.
long DatevCarrier(long carrier);

// Why a header cannot be written (a number that does not fit its fixed
// width, a year outside 2000..2099, a range over two calendar years), in
// the words the user sees; empty when it can.
std::string DatevHeaderProblem(const DatevHeader& header);

// The 93-byte header record of the data file. The header must have no
// problem (DatevHeaderProblem).
std::string DatevHeaderRecord(const DatevHeader& header);

// The 256 bytes of "EV01" with the block count of the data file (at most
// 99999).
std::string DatevAdministrationFile(const DatevHeader& header, long blocks);

// Umlauts and "ß" spelt out, then only ASCII letters, digits, the blank and
// "$%&*+-/" kept.
std::string DatevCleanText(std::string_view text);

// One booking of the data file.
struct DatevRecord {
    int64_t grossCents = 0;
    std::string taxKey;         // empty: no key
    long haben = 0;             // saved Haben account number ("a")
    long soll = 0;              // saved Soll account number ("e")
    std::string receipt;        // BELEGNUMMER as stored
    std::string text;           // BUCHUNGSTEXT as stored
    int day = 1, month = 1;
};

// The bytes of a booking record (cleaning and cutting applied; a negative
// amount as a general reversal); with the total the closing "x"/"w" total
// "y" and "z" follow.
std::string DatevRecordBytes(const DatevRecord& record);
std::string DatevTotalBytes(int64_t totalCents);

// The booking's type from its saved account types (HABENKONTOTYP_SICHERUNG
// first): 0 "Einnahmen", 1 "Ausgaben", 2 neither. A booking between two
// other accounts that carries VAT takes the type of its tax: output tax on
// the Haben side 0, input tax on the Soll side 1.
int DatevBookingType(const std::string& habenType, const std::string& sollType, int64_t ustHabenCents,
                     int64_t ustSollCents);

// The key digit of a general reversal, put in front of the tax key.
inline constexpr char kDatevGeneralReversal = '2';

// The DATEV tax key of a booking: none (empty) with the automatic flag on
// either account; at 7 % "2" for type 0 and "8" for type 1 or an account
// number below 1000 (that rule wins); at 16 or 19 % "3" and "9"; none for
// other rates.
std::string DatevTaxKey(long percent, int type, long haben, long soll, bool automatic);

// The data file built block by block.
class DatevDataWriter {
public:
    explicit DatevDataWriter(const std::string& header);
    // Appends a record, starting the next block when it would pass the
    // block limit.
    void Append(const std::string& record);
    // Pads to the block boundary (a zero block when already aligned) and
    // gives the file.
    const std::string& Finish();
    long Blocks() const { return static_cast<long>(bytes_.size() / kDatevBlockSize); }

private:
    std::string bytes_;
    bool finished_ = false;
};

} // namespace zelvaro::exchange
