#pragma once
// The report engines that fill the company's evaluation tables before a
// print: the totals-and-balances list (into the accounts table), the
// income-surplus / income-expense / BWA evaluation (into "EA.dbd"), the
// account book (into "Kassenbericht.dbd") and the display fields of the
// simplified journal. Amounts are summed in cents; the stored texts have
// two decimals. Every filter is built from constants and numbers.

#include <cstdint>
#include <initializer_list>
#include <ctime>
#include <string>
#include <vector>

#include "zelvaro/base/money.h"

class CBuchung;

namespace zelvaro::reports {

using Cents = int64_t;

// A stored amount text ("12.34", "-0.5") in cents (ParseCents: read as a
// decimal, further decimals rounded half away from 0).
Cents ToCents(const std::string& text);
// The amount as the reports show it: two decimals with the regional decimal
// separator and no grouping.
std::string CentsDisplay(Cents value);

// yyyymmdd of a day.month.year text; 0 when it is no valid date.
int DateNumber(const std::string& text);
int DateNumber(std::time_t time);
// "%02d.%02d.%d" of yyyymmdd.
std::string DateNumberText(int number);

// Reads the fields of a booking the evaluations need (the others stay as a
// new booking has them) and, for a part of a split booking, the side it
// takes from its main booking, as CBuchung::ReadSplitPart does; false for a
// split booking's main record, which is no posting of its own.
bool ReadPosting(CBuchung& booking, int32_t id, std::initializer_list<int> fields);
// Reads further fields of a booking (no split completion).
void ReadMore(CBuchung& booking, int32_t id, std::initializer_list<int> fields);

// An id list of the program's allocator (the account book's rows): count
// ids plus one spare entry, released with FreeProgramIds.
int32_t* NewProgramIds(const std::vector<int32_t>& ids);
void FreeProgramIds(int32_t* ids);

// --- Totals and balances ----------------------------------------------------

struct CSusaSort {
    int32_t Kontonummer = -1;
    Cents SollIm = 0, HabenIm = 0, SollBis = 0, HabenBis = 0;
    int32_t KontoId = -1;
    int LetzteBuchung = 0;          // yyyymmdd
    Cents EBSoll = 0, EBHaben = 0;
    Cents EBSollIm = 0, EBHabenIm = 0;  // the part of the opening balance booked inside the period
    bool operator==(const CSusaSort& o) const { return Kontonummer == o.Kontonummer; }
    bool operator<(const CSusaSort& o) const { return Kontonummer < o.Kontonummer; }
};
extern std::vector<CSusaSort> g_SusaListe;

void AddSusaZeile(const CSusaSort& line);

// Sums the bookings of the report type (2 both, 4 Stapel, 8 journal) for
// from..to into the accounts table of yearStart's year and hands back the
// engine's id list of every account in number order. to may be cut at the
// end of 2006.
void BerechneSummenUndSalden(std::time_t& to, std::time_t yearStart, std::time_t from, int32_t* count,
                             int32_t** ids, int type);

// --- Income/expense evaluation ------------------------------------------------

struct TEASorter {
    int32_t Gruppe = 0;
    int32_t Nummer = 0;
    std::string Name;
    std::string Text;
    Cents Betrag = 0;
    uint8_t Steuerzeile = 0;
    int32_t Datum = 0;              // yyyymmdd
    int32_t SteuerKlasse = 0;
    double Steuersatz = 0;
    Cents Betrag2 = 0;
    Cents Brutto = 0;
    int32_t KontoId = 0;
    int32_t Buchungsart = 2;
    Cents HabenNetto = 0, SollNetto = 0, UstHaben = 0, UstSoll = 0;
    int32_t Gegenkonto = -1;
    std::string Belegnummer;
    std::string Buchungstext;
    int32_t SollKonto = -1;
    int32_t BuchungsId = -1;
    int32_t SplitChain = -1;

    bool operator<(const TEASorter& b) const;
    bool operator==(const TEASorter& b) const;
};
inline constexpr int32_t kKontoGruppe = 10000;

extern std::vector<TEASorter> g_EAListe;
extern std::vector<TEASorter> g_SonstigeListe;
extern std::vector<TEASorter> g_KontoListe;

void AddAuswertungsZeile(const TEASorter& line, bool merge);
void AddSonstigesKonto(const TEASorter& line, bool merge);

// Evaluates the bookings of from..to for the report type. Without the
// detail flag the rows of "EA.dbd" are written and their ids handed back
// (engine allocated); with it only the containers are filled.
void BerechneEinnahmenAusgaben(std::time_t to, std::time_t from, int32_t* count, int32_t** ids, int type,
                               bool detail, int accountFilter, bool includeCancelled);
// The rows of "EA.dbd" from the filled containers (the last stage above).
void WriteEinnahmenAusgabenRows(int type, int32_t* count, int32_t** ids);

// --- Account book and simplified journal ------------------------------------------

struct CKontenInfo {
    std::string Datum, Belegnummer, Buchungstext, Gegenkonto;
    Cents SollBetrag = 0, HabenBetrag = 0, Brutto = 0, Netto = 0, UStBetrag = 0, VStBetrag = 0;
    Cents UstHaben = 0, UstSoll = 0;
    double Steuersatz = 0;
    Cents LaufendeSumme = 0;
    int32_t KontoId = -1;
};

void BerechneKontenInfo(std::vector<CKontenInfo>& out, int variant, const std::string& from, const std::string& to,
                        int account, bool includeCancelled, bool recompute, bool restrict);

// The account book of the accounts first..last (the dialog's range, see
// KontobuchRange) for from..to, into "Kassenbericht.dbd"; to may be cut at
// the end of 2006. The ids of the rows written, in order.
std::vector<int32_t> BerechneKontobuch(int variant, std::time_t from, std::time_t& to, long first, long last);

// Fills the display fields (40 to 45) of every booking for the simplified
// journal; a booking that cannot be read is left alone.
void BerechneJournalVereinfacht();
// Gives every part of a split booking the saved number, name and type of
// the account it takes from its main booking (the side its own record
// leaves empty), so the journal print-outs show both accounts of a part.
void FillSplitPartCopies();

} // namespace zelvaro::reports
