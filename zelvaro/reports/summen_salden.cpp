// The totals-and-balances list: one pass over the bookings of the variant,
// the sums per account kept in a vector sorted by account number, then
// written into the accounts table of the period's start year.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

std::vector<CSusaSort> g_SusaListe;

namespace {

constexpr const char* kSortName = "BerichtSummenUndSalden#1";
constexpr const char* kClassRow = "0,16;1,16;2,16;3,16;4,16;5,16;6,16";
// Account-class boundaries.
constexpr int32_t kClassBounds[] = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 70000, 10000};

enum KontoField {
    MARKIERT = 7, LETZTE_BUCHUNG = 8, EB_AKTIVA = 9, EB_PASSIVA = 10, SUMME_SOLL_IM = 11, SUMME_HABEN_IM = 12,
    SUMME_SOLL_BIS = 13, SUMME_HABEN_BIS = 14, SALDO_SOLL_IM = 15, SALDO_HABEN_IM = 16, SALDO_SOLL_BIS = 17,
    SALDO_HABEN_BIS = 18, DRUCK_FLAGS = 25
};

void Set(KORVAX_DB table, int field, const std::string& value, int32_t id)
{
    theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
}

CSusaSort Line(int32_t nummer, int32_t kontoId, int date)
{
    CSusaSort line;
    line.Kontonummer = nummer;
    line.KontoId = kontoId;
    line.LetzteBuchung = date;
    return line;
}

// Balance of one side pair into its two fields; both empty when even.
void WriteBalance(KORVAX_DB table, int32_t id, Cents soll, Cents haben, int sollField, int habenField)
{
    if ((soll != 0 || haben != 0) && soll != haben) {
        if (soll > haben) {
            Set(table, sollField, CentsText(soll - haben), id);
            Set(table, habenField, "", id);
        } else {
            Set(table, habenField, CentsText(haben - soll), id);
            Set(table, sollField, "", id);
        }
    }
}

// Adds the amounts of a line of the same account number; the date becomes
// the later one, the record id stays.
void Merge(CSusaSort& at, const CSusaSort& line)
{
    at.SollIm += line.SollIm;
    at.HabenIm += line.HabenIm;
    at.SollBis += line.SollBis;
    at.HabenBis += line.HabenBis;
    at.EBSoll += line.EBSoll;
    at.EBHaben += line.EBHaben;
    at.EBSollIm += line.EBSollIm;
    at.EBHabenIm += line.EBHabenIm;
    at.LetzteBuchung = std::max(at.LetzteBuchung, line.LetzteBuchung);
}

// The lines of one computation merged by account number as AddSusaZeile
// merges them (the first line of a number gives its record id), found by
// hash; they reach the sorted list once each at the end, which gives the
// list AddSusaZeile line by line gives. Every posting finds its lines here,
// so the index is one flat table of line numbers (open addressing, at most
// half full) that stays in the cache beside the lines.
class SusaLines {
public:
    void Add(const CSusaSort& line)
    {
        if (line.Kontonummer == 0) return;
        if (2 * (lines_.size() + 1) > slots_.size()) Grow();
        uint32_t& slot = SlotOf(line.Kontonummer);
        if (slot != 0) {
            Merge(lines_[slot - 1], line);
            return;
        }
        lines_.push_back(line);
        slot = static_cast<uint32_t>(lines_.size());
    }
    void IntoList() const
    {
        for (const CSusaSort& line : lines_) AddSusaZeile(line);
    }

private:
    // The slot holding the number's line (its index + 1), else the free
    // slot where it goes.
    uint32_t& SlotOf(int32_t nummer)
    {
        // The high bits of a Fibonacci product: numbers a step of ten or
        // a hundred apart spread too.
        const size_t mask = slots_.size() - 1;
        size_t at = static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(nummer)) * 0x9E3779B97F4A7C15ull) >>
                                        (64 - bits_));
        while (slots_[at] != 0 && lines_[slots_[at] - 1].Kontonummer != nummer) at = (at + 1) & mask;
        return slots_[at];
    }
    void Grow()
    {
        // Small at first, so that every run with a few accounts grows it.
        bits_ = slots_.empty() ? 4 : bits_ + 1;
        slots_.assign(size_t{1} << bits_, 0);
        for (size_t i = 0; i < lines_.size(); ++i) SlotOf(lines_[i].Kontonummer) = static_cast<uint32_t>(i + 1);
    }

    int bits_ = 0;
    std::vector<uint32_t> slots_;
    std::vector<CSusaSort> lines_;
};

} // namespace

