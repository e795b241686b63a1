#pragma once
// Posting statement lines into the batch of the open company: each line not
// booked yet becomes a booking between the finance account that stands for
// the bank account and the line's counter account, through the company
// layer's single-booking import; a line without a counter account that
// exists is posted marked invalid, for the assignment assistant.
//
// "Booked yet" compares the line's text, amount and date with every
// booking's original statement text, gross amount and receipt date in the
// program, not in a filter, so no text of the file reaches a query. The k-th
// of several identical lines of one file is skipped only when k matching
// bookings were there before.

#include <cstdint>
#include <string>
#include <vector>

#include "zelvaro/bookings/statements/account_finder.h"
#include "zelvaro/bookings/statements/statement_file.h"

namespace zelvaro::statements {

// The booking form's receipt numbers, as the posting uses and advances them.
struct ReceiptNumbering {
    bool use = false;          // "Belegnummern nutzen" is ticked
    std::string prefix;        // text of the series box
    std::string counter;       // the counter field; the next number after posting
    int32_t seriesId = -1;     // record of the selected series, -1 none (the company's counter)
};

struct StatementPostingResult {
    int posted = 0;
    int alreadyBooked = 0;
    int failed = 0;            // lines the engine refused
    int invalid = 0;           // posted without a counter account
    int newBookingTexts = 0;
    std::vector<int32_t> ids;  // the new bookings in line order
};

// The booking texts of the company in table order.
std::vector<BookingTextTemplate> ReadBookingTextTemplates();

// Posts the lines. financeNumber is the NUMMER of the finance account; with
// storeBookingTexts a line's booking-text label that no booking text has yet
// (letter case ignored) becomes a new booking text; receipts may be null.
StatementPostingResult PostStatementLines(const std::vector<CBuchDaten1>& lines, int bank,
                                          const std::string& financeNumber, bool storeBookingTexts,
                                          ReceiptNumbering* receipts);

// "%d Buchungen wurden nicht gebucht, da Sie bereits ..." and the closing question.
std::string AlreadyBookedMessage(int count);
std::string PostedQuestion(int count);
// The lines the engine refused (empty when none).
std::string FailedMessage(int count);

} // namespace zelvaro::statements
