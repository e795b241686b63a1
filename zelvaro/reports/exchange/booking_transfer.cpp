/*
 * Turns raw imported rows of the bookings table into finished batch bookings in one run. A
 * pre-pass first settles a single reading rule for the amounts, deletes rows without an amount and
 * indexes the source IDs; then the rows are completed one by one in source order, and at the end
 * split parts are aligned with their main bookings. The order matters: recognising a split main
 * marks the rows behind it in the table, and those marks steer them when their own turn comes. A
 * row either runs to the end and counts as transferred, or leaves early through one shared exit
 * that stores it as invalid.
 */
#include "zelvaro/reports/exchange/booking_transfer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/cp1252_literal.h"
#include "platform/ui_services.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/exchange_rules.h"

namespace zelvaro::exchange {

namespace {

TransferDialogs defaultDialogs;
// Not owned; null means that the cancelling defaults above are in use.
TransferDialogs* installedDialogs = nullptr;

// Fields of the accounts table.
enum KontoField { K_NAME = 1, K_NUMMER = 2, K_KONTENTYP_ID = 4, K_STEUERSATZ_ID = 5, K_AUTOMATIKKONTO = 20 };

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An imported account number: blanks and leading zeros gone; the field's
// own "none" value counts as empty.
std::string AccountNumber(const std::string& raw)
{
    // " 001200 " becomes "1200". For "0000" the search finds no other character and returns npos,
    // which min() cuts to the text length, so the whole text goes and the number counts as empty.
    // The second Trim removes blanks that stood behind the zeros, as in "0 1200".
    std::string text = Trim(raw);
    text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
    text = Trim(text);
    return text == "-1" ? std::string() : text;
}

// SPLITBUCHUNGS_ID of a row that names no main booking.
bool NamesNoMain(const std::string& raw)
{
    const std::string text = Trim(raw);
    return text.empty() || zlv::ReadInteger(text) == -1;
}

// Copies the field into a string and turns a null from the engine into an empty text, so callers
// need no null check.
std::string Stored(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

void Inform(const std::string& text)
{
    zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
}

bool AskYes(const std::string& text)
{
    return zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr) ==
           zlv::MessageAnswer::Yes;
}

// The pattern must hold exactly one %d. A text longer than 255 characters is cut off.
std::string WithRow(const char* pattern, int n)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

std::string WithCount(const char* pattern, int n) { return WithRow(pattern, n); }

// The state of one run: the user's earlier answers, the split links found so far and the counts.
// It keeps references to the id list and the dialogs, so both must outlive it.
class Transfer {
public:
    Transfer(const std::vector<int32_t>& ids, bool gross, bool entryDates, TransferDialogs& dialogs)
        : ids_(ids), gross_(gross), dialogs_(dialogs), table_(theGlobal.m_dbBuchungen), entryDatesDelivered_(entryDates)
    {
    }

