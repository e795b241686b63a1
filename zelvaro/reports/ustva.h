#pragma once
// The figures of the advance VAT return (UStVA): the period of a run, the
// Kennzahl lines that the bookings of the period give (one evaluation line
// per Kennzahl in g_EAListe), the Kennzahl value list with its partner
// figures and the payable amount 83, and the text dump "UStVA.txt".
//
// Value texts carry a decimal comma whatever the regional settings are:
// they go into the data set, which must never depend on the locale.

#include <string>
#include <vector>

#include "zelvaro/reports/evaluations.h"

namespace zelvaro::reports {

// The period dialog's choice: kind 0 month, 1 quarter, 2 year.
struct UStVAChoice {
    int kind = 1;
    int month = -1;     // 0..11
    int quarter = -1;   // 0..3
    std::string year;   // as typed
};

struct UStVAPeriod {
    int firstMonth = 0, lastMonth = 0;
    std::string year;          // four digits
    std::string from, to;      // "1.<first>.<year>", "31.<last>.<year>"
};

// The period of a choice; false with the message to show when the choice
// names no single month or calendar quarter of a four-digit year.
bool UStVAPeriodOf(const UStVAChoice& choice, UStVAPeriod& period, std::string& message);

// Rate class of a booking's rate: 7 % 1, 16 % 2, 19 % 3, another rate above
// 0 gives 0, and none (-1) for 0, a negative rate or no number.
int UStVARateClass(double rate);

// Fills g_EAListe with the Kennzahl lines of the bookings from..to (day.month.year
// texts of validated numbers) of the variant (0 journal, 1 Stapel, 2 both).
void BerechneUStVAKennzahlen(const std::string& from, const std::string& to, int variant);

// Kennzahl texts and value texts, in parallel.
struct KennzahlWerte {
    std::vector<std::string> keys, values;
    std::size_t size() const { return keys.size(); }
};

// Adds an amount to the value of a Kennzahl, or appends the Kennzahl.
void AddKennzahlWert(KennzahlWerte& list, int kennzahl, Cents amount);

// The value list of the Kennzahl lines (ascending), each tax partner right
// behind its base, "83" last.
KennzahlWerte BuildKennzahlWerte(const std::vector<TEASorter>& lines);

// Value texts: cents with two decimals and a comma ("-12,30"), whole euros
// without decimals ("-13").
std::string KennzahlBetrag(Cents value);
std::string KennzahlBasis(long long euros);

// "UStVA.txt": one line per key, key "\t-->\t" value CR LF. Replaced
// atomically; false when it cannot be written.
bool WriteUStVAText(const std::string& fileSystemPath, const KennzahlWerte& list);

} // namespace zelvaro::reports
