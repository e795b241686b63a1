/*
 * Keeps the tax rates, receipt numbers and booking texts in step with the accounts and bookings
 * that refer to them. The two lists built on FilteredListLogic hold an account link twice, as a
 * record id and as a saved account number: the number follows the link after an edit and before a
 * save, and the link is found again from the number after an import. Open has to run before any
 * edit, because Cancel goes back to what Open saved. CreateReceiptRanges needs no dialog object;
 * it writes receipt numbers and accounts directly and saves both tables at its end.
 */
#include "zelvaro/bookings/master_lists_logic.h"

#include <algorithm>

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/text.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/company_schema.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

// Columns of the accounts table as CreateReceiptRanges writes them. kKontenSteuer is the same
// column 5 that ConfirmDelete searches as kKontenSteuersatz, so the two must change together.
constexpr int kKontenName = 1, kKontenNummer = 2, kKontenTyp = 4, kKontenSteuer = 5, kKontenNeu = 21;

bool AskDelete(BookingPrompts& prompts)
{
    return prompts.AskDelete(kReallyDelete);
}

// A null table gives -1, so callers need only one test for a negative id before they write fields.
// Parent -2 is the root, the same value CreateReceiptRanges falls back to when it finds no
// category.
int32_t AppendAtRoot(KORVAX_DB table)
{
    return table ? theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 0, nullptr) : -1;
}

} // namespace

// ---------------------------------------------------------------- tax rates

KORVAX_DB TaxRatesLogic::theTable() { return theGlobal.m_dbSteuersaetze; }

void TaxRatesLogic::Open() { SaveTable(theTable()); }

// A rate without the NEU_ANGELEGT mark can have only its ANZEIGEN cell changed; the mark opens the
// other cells.
bool TaxRatesLogic::MayEdit(int32_t id, int32_t field)
{
    return field == ANZEIGEN || IsSet(theTable(), NEU_ANGELEGT, id);
}

bool TaxRatesLogic::CanDelete(int32_t id) const { return id != -1 && IsSet(theTable(), NEU_ANGELEGT, id); }

int32_t TaxRatesLogic::New()
{
    const int32_t id = AppendAtRoot(theTable());
    // MayEdit and CanDelete both read this mark; without it the new rate could not be filled in or
    // offered for deletion.
    if (id >= 0) WriteValue(theTable(), NEU_ANGELEGT, id, "1");
    return id;
}

bool TaxRatesLogic::ConfirmDelete(int32_t id)
{
    if (id < 0) return false;
    if (BookingsReference(id, {kBuchungenSteuersatz})) {
        prompts_.Message(kAccountHasBookings);
        return false;
    }
    // Both accounts tables are searched, whichever generation is in use: an account in the idle
    // table would otherwise keep the id of a rate that is gone.
    if (TableReferences(theGlobal.m_dbKonten, kKontenSteuersatz, id) ||
        TableReferences(theGlobal.m_dbKonten07, kKontenSteuersatz, id)) {
        prompts_.Message("Das Konto kann nicht gelöscht werden, da ein Konto diesen Steuersatz benutzt."_cp1252);
        return false;
    }
    return AskDelete(prompts_);
}

bool TaxRatesLogic::Delete(int32_t id)
{
    // A refusal or a "no" ends the expression before DeleteRecord runs. Only the engine's result 1
    // counts as deleted.
    return ConfirmDelete(id) && theKorvaxApi.DeleteRecord(theTable(), id, 0, 0, nullptr, 1) == 1;
}

bool TaxRatesLogic::Ok() { return SaveTable(theTable()); }

void TaxRatesLogic::Cancel() { ReloadTable(theTable()); }

// ---------------------------------------------------------------- the filtered lists

FilteredListLogic::FilteredListLogic(BookingPrompts& prompts, zlv::ProfileStore& profile, KORVAX_DB CGlobal::*table,
                                     const char* section, bool noFilterOffersAll)
    : prompts_(prompts), profile_(profile), table_(table), section_(section), noFilterOffersAll_(noFilterOffersAll)
{
}

// The handle is fetched through the member pointer at each call and never kept, so the list
// follows whatever table CGlobal holds at that moment.
KORVAX_DB FilteredListLogic::Table() const { return theGlobal.*table_; }

void FilteredListLogic::LoadFilter(int defaultType)
{
    filter.Load(profile_, section_, "HABEN", defaultType);
    // A stored account tree has to be chosen again. If that is refused, type and root are reset
    // together, so that ApplyFilter does not work with a tree nobody confirmed.
    if (filter.type == filtercmd::Kontenbaum + 1 && !filter.Choose(filter.type, prompts_)) {
        filter.type = filtercmd::Kein + 1;
        filter.root = -2;
    }
    ApplyFilter();
}