    TransferCounts Run()
    {
        PrePass();
        // The pre-pass may have deleted rows, hence the membership test. The index still counts
        // the deleted ones, so messages give the position in the source: if row 2 was dropped, the
        // next row is still reported as 3.
        for (size_t i = 0; i < ids_.size(); ++i) {
            if (!theKorvaxApi.HasMember(table_, ids_[i])) continue;
            Row(i);
        }
        // Parts take the date, entry date and receipt number of their main
        // booking, as parts made in the booking form do.
        for (int32_t mainId : splitMains_) {
            if (!theKorvaxApi.HasMember(table_, mainId)) continue;
            CBuchung main;
            main.Read(mainId);
            UpdateSplitteile(main, mainId);
        }
        return counts_;
    }

private:
    // The amount texts of all rows are read by one rule; a text that fits it
    // is stored back in the engine's form, a row without any amount goes.
    void PrePass()
    {
        // Gross and net texts are judged together, since a single text can be ambiguous about its
        // decimal mark while the whole run gives more to go by.
        std::vector<std::string> texts;
        for (int32_t id : ids_) {
            if (!theKorvaxApi.HasMember(table_, id)) continue;
            texts.push_back(Stored(table_, CBuchung::BRUTTO_BETRAG, id));
            texts.push_back(Stored(table_, CBuchung::NETTO_BETRAG, id));
        }
        const DecimalMark rule = ChooseDecimalMark(texts);
        for (int32_t id : ids_) {
            if (!theKorvaxApi.HasMember(table_, id)) continue;
            bool empty = true;
            for (int field : {CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG}) {
                const std::string text = Trim(Stored(table_, field, id));
                std::string value;
                if (!NormaliseAmountText(text, rule, value)) {
                    // Kept out of the number field, never reinterpreted.
                    badAmounts_[id] = text;
                    value.clear();
                }
                // Judged by the imported text, not by the normalised value: a row with an
                // unreadable amount is not deleted as empty but stays, and Row marks it invalid
                // through badAmounts_.
                empty = empty && text.empty();
                theKorvaxApi.SetData(table_, field, value.c_str(), id, 0, nullptr, nullptr);
            }
            const std::string date = Stored(table_, CBuchung::BELEGDATUM, id);
            theKorvaxApi.SetData(table_, CBuchung::BELEGDATUM, date.c_str(), id, 0, nullptr, nullptr);
            if (empty && theKorvaxApi.DeleteRecord(table_, id, 0, 1, nullptr, 1) == 1) ++counts_.removed;
        }
        // The ID field of the rows, by which imported split parts name their
        // main booking.
        for (int32_t id : ids_)
            if (theKorvaxApi.HasMember(table_, id)) sourceIds_.emplace(Trim(Stored(table_, CBuchung::ID, id)), id);
    }

    // The amount of a row and whether it is gross: the kind of the run, or
    // the other amount when the row has only that one.
    double AmountOf(const CBuchung& b, bool* gross = nullptr) const
    {
        // In a gross run, a row with a blank gross amount and a net amount of 100 yields 100 with
        // *gross set to false, so that the tax is later reckoned from the right side. When both
        // fields are filled, the kind of the run wins.
        const std::string& mine = b[gross_ ? CBuchung::BRUTTO_BETRAG : CBuchung::NETTO_BETRAG];
        const std::string& other = b[gross_ ? CBuchung::NETTO_BETRAG : CBuchung::BRUTTO_BETRAG];
        const bool useOther = Trim(mine).empty() && !Trim(other).empty();
        if (gross) *gross = useOther ? !gross_ : gross_;
        return ParseNumber((useOther ? other : mine).c_str());
    }

    // The shared exit for rows that cannot be completed. It stores what Row has changed in b so
    // far, and it must run before Row replaces the account numbers with record ids, because it
    // looks the accounts up by number itself.
    void Invalid(CBuchung& b, int32_t id)
    {
        // The links hold record ids or -1, never the imported numbers.
        const std::time_t* date = b.GetBelegdatum();
        for (auto [number, name] : {std::pair{CBuchung::HABENKONTO_NUMMER, CBuchung::HABENKONTO_NAME},
                                    std::pair{CBuchung::SOLLKONTO_NUMMER, CBuchung::SOLLKONTO_NAME}}) {
            const std::string nummer = AccountNumber(b[number]);
            const int32_t konto = nummer.empty() ? -1 : FindKontoByNummer(nummer, date);
            b[number] = b[name] = std::to_string(konto);
        }
        b[CBuchung::INVALID] = "1";
        b.Write(id, true);
        ++counts_.invalid;
    }