void AddSusaZeile(const CSusaSort& line)
{
    if (line.Kontonummer == 0) return;
    auto at = std::lower_bound(g_SusaListe.begin(), g_SusaListe.end(), line);
    if (at == g_SusaListe.end() || at->Kontonummer != line.Kontonummer) {
        g_SusaListe.insert(at, line);
        return;
    }
    Merge(*at, line);
}

namespace {

// The accounts of the chart in print order, their marks and sums emptied;
// accountIds is null for an empty list.
int32_t SortAndResetAccounts(KORVAX_DB konten, int32_t*& accountIds)
{
    int32_t accountCount = 0;
    accountIds = nullptr;
    if (theKorvaxApi.KORVAX_SortFlat && theKorvaxApi.KORVAX_SortFlat(konten, kSortName, &accountCount, &accountIds) != 1) {
        accountCount = 0;
        accountIds = nullptr;
    }
    if (accountCount <= 0 && accountIds) {
        // An empty list is handed on as none, so nothing is left to free.
        theKorvaxApi.GetCategoryDeleteChildList(accountIds);
        accountIds = nullptr;
        accountCount = 0;
    }
    for (int32_t i = 0; i < accountCount; ++i) {
        const int32_t id = accountIds[i];
        Set(konten, MARKIERT, "0", id);
        Set(konten, DRUCK_FLAGS, "", id);
        for (int f = EB_AKTIVA; f <= SALDO_HABEN_BIS; ++f) Set(konten, f, "", id);
    }
    return accountCount;
}

// What every booking of one computation is summed with.
struct SusaRun {
    KORVAX_DB konten = nullptr, buchungen = nullptr;
    int toDate = 0, startDate = 0, fromDate = 0;
    bool skr03 = false;
    // The receipt date is a date field: its plain stored form shows as
    // "dd.mm.yyyy" of its first three parts.
    bool plainDates = false;
    SusaLines lines;
};

// The receipt date in its shown form, which the booking's other rules read.
void ReadShownDate(const SusaRun& run, CBuchung& b, int32_t id)
{
    const char* shown = theKorvaxApi.GetData(run.buchungen, CBuchung::BELEGDATUM, id, 0, 0);
    b[CBuchung::BELEGDATUM] = shown ? shown : "";
}

// The receipt date as DateNumber reads its shown text (0 for none). A plain
// stored date is read as it is stored, without making that text: the
// record's receipt date then stays unread until a rule needs it.
int ReceiptDate(const SusaRun& run, CBuchung& b, int32_t id, bool& shownRead)
{
    if (run.plainDates) {
        const char* stored = theKorvaxApi.GetData(run.buchungen, CBuchung::BELEGDATUM, id, 1, 0);
        int day = 0, month = 0, year = 0;
        const int plain = stored ? zlv::ParseStoredDate(stored, day, month, year) : -1;
        if (plain >= 0) {
            shownRead = false;
            return plain == 1 ? year * 10000 + month * 100 + day : 0;
        }
    }
    ReadShownDate(run, b, id);
    shownRead = true;
    return DateNumber(b[CBuchung::BELEGDATUM]);
}

// Saved account types filled in where they are missing.
void FillSavedAccountTypes(const SusaRun& run, CBuchung& b, int32_t id, bool& shownRead)
{
    for (auto [typeField, kontoField] : {std::pair{CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::HABENKONTO_NAME},
                                         std::pair{CBuchung::SOLLKONTOTYP_SICHERUNG, CBuchung::SOLLKONTO_NAME}}) {
        if (!b[typeField].empty()) continue;
        if (!shownRead) ReadShownDate(run, b, id);
        shownRead = true;
        std::time_t when = 0;
        KORVAX_DB table = zlv::ParseDateDMY(b[CBuchung::BELEGDATUM], when) ? theGlobal.GetKontenDB(&when) : run.konten;
        const char* kind = theKorvaxApi.GetData(table, 4, static_cast<int32_t>(zlv::ReadInteger(b[kontoField])), 1, 0);
        b[typeField] = kind ? kind : "";
        Set(run.buchungen, typeField, b[typeField], id);
    }
}

// The amounts and accounts of a counted booking; false when a split part
// cannot be read with its main booking.
bool ReadAmounts(CBuchung& b, int32_t id)
{
    if (!b.IsSplit()) {
        ReadMore(b, id,
                 {CBuchung::STEUERSATZ_IN_PROZENT, CBuchung::HABEN_NETTO, CBuchung::SOLL_NETTO,
                  CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NUMMER_SICHERUNG});
        return true;
    }
    // A split part takes its missing side from the main booking again; the
    // types as filled in before stay.
    const std::string habenTyp = b[CBuchung::HABENKONTOTYP_SICHERUNG];
    const std::string sollTyp = b[CBuchung::SOLLKONTOTYP_SICHERUNG];
    if (!ReadPosting(b, id,
                     {CBuchung::STEUERSATZ_IN_PROZENT, CBuchung::HABEN_NETTO, CBuchung::SOLL_NETTO,
                      CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NUMMER_SICHERUNG}))
        return false;
    b[CBuchung::HABENKONTOTYP_SICHERUNG] = habenTyp;
    b[CBuchung::SOLLKONTOTYP_SICHERUNG] = sollTyp;
    return true;
}

// The sums one booking adds: to the sums up to the period's end from the
// year start (with the opening balances), to the period's sums from its
// start.
void AddBookingSums(SusaRun& run, CBuchung& b, int32_t id)
{
    if (!ReadPosting(b, id, {CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::SOLLKONTOTYP_SICHERUNG})) return;
    bool shownRead = false;
    const int date = ReceiptDate(run, b, id, shownRead);
    FillSavedAccountTypes(run, b, id, shownRead);
    // Every listed booking has its types filled in; only those from the year
    // start to the end of the period count, and the rest of a booking is
    // read for those alone (asking for its automatic VAT account changes
    // nothing).
    if (date == 0 || date > run.toDate || date < run.startDate) return;
    if (!ReadAmounts(b, id)) return;
    std::string vatNummer, secondNummer;
    int32_t vatId = -1, secondId = -1;
    double tax = 0;
    int side = 0;
    bool twoSided = false;
    // Only a booking with a rate or on a special account can have an
    // automatic VAT account; the others are not asked.
    const bool mayHaveVat =
        ToCents(b[CBuchung::STEUERSATZ_IN_PROZENT]) > 0 ||
        IsSteuerautomatikSonderkonto(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]), run.skr03) ||
        IsSteuerautomatikSonderkonto(zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]), run.skr03);
    if (mayHaveVat) {
        ReadMore(b, id, {CBuchung::UST_SOLL, CBuchung::UST_HABEN, CBuchung::BRUTTO_BETRAG});
        // The VAT account depends on the receipt date.
        if (!shownRead) ReadShownDate(run, b, id);
    }
    const bool vat = mayHaveVat &&
                     GetSteuerautomatikKonto(b, vatNummer, vatId, tax, side, twoSided, secondNummer, secondId);

    const int32_t soll = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]));
    const int32_t haben = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]));
    const int32_t sollId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NAME]));
    const int32_t habenId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NAME]));
    const Cents sollNetto = ToCents(b[CBuchung::SOLL_NETTO]), habenNetto = ToCents(b[CBuchung::HABEN_NETTO]);
    const Cents ustSoll = vat ? ToCents(b[CBuchung::UST_SOLL]) : 0, ustHaben = vat ? ToCents(b[CBuchung::UST_HABEN]) : 0;
    const Cents taxCents = std::llround(tax * 100.0);
    const int32_t vatNumber = static_cast<int32_t>(zlv::ReadInteger(vatNummer));
    const int32_t secondNumber = static_cast<int32_t>(zlv::ReadInteger(secondNummer));

    SusaLines& lines = run.lines;
    auto add = [&](bool inPeriod) {
        auto pick = [&](CSusaSort& l, Cents sollValue, Cents habenValue) {
            (inPeriod ? l.SollIm : l.SollBis) += sollValue;
            (inPeriod ? l.HabenIm : l.HabenBis) += habenValue;
            lines.Add(l);
        };
        if (vat) {
            if (twoSided) {
                CSusaSort first = Line(vatNumber, vatId, date);
                pick(first, 0, taxCents < 0 ? -taxCents : taxCents);
                CSusaSort second = Line(secondNumber, secondId, date);
                pick(second, taxCents < 0 ? -taxCents : taxCents, 0);
            } else {
                CSusaSort line = Line(vatNumber, vatId, date);
                pick(line, ustSoll, ustHaben);
            }
        }
        CSusaSort sollLine = Line(soll, sollId, date);
        pick(sollLine, sollNetto, 0);
        CSusaSort habenLine = Line(haben, habenId, date);
        pick(habenLine, 0, habenNetto);
    };
    if (date >= run.startDate) {
        if (haben == 9000) {
            CSusaSort eb = Line(soll, sollId, date);
            eb.EBSoll = sollNetto;
            if (date >= run.fromDate) eb.EBSollIm = sollNetto;
            lines.Add(eb);
        }
        if (soll == 9000) {
            CSusaSort eb = Line(haben, habenId, date);
            eb.EBHaben = habenNetto;
            if (date >= run.fromDate) eb.EBHabenIm = habenNetto;
            lines.Add(eb);
        }
        add(false);
    }
    if (date >= run.fromDate) add(true);
}

