// The income-surplus, income/expense and BWA evaluation: every booking of
// the period becomes evaluation lines in two sorted containers, the lines of
// the income and expense accounts (with the automatic VAT accounts) and the
// lines of every other account the bookings touch.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

// Turns the bookings of a period into signed cent amounts per account. BerechneEinnahmenAusgaben
// empties two of the lists, fixes the settings of the run in an EvaluationRun and passes one
// booking id after another to AddBookingLines. That function settles which account is the main
// one, builds its line, derives the VAT lines from it and then reuses the same line for the other
// accounts. Lines enter through AddLine, which keeps the lists in the order of
// TEASorter::operator< and, without detail, sums lines that compare equal. The lists are global,
// so a new run replaces the last result.
std::vector<TEASorter> g_EAListe;
std::vector<TEASorter> g_SonstigeListe;
std::vector<TEASorter> g_KontoListe;

bool TEASorter::operator<(const TEASorter& b) const
{
    // Two orders share this operator: lines of kKontoGruppe sort as an account book, the others by
    // group and text. Only the left line's Gruppe is tested here, so a list must not mix both
    // kinds, or the order would depend on which line stands left.
    if (Gruppe == kKontoGruppe) {
        if (Nummer != b.Nummer) return Nummer < b.Nummer;
        if (Datum != b.Datum) return Datum < b.Datum;
        const int32_t order = CGlobal::CompareBelegnummer(Belegnummer.c_str(), b.Belegnummer.c_str());
        if (order != 0) return order < 0;
        if (SplitChain != b.SplitChain) return SplitChain < b.SplitChain;
        return BuchungsId < b.BuchungsId;
    }
    if (Gruppe != b.Gruppe) return Gruppe < b.Gruppe;
    if (Steuerzeile != b.Steuerzeile) return Steuerzeile < b.Steuerzeile;
    if (Nummer != b.Nummer) return Nummer < b.Nummer;
    const int text = zlv::compareNoCase(Text, b.Text);
    if (text != 0) return text < 0;
    return Datum < b.Datum;
}

bool TEASorter::operator==(const TEASorter& b) const
{
    // Equality tests the same fields as operator<, so equal lines are neighbours in a sorted list.
    // AddLine depends on this; a field added to one operator belongs in the other too.
    if (Gruppe == kKontoGruppe)
        return Nummer == b.Nummer && Datum == b.Datum && SplitChain == b.SplitChain && BuchungsId == b.BuchungsId &&
               CGlobal::CompareBelegnummer(Belegnummer.c_str(), b.Belegnummer.c_str()) == 0;
    return Gruppe == b.Gruppe && Steuerzeile == b.Steuerzeile && Nummer == b.Nummer && Datum == b.Datum &&
           zlv::equalsNoCase(Text, b.Text);
}

namespace {

void AddLine(std::vector<TEASorter>& list, const TEASorter& line, bool merge)
{
    if (line.Nummer == 0) return;
    // A new line goes after the lines equal to it.
    auto at = std::upper_bound(list.begin(), list.end(), line);
    if (merge) {
        // Only the lines between lower_bound and at sort equal to the new one. Merging adds the
        // three amounts; name, receipt number, booking id and the rest stay those of the line that
        // came first. Lines of 10000 and 5000 cents with the same key become one of 15000.
        auto first = std::lower_bound(list.begin(), at, line);
        for (auto it = first; it != at; ++it)
            if (*it == line) {
                it->Betrag += line.Betrag;
                it->Betrag2 += line.Betrag2;
                it->Brutto += line.Brutto;
                return;
            }
    }
    list.insert(at, line);
}

// The booking text as a line keeps it: no line breaks, at most 64 characters.
std::string CleanText(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    if (out.size() > 64) out.resize(64);
    return out;
}

std::string KontoName(int32_t id, const std::time_t* date)
{
    const char* name = theKorvaxApi.GetData(theGlobal.GetKontenDB(date), 1, id, 1, 0);
    return name ? name : "";
}

} // namespace

void AddAuswertungsZeile(const TEASorter& line, bool merge) { AddLine(g_EAListe, line, merge); }
void AddSonstigesKonto(const TEASorter& line, bool merge) { AddLine(g_SonstigeListe, line, merge); }

