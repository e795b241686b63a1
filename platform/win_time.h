#pragma once
// SYSTEMTIME and FILETIME as the stored forms know them, with 64-bit times.

#include <cstdint>
#include <ctime>

namespace zlv {

// Eight uint16 in the Windows order.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;   // 0 = Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-ns ticks since 1601-01-01 UTC, split as the stored forms keep it.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};
static_assert(sizeof(FILETIME) == 8);

uint64_t fileTimeTicks(const FILETIME& ft);
FILETIME fileTimeFromTicks(uint64_t ticks);

// Unix time (seconds and nanoseconds since 1970, UTC) to and from FILETIME.
FILETIME fileTimeFromUnix(const timespec& ts);
timespec unixFromFileTime(const FILETIME& ft);

// Calendar conversions (proleptic Gregorian); false for a SYSTEMTIME that
// names no valid date and time.
bool systemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);
bool fileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st);

// UTC and local time (localtime_r) of a FILETIME.
bool fileTimeToLocalFileTime(const FILETIME& utc, FILETIME& local);
bool localFileTimeToFileTime(const FILETIME& local, FILETIME& utc);

// The current local time for a caller that asks very often (a stamp on
// every change): zone offsets change only on whole seconds, so the
// conversion of the last second serves every call within it; a new zone set
// through tzset shows in tzname and starts afresh. The system timer's clock
// is read, as Windows' local time (a few milliseconds' resolution).
class LocalClock {
public:
    SYSTEMTIME Now()
    {
        SYSTEMTIME st;
        NowInto(st);
        return st;
    }
    // The same written where it is kept: a copy of the whole and the
    // milliseconds over it, where a value returned is put together field by
    // field.
    void NowInto(SYSTEMTIME& st)
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME_COARSE, &ts);
        if (!valid_ || second_ != ts.tv_sec || zone_ != tzname[0] || offset_ != timezone)
            Convert(ts.tv_sec);
        st = time_;
        st.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1'000'000);
    }

private:
    void Convert(time_t second);

    bool valid_ = false;
    time_t second_ = 0;
    const char* zone_ = nullptr;
    long offset_ = 0;
    SYSTEMTIME time_{};
};

// Names the system's zone file in TZ when TZ is not set: without it the C
// library looks at /etc/localtime again on every mktime and localtime, with
// it the file is read once. The zone in force stays the same. Called once at
// start-up, before any thread runs.
void settleLocalTimeZone();

// The current time; the local time through a clock of the calling thread.
SYSTEMTIME localSystemTime();
SYSTEMTIME utcSystemTime();
FILETIME currentFileTime();

} // namespace zlv
