// Amount and date values shared by the report engines.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/reports/evaluations.h"

namespace zelvaro::reports {

// Converts amounts and dates between the stored or shown texts and the plain integers the report
// engines add up and compare. Dates become year * 10000 + month * 100 + day, so ordering the
// numbers orders the days, and 0 stands for no valid date. The remaining functions fill a booking
// record field by field and build the id arrays that the program itself owns.
Cents ToCents(const std::string& text) { return ParseCents(text); }

std::string CentsDisplay(Cents value) { return zelvaro::FormatNumber(static_cast<double>(value) / 100.0, 2, true, false); }

int DateNumber(const std::string& text)
{
    int parts[3] = {0, 0, 0};
    int count = 0;
    bool inNumber = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inNumber) {
                if (count == 3) return 0;
                ++count;
                inNumber = true;
            }
            int& part = parts[count - 1];
            // Caps a part before the next digit is added, so a long digit run cannot overflow the
            // int.
            if (part > 100000) return 0;
            part = part * 10 + (c - '0');
        } else if (c == '.') {
            inNumber = false;
        } else if (c != ' ') {
            return 0;
        }
    }
    if (count != 3) return 0;
    const int day = parts[0], month = parts[1], year = parts[2];
    // The month is checked before GetTageImMonat is asked for its number of days.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > zelvaro::GetTageImMonat(year, month))
        return 0;
    return year * 10000 + month * 100 + day;
}

int DateNumber(std::time_t time)
{
    struct tm parts {};
    localtime_r(&time, &parts);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

std::string DateNumberText(int number)
{
    if (number <= 0) return {};
    char text[32];
    // Takes the number apart again: 20061231 gives 31, 12 and 2006, hence "31.12.2006".
    std::snprintf(text, sizeof text, "%02d.%02d.%d", number % 100, number / 100 % 100, number / 10000);
    return text;
}

void ReadMore(CBuchung& b, int32_t id, std::initializer_list<int> fields)
{
    for (int field : fields) {
        const char* value = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, field, id,
                                                 field == CBuchung::BELEGDATUM ? 0 : 1, 0);
        // A missing value empties the field, so a record reused for several bookings keeps nothing
        // from the previous one.
        b[field] = value ? value : "";
    }
}

bool ReadPosting(CBuchung& b, int32_t id, std::initializer_list<int> fields)
{
    return b.ReadSplitPart(id, std::span<const int>(fields.begin(), fields.size()));
}

int32_t* NewProgramIds(const std::vector<int32_t>& ids)
{
    // The extra element holds the closing 0, so even an empty list gives a valid array; release it
    // with FreeProgramIds, which matches this new[].
    int32_t* array = new int32_t[ids.size() + 1];
    for (size_t i = 0; i < ids.size(); ++i) array[i] = ids[i];
    array[ids.size()] = 0;
    return array;
}

void FreeProgramIds(int32_t* ids) { delete[] ids; }

} // namespace zelvaro::reports
