/*
 * Moves bookings between memory and the engine's table, field by field, and completes split parts
 * with the account side they lack, taken from their main booking. Reading fills the texts, callers
 * change them by index, and writing can renew the saved account copies from the accounts table
 * that fits the receipt date. The amount helpers prefer whole hundredths, so rounding and
 * comparing agree with the printed text. Two passes over the table restamp the parts of one main
 * booking and delete parts left without one.
 */
#include "zelvaro/data/buchung.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "zelvaro/base/money.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"

namespace zlv {

bool ListBookings(const char* filter, IdList& list) { return ListEntries(theGlobal.m_dbBuchungen, filter, list); }

std::string FormatAmount(double value)
{
    // "-0.00" reads as a negative zero nowhere else; keep the plain form.
    const std::string text = zelvaro::FixedCentsText(value);
    return text == "-0.00" ? "0.00" : text;
}

double Round2(double value)
{
    // A whole number below 10^15 prints with two zero decimals and reads
    // back as itself (zero without its sign, as "-0.00" is read as "0.00").
    if (value > -1e15 && value < 1e15 && value == std::trunc(value)) return value == 0 ? 0.0 : value;
    // The printed hundredths read back: the nearest number to cents / 100,
    // which the division gives.
    if (int64_t cents = 0; zelvaro::FixedHundredths(value, cents))
        return cents == 0 ? 0.0 : static_cast<double>(cents) / 100.0;
    // Reached when FixedHundredths gives no result. strtod follows the C locale, so the point
    // written by FormatAmount must be its decimal sign.
    return std::strtod(FormatAmount(value).c_str(), nullptr);
}

bool SameAmountText(double a, double b)
{
    // Equal texts are equal hundredths ("-0.00" is written "0.00").
    int64_t centsA = 0, centsB = 0;
    // If either value has no hundredths, both are compared as texts. 1.001 and 1.0 both give 100
    // and count as equal.
    if (zelvaro::FixedHundredths(a, centsA) && zelvaro::FixedHundredths(b, centsB)) return centsA == centsB;
    return FormatAmount(a) == FormatAmount(b);
}

} // namespace zlv

namespace {

// The texts of a new booking, made once; every booking starts as a copy.
std::array<std::string, CBuchung::kFieldCount> NewBookingTexts()
{
    std::array<std::string, CBuchung::kFieldCount> texts;
    for (int f : {CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG, CBuchung::STEUERSATZ_IN_PROZENT, CBuchung::UST_SOLL,
                  CBuchung::UST_HABEN, CBuchung::LAUFENDE_SUMME, CBuchung::HABEN_NETTO, CBuchung::SOLL_NETTO})
        texts[f] = "0.0";
    // For the account and split ids -1 means none: HasNoSollkonto and HasNoHabenkonto test for it,
    // and the search for orphaned parts leaves it out.
    for (int f : {CBuchung::ID, CBuchung::SOLLKONTO_NAME, CBuchung::HABENKONTO_NAME, CBuchung::SOLLKONTO_NUMMER,
                  CBuchung::HABENKONTO_NUMMER, CBuchung::STEUERSATZ_NAME, CBuchung::BELEGNUMMERN_ID,
                  CBuchung::SPLITBUCHUNGS_ID, CBuchung::SPLIT_CHAIN, CBuchung::ANLAGEN_NAME, CBuchung::BASISKONTO,
                  CBuchung::KRELT_ID})
        texts[f] = "-1";
    for (int f : {CBuchung::STORNO, CBuchung::IM_STAPEL, CBuchung::IMPORT, CBuchung::IST_SPLIT, CBuchung::STEUERAUTOMATIK,
                  CBuchung::INVALID, CBuchung::IST_KONTOAUSZUG})
        texts[f] = "0";
    texts[CBuchung::MERKE_BRUTTO] = "1";
    return texts;
}

} // namespace

CBuchung::CBuchung() : texts_(NewTexts()) {}

const std::array<std::string, CBuchung::kFieldCount>& CBuchung::NewTexts()
{
    // Built on the first call, so even a CBuchung made during static initialisation elsewhere gets
    // complete texts.
    static const std::array<std::string, kFieldCount> texts = NewBookingTexts();
    return texts;
}

CBuchung::CBuchung(const CBuchung& other) : texts_(other.texts_) {}

CBuchung& CBuchung::operator=(const CBuchung& other)
{
    if (this != &other) texts_ = other.texts_;
    return *this;
}