void FilteredListLogic::StoreFilter() const { filter.Store(profile_, section_, "HABEN"); }

void FilteredListLogic::ApplyFilter()
{
    // Cleared before the test, so the lists hold nothing of the previous filter and stay empty
    // when every account is offered.
    offeredIds_.clear();
    offeredNames_.clear();
    if (!OffersAll()) filter.Offered(offeredIds_, offeredNames_);
}

bool FilteredListLogic::ChooseFilter(int command)
{
    // A command that is not in the menu is turned away before the filter is asked, and ApplyFilter
    // runs only after a successful choice, so the offered accounts stay as they were on every
    // false return.
    if (std::none_of(KontenfilterMenu().begin(), KontenfilterMenu().end(),
                     [&](const auto& item) { return item.first == command; }))
        return false;
    if (!filter.Choose(command, prompts_)) return false;
    ApplyFilter();
    return true;
}

// Unlike the tax rates, these records are not searched for references; a missing selection, -1, is
// refused without a question.
bool FilteredListLogic::ConfirmDelete(int32_t id) { return id != -1 && AskDelete(prompts_); }

bool FilteredListLogic::Export(const std::string& path) { return ExportTableFile(Table(), path); }

void FilteredListLogic::Cancel() { ReloadTable(Table()); }

// ---------------------------------------------------------------- receipt numbers

ReceiptNumbersLogic::ReceiptNumbersLogic(BookingPrompts& prompts, zlv::ProfileStore& profile)
    : FilteredListLogic(prompts, profile, &CGlobal::m_dbBelegnummern, kSection, true)
{
}

void ReceiptNumbersLogic::Open()
{
    LoadFilter(filtercmd::Finanzkonten + 1);
    const int numbers[] = {SICHERE_GEGENKONTO};
    const int ids[] = {GEGENKONTO_ID};
    // Relinking comes before the save, so the renewed links belong to the restore point and Cancel
    // does not undo them.
    RelinkKontoIds(Table(), 1, numbers, ids, -1);
    SaveTable(Table());
}

void ReceiptNumbersLogic::CellChanged(int32_t, int32_t field)
{
    // A change in another column leaves link and saved number in step, so only the link column
    // needs work.
    if (field == GEGENKONTO_ID) SyncSavedNumbers(Table(), GEGENKONTO_ID, SICHERE_GEGENKONTO, -1);
}

int32_t ReceiptNumbersLogic::New() { return AppendAtRoot(Table()); }

bool ReceiptNumbersLogic::Import(const std::string& path)
{
    if (!ImportTableFile(Table(), path)) {
        prompts_.Message(kInvalidFormat);
        return false;
    }
    // Record ids from a file written elsewhere need not match the accounts here, so the links are
    // looked up again from the saved account numbers.
    const int numbers[] = {SICHERE_GEGENKONTO};
    const int ids[] = {GEGENKONTO_ID};
    RelinkKontoIds(Table(), 1, numbers, ids, JAHR);
    return true;
}

bool ReceiptNumbersLogic::Ok()
{
    StoreFilter();
    // The numbers are brought up to date before the save, because a later Open or Import finds the
    // accounts by them. The filter is already stored by then and stays stored even if the save
    // fails.
    SyncSavedNumbers(Table(), GEGENKONTO_ID, SICHERE_GEGENKONTO, -1);
    return SaveTable(Table());
}

// ---------------------------------------------------------------- wizard

const char* ReceiptWizardText()
{
    return "Um das Buchen für Sie möglichst einfach zu gestalten, ist es notwendig, die in die Buchführung "
           "eingehenden Konten zu erfassen.\r\n\r\nGeben Sie unter Kürzel eine Abkürzung des Kontonamens ein "
           "z.B. die Kontonummer des Kontos. Dieses Kürzel erscheint später im Buchungsdialog in einer "
           "Auswahlliste.\r\nUnter Bezeichnung sollte der Name der Bank stehen, z.B.  Dresdner Bank1."_cp1252;
}