namespace {

// What every booking of one evaluation is read with.
struct EvaluationRun {
    // crossing means the period starts in 2006 or earlier and ends in 2007 or later. It takes the
    // account filter away from the engine and gives account 8400 a name of its own.
    bool bwa = false, detail = false, crossing = false;
    int accountFilter = -1, mode = 0, fromDate = 0, toDate = 0;
};

// Account 8400 over the change of the rate in 2007 holds both rates.
const char* const kCrossingName = "Erlöse 16%/19% Umsatzsteuer"_cp1252;

// The bookings of the variant, without the cancelled ones unless asked for;
// an account filter within one chart is left to the engine.
std::string EvaluationFilter(int type, int accountFilter, bool includeCancelled, bool crossing, std::time_t from)
{
    std::string filter = VariantFilter(ReportVariant(type));
    if (!includeCancelled) filter += " and \\eval{STORNO|=|0}";
    // The engine is given an account id, looked up in the chart of the first day. A period over
    // both charts has no single id to ask for, so there the saved account numbers are compared in
    // AddBookingLines.
    if (accountFilter != -1 && !crossing) {
        const int32_t kontoId = FindKontoId(accountFilter, &from);
        char terms[160];
        std::snprintf(terms, sizeof terms,
                      " and (\\eval{HABENKONTO_NUMMER|=|%d|1|%d} or \\eval{SOLLKONTO_NUMMER|=|%d|1|%d})", kontoId, 1,
                      kontoId, 1);
        filter += terms;
    }
    return filter;
}

bool ReadEvaluationBooking(CBuchung& b, int32_t id)
{
    return ReadPosting(b, id,
                       {CBuchung::ID, CBuchung::BELEGDATUM, CBuchung::BELEGNUMMER, CBuchung::BUCHUNGSTEXT,
                        CBuchung::NETTO_BETRAG, CBuchung::BRUTTO_BETRAG, CBuchung::STEUERSATZ_IN_PROZENT, CBuchung::UST_SOLL,
                        CBuchung::UST_HABEN, CBuchung::HABEN_NETTO, CBuchung::SOLL_NETTO,
                        CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NUMMER_SICHERUNG,
                        CBuchung::SPLIT_CHAIN, CBuchung::SOLLKONTO_NAME_SICHERUNG, CBuchung::HABENKONTO_NAME_SICHERUNG,
                        CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::SOLLKONTOTYP_SICHERUNG});
}

// Saved account types filled in where missing; this run keeps the booking as
// it was read.
void FillSavedAccountTypes(const CBuchung& b, int32_t id, const std::time_t* receipt)
{
    for (auto [typeField, kontoField] : {std::pair{CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::HABENKONTO_NAME},
                                         std::pair{CBuchung::SOLLKONTOTYP_SICHERUNG, CBuchung::SOLLKONTO_NAME}}) {
        // A type that is already saved is kept. A missing one goes straight into the bookings
        // table, as empty text if the account yields none.
        if (!b[typeField].empty()) continue;
        const char* kind = theKorvaxApi.GetData(theGlobal.GetKontenDB(receipt), 4,
                                                static_cast<int32_t>(zlv::ReadInteger(b[kontoField])), 1, 0);
        theKorvaxApi.SetData(theGlobal.m_dbBuchungen, typeField, kind ? kind : "", id, 0, nullptr, nullptr);
    }
}

// A booking's main account (the income or expense side) and its counter
// account.
struct BookingSides {
    // art 1 makes the debit account the main one, 0 the credit account. 2 is a neutral booking,
    // whose two accounts go to the list of other accounts; its main fields still hold the credit
    // account.
    int art = 0, group = 2;
    int32_t soll = 0, haben = 0;
    int32_t mainNummer = 0, counterNummer = 0;
    int32_t sollId = -1, habenId = -1, mainId = -1, counterId = -1;
    std::string mainName, counterName;
    // Both stay 0 in SidesOf; AddBookingLines fills them in before the first line is built.
    Cents netto = 0, brutto = 0;

