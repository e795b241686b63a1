#pragma once
// A report period: the years offered, the first and last receipt date of the
// bookings, the range in use and how it was chosen. Stored per company in
// the profile under numbered slots; slot 1000 is the tool pane's period.

#include <ctime>
#include <string>
#include <vector>

class CDateSelection {
public:
    CDateSelection();

    std::vector<int> m_Jahre;       // offered years, ascending
    std::time_t m_ErstesDatum;      // first receipt date of the bookings
    std::time_t m_LetztesDatum;     // last receipt date
    std::time_t m_Start;            // range start (midnight)
    std::time_t m_Ende;             // range end (midnight)
    int m_Quartal = -1;             // 1..4, -1 none
    int m_Jahr = -1;
    int m_Monat = -1;               // 1..12, -1 none
    bool m_UserRange = false;
    bool m_ShowAll = true;

    // The slot of the open company (false and nothing changed when it was
    // never saved), or of a named company.
    bool Load(int slot);
    bool Load(const std::string& company, int slot);
    void Save(int slot) const;
    void Save(const std::string& company, int slot) const;

    void ComputeRange();
    // "Alle Buchungen", "dd.mm.yyyy-dd.mm.yyyy", "2. Quartal 2007",
    // "März 2007" or "2007"; with the range flag the range replaces
    // "Alle Buchungen".
    std::string GetText(bool withRange) const;
    // The receipt-date terms of the range, built from its two dates.
    void GetBelegdatumFilter(std::string& out) const;
};

namespace zlv {

// Local midnight of a day; false when the date does not exist.
bool MakeLocalDate(int day, int month, int year, std::time_t& out);
// "%02d.%02d.%d" of a time value (local).
std::string FormatDateDMY(std::time_t time);
// Day.month.year with "."; false for no valid date.
bool ParseDateDMY(const std::string& text, std::time_t& out);
int YearOf(std::time_t time);

} // namespace zlv