void CBuchung::Read(int32_t id, KORVAX_DB table)
{
    if (!table) table = theGlobal.m_dbBuchungen;
    for (int i = 0; i < kFieldCount; ++i) {
        // GetBelegdatum parses the date as day, month and year, so it is needed in display form;
        // ids and amounts are taken as stored.
        const int raw = i == BELEGDATUM || i == BUCHUNGSDATUM ? 0 : 1;
        const char* value = theKorvaxApi.GetData(table, i, id, raw, 0);
        texts_[static_cast<size_t>(i)] = value ? value : "";
    }
}

bool CBuchung::ReadSplitPart(int32_t id)
{
    Read(id);
    if (!IsSplit()) return true;
    const long mainId = zlv::ReadInteger(texts_[SPLITBUCHUNGS_ID]);
    if (zlv::ReadNumber(texts_[SPLITBUCHUNGS_ID]) < 0) return false;
    CBuchung main;
    main.Read(static_cast<int32_t>(mainId));
    // A haben id of -1 marks a part that holds the soll side, so haben comes from the main
    // booking. The net amount of that side is the part's own gross amount, not the main booking's.
    // With a haben id of 12 the soll side is filled instead.
    if (HasNoHabenkonto()) {
        for (int f : {HABENKONTO_NUMMER_SICHERUNG, HABENKONTOTYP_SICHERUNG, HABENKONTO_NAME, HABENKONTO_NAME_SICHERUNG})
            texts_[f] = main.texts_[f];
        texts_[HABEN_NETTO] = texts_[BRUTTO_BETRAG];
    } else {
        for (int f : {SOLLKONTO_NUMMER_SICHERUNG, SOLLKONTOTYP_SICHERUNG, SOLLKONTO_NAME, SOLLKONTO_NAME_SICHERUNG})
            texts_[f] = main.texts_[f];
        texts_[SOLL_NETTO] = texts_[BRUTTO_BETRAG];
    }
    return true;
}

bool CBuchung::ReadSplitPart(int32_t id, std::span<const int> fields)
{
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    auto read = [&](int field, int32_t entry) {
        const char* value = theKorvaxApi.GetData(table, field, entry, field == BELEGDATUM || field == BUCHUNGSDATUM ? 0 : 1, 0);
        texts_[static_cast<size_t>(field)] = value ? value : "";
    };
    for (int field : fields) read(field, id);
    // Read even when not listed, because the split test and the choice of side depend on them.
    // They must come from the part before the main booking's account id overwrites one.
    for (int field : {IST_SPLIT, SOLLKONTO_NAME, HABENKONTO_NAME}) read(field, id);
    if (!IsSplit()) return true;
    for (int field : {SPLITBUCHUNGS_ID, BRUTTO_BETRAG}) read(field, id);
    if (zlv::ReadNumber(texts_[SPLITBUCHUNGS_ID]) < 0) return false;
    const int32_t mainId = static_cast<int32_t>(zlv::ReadInteger(texts_[SPLITBUCHUNGS_ID]));
    if (HasNoHabenkonto()) {
        for (int f : {HABENKONTO_NUMMER_SICHERUNG, HABENKONTOTYP_SICHERUNG, HABENKONTO_NAME, HABENKONTO_NAME_SICHERUNG})
            read(f, mainId);
        texts_[HABEN_NETTO] = texts_[BRUTTO_BETRAG];
    } else {
        for (int f : {SOLLKONTO_NUMMER_SICHERUNG, SOLLKONTOTYP_SICHERUNG, SOLLKONTO_NAME, SOLLKONTO_NAME_SICHERUNG})
            read(f, mainId);
        texts_[SOLL_NETTO] = texts_[BRUTTO_BETRAG];
    }
    return true;
}

