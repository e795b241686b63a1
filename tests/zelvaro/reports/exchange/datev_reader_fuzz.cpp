// Feeds arbitrary bytes to the DATEV readers: the first byte picks the
// administration file or the data file, the rest is the file. They must
// answer or refuse, never read past the bytes; what they give must hold only
// what the record layout allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zelvaro/reports/exchange/datev_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace zelvaro::exchange;
    if (data[0] & 1) {
        DatevAdministration administration;
        std::string error;
        if (ReadDatevAdministration(bytes, administration, error)) {
            if (administration.dataFileNumber < 0 || administration.dataFileNumber > 99999) std::abort();
            if (administration.year < 2000 || administration.year > 2099) std::abort();
            if (DatevDataFileName(administration.dataFileNumber).size() != 7) std::abort();
        } else if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    const DatevReadResult result = ReadDatevBookings(bytes, 2024);
    for (const DatevRawBooking& booking : result.bookings) {
        if (booking.soll.size() > kDatevAccountDigits || booking.haben.size() > kDatevAccountDigits) std::abort();
        if (booking.taxKey.size() > kDatevKeyDigits) std::abort();
        if (booking.amount.size() > kDatevAmountDigits + 2) std::abort();
        if (!booking.date.empty() && booking.date.size() != 10 && booking.date.size() != 9) std::abort();
    }
    return 0;
}