    void Row(size_t index)
    {
        const int32_t id = ids_[index];
        const int n = static_cast<int>(index) + 1;
        CBuchung b;
        // Read afresh here and not earlier, because RecognizeSplit may have written a split link
        // into this row while an earlier row was being handled.
        b.Read(id);
        // Set before the first check, so a row that ends as invalid carries these flags too.
        b[CBuchung::IMPORT] = b[CBuchung::IM_STAPEL] = b[CBuchung::STEUERAUTOMATIK] = "1";
        if (const auto bad = badAmounts_.find(id); bad != badAmounts_.end()) {
            Inform("Ungültiger Betrag '"_cp1252 + bad->second + "' im " + std::to_string(n) + ". Buchungssatz!");
            return Invalid(b, id);
        }

        const bool mainOrSingle = NamesNoMain(b[CBuchung::SPLITBUCHUNGS_ID]);
        std::time_t day = 0;
        if (mainOrSingle) {
            b[CBuchung::SPLITBUCHUNGS_ID] = "-1";
            // A missing or unreadable entry date silently becomes today, while a missing receipt
            // date is asked for. The chosen date then serves the rest of the run; after a cancel
            // nothing is remembered, so the next such row asks again. Split parts skip this and
            // get their date in FindMain.
            if (!ParseDatum(b[CBuchung::BUCHUNGSDATUM].c_str(), day)) FormatDatum(std::time(nullptr), b[CBuchung::BUCHUNGSDATUM]);
            if (!ParseDatum(b[CBuchung::BELEGDATUM].c_str(), day)) {
                if (!hasReplacementDate_) {
                    std::time_t chosen = std::time(nullptr);
                    if (!dialogs_.ChooseDate(chosen)) return Invalid(b, id);
                    replacementDate_ = chosen;
                    hasReplacementDate_ = true;
                }
                FormatDatum(replacementDate_, b[CBuchung::BELEGDATUM]);
            }
        }

        b[CBuchung::BUCHUNGSTEXT] = Trim(b[CBuchung::BUCHUNGSTEXT]);
        std::string haben = AccountNumber(b[CBuchung::HABENKONTO_NUMMER]);
        std::string soll = AccountNumber(b[CBuchung::SOLLKONTO_NUMMER]);
        b[CBuchung::HABENKONTO_NUMMER] = haben;
        b[CBuchung::SOLLKONTO_NUMMER] = soll;

        if (haben.empty() && soll.empty()) {
            Inform(WithRow("Haben- und Sollkonto ungültig im %d. Buchungssatz!"_cp1252, n));
            return Invalid(b, id);
        }
        bool splitPart = !mainOrSingle;
        // Exactly one account is missing. For a row that names no main this can be the head of a
        // split booking, whose other side is spread over the rows behind it; for a part it is
        // normal, provided its main is found.
        if (haben.empty() != soll.empty()) {
            if (mainOrSingle) {
                if (!RecognizeSplit(index, b, n)) return Invalid(b, id);
            } else if (!FindMain(b, id)) {
                Inform(WithRow("Ungültige Splitsammelbuchung im %d. Buchungssatz!"_cp1252, n));
                return Invalid(b, id);
            }
        } else if (splitPart && !FindMain(b, id)) {
            Inform(WithRow("Ungültige Splitsammelbuchung im %d. Buchungssatz!"_cp1252, n));
            return Invalid(b, id);
        }
        // Also true for a main that RecognizeSplit has just marked, since it sets the flag in b.
        const bool split = splitPart || zlv::ReadsAsOne(b[CBuchung::IST_SPLIT]);

        // Taken after FindMain, which may have filled in the main booking's date. The accounts
        // table and the tax rates are chosen by this date.
        const std::time_t* date = b.GetBelegdatum();
        std::time_t receipt = date ? *date : std::time(nullptr);
        GetDebitorKonto(haben, nullptr, &receipt);
        GetDebitorKonto(soll, nullptr, &receipt);
        GetKreditorKonto(haben, nullptr, &receipt);
        GetKreditorKonto(soll, nullptr, &receipt);

        // -1 stays for a side without an account, as in a split booking.
        int32_t habenId = -1, sollId = -1;
        if (!haben.empty() && !EnsureAccount(haben, b, receipt, habenId)) return Invalid(b, id);
        if (!soll.empty() && !EnsureAccount(soll, b, receipt, sollId)) return Invalid(b, id);

        KORVAX_DB konten = theGlobal.GetKontenDB(&receipt);
        double habenRate = 0, sollRate = 0;
        // The record of the 0 percent rate is the default and remains for split bookings, which
        // skip the whole tax block.
        std::string habenRateName = std::to_string(theGlobal.FindSteuersatz(0.0, &receipt));
        if (!split && habenId >= 0 && sollId >= 0) {
            const int32_t habenRateId = static_cast<int32_t>(zlv::ReadInteger(Stored(konten, K_STEUERSATZ_ID, habenId)));
            const int32_t sollRateId = static_cast<int32_t>(zlv::ReadInteger(Stored(konten, K_STEUERSATZ_ID, sollId)));
            const int habenType = static_cast<int>(zlv::ReadInteger(Stored(konten, K_KONTENTYP_ID, habenId)));
            const int sollType = static_cast<int>(zlv::ReadInteger(Stored(konten, K_KONTENTYP_ID, sollId)));
            habenRate = theGlobal.GetSteuersatz(habenRateId, &receipt);
            sollRate = theGlobal.GetSteuersatz(sollRateId, &receipt);
            habenRateName = std::to_string(habenRateId);
            std::string sollRateName = std::to_string(sollRateId);
            // The automatic flag is read from the account that bears the tax: the credit account
            // if its rate is above zero, else the debit account.
            const bool automatic =
                zlv::ReadsAsOne(Stored(konten, K_AUTOMATIKKONTO, RoundNumber(habenRate, 2) > 0 ? habenId : sollId));
            auto record = [&](double percent) { return std::to_string(theGlobal.FindSteuersatz(percent, &receipt)); };

            const std::string key = Trim(b[CBuchung::STEUERSCHLUESSEL]);
            const std::string rateText = Trim(b[CBuchung::STEUERSATZ_IN_PROZENT]);
            // An imported percentage merely keeps the question from being asked; the rate itself
            // still comes from the accounts. A key of "0" likewise suppresses the question and
            // leaves the accounts' rates in force.
            if (key.empty() && rateText.empty()) {
                if (!taxAsked_) {
                    // Set before the dialog opens, so the question comes once per run even if it
                    // is cancelled. A cancel makes this row invalid, and later rows follow the
                    // stored answer.
                    taxAsked_ = true;
                    int answer = TaxQuestionAnswer();
                    const bool ok = dialogs_.AskTaxTreatment(answer);
                    TaxQuestionAnswer() = answer;
                    if (!ok) return Invalid(b, id);
                }
                const int answer = TaxQuestionAnswer();
                // With answer 0 an account rate of 19 survives only if the account's automatic
                // flag is set; with 1 it is kept in any case; with 2 it becomes 0.
                if (answer == 2 || (answer == 0 && !automatic)) {
                    habenRate = sollRate = 0;
                    habenRateName = sollRateName = record(0);
                }
            }
            if (!key.empty() && zlv::ReadInteger(key) != 0) {
                // A key other than zero switches the tax automatic of this booking off, even when
                // the key does not apply to these account types and the accounts' rates stay.
                b[CBuchung::STEUERAUTOMATIK] = "0";
                const KeyRates keyRates =
                    RatesOfTaxKey(static_cast<int>(zlv::ReadInteger(key)), habenType, sollType, zlv::YearOf(receipt));
                if (keyRates.applies) {
                    habenRate = keyRates.haben;
                    sollRate = keyRates.soll;
                    habenRateName = record(habenRate);
                    sollRateName = record(sollRate);
                }
            }
            if (habenRate < 0 || sollRate < 0) {
                Inform(WithRow("Ungültiger Steuersatz im %d. Buchungssatz!"_cp1252, n));
                return Invalid(b, id);
            }
            // The booking has one rate field and one taxed side, so two positive rates cannot be
            // represented.
            if (RoundNumber(habenRate, 2) > 0 && RoundNumber(sollRate, 2) > 0) {
                Inform(WithRow("Ein Steuersatz muß neutral sein im %d. Buchungssatz!"_cp1252, n));
                return Invalid(b, id);
            }
            // Only one rate record is stored. It is the credit side's unless the debit side alone
            // bears tax: with rates 0 and 19 the debit account's record is taken.
            if (RoundNumber(habenRate, 2) <= 0 && RoundNumber(sollRate, 2) > 0) habenRateName = sollRateName;
        }

        // Split bookings carry no tax: both amounts are the amount.
        bool gross = gross_;
        // Replaces gross with the kind of the amount really used, which differs from the run's
        // kind when the row had only the other one.
        const double amount = AmountOf(b, &gross);
        const BookingAmounts a = ComputeBookingAmounts(amount, gross, habenRate, sollRate);
        // taxSide is 0 for credit, 1 for debit and negative for no tax; the tax amount of the
        // other side is written as "0.0".
        b[CBuchung::STEUERSATZ_IN_PROZENT] = a.taxSide < 0 ? "0.0" : zlv::FormatAmount(a.rate);
        b[CBuchung::STEUERSATZ_NAME] = habenRateName;
        b[CBuchung::BRUTTO_BETRAG] = zlv::FormatAmount(a.brutto);
        b[CBuchung::NETTO_BETRAG] = zlv::FormatAmount(a.netto);
        b[CBuchung::UST_HABEN] = a.taxSide == 0 ? zlv::FormatAmount(a.ustHaben) : "0.0";
        b[CBuchung::UST_SOLL] = a.taxSide == 1 ? zlv::FormatAmount(a.ustSoll) : "0.0";
        b[CBuchung::HABEN_NETTO] = zlv::FormatAmount(a.habenNetto);
        b[CBuchung::SOLL_NETTO] = zlv::FormatAmount(a.sollNetto);

        // From here on the number and name fields hold account record ids, or -1, and no longer
        // account numbers.
        b[CBuchung::HABENKONTO_NUMMER] = b[CBuchung::HABENKONTO_NAME] = std::to_string(habenId);
        b[CBuchung::SOLLKONTO_NUMMER] = b[CBuchung::SOLLKONTO_NAME] = std::to_string(sollId);
        // A main or single booking starts its own chain with its record id; parts received their
        // main's id in FindMain.
        if (mainOrSingle) b[CBuchung::SPLIT_CHAIN] = std::to_string(id);
        b.Write(id, true);
        if (sollId >= 0) theGlobal.IncBenutzungsgrad(sollId, &receipt);
        if (habenId >= 0) theGlobal.IncBenutzungsgrad(habenId, &receipt);

        // The saved numbers are used because the normal number fields now hold record ids. If both
        // sides are finance accounts, the credit side is taken and the debit side is not noted.
        const long savedHaben = zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]);
        const std::string& finance = IsFinanzkontoNummer(savedHaben) ? b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]
                                                                     : b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG];
        if (IsFinanzkontoNummer(zlv::ReadInteger(finance))) AddFinanzkontoBelegnummern(finance, &receipt);
        ++counts_.transferred;
    }

    // A part names its main booking by the main's ID field: the main is
    // looked for among this run's rows first, then in the whole table; the
    // part then names it by record id, as the rest of the program reads it.
    bool FindMain(CBuchung& b, int32_t id)
    {
        // b is left untouched when no main is found, so Invalid stores the row without a half-made
        // link.
        const std::string wanted = Trim(b[CBuchung::SPLITBUCHUNGS_ID]);
        int32_t mainId = -1;
        // Must come before the search by source ID: for parts linked by RecognizeSplit the field
        // already holds a record id, which could equal the source ID of some unrelated row.
        if (const auto recognized = recognizedParts_.find(id); recognized != recognizedParts_.end()) {
            mainId = recognized->second;
        } else {
            // Source IDs may repeat, so the first row that still exists is taken. The row itself
            // is passed over, or a part whose own ID equals the one it names would become its own
            // main.
            const auto range = sourceIds_.equal_range(wanted);
            for (auto it = range.first; it != range.second && mainId < 0; ++it)
                if (it->second != id && theKorvaxApi.HasMember(table_, it->second)) mainId = it->second;
        }
        if (mainId < 0) {
            int32_t found = -1;
            if (theKorvaxApi.HasDataMember(table_, CBuchung::ID, wanted.c_str(), 1, 0, &found, id) <= 0 || found < 0)
                return false;
            mainId = found;
        }
        b[CBuchung::SPLITBUCHUNGS_ID] = std::to_string(mainId);
        b[CBuchung::IST_SPLIT] = "1";
        b[CBuchung::SPLIT_CHAIN] = std::to_string(mainId);
        splitMains_.insert(mainId);
        // A part without its own date is booked on its main booking's date.
        std::time_t day = 0;
        // The date is needed now, before the accounts are looked up for its year. Run copies the
        // main's values again at the end, when a main that stands behind its part has been
        // completed too.
        if (!ParseDatum(b[CBuchung::BELEGDATUM].c_str(), day)) {
            CBuchung main;
            main.Read(mainId);
            b[CBuchung::BELEGDATUM] = main[CBuchung::BELEGDATUM];
            b[CBuchung::BUCHUNGSDATUM] = main[CBuchung::BUCHUNGSDATUM];
            b[CBuchung::BELEGNUMMER] = main[CBuchung::BELEGNUMMER];
        }
        return true;
    }

    // Tries to read a row with one account as the head of a split booking. Example: a main of
    // 100.00 followed by undated rows of 60.00 and 40.00 with one account each is accepted,
    // because the sum matches; with 60.00 and 30.00 it is refused. On success the parts are linked
    // in the table, while the main is changed only in memory and written by Row.
    bool RecognizeSplit(size_t index, CBuchung& main, int n)
    {
        const double total = AmountOf(main);
        double sum = 0;
        std::vector<int32_t> parts;
        for (size_t j = index + 1; j < ids_.size(); ++j) {
            if (!theKorvaxApi.HasMember(table_, ids_[j])) continue;
            CBuchung row;
            row.Read(ids_[j]);
            const bool bothAccounts = !AccountNumber(row[CBuchung::HABENKONTO_NUMMER]).empty() &&
                                      !AccountNumber(row[CBuchung::SOLLKONTO_NUMMER]).empty();
            // A row with both accounts, with a receipt date or with a delivered entry date starts
            // a new booking and ends the list of parts.
            if (bothAccounts || !Trim(row[CBuchung::BELEGDATUM]).empty() ||
                (!Trim(row[CBuchung::BUCHUNGSDATUM]).empty() && entryDatesDelivered_))
                break;
            sum += AmountOf(row);
            parts.push_back(ids_[j]);
        }
        // Compared at two decimals, since sums of binary fractions rarely match exactly: 0.1 + 0.2
        // is not equal to 0.3 as a double.
        if (parts.empty() || RoundNumber(total, 2) != RoundNumber(sum, 2)) {
            Inform(WithRow(splitConfirmed_ ? "Ungültige Splitbuchung im %d. Buchungssatz!"_cp1252
                                           : "Ungültiges Haben- oder Sollkonto im %d. Buchungssatz!"_cp1252,
                           n));
            return false;
        }
        // Asked only once the amounts have matched. A yes holds for the rest of the run; a no does
        // not, so the next candidate asks again.
        if (!splitConfirmed_) {
            if (!AskYes("Es wurden Buchungen mit leerem Haben- oder Sollkonto gefunden, soll versucht werden diese "
                        "als Splitbuchung zu interpretieren?"))
                return false;
            splitConfirmed_ = true;
        }
        const int32_t mainId = ids_[index];
        for (int32_t part : parts) {
            // Written straight to the table because Row reads the parts from there later;
            // SPLITBUCHUNGS_ID then makes them take the path for split parts.
            theKorvaxApi.SetData(table_, CBuchung::SPLITBUCHUNGS_ID, std::to_string(mainId).c_str(), part, 0, nullptr,
                                 nullptr);
            theKorvaxApi.SetData(table_, CBuchung::IST_SPLIT, "1", part, 0, nullptr, nullptr);
            recognizedParts_[part] = mainId;
        }
        main[CBuchung::IST_SPLIT] = "1";
        splitMains_.insert(mainId);
        return true;
    }

    // The account of a number in the accounts table of the receipt year;
    // the user may create a missing one. False marks the row invalid.
    bool EnsureAccount(const std::string& nummer, const CBuchung& b, std::time_t receipt, int32_t& found)
    {
        // Searches again after the account dialog, since the user may have created the account
        // under another number; then the question returns.
        for (;;) {
            found = FindKontoByNummer(nummer, &receipt);
            if (found >= 0) return true;
            if (declined_.count(nummer)) return false;
            if (!AskYes("Das Konto '" + nummer +
                        "' wurde im aktuellen Kontenplan nicht gefunden, wollen Sie es manuell anlegen?")) {
                // A refused number is not asked about again in this run, and further rows with it
                // become invalid at once. Cancelling the account dialog below is not remembered,
                // so the next row asks again.
                declined_.insert(nummer);
                return false;
            }
            if (!dialogs_.CreateAccount(nummer, b[CBuchung::BUCHUNGSTEXT], receipt)) return false;
        }
    }

    const std::vector<int32_t>& ids_;
    bool gross_;
    TransferDialogs& dialogs_;
    KORVAX_DB table_;
    TransferCounts counts_;
    // Record id to the amount text as imported, for the message in Row. If both amounts are
    // unreadable, the net text remains, being read last.
    std::map<int32_t, std::string> badAmounts_;
    std::multimap<std::string, int32_t> sourceIds_;
    // Record ids of mains with parts. As a set it makes Run update the parts of a main once,
    // however many there are.
    std::set<int32_t> splitMains_;
    // Part record id to main record id, filled by RecognizeSplit and read by FindMain.
    std::map<int32_t, int32_t> recognizedParts_;
    std::set<std::string> declined_;
    bool hasReplacementDate_ = false;
    std::time_t replacementDate_ = 0;
    bool splitConfirmed_ = false;
    bool taxAsked_ = false;
    // Whether the source delivered the entry dates; else every row holds
    // the table's default entry date, which ends no split booking.
    bool entryDatesDelivered_;
};

} // namespace