    // Gross with the sign of the second amount.
    Cents SignedBrutto(Cents second) const { return second != netto ? -brutto : brutto; }
};

BookingSides SidesOf(const CBuchung& b, bool crossing)
{
    BookingSides s;
    s.soll = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]));
    s.haben = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]));
    s.art = GetBuchungsart(b, nullptr, &s.group);
    const bool sollMain = s.art == 1;
    s.mainNummer = sollMain ? s.soll : s.haben;
    s.counterNummer = sollMain ? s.haben : s.soll;
    const int mainNameField = sollMain ? CBuchung::SOLLKONTO_NAME_SICHERUNG : CBuchung::HABENKONTO_NAME_SICHERUNG;
    const int counterNameField =
        sollMain ? CBuchung::HABENKONTO_NAME_SICHERUNG : CBuchung::SOLLKONTO_NAME_SICHERUNG;
    s.sollId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NAME]));
    s.habenId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NAME]));
    s.mainId = sollMain ? s.sollId : s.habenId;
    s.counterId = sollMain ? s.habenId : s.sollId;
    s.mainName = b[mainNameField];
    s.counterName = b[counterNameField];
    if (crossing) {
        if (s.mainNummer == 8400) s.mainName = kCrossingName;
        if (s.counterNummer == 8400) s.counterName = kCrossingName;
    }
    return s;
}

// The line of the main account; its amount carries the booking's direction.
TEASorter MainLine(const EvaluationRun& run, const CBuchung& b, const BookingSides& s, int date)
{
    TEASorter L;
    L.Buchungsart = s.art;
    L.Gruppe = s.group;
    L.Nummer = s.mainNummer;
    L.Gegenkonto = s.counterNummer;
    L.SollKonto = s.soll;
    L.KontoId = s.mainId;
    L.Buchungstext = CleanText(b[CBuchung::BUCHUNGSTEXT]);
    L.Text = L.Buchungstext;
    L.Name = s.mainName;
    L.Steuersatz = zlv::ReadNumber(b[CBuchung::STEUERSATZ_IN_PROZENT]);
    L.HabenNetto = ToCents(b[CBuchung::HABEN_NETTO]);
    L.SollNetto = ToCents(b[CBuchung::SOLL_NETTO]);
    L.UstHaben = ToCents(b[CBuchung::UST_HABEN]);
    L.UstSoll = ToCents(b[CBuchung::UST_SOLL]);
    L.Belegnummer = b[CBuchung::BELEGNUMMER];
    L.BuchungsId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::ID]));
    L.SplitChain = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SPLIT_CHAIN]));
    // Date and text decide what merges later. Detail keeps both. Without it, mode 0 keeps neither
    // and gives one line per account in a group, mode 1 keeps both and gives one per account, text
    // and day, and another mode keeps the text alone.
    if (run.detail || run.mode == 1) L.Datum = date;
    if (!run.detail && run.mode == 0) L.Text.clear();
    L.Betrag = s.art == 1 ? -s.netto : s.netto;
    return L;
}

