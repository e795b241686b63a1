#pragma once
// The bookkeeping rules of the company layer that are plain functions:
// accounts by number, booking sides, automatic VAT accounts, the batch,
// relinking saved account numbers and the import of single bookings.

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvax/korvax.h"

class CBuchung;

// --- Accounts (in the accounts table of the date; none: the period's end) ----

int32_t FindKontoByNummer(const std::string& nummer, const std::time_t* date = nullptr);
bool GetKontoName(const std::string& nummer, std::string& name, const std::time_t* date = nullptr);
bool GetKontoNummer(int32_t id, std::string& nummer, const std::time_t* date = nullptr);
int32_t GetKontoKategorie(const std::string& nummer, const std::time_t* date = nullptr);
// The first category whose name equals the given one without regard to the
// case of A-Z.
int32_t FindKategorie(const std::string& name, const std::time_t* date = nullptr);
int32_t FindFinanzkontoKategorie(const std::time_t* date = nullptr);
int32_t FindAnlagenKategorie(const std::time_t* date = nullptr);
// An account list (ids in the accounts table, the texts shown; a negative id
// is no account) shows the receipt number series' short names: for every
// series in list order, the first entry whose NUMMER reads as the same
// number as the series' saved account number gets the series' short name,
// when it has one. Ids and their order stay as they are.
void MarkBelegnummernKonten(KORVAX_DB konten, const std::vector<int32_t>& ids, std::vector<std::string>& texts);

// Distinct account numbers of the bookings in a range (selection 0 journal,
// 1 batch, 2 both); the range texts are parsed, never passed on as given.
int GetBenutzteKonten(int selection, const std::string& from, const std::string& to, bool includeReversed,
                      std::vector<int>& out);

// For every record and pair: the saved number's account id in the accounts
// table of the record's year (or of now), written where it differs.
void RelinkKontoIds(KORVAX_DB table, int pairs, const int* numberFields, const int* idFields, int yearField);

// --- Tax ----------------------------------------------------------------------

// The side of a booking from its saved account types: 0 the Haben side is
// the income/expense side, 1 the Soll side, 2 neutral.
int GetBuchungsart(const CBuchung& booking, bool* flag = nullptr, int* kind = nullptr);
bool IsFinanzkontoNummer(long nummer);
bool IsUstAutomatikKonto(const std::string& nummer);
// An account whose bookings get an automatic VAT account whatever their rate.
bool IsSteuerautomatikSonderkonto(long nummer);
// The same with the chart given (CGlobal::IsSKR03), for callers asking for
// many bookings in a row.
bool IsSteuerautomatikSonderkonto(long nummer, bool skr03);
bool GetSteuerautomatikKonto(CBuchung& booking, std::string& nummer, int32_t& id, double& tax, int& kind,
                             bool& special, std::string& secondNummer, int32_t& secondId);

// --- Batch -------------------------------------------------------------------

void SetStapelModus(bool batch);
// The years from the first booking's year to the later of the last one's
// and now; the number of bookings with a valid receipt date.
int GetBuchungsjahre(int selection, std::vector<int>& years, std::time_t& first, std::time_t& last,
                     bool includeInvalid);

// --- Import of single bookings -------------------------------------------------

// What a run of imports looks up in the tables it does not change, kept for
// the run: account ids by number, the tax rate an account links, rates by
// id and day, the zero rate, and the finance accounts whose receipt number
// range is there. A run writes bookings, ranges, usage counts and settings;
// the charts of accounts and the tax rates stay as they are while it lasts.
class ImportLookups {
public:
    // FindKontoByNummer.
    int32_t KontoId(const std::string& nummer, const std::time_t* date);
    // The tax rate id the account's rate field names.
    int32_t KontoSteuersatzId(KORVAX_DB konten, int32_t account);
    // CGlobal::GetSteuersatz and CGlobal::FindSteuersatz(0.0).
    double Steuersatz(int32_t rateId, const std::time_t* date);
    int32_t ZeroRate();
    // AddFinanzkontoBelegnummern, once the range is there not asked again.
    void FinanzkontoBelegnummern(const std::string& nummer, const std::time_t* date);

private:
    std::unordered_map<std::string, int32_t> kontoIds_[2];   // before 2007, from 2007
    std::unordered_map<int64_t, int32_t> kontoRates_;        // by table slot and account id
    std::map<std::pair<int32_t, std::time_t>, double> rates_;
    std::optional<int32_t> zeroRate_;
    std::unordered_set<std::string> ranges_;
};

// The new booking's id, or -1 when the values do not check (a date that is
// no date, an amount or account number that is no number) or the engine
// refuses the record; nothing is written then. `more` gives further fields of
// the booking (field, text), written with the others. A run of imports may
// pass one `lookups` to all of its calls.
int32_t ImportBuchung(const std::string& date, const std::string& text, const std::string& amount,
                      const std::string& konto1, const std::string& konto2, bool swap, bool batch, bool gross,
                      int32_t habenRateId, int32_t sollRateId,
                      const std::vector<std::pair<int, std::string>>& more = {}, ImportLookups* lookups = nullptr);
// A receipt number range for a finance account (by its number) unless one
// names it already: short name the account's name, description its number.
// True when the range is there afterwards.
bool AddFinanzkontoBelegnummern(const std::string& nummer, const std::time_t* date);
// Creates a debtor (10000-69999) or creditor (70000-99999) account when
// none has the number; an existing account keeps its name.
void GetDebitorKonto(const std::string& nummer, const char* name = nullptr, const std::time_t* date = nullptr);
void GetKreditorKonto(const std::string& nummer, const char* name = nullptr, const std::time_t* date = nullptr);

// --- Start-up booking file ---------------------------------------------------------

// What reading "<company>.tsv" of the data folder gave.
struct StartupImportResult {
    bool fileFound = false;
    bool ok = false;              // every line was added (the file is deleted then)
    std::vector<int32_t> ids;     // the bookings added, in file order
    std::string message;          // the error shown, empty when none
};
// Reads and imports the start-up booking file of a company: lines of 7
// tab-separated fields (key, date, amount, Soll, Haben, text, partner).
// The caller hands the ids on to the booking import's checks.
StartupImportResult ReadStartupBookingFile(const std::string& company);
