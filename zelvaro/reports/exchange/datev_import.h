#pragma once
// The DATEV import into the open company: "EV01" names the data file beside
// it; every booking record becomes a raw record of "Buchungen.dbd" (the
// sides, amount, date, receipt number, text and tax key as read), and the
// list of their ids is handed to the transfer of imported bookings, which
// completes them in the batch. Bookings on the chart's automatic VAT
// accounts are not taken over; tax key 40 (a net amount) becomes the key of
// the accounts' rate, and a general reversal key ("2" and the tax key) a
// negative amount on the sides as read.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zelvaro/data/buchung.h"
#include "zelvaro/reports/exchange/datev_reader.h"

namespace zelvaro::exchange {

// Completes the raw records (gross amounts) in the batch; the ids stay the
// caller's.
using DatevTransfer = std::function<void(const std::vector<int32_t>& ids)>;
using DatevMessage = std::function<void(const std::string& text)>;

struct DatevImportResult {
    bool ok = false;                // the files could be read (bookings may still be none)
    std::string error;              // the message of a file that could not be read
    std::vector<int32_t> ids;       // the raw records added, in file order
    int automaticVat = 0;           // bookings on automatic VAT accounts, not taken over
    int dropped = 0;                // records whose digit runs overflowed
    bool stopped = false;           // reading ended at a code that is no field
    int cutTexts = 0;               // booking texts cut to kMaxBookingTextLength
};

// The raw booking of a record (sides, key 40 resolved against the accounts
// of the receipt year); message reports "Fehler beim DATEV-Import!" for a
// key 40 booking whose accounts give no key.
CBuchung DatevRawToBuchung(const DatevRawBooking& raw, const DatevMessage& message);

// Reads "EV01" (a file-system path) and its data file and adds the raw
// records. Nothing is added when a file cannot be read (error set).
DatevImportResult ReadDatevImport(const std::string& ev01Path, const DatevMessage& message);

// The whole import after the file choice: the messages of the Part, then the
// hand-over of the ids to the transfer. Without a transfer the raw records
// are removed again, never left raw in the bookings table. False when
// nothing was handed over.
bool RunDatevImport(const std::string& ev01Path, const DatevMessage& message, const DatevTransfer& transfer);

} // namespace zelvaro::exchange