// The lines of the automatic VAT account (and of the second account a
// two-sided automatic books on), from the main line.
void AddVatLines(const EvaluationRun& run, CBuchung& b, const BookingSides& s, const TEASorter& L,
                 const std::time_t* receipt)
{
    std::string vatNummer, secondNummer;
    int32_t vatId = -1, secondId = -1;
    double tax = 0;
    int side = 0;
    bool twoSided = false;
    const bool mayHaveVat = L.Steuersatz > 0 || IsSteuerautomatikSonderkonto(s.soll) ||
                            IsSteuerautomatikSonderkonto(s.haben);
    // A BWA gets no VAT lines. GetSteuerautomatikKonto is asked last, and only when it returns
    // true are the accounts, tax and side it fills in used below.
    if (run.bwa || !mayHaveVat ||
        !GetSteuerautomatikKonto(b, vatNummer, vatId, tax, side, twoSided, secondNummer, secondId))
        return;
    const bool detail = run.detail;
    const int32_t mainNummer = s.mainNummer;
    // Rounded, not cut: 0.29 * 100.0 is 28.999999999999996 as a double and has to give 29 cents.
    const Cents taxCents = std::llround(tax * 100.0);
    TEASorter V = L;
    V.Nummer = static_cast<int32_t>(zlv::ReadInteger(vatNummer));
    if (L.UstHaben > 0) {
        V.Gegenkonto = s.soll;
        V.SollKonto = s.soll;
    } else {
        V.Gegenkonto = s.haben;
        V.SollKonto = V.Nummer;
    }
    if (!detail) V.Text.clear();
    // Both hold the size of the tax without its sign; the direction is in the amounts addVat sets.
    V.HabenNetto = V.SollNetto = taxCents < 0 ? -taxCents : taxCents;
    V.UstHaben = V.UstSoll = 0;
    V.Steuersatz = 0;
    const int32_t second = static_cast<int32_t>(zlv::ReadInteger(secondNummer));
    // A VAT line moves the tax alone: its net and gross amounts (what the
    // account book and the Anlage EÜR read) are the tax as well.
    auto addVat = [&](Cents amount) {
        V.Betrag = V.Betrag2 = V.Brutto = amount;
        AddAuswertungsZeile(V, !detail);
    };
    if (!twoSided) {
        V.Gruppe = side;
        V.Steuerzeile = 1;
        V.Name = KontoName(vatId, receipt);
        addVat(taxCents);
    } else if (secondNummer.empty()) {
        // A tax of 1900 goes to the VAT account in group 0 and comes off the main account in group
        // 1 as -1900, so the pair adds up to 0.
        V.Gruppe = 0;
        V.Steuerzeile = 1;
        V.Gegenkonto = V.SollKonto = mainNummer;
        V.Name = KontoName(vatId, receipt);
        addVat(taxCents);
        V.Gruppe = 1;
        V.Steuerzeile = 0;
        // The VAT account's number has to be kept as Gegenkonto before Nummer is overwritten.
        V.Gegenkonto = V.Nummer;
        V.Nummer = mainNummer;
        V.SollKonto = mainNummer;
        V.Name = s.mainName;
        V.KontoId = s.mainId;
        addVat(-taxCents);
    } else {
        // With a second account the signs are the other way round: -1900 on the VAT account, 1900
        // on the second one. Both count as VAT lines, unlike the main account's line in the branch
        // above.
        V.Gruppe = 0;
        V.Steuerzeile = 1;
        V.Gegenkonto = V.SollKonto = second;
        V.Name = KontoName(vatId, receipt);
        addVat(-taxCents);
        V.Gruppe = 1;
        V.Steuerzeile = 1;
        V.Gegenkonto = V.Nummer;
        V.Nummer = second;
        V.SollKonto = second;
        V.Name = KontoName(secondId, receipt);
        V.KontoId = secondId;
        addVat(taxCents);
    }
}

// The lines of the other accounts: the counter account of an income or
// expense booking, both accounts of a neutral one (or of one below 1000).
void AddOtherAccountLines(const EvaluationRun& run, const CBuchung& b, const BookingSides& s, TEASorter& L)
{
    const bool detail = run.detail;
    const Cents netto = s.netto;
    // With group and VAT flag at 0, the account number is what separates these lines first.
    // Without detail, date and text go too, even in the modes that keep them for the income and
    // expense lines, so an account ends up with one line.
    auto neutral = [&](TEASorter& line) {
        line.Gruppe = 0;
        line.Steuerzeile = 0;
        if (!detail) {
            line.Datum = 0;
            line.Text.clear();
        }
    };
    if (s.art != 2) {
        neutral(L);
        L.Nummer = s.counterNummer;
        L.Gegenkonto = s.mainNummer;
        L.KontoId = s.counterId;
        L.Name = s.counterName;
        // Debit amounts count positive here and credit amounts negative. With art 0, SollNetto
        // 11900 and netto 10000, Betrag is 11900 and, with detail, Betrag2 is 10000.
        L.Betrag = s.art == 0 ? L.SollNetto : -L.HabenNetto;
        L.Betrag2 = detail ? (s.art == 0 ? netto : -netto) : L.Betrag;
        L.Brutto = s.SignedBrutto(L.Betrag2);
        AddSonstigesKonto(L, !detail);
    }
    if (s.soll < 1000 || s.art == 2) {
        neutral(L);
        L.Nummer = s.soll;
        L.Gegenkonto = s.haben;
        L.KontoId = s.sollId;
        L.Name = b[CBuchung::SOLLKONTO_NAME_SICHERUNG];
        L.Betrag = L.SollNetto;
        L.Betrag2 = detail ? netto : L.Betrag;
        L.Brutto = s.SignedBrutto(L.Betrag2);
        AddSonstigesKonto(L, !detail);
        L.Nummer = s.haben;
        L.Gegenkonto = s.soll;
        L.KontoId = s.habenId;
        L.Name = b[CBuchung::HABENKONTO_NAME_SICHERUNG];
        L.Betrag = -L.HabenNetto;
        L.Betrag2 = detail ? -netto : L.Betrag;
        L.Brutto = s.SignedBrutto(L.Betrag2);
        AddSonstigesKonto(L, !detail);
    }
}