void CBuchung::Write(int32_t id, bool refresh, KORVAX_DB table)
{
    if (!table) table = theGlobal.m_dbBuchungen;
    for (int i = 1; i <= 27; ++i)
        theKorvaxApi.SetData(table, i, texts_[static_cast<size_t>(i)].c_str(), id, 0, nullptr, nullptr);
    if (refresh) {
        const std::time_t* receipt = GetBelegdatum();
        KORVAX_DB konten = theGlobal.GetKontenDB(receipt);
        if (!receipt) {
            // GetKontenDB takes a null date as the end of the booking period; a booking without a
            // valid receipt date uses today's year instead.
            const std::time_t now = std::time(nullptr);
            konten = theGlobal.GetKontenDB(&now);
        }
        auto accountField = [&](int kontoField, int field) {
            const long kontoId = zlv::ReadInteger(texts_[static_cast<size_t>(kontoField)]);
            const char* value = theKorvaxApi.GetData(konten, field, static_cast<int32_t>(kontoId), 1, 0);
            return std::string(value ? value : "");
        };
        texts_[SOLLKONTO_NUMMER_SICHERUNG] = accountField(SOLLKONTO_NAME, 2);
        texts_[HABENKONTO_NUMMER_SICHERUNG] = accountField(HABENKONTO_NAME, 2);
        texts_[SOLLKONTO_NAME_SICHERUNG] = accountField(SOLLKONTO_NAME, 1);
        texts_[HABENKONTO_NAME_SICHERUNG] = accountField(HABENKONTO_NAME, 1);
        // Asked in display form from the record itself, so field 14 must already be written; this
        // is why fields 1 to 27 are stored before the copies are renewed.
        const char* rate = theKorvaxApi.GetData(table, STEUERSATZ_NAME, id, 0, 0);
        texts_[STEUERSATZ_NAME_SICHERUNG] = rate ? rate : "";
        texts_[SOLLKONTOTYP_SICHERUNG] = accountField(SOLLKONTO_NAME, 4);
        texts_[HABENKONTOTYP_SICHERUNG] = accountField(HABENKONTO_NAME, 4);
    }
    for (int i = 28; i < kFieldCount; ++i)
        theKorvaxApi.SetData(table, i, texts_[static_cast<size_t>(i)].c_str(), id, 0, nullptr, nullptr);
}

// The pointer leads into this object: it ends with the booking, and the next call may overwrite
// the date. Each call parses again because the text can change through operator[].
const std::time_t* CBuchung::GetBelegdatum()
{
    if (!zlv::ParseDateDMY(texts_[BELEGDATUM], belegdatum_)) return nullptr;
    return &belegdatum_;
}

bool CBuchung::IsSplit() const { return zlv::ReadsAsOne(texts_[IST_SPLIT]); }
bool CBuchung::HasNoSollkonto() const { return zlv::ReadNumber(texts_[SOLLKONTO_NAME]) == -1; }
bool CBuchung::HasNoHabenkonto() const { return zlv::ReadNumber(texts_[HABENKONTO_NAME]) == -1; }

int UpdateSplitteile(const CBuchung& main, int32_t mainId)
{
    // The longest id, -2147483648, gives 40 characters and the closing zero.
    char filter[96];
    std::snprintf(filter, sizeof filter, "\\eval{SPLITBUCHUNGS_ID|=|%d|1};", mainId);
    zlv::IdList list;
    zlv::ListBookings(filter, list);
    int rewritten = 0;
    for (int32_t id : list) {
        CBuchung part;
        // Read and not ReadSplitPart: the side borrowed from the main booking must not be written
        // into the part, whose -1 marks the open side.
        part.Read(id);
        part[CBuchung::BELEGDATUM] = main[CBuchung::BELEGDATUM];
        part[CBuchung::BUCHUNGSDATUM] = main[CBuchung::BUCHUNGSDATUM];
        part[CBuchung::BELEGNUMMER] = main[CBuchung::BELEGNUMMER];
        part[CBuchung::SPLIT_CHAIN] = std::to_string(mainId);
        // The refresh follows the new receipt date. If the main booking moves from 2006 to 2007,
        // the account copies come from the other accounts table.
        part.Write(id, true);
        ++rewritten;
    }
    return rewritten;
}

int DeleteVerwaisteSplitteile()
{
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    zlv::IdList list;
    zlv::ListBookings("\\eval{SPLITBUCHUNGS_ID|<>|-1|1}", list);
    int removed = 0;
    for (int32_t id : list) {
        const char* mainText = theKorvaxApi.GetData(table, CBuchung::SPLITBUCHUNGS_ID, id, 1, 0);
        // Without a main id to look up, a part is not proven orphaned, so missing, empty and
        // negative ids are kept even if the filter lets them through.
        if (!mainText || !*mainText || zlv::ReadNumber(mainText) < 0) continue;
        const long mainId = zlv::ReadInteger(mainText);
        if (theKorvaxApi.HasMember(table, static_cast<int32_t>(mainId))) continue;
        if (theKorvaxApi.DeleteRecord(table, id, 0, 1, nullptr, 1) == 1) ++removed;
    }
    return removed;
}
