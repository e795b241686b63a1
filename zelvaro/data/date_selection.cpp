#include "zelvaro/data/date_selection.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"

namespace zlv {

bool DateExists(int day, int month, int year)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= days;
}

namespace {

// mktime and localtime_r look at the time zone again on every call (without
// TZ they read the zone file's status each time); the company layer turns
// every booking's date into a time and back, so what they gave is kept per
// thread, as long as TZ stays the same.
struct LocalDays {
    struct Day {
        int day, month, year;
    };
    std::string zone;
    std::unordered_map<int32_t, std::time_t> midnights;   // by year * 10000 + month * 100 + day
    std::unordered_map<std::time_t, Day> days;
};

// TZ as the environment holds it now, nullptr when unset. The program names
// its zone in TZ at start-up; seeing that the environment still holds the
// entry found last time costs far less than getenv's walk through it (a
// value set or unset replaces or moves the entry; one changed in place shows
// in the caller's comparison of the text).
const char* CurrentZone()
{
    thread_local char** knownEnviron = nullptr;
    thread_local size_t knownIndex = SIZE_MAX;
    thread_local const char* knownEntry = nullptr;
    if (environ && environ == knownEnviron && knownIndex != SIZE_MAX && environ[knownIndex] == knownEntry)
        return knownEntry + 3;
    knownEnviron = environ;
    knownIndex = SIZE_MAX;
    for (size_t i = 0; environ && environ[i]; ++i) {
        if (std::strncmp(environ[i], "TZ=", 3) == 0) {
            knownIndex = i;
            knownEntry = environ[i];
            return knownEntry + 3;
        }
    }
    return nullptr;
}

LocalDays& KeptDays()
{
    thread_local LocalDays kept;
    const char* tz = CurrentZone();
    const char* zone = tz ? tz : "\x01";
    if (kept.zone != zone) {
        kept.midnights.clear();
        kept.days.clear();
        kept.zone = zone;
    }
    return kept;
}

constexpr size_t kKeptDays = 8192;

// The local day of a time; day 0 of January 1900 for one localtime_r
// cannot turn into a date.
LocalDays::Day LocalDayOf(std::time_t time)
{
    LocalDays& kept = KeptDays();
    if (const auto known = kept.days.find(time); known != kept.days.end()) return known->second;
    std::tm tm{};
    localtime_r(&time, &tm);
    const LocalDays::Day day{tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
    if (kept.days.size() >= kKeptDays) kept.days.clear();
    kept.days.emplace(time, day);
    return day;
}

} // namespace

bool MakeLocalDate(int day, int month, int year, std::time_t& out)
{
    if (!DateExists(day, month, year)) return false;
    LocalDays& kept = KeptDays();
    const int32_t key = year * 10000 + month * 100 + day;
    if (const auto known = kept.midnights.find(key); known != kept.midnights.end()) {
        out = known->second;
        return true;
    }
    std::tm tm{};
    tm.tm_mday = day;
    tm.tm_mon = month - 1;
    tm.tm_year = year - 1900;
    tm.tm_isdst = -1;
    out = std::mktime(&tm);
    if (kept.midnights.size() >= kKeptDays) kept.midnights.clear();
    kept.midnights.emplace(key, out);
    return true;
}

std::string FormatDateDMY(std::time_t time)
{
    // "%02d.%02d.%d" of the local day, without a trip through printf
    const LocalDays::Day day = LocalDayOf(time);
    char text[32] = {char('0' + day.day / 10), char('0' + day.day % 10), '.', char('0' + day.month / 10),
                     char('0' + day.month % 10), '.'};
    const auto end = std::to_chars(text + 6, text + sizeof text, day.year).ptr;
    return std::string(text, end);
}

bool ParseDateDMY(const std::string& text, std::time_t& out)
{
    int day = 0, month = 0, year = 0;
    return ParseDayMonthYear(text, day, month, year) && MakeLocalDate(day, month, year, out);
}

// The engine shows the plain form of a date field through its first three
// parts, each number as it is (two digits at least).
int ParseStoredDate(std::string_view stored, int& day, int& month, int& year)
{
    int64_t parts[7] = {};
    size_t part = 0, digits = 0;
    for (char c : stored) {
        if (c == '.') {
            if (++part > 6) return -1;
            digits = 0;
        } else if (c >= '0' && c <= '9' && ++digits <= 18) {
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return -1;
        }
    }
    if (part != 6 || digits == 0) return -1;
    // The shown text has the three numbers as they are; ParseDayMonthYear
    // reads none longer than five digits and only days that exist.
    for (int i = 0; i < 3; ++i)
        if (parts[i] > 99999) return 0;
    if (!DateExists(static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2]))) return 0;
    day = static_cast<int>(parts[0]);
    month = static_cast<int>(parts[1]);
    year = static_cast<int>(parts[2]);
    return 1;
}

bool ParseDayMonthYear(std::string_view text, int& day, int& month, int& year)
{
    int part[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    while (count < 3) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        long value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            if (value > 99999) return false;
            ++i;
        }
        part[count++] = static_cast<int>(value);
        if (count < 3) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
    }
    // A stored date and time continues after a blank; the day is what counts.
    if (i < text.size() && text[i] != ' ') return false;
    if (!DateExists(part[0], part[1], part[2])) return false;
    day = part[0];
    month = part[1];
    year = part[2];
    return true;
}

int YearOf(std::time_t time) { return LocalDayOf(time).year; }

void BookingDates::Add(int day, int month, int year)
{
    // Local midnights follow each other as the days do, so the earliest and
    // latest date are found on the numbers alone.
    const int32_t key = year * 10000 + month * 100 + day;
    if (valid == 0) {
        first = last = key;
    } else {
        if (key < first) first = key;
        if (key > last) last = key;
    }
    ++valid;
}

