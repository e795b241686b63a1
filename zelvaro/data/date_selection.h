#pragma once
// A report period: the years offered, the first and last receipt date of the
// bookings, the range in use and how it was chosen. Stored per company in
// the profile under numbered slots; slot 1000 is the tool pane's period.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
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

// The day exists in the calendar (years 1 to 9999).
bool DateExists(int day, int month, int year);
// Local midnight of a day; false when the date does not exist.
bool MakeLocalDate(int day, int month, int year, std::time_t& out);
// "%02d.%02d.%d" of a time value (local).
std::string FormatDateDMY(std::time_t time);
// Day.month.year with "."; false for no valid date.
bool ParseDateDMY(const std::string& text, std::time_t& out);
// The day, month and year of a text ParseDateDMY reads, without turning it
// into a time; false where ParseDateDMY gives false.
bool ParseDayMonthYear(std::string_view text, int& day, int& month, int& year);
// A date field's stored value in the plain form the engine writes (day,
// month, year, hour, minute, second, millisecond: digits between six
// points, the last part not empty) is shown as "dd.mm.yyyy" of its first
// three parts. Gives what ParseDayMonthYear gives for that shown text
// without making it: 1 a date, 0 no date; -1 when the value is not of the
// plain form and its shown text must be read.
int ParseStoredDate(std::string_view stored, int& day, int& month, int& year);
int YearOf(std::time_t time);

// The receipt dates of bookings, gathered one booking at a time, for the
// booking years: how many had a date, the earliest and the latest.
struct BookingDates {
    int valid = 0;
    int32_t first = 0, last = 0; // yyyymmdd
    // Set by whoever gathers them once every booking of the table is in.
    bool complete = false;

    void Add(int day, int month, int year);
    // The years from the first date's year to the later of the last date's
    // year and now. first and last become the local midnights of the first
    // and last date, and stay as they are when no booking had a date.
    // Gives the number of bookings with a date.
    int Years(std::vector<int>& years, std::time_t& firstDate, std::time_t& lastDate) const;
};

} // namespace zlv