// The sums of the list into the accounts table.
void WriteAccountSums(KORVAX_DB konten)
{
    bool used[std::size(kClassBounds)] = {};
    for (const CSusaSort& line : g_SusaListe) {
        if (line.Kontonummer == 9000) continue;
        const int32_t id = line.KontoId;
        Set(konten, MARKIERT, "1", id);
        Set(konten, LETZTE_BUCHUNG, DateNumberText(line.LetzteBuchung), id);
        if (line.EBSoll > 0) Set(konten, EB_AKTIVA, CentsText(line.EBSoll), id);
        if (line.EBHaben > 0) Set(konten, EB_PASSIVA, CentsText(line.EBHaben), id);
        // The opening balance leaves a period sum only when it was booked
        // inside the period; credit notes keep their sign.
        auto sum = [&](int field, Cents value) {
            if (value != 0) Set(konten, field, CentsText(value), id);
        };
        sum(SUMME_SOLL_IM, line.SollIm - line.EBSollIm);
        sum(SUMME_HABEN_IM, line.HabenIm - line.EBHabenIm);
        sum(SUMME_SOLL_BIS, line.SollBis - line.EBSoll);
        sum(SUMME_HABEN_BIS, line.HabenBis - line.EBHaben);
        WriteBalance(konten, id, line.SollIm, line.HabenIm, SALDO_SOLL_IM, SALDO_HABEN_IM);
        WriteBalance(konten, id, line.SollBis, line.HabenBis, SALDO_SOLL_BIS, SALDO_HABEN_BIS);
        // The first printed account at or above each class boundary starts
        // the class with a sum row.
        for (size_t b = 0; b < std::size(kClassBounds); ++b) {
            if (used[b] || line.Kontonummer < kClassBounds[b]) continue;
            used[b] = true;
            Set(konten, DRUCK_FLAGS, kClassRow, id);
        }
    }
}

} // namespace

