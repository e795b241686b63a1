#pragma once
// Every booking import ends here: raw records added to "Buchungen.dbd" (by
// the engine's import, the DATEV import or the start-up booking file) become
// complete bookings of the batch. Amounts and dates are normalised, split
// bookings recognised, missing accounts created on request, the tax rate
// taken from the accounts, a DATEV tax key or the user's answer, and net,
// gross and tax computed. A row that cannot be completed stays in the batch
// marked invalid, never half-made.
//
// Messages and yes/no questions go through the installed UI services; the
// three dialogs and the refresh of the windows go through TransferDialogs,
// which the shell installs.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zelvaro::exchange {

struct TransferCounts {
    int transferred = 0;   // complete bookings put into the batch
    int removed = 0;       // rows without any amount, deleted
    int invalid = 0;       // rows left in the batch marked invalid
};

class TransferDialogs {
public:
    virtual ~TransferDialogs() = default;
    // "Datumseingabe", preset with the date; false on "Abbrechen".
    virtual bool ChooseDate(std::time_t& date);
    // The account dialog proposing a new account with the number, the
    // booking text and the receipt date; true when it ended with "OK".
    virtual bool CreateAccount(const std::string& nummer, const std::string& text, std::time_t date);
    // "Frage:" on bookings without tax key and rate: answer 0 (accounts' tax
    // where the DATEV automatic is on), 1 (accounts' tax) or 2 (no tax) is
    // preselected and stored back after "OK" and "Abbrechen" alike; false on
    // "Abbrechen".
    virtual bool AskTaxTreatment(int& answer);
    // After the closing messages: the windows show the new bookings and
    // accounts; with at least one transferred booking the program switches
    // to batch booking (the default does only that).
    virtual void TransferDone(const TransferCounts& counts);
};
void InstallTransferDialogs(TransferDialogs* dialogs);
TransferDialogs& InstalledTransferDialogs();

// The answer of the tax question, kept while the program runs (0 at start).
int& TaxQuestionAnswer();

// Runs the transfer on records of the bookings table in the order of the
// source rows. gross: the amounts are gross amounts (BRUTTO_BETRAG), else
// net amounts (NETTO_BETRAG). entryDatesDelivered: the rows' BUCHUNGSDATUM
// came from the source (else each holds the table's default, which is not
// read as the start of a new booking when split parts are looked for).
// Shows the closing message and calls TransferDone. The ids stay the
// caller's.
TransferCounts TransferImportedBookings(const std::vector<int32_t>& ids, bool gross,
                                        bool entryDatesDelivered = false);

} // namespace zelvaro::exchange
