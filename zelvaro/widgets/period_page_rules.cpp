/*
 * Translates between a stored CDateSelection and the plain state of the period page, with no
 * widget involved. The constructor loads the selection, Activate turns it into a PeriodPageState,
 * and Leave turns an edited state back, computes the range and saves it under the slot. Leave
 * parses range texts with ParseRegionalDate, which follows the regional separator.
 */
#include "zelvaro/widgets/period_page_rules.h"

#include <cstdlib>

#include "platform/cp1252_literal.h"
#include "platform/regional.h"
#include "zelvaro/data/company_rules.h"

namespace zelvaro {

bool ParseRegionalDate(const std::string& text, std::time_t& out)
{
    const char separator = zlv::regionalSettings().dateSeparator;
    int parts[3] = {0, 0, 0};
    int count = 0;
    std::string piece;
    auto flush = [&] {
        // An empty piece is no error, so doubled, leading and trailing separators are passed over.
        if (piece.empty()) return true;
        // A fourth piece is refused before it could be written past parts, and six digits at most
        // keep atoi within int.
        if (count >= 3 || piece.size() > 6) return false;
        for (char c : piece)
            if (c < '0' || c > '9') return false;
        parts[count++] = std::atoi(piece.c_str());
        piece.clear();
        return true;
    };
    // The added separator flushes the last piece: with '.' as separator, "5.3.2024" gives 5, 3 and
    // 2024. Blanks are dropped wherever they stand.
    for (char c : text + separator) {
        if (c == ' ' || c == '\t') continue;
        if (c == separator) {
            if (!flush()) return false;
            continue;
        }
        piece += c;
    }
    if (count != 3 || parts[2] < 1) return false;
    return zlv::MakeLocalDate(parts[0], parts[1], parts[2], out);
}

PeriodPageRules::PeriodPageRules(int slotNumber, int variantNumber) : slot(slotNumber), variant(variantNumber)
{
    // The order matters: the slot's stored period is loaded over the values taken from the
    // bookings.
    GetBuchungsjahre(variant, selection.m_Jahre, selection.m_ErstesDatum, selection.m_LetztesDatum, false);
    selection.Load(slot);
}

PeriodPageState PeriodPageRules::Activate() const
{
    PeriodPageState s;
    const CDateSelection& d = selection;
    // The record counts from 1 and the combo boxes from 0, so month 3 becomes index 2; -1 stays no
    // selection.
    s.monthIndex = d.m_Monat >= 1 ? d.m_Monat - 1 : -1;
    s.quarterIndex = d.m_Quartal >= 1 ? d.m_Quartal - 1 : -1;
    if (d.m_Jahr != -1) {
        s.baseYear = std::to_string(d.m_Jahr);
        // A set month wins over a quarter, and a year with neither is the whole year.
        s.choice = d.m_Monat != -1 ? PeriodChoice::Month
                   : d.m_Quartal == -1 ? PeriodChoice::Year
                                       : PeriodChoice::Quarter;
    } else if (d.m_UserRange) {
        s.from = zlv::FormatDateDMY(d.m_Start);
        s.to = zlv::FormatDateDMY(d.m_Ende);
        s.choice = PeriodChoice::Range;
    } else if (d.m_ShowAll) {
        s.choice = PeriodChoice::All;
    }
    return s;
}

bool PeriodPageRules::Leave(const PeriodPageState& s, std::string& message)
{
    // Work is done on a copy, so a refused date leaves both selection and slot as they were.
    CDateSelection d = selection;
    d.m_Quartal = d.m_Jahr = d.m_Monat = -1;
    d.m_UserRange = d.m_ShowAll = false;
    switch (s.choice) {
    case PeriodChoice::Month:
    case PeriodChoice::Quarter:
    case PeriodChoice::Year: {
        long year = 0;
        // Nine digits fit a long of 32 bits. Empty, non-numeric or zero input falls back to the
        // year of the last receipt date.
        bool digits = !s.baseYear.empty() && s.baseYear.size() <= 9;
        for (char c : s.baseYear) digits = digits && c >= '0' && c <= '9';
        if (digits) year = std::atol(s.baseYear.c_str());
        if (year <= 0) year = zlv::YearOf(d.m_LetztesDatum);
        // The calendar of the program ends long before this; a year the
        // date functions cannot hold is taken as the last one they can.
        if (year < 1990) year = 1990;
        if (year > 9999) year = 9999;
        d.m_Jahr = static_cast<int>(year);
        // Index -1, nothing selected, becomes month 1; the quarter is treated the same way.
        if (s.choice == PeriodChoice::Month) d.m_Monat = s.monthIndex + 1 >= 1 ? s.monthIndex + 1 : 1;
        if (s.choice == PeriodChoice::Quarter) d.m_Quartal = s.quarterIndex + 1 >= 1 ? s.quarterIndex + 1 : 1;
        break;
    }
    case PeriodChoice::Range: {
        d.m_UserRange = true;
        if (!ParseRegionalDate(s.from, d.m_Start)) {
            message = "Ungültiges Jahr von...!"_cp1252;
            return false;
        }
        if (!ParseRegionalDate(s.to, d.m_Ende)) {
            message = "Ungültiges Jahr bis...!"_cp1252;
            return false;
        }
        break;
    }
    case PeriodChoice::All: d.m_ShowAll = true; break;
    case PeriodChoice::None: break;
    }
    // The range is computed before saving, so slot and selection receive the same finished record.
    d.ComputeRange();
    d.Save(slot);
    selection = d;
    return true;
}

} // namespace zelvaro
