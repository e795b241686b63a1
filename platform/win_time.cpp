/*
 * Converts between Windows time structures and Unix time, and reads the current time in those
 * forms. The common scale is a 64-bit count of 100-nanosecond ticks since 1601, which FILETIME
 * holds in two halves. Calendar fields reach it through day numbers counted from 1970, while the
 * local conversions go through the C library's time zone rules. Functions returning bool give
 * false when a value can't be converted.
 */
#include "platform/win_time.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace zlv {
namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600LL;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. 2000-03-01 gives era 5, yoe 0 and doy 0, so 5 * 146097 - 719468 = 11017
    // days.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil(): 11017 gives back era 5, day 0 of the era and so 2000-03-01.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096, this
    // is (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted in the March-based year before, so they move on to the
    // next calendar year.
    y += m <= 2;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table unchecked.
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

SYSTEMTIME fromTm(const tm& t, long nanoseconds)
{
    SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(t.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
    st.wDay = static_cast<uint16_t>(t.tm_mday);
    st.wHour = static_cast<uint16_t>(t.tm_hour);
    st.wMinute = static_cast<uint16_t>(t.tm_min);
    // tm_sec can be 60 in a leap second, a value systemTimeToFileTime() would reject.
    st.wSecond = static_cast<uint16_t>(t.tm_sec > 59 ? 59 : t.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(nanoseconds / 1'000'000);
    return st;
}

} // namespace

uint64_t fileTimeTicks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME fileTimeFromTicks(uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<uint32_t>(ticks);
    ft.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    return ft;
}

FILETIME fileTimeFromUnix(const timespec& ts)
{
    const int64_t seconds = static_cast<int64_t>(ts.tv_sec) + kSecondsFrom1601To1970;
    // A time before 1601 has no unsigned tick count; it becomes the zero FILETIME instead of
    // wrapping to a huge one.
    if (seconds < 0) return FILETIME{};
    return fileTimeFromTicks(static_cast<uint64_t>(seconds) * kTicksPerSecond
                             + static_cast<uint64_t>(ts.tv_nsec) / 100);
}

timespec unixFromFileTime(const FILETIME& ft)
{
    const uint64_t ticks = fileTimeTicks(ft);
    timespec ts{};
    // The offset is subtracted after the cast to signed, so times before 1970 get negative seconds
    // while tv_nsec stays between 0 and 999,999,900. Zero ticks give -11,644,473,600 seconds.
    ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970);
    ts.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
    return ts;
}

bool systemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft)
{
    // The month is checked before daysInMonth() uses it as an index, so keep this order.
    // wDayOfWeek is ignored, and ft stays untouched on failure.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1
        || st.wDay > daysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59
        || st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) - daysFromCivil(1601, 1, 1);
    const uint64_t seconds = static_cast<uint64_t>(days) * 86400 + st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
    ft = fileTimeFromTicks(seconds * kTicksPerSecond + st.wMilliseconds * 10'000ull);
    return true;
}

bool fileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st)
{
    const uint64_t ticks = fileTimeTicks(ft);
    // Refuses counts with the top bit set, which would be negative as a signed 64-bit number.
    if (ticks > 0x7FFFFFFFFFFFFFFFull) return false;
    const uint64_t totalSeconds = ticks / kTicksPerSecond;
    const int64_t days = static_cast<int64_t>(totalSeconds / 86400) + daysFromCivil(1601, 1, 1);
    const uint64_t secondOfDay = totalSeconds % 86400;
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(m);
    st.wDay = static_cast<uint16_t>(d);
    // days is negative before 1970 and % keeps the sign, hence the + 7. For 1969-12-31, (-1 + 7 +
    // 4) % 7 = 3, a Wednesday.
    st.wDayOfWeek = static_cast<uint16_t>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    st.wHour = static_cast<uint16_t>(secondOfDay / 3600);
    st.wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    st.wSecond = static_cast<uint16_t>(secondOfDay % 60);
    st.wMilliseconds = static_cast<uint16_t>(ticks % kTicksPerSecond / 10'000);
    return true;
}

bool fileTimeToLocalFileTime(const FILETIME& utc, FILETIME& local)
{
    const timespec ts = unixFromFileTime(utc);
    tm t{};
    if (!localtime_r(&ts.tv_sec, &t)) return false;
    timespec shifted = ts;
    // tm_gmtoff is the offset in force at that very moment, daylight saving included: two hours
    // ahead of UTC adds 7200 seconds. The fraction of the second is carried over unchanged.
    shifted.tv_sec += t.tm_gmtoff;
    local = fileTimeFromUnix(shifted);
    return true;
}

// Goes through calendar fields, so anything finer than a millisecond is dropped.
bool localFileTimeToFileTime(const FILETIME& local, FILETIME& utc)
{
    SYSTEMTIME st;
    if (!fileTimeToSystemTime(local, st)) return false;
    tm t{};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    // -1 leaves it to mktime to work out whether daylight saving applies on that date.
    t.tm_isdst = -1;
    timespec ts{};
    ts.tv_sec = mktime(&t);
    // mktime returns -1 on failure but also for the last second before 1970 UTC, so a -1 is
    // accepted when the local year is 1969.
    if (ts.tv_sec == static_cast<time_t>(-1) && st.wYear != 1969) return false;
    ts.tv_nsec = static_cast<long>(st.wMilliseconds) * 1'000'000;
    utc = fileTimeFromUnix(ts);
    return true;
}

void LocalClock::Convert(time_t second)
{
    tm t{};
    localtime_r(&second, &t);
    // The kept time is converted with zero nanoseconds, so its milliseconds are 0.
    time_ = fromTm(t, 0);
    second_ = second;
    zone_ = tzname[0];
    offset_ = timezone;
    valid_ = true;
}

SYSTEMTIME localSystemTime()
{
    // One clock per thread, so threads don't share its stored fields and need no lock for them.
    thread_local LocalClock clock;
    return clock.Now();
}

SYSTEMTIME utcSystemTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    return fromTm(t, ts.tv_nsec);
}

void settleLocalTimeZone()
{
    // A TZ that is already set, even to an empty text, is left alone. setenv changes the
    // environment of the whole process, so call this before other threads run that may read it.
    if (std::getenv("TZ") == nullptr && access("/etc/localtime", R_OK) == 0) {
        setenv("TZ", ":/etc/localtime", 0);
        tzset();
    }
}

FILETIME currentFileTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return fileTimeFromUnix(ts);
}

} // namespace zlv