void BerechneSummenUndSalden(std::time_t& to, std::time_t yearStart, std::time_t from, int32_t* count,
                             int32_t** ids, int type)
{
    g_SusaListe.clear();
    if (count) *count = 0;
    if (ids) *ids = nullptr;
    CutAtEnd2006(yearStart, to);

    SusaRun run;
    run.konten = theGlobal.GetKontenDB(&yearStart);
    run.buchungen = theGlobal.m_dbBuchungen;
    if (theKorvaxApi.KORVAX_SetListSortTopInfo) theKorvaxApi.KORVAX_SetListSortTopInfo(run.konten, kSortName, 2, 1, 0);
    int32_t* accountIds = nullptr;
    const int32_t accountCount = SortAndResetAccounts(run.konten, accountIds);

    // The bookings are listed after the accounts were reset (the list reads
    // the bookings table only), so that nothing changes between the list and
    // reading its bookings in list order.
    std::string filter = type == 4 ? VariantFilter(1) : type == 8 ? VariantFilter(0) : VariantFilter(2);
    filter += " and \\eval{STORNO|=|0}";
    zlv::IdList bookings;
    zlv::ListBookings(filter.c_str(), bookings);

    run.toDate = DateNumber(to);
    run.startDate = DateNumber(yearStart);
    run.fromDate = DateNumber(from);
    run.skr03 = theGlobal.IsSKR03();
    FieldDesc dateField = DefaultFieldDesc();
    run.plainDates = theKorvaxApi.GetFieldInfo(run.buchungen, CBuchung::BELEGDATUM, &dateField, nullptr) == 1 &&
                     dateField.type == KORVAX_FIELD_DATE;
    // One record for every booking: each field used is read anew for each
    // booking (the VAT fields before any use, when the booking may have an
    // automatic VAT account), so nothing of an earlier one counts.
    CBuchung b;
    for (int32_t id : bookings) AddBookingSums(run, b, id);
    run.lines.IntoList();
    WriteAccountSums(run.konten);
    if (count) *count = accountCount;
    if (ids) *ids = accountIds;
    else if (accountIds) theKorvaxApi.GetCategoryDeleteChildList(accountIds);
}

} // namespace zelvaro::reports