namespace {

// Leaves GEGENKONTO_ID to the caller, who may first have to create the account. On a negative id
// nothing has been written.
int32_t AddRange(const std::string& kuerzel, const std::string& bezeichnung, const std::string& number)
{
    KORVAX_DB table = theGlobal.m_dbBelegnummern;
    const int32_t id = AppendAtRoot(table);
    if (id < 0) return id;
    WriteValue(table, ReceiptNumbersLogic::KURZBEZEICHNUNG, id, kuerzel);
    WriteValue(table, ReceiptNumbersLogic::BEZEICHNUNG, id, bezeichnung);
    WriteValue(table, ReceiptNumbersLogic::SICHERE_GEGENKONTO, id, number);
    return id;
}

} // namespace

// Post and bank rows are numbered separately in steps of ten. With SKR03 the names "Giro",
// "Postgiro" and "Tagesgeld" get 1200, 1100 and 1210; with the other chart they get 1800, 1700 and
// 1810.
std::vector<int32_t> CreateReceiptRanges(const std::vector<BankRow>& rows, bool accepted)
{
    std::vector<int32_t> added;
    KORVAX_DB series = theGlobal.m_dbBelegnummern;
    // The accounts are looked up and created in one table, that of the
    // company's current year.
    KORVAX_DB konten = theGlobal.GetKontenDB(nullptr);
    // The settings are read afresh before the chart is taken from them: 0 selects the numbers from
    // 1000 to 1200, any other value those from 1600 to 1800.
    theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
    const bool skr03 = zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) == 0;
    int taken = 0;
    if (accepted) {
        int32_t category = FindFinanzkontoKategorie();
        if (category < 0) category = -2;
        int post = 0, bank = 0;
        // The limit counts the rows looked at, so a blank row uses up a place. It also keeps the
        // two groups apart: the highest post number is 1100 + 10 * 5 = 1150, still below 1200.
        for (size_t i = 0; i < rows.size() && i < 6; ++i) {
            const std::string kuerzel = TrimString(rows[i].kuerzel, 0, ' ');
            const std::string name = TrimString(rows[i].bezeichnung, 0, ' ');
            // Skipped before a counter is touched, so an incomplete row leaves no gap in the
            // account numbers.
            if (kuerzel.empty() || name.empty()) continue;
            const bool isPost = zlv::lower1252(name).find("post") != std::string::npos;
            const int base = skr03 ? (isPost ? 1100 : 1200) : (isPost ? 1700 : 1800);
            const int counter = isPost ? post : bank;
            const std::string number = std::to_string(base + 10 * counter);
            const int32_t range = AddRange(kuerzel, name, number);
            // The counters stay unchanged here, so the next row of the same kind tries this number
            // again.
            if (range < 0) continue;
            added.push_back(range);
            // An account that already has this number is reused with its name, type and tax rate
            // untouched; only a missing one is created.
            int32_t account = FindKontoByNummer(number);
            if (account < 0) {
                account = theKorvaxApi.AddRecord(konten, category, nullptr, 0, nullptr, -1, 0, nullptr);
                if (account >= 0) {
                    const std::string accountName =
                        std::string(isPost ? "Postbank " : "Bank ") + std::to_string(counter + 1);
                    WriteValue(konten, kKontenName, account, accountName);
                    WriteValue(konten, kKontenNummer, account, number);
                    WriteValue(konten, kKontenTyp, account, "2");
                    // The tax column holds the record id of a rate, not a percentage, so the rate
                    // of 0 percent is looked up.
                    WriteValue(konten, kKontenSteuer, account, std::to_string(theGlobal.FindSteuersatz(0.0)));
                    WriteValue(konten, kKontenNeu, account, "1");
                }
            }
            WriteValue(series, ReceiptNumbersLogic::GEGENKONTO_ID, range, std::to_string(account));
            (isPost ? post : bank) += 1;
        }
        taken = post + bank;
    }
    // Creates no account, unlike the rows above: it only links the one found under the number.
    auto fixedRange = [&](const char* name, const char* number) {
        const int32_t range = AddRange(name, name, number);
        if (range < 0) return;
        added.push_back(range);
        WriteValue(series, ReceiptNumbersLogic::GEGENKONTO_ID, range, std::to_string(FindKontoByNummer(number)));
    };
    fixedRange("Kasse", skr03 ? "1000" : "1600");
    // Stands in when no row was taken, whether the wizard was cancelled or the rows were blank.
    // Its number is also that of the first bank row, so adding it in every case would put two
    // ranges on one account.
    if (taken == 0) fixedRange("Bank", skr03 ? "1200" : "1800");
    SaveTable(series);
    SaveTable(konten);
    return added;
}

// ---------------------------------------------------------------- booking texts