// Every line one booking of the period gives.
void AddBookingLines(const EvaluationRun& run, int32_t id)
{
    CBuchung b;
    if (!ReadEvaluationBooking(b, id)) return;
    const int32_t soll = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]));
    const int32_t haben = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]));
    // For a period over both charts this is the only account filter, as EvaluationFilter adds none
    // then.
    if (run.accountFilter != -1 && soll != run.accountFilter && haben != run.accountFilter) return;
    std::time_t when = 0;
    const bool dated = zlv::ParseDateDMY(b[CBuchung::BELEGDATUM], when);
    const std::time_t* receipt = dated ? &when : nullptr;
    // This comes before the date test, so a booking outside the period gets its account types
    // saved too.
    FillSavedAccountTypes(b, id, receipt);
    BookingSides s = SidesOf(b, run.crossing);
    const int date = DateNumber(b[CBuchung::BELEGDATUM]);
    // The first and last day both belong to the period. A date that cannot be read is 0 and gives
    // no line.
    if (date == 0 || date < run.fromDate || date > run.toDate) return;
    s.netto = ToCents(b[CBuchung::NETTO_BETRAG]);
    s.brutto = ToCents(b[CBuchung::BRUTTO_BETRAG]);
    TEASorter L = MainLine(run, b, s, date);
    if (soll >= 1000) {
        L.Betrag2 = L.Betrag;
        // SignedBrutto compares with netto instead of looking for a minus: with netto 10000 and
        // brutto 11900, an amount of 10000 gives 11900 and -10000 gives -11900. A booking with a
        // negative netto therefore keeps its own sign when the amount equals netto.
        L.Brutto = s.SignedBrutto(L.Betrag2);
        if (s.art != 2) AddAuswertungsZeile(L, !run.detail);
    }
    AddVatLines(run, b, s, L, receipt);
    // This has to come last, because it overwrites L, from which AddVatLines takes its values.
    AddOtherAccountLines(run, b, s, L);
}

} // namespace

void BerechneEinnahmenAusgaben(std::time_t to, std::time_t from, int32_t* count, int32_t** ids, int type,
                               bool detail, int accountFilter, bool includeCancelled)
{
    // With detail the table stays empty afterwards, and count and ids are not touched.
    theKorvaxApi.EmptyData(theGlobal.m_dbEA, 1);
    g_EAListe.clear();
    g_SonstigeListe.clear();

    EvaluationRun run;
    run.bwa = IsBwa(type);
    run.detail = detail;
    run.accountFilter = accountFilter;
    const int fromYear = zlv::YearOf(from), toYear = zlv::YearOf(to);
    run.crossing = fromYear <= 2006 && toYear >= 2007;
    if (theKorvaxApi.KORVAX_SetListSortTopInfo) {
        theKorvaxApi.KORVAX_SetListSortTopInfo(theGlobal.GetKontenDB(&from), "BerichtSummenUndSalden#1", 2, 1, 0);
        if (fromYear != toYear)
            theKorvaxApi.KORVAX_SetListSortTopInfo(theGlobal.GetKontenDB(&to), "BerichtSummenUndSalden#1", 2, 1, 0);
    }
    const std::string filter = EvaluationFilter(type, accountFilter, includeCancelled, run.crossing, from);
    run.mode = EvaluationMode(type);
    run.fromDate = DateNumber(from);
    run.toDate = DateNumber(to);

    zlv::IdList bookings;
    zlv::ListBookings(filter.c_str(), bookings);
    for (int32_t id : bookings) AddBookingLines(run, id);
    if (!detail) WriteEinnahmenAusgabenRows(type, count, ids);
}

} // namespace zelvaro::reports
