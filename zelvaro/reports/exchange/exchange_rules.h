#pragma once
// The rules of the booking exchange that need no tables: the importable and
// exported columns, the judgement of the user's column links, the reading of
// amount texts from outside, the DATEV tax keys in both directions and the
// amounts of an imported booking. Texts are Windows-1252.

#include <array>
#include <string>
#include <vector>

namespace zelvaro::exchange {

struct ExchangeColumn {
    const char* field;    // field name of "Buchungen.dbd"
    const char* caption;  // what the user sees
};

// The 14 fields an import may fill, in the order handed to the engine.
const std::array<ExchangeColumn, 14>& ImportColumns();
// The 13 exported columns, in order.
const std::array<ExchangeColumn, 13>& ExportColumns();

// The message that refuses a set of linked field names (compared without
// regard to case), or "" when the links are complete: the split trio all or
// none, then the required fields, the tax group and the amount group.
std::string ImportLinkRefusal(const std::vector<std::string>& linked);

// --- Amount texts from outside ------------------------------------------------

// Which character separates the decimals in a file's amounts; the other one
// may only group thousands.
enum class DecimalMark { Point, Comma };

// One rule for all amount texts of a file: the first text that can only be
// read one way decides (both marks present: the later one is the decimal
// mark; a mark that repeats groups thousands; a single mark not followed by
// exactly three digits is the decimal mark). When every text can be read
// either way, a single mark is taken as the decimal mark as it stands:
// comma when only commas occur, else point.
DecimalMark ChooseDecimalMark(const std::vector<std::string>& texts);

// The text (blanks at the ends trimmed) in the "C" form "-1234.56"; an empty
// text gives "" and true. False, out untouched, when the text does not fit
// the rule: anything but an optional sign, digits grouped by threes with the
// other mark, and one decimal mark with digits; or more than 15 digits.
bool NormaliseAmountText(const std::string& text, DecimalMark mark, std::string& out);

// --- Tax keys ---------------------------------------------------------------------

// Account types of the accounts table (KONTENTYP_ID).
inline constexpr int kTypeEinnahmen = 0;
inline constexpr int kTypeAusgaben = 1;

// The rates (percent) of both sides after an imported DATEV tax key. applies
// is false when the key is not in the table or neither of its tests holds;
// the accounts' rates stay then. When neither account is an income or an
// expense account, an output tax key puts its rate on the Haben side and an
// input tax key on the Soll side.
struct KeyRates {
    bool applies = false;
    double haben = 0;
    double soll = 0;
};
KeyRates RatesOfTaxKey(int key, int habenType, int sollType, int receiptYear);

// The DATEV tax key an exported booking gets: "0" with the automatic flag;
// else by the whole-number rate 7 ("2", or "8" for an expense account or an
// account number below 1000) and 16/19 ("3"/"9"); every other rate "0".
const char* ExportTaxKey(bool automatic, int wholeRate, int habenType, int sollType, long habenNumber,
                         long sollNumber);

// --- Amounts of an imported booking ------------------------------------------------

// taxSide: 0 the Haben side carries the tax, 1 the Soll side, -1 neither.
struct BookingAmounts {
    double brutto = 0, netto = 0, ustHaben = 0, ustSoll = 0, rate = 0;
    int taxSide = -1;
    double habenNetto = 0, sollNetto = 0;
};
// From the amount (gross or net) and both sides' rates: the rate of the side
// above 0 (Haben first) applies; net from gross and gross from net rounded
// to cents.
BookingAmounts ComputeBookingAmounts(double amount, bool gross, double habenRate, double sollRate);

} // namespace zelvaro::exchange