BookingTextsLogic::BookingTextsLogic(BookingPrompts& prompts, zlv::ProfileStore& profile)
    : FilteredListLogic(prompts, profile, &CGlobal::m_dbBuchungstexte, kSection, false)
{
}

// Table handles are compared, so the answer follows the accounts table in use and not a year
// stored somewhere.
int BookingTextsLogic::Generation() { return theGlobal.GetKontenDB(nullptr) == theGlobal.m_dbKonten ? 2006 : 2007; }

// For 2007 this gives \eval{JAHR|=|2007|1}. It hides the base class method without being virtual,
// so a call through a FilteredListLogic reference returns the empty filter instead.
std::string BookingTextsLogic::ListFilter() const { return "\\eval{JAHR|=|" + std::to_string(Generation()) + "|1}"; }

int32_t BookingTextsLogic::Open(const std::string& presetText)
{
    // The account columns link the accounts table of the generation in use
    // (found beside this table).
    const char* kontenFile = Generation() == 2006 ? "Konten.dbd" : "Konten07.dbd";
    for (const zlv::SchemaField& schemaField : zlv::BookingTextsSchema().fields) {
        if (schemaField.index != SOLLKONTO_ID && schemaField.index != HABENKONTO_ID) continue;
        // Only the copy gets the new link file; the shared schema stays as it is.
        zlv::SchemaField field = schemaField;
        field.linkFile = kontenFile;
        std::string linkPath;
        FieldDesc desc = zlv::MakeFieldDesc(field, linkPath);
        theKorvaxApi.AddField(Table(), &desc, field.index, 0);
    }
    LoadFilter(filtercmd::Kein + 1);
    // Saved before the preset text is added, so Cancel takes that template back as well.
    SaveTable(Table());
    if (presetText.empty()) return -1;
    // A result of -1 does not tell the caller why: there was no preset text, a template already
    // holds it, or the record could not be added.
    if (theKorvaxApi.HasDataMember(Table(), BEZEICHNUNG, presetText.c_str(), 1, 0, nullptr, -1) > 0) return -1;
    const int32_t id = AppendAtRoot(Table());
    if (id < 0) return -1;
    WriteValue(Table(), BEZEICHNUNG, id, presetText);
    WriteValue(Table(), JAHR, id, std::to_string(Generation()));
    return id;
}

void BookingTextsLogic::CellChanged(int32_t, int32_t field)
{
    if (field == SOLLKONTO_ID) SyncSavedNumbers(Table(), SOLLKONTO_ID, SICHERE_SOLLKONTO, JAHR);
    if (field == HABENKONTO_ID) SyncSavedNumbers(Table(), HABENKONTO_ID, SICHERE_HABENKONTO, JAHR);
}

int32_t BookingTextsLogic::New()
{
    const int32_t id = AppendAtRoot(Table());
    // ListFilter shows only records of the current generation, so a template without this year
    // would vanish from the list.
    if (id >= 0) WriteValue(Table(), JAHR, id, std::to_string(Generation()));
    return id;
}

bool BookingTextsLogic::Import(const std::string& path)
{
    std::vector<int32_t> added;
    if (!ImportTableFile(Table(), path, &added)) {
        prompts_.Message(kInvalidFormat);
        return false;
    }
    const int generation = Generation();
    // Only the records just added get a new year. In generation 2007 an imported 2005 becomes 2006
    // and 2010 becomes 2007; in generation 2006 both become 2006.
    for (int32_t id : added) {
        const char* shown = theKorvaxApi.GetData(Table(), JAHR, id, 0, 0);
        const long year = zlv::ReadInteger(shown ? shown : "");
        const int stored = generation == 2007 && year < 2007 ? 2006 : generation;
        WriteValue(Table(), JAHR, id, std::to_string(stored));
    }
    // The years are settled first because relinking is given the JAHR column. Entries at the same
    // position form a pair and the count 2 is passed by hand, so another link column means
    // changing all three.
    const int numbers[] = {SICHERE_SOLLKONTO, SICHERE_HABENKONTO};
    const int ids[] = {SOLLKONTO_ID, HABENKONTO_ID};
    RelinkKontoIds(Table(), 2, numbers, ids, JAHR);
    return true;
}

bool BookingTextsLogic::Ok()
{
    StoreFilter();
    SyncSavedNumbers(Table(), SOLLKONTO_ID, SICHERE_SOLLKONTO, JAHR);
    SyncSavedNumbers(Table(), HABENKONTO_ID, SICHERE_HABENKONTO, JAHR);
    return SaveTable(Table());
}

} // namespace zelvaro::bookings