int BookingDates::Years(std::vector<int>& years, std::time_t& firstDate, std::time_t& lastDate) const
{
    years.clear();
    if (valid > 0) {
        MakeLocalDate(first % 100, first / 100 % 100, first / 10000, firstDate);
        MakeLocalDate(last % 100, last / 100 % 100, last / 10000, lastDate);
    }
    const int now = YearOf(std::time(nullptr));
    const int from = YearOf(firstDate);
    const int to = std::max(YearOf(lastDate), now);
    for (int y = from; y <= to; ++y) years.push_back(y);
    return valid;
}

} // namespace zlv

namespace {

const char* const kMonthNames[12] = {"Januar", "Februar", "März"_cp1252,  "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

std::string Section(const std::string& company) { return "DATESELECTION_" + company; }

std::string Name(const char* format, int slot)
{
    char text[64];
    std::snprintf(text, sizeof text, format, slot);
    return text;
}

} // namespace

CDateSelection::CDateSelection()
{
    const std::time_t now = std::time(nullptr);
    m_ErstesDatum = m_LetztesDatum = m_Start = m_Ende = now;
}

bool CDateSelection::Load(const std::string& company, int slot)
{
    zlv::ProfileStore profile;
    const std::string section = Section(company);
    if (profile.readInt(section, Name("INIT_%d", slot), 0) == 0) return false;
    // Seconds since 1970 are kept as integers; the profile's integers are
    // read through their text so that no date after 2038 is cut.
    auto readTime = [&](const char* format, std::time_t current) {
        const std::string text = profile.readString(section, Name(format, slot), "");
        if (text.empty()) return current;
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        return end && *end == '\0' ? static_cast<std::time_t>(value) : current;
    };
    m_Start = readTime("DATE_START_%d", m_Start);
    m_Ende = readTime("DATE_END_%d", m_Ende);
    m_Jahr = profile.readInt(section, Name("YEAR_%d", slot), m_Jahr);
    m_Quartal = profile.readInt(section, Name("QUARTAL_%d", slot), m_Quartal);
    m_Monat = profile.readInt(section, Name("MONTH_%d", slot), m_Monat);
    m_UserRange = profile.readInt(section, Name("IS_USER_RANGE_%d", slot), m_UserRange ? 1 : 0) != 0;
    m_ShowAll = profile.readInt(section, Name("SHOW_ALL_%d", slot), m_ShowAll ? 1 : 0) != 0;
    return true;
}

void CDateSelection::Save(const std::string& company, int slot) const
{
    zlv::ProfileStore profile;
    const std::string section = Section(company);
    profile.writeInt(section, Name("INIT_%d", slot), 1);
    profile.writeString(section, Name("DATE_START_%d", slot), std::to_string(static_cast<long long>(m_Start)));
    profile.writeString(section, Name("DATE_END_%d", slot), std::to_string(static_cast<long long>(m_Ende)));
    profile.writeInt(section, Name("YEAR_%d", slot), m_Jahr);
    profile.writeInt(section, Name("QUARTAL_%d", slot), m_Quartal);
    profile.writeInt(section, Name("MONTH_%d", slot), m_Monat);
    profile.writeInt(section, Name("IS_USER_RANGE_%d", slot), m_UserRange ? 1 : 0);
    profile.writeInt(section, Name("SHOW_ALL_%d", slot), m_ShowAll ? 1 : 0);
}

void CDateSelection::ComputeRange()
{
    using zlv::MakeLocalDate;
    if (m_Jahr == -1) {
        if (m_ShowAll) {
            m_Start = m_ErstesDatum;
            m_Ende = m_LetztesDatum;
        }
        return;
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    auto lastDay = [&](int month) {
        const bool leap = (m_Jahr % 4 == 0 && m_Jahr % 100 != 0) || m_Jahr % 400 == 0;
        return month == 2 && leap ? 29 : kDays[month - 1];
    };
    int firstMonth = 1, lastMonth = 12;
    if (m_Monat >= 1 && m_Monat <= 12) {
        firstMonth = lastMonth = m_Monat;
    } else if (m_Quartal >= 1 && m_Quartal <= 4) {
        firstMonth = 3 * m_Quartal - 2;
        lastMonth = 3 * m_Quartal;
    }
    MakeLocalDate(1, firstMonth, m_Jahr, m_Start);
    MakeLocalDate(lastDay(lastMonth), lastMonth, m_Jahr, m_Ende);
}

std::string CDateSelection::GetText(bool withRange) const
{
    const std::string range = zlv::FormatDateDMY(m_Start) + "-" + zlv::FormatDateDMY(m_Ende);
    if (m_ShowAll) return withRange ? range : "Alle Buchungen";
    if (m_UserRange) return range;
    if (m_Jahr != -1) {
        char text[64];
        if (m_Quartal != -1)
            std::snprintf(text, sizeof text, "%d. Quartal %d", m_Quartal, m_Jahr);
        else if (m_Monat >= 1 && m_Monat <= 12)
            std::snprintf(text, sizeof text, "%s %d", kMonthNames[m_Monat - 1], m_Jahr);
        else
            std::snprintf(text, sizeof text, "%d", m_Jahr);
        return text;
    }
    return "";
}

void CDateSelection::GetBelegdatumFilter(std::string& out) const
{
    out = "\\eval{BELEGDATUM|>=|" + zlv::FormatDateDMY(m_Start) + "} and \\eval{BELEGDATUM|<=|" +
          zlv::FormatDateDMY(m_Ende) + "}";
}