// Without installed dialogs each question counts as cancelled, so a row that needs a date or a new
// account becomes invalid.
bool TransferDialogs::ChooseDate(std::time_t&) { return false; }
bool TransferDialogs::CreateAccount(const std::string&, const std::string&, std::time_t) { return false; }
bool TransferDialogs::AskTaxTreatment(int&) { return false; }
void TransferDialogs::TransferDone(const TransferCounts& counts)
{
    if (counts.transferred > 0) SetStapelModus(true);
}

// The caller keeps ownership and must keep the object alive while it is installed; null brings the
// defaults back.
void InstallTransferDialogs(TransferDialogs* dialogs) { installedDialogs = dialogs; }
TransferDialogs& InstalledTransferDialogs() { return installedDialogs ? *installedDialogs : defaultDialogs; }

// Returned by reference so that Row can store the user's choice, which then also preselects the
// answer in the next run.
int& TaxQuestionAnswer()
{
    static int answer = 0;
    return answer;
}

TransferCounts TransferImportedBookings(const std::vector<int32_t>& ids, bool gross, bool entryDatesDelivered)
{
    // Fetched once, so the questions and the final TransferDone go to the same object.
    TransferDialogs& dialogs = InstalledTransferDialogs();
    Transfer transfer(ids, gross, entryDatesDelivered, dialogs);
    const TransferCounts counts = transfer.Run();
    // How many were taken is always said; rows dropped without amount and
    // faulty rows only when there are some.
    std::string text = WithCount("Es wurden %d Buchungen in die Stapelbuchungsliste übernommen."_cp1252, counts.transferred);
    if (counts.removed > 0)
        text += "\n\n" + WithCount("Es wurde(n) %d Buchung(en) ohne Betrag vorgefunden, diese wurde(n) nicht "
                                   "übernommen."_cp1252,
                                   counts.removed);
    if (counts.invalid > 0)
        text += "\n\n" + WithCount("Es wurden %d fehlerhafte Buchungen vorgefunden, diese müssen im "
                                   "Stapelbuchungsdialog nachbearbeitet werden."_cp1252,
                                   counts.invalid);
    Inform(text);
    // Called even when nothing was transferred, and after the message, so the windows change once
    // the user has closed it.
    dialogs.TransferDone(counts);
    return counts;
}

} // namespace zelvaro::exchange
