/*
 * Holds the state and rules of the asset register and its disposal dialog apart from the widgets:
 * controls are plain members, and questions go through AssetPrompts. OnInitDialog fills the lists,
 * then selecting an asset loads its record into the members, from which ZeigePlan derives the
 * plan. Saving and disposal check the input first and write to the asset table afterwards. The
 * depreciation table offers presets for account, useful life and movability, and can be changed
 * from here too. Two flags, updating_ and selectionGuard_, keep handlers from reacting to changes
 * the code makes itself.
 */
#include "zelvaro/bookings/assets/asset_register_logic.h"

#include <algorithm>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/tokenizer.h"
#include "zelvaro/bookings/assets/afa_table.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/bookings/master_data_common.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {
namespace {

// Field indexes in the table returned by GetKontenDB.
constexpr int kKontoName = 1, kKontoNummer = 2;

const char* const kChooseEntry = "Bitte wählen Sie zuerst einen Eintrag aus."_cp1252;
const char* const kChooseAsset = "Bitte wählen Sie zuerst eine Anlage aus."_cp1252;
const char* const kInvalidDate = "Ungültiges Datum."_cp1252;
const char* const kInvalidAccount = "Ungültiges Konto."_cp1252;
const char* const kInvalidTax = "Ungültige Steuerauswahl."_cp1252;
const char* const kInvalidAmount = "Ungültiger Betrag."_cp1252;

bool ParseDot(const std::string& text, std::time_t& out) { return ParseDate(text, '.', out); }

std::string DayText(std::time_t time)
{
    // Local time, without leading zeros: the fifth of March 2007 becomes 5.3.2007.
    std::tm tm{};
    localtime_r(&time, &tm);
    return std::to_string(tm.tm_mday) + "." + std::to_string(tm.tm_mon + 1) + "." + std::to_string(tm.tm_year + 1900);
}

std::string Trimmed(std::string text)
{
    TrimWhiteSpace(text);
    return text;
}

// Amounts as the number edit shows them: two decimals, a comma.
std::string EditAmount(const std::string& stored)
{
    // An empty stored value stays empty instead of turning into a zero amount.
    if (stored.empty()) return {};
    return FormatNumber(zlv::ReadNumber(stored), 2, true, false);
}

std::string PercentText(double percent) { return FormatNumber(percent, 1, false, false); }

} // namespace

// --- prompts ---------------------------------------------------------------------

void AssetPrompts::Message(const std::string& text)
{
    zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
}

bool AssetPrompts::AskYesNo(const std::string& text)
{
    return zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo,
                                nullptr) == zlv::MessageAnswer::Yes;
}

bool AssetPrompts::ChooseDate(std::time_t& date)
{
    (void)date;
    // Answers as if cancelled, so without an override OnAktionBearbeiten stops before it writes a
    // scrapping.
    return false;
}

bool AssetPrompts::RunDisposal(CAFAVerkauf& dialog)
{
    (void)dialog;
    // Also a cancel: a sale or withdrawal is stored only if an override runs the dialog and
    // returns true.
    return false;
}

// --- account combos ------------------------------------------------------------------

void FillAccounts(Combo& combo, const std::vector<int32_t>& categories, bool withEmpty)
{
    KORVAX_DB konten = theGlobal.GetKontenDB();
    combo.table = konten;
    combo.displayField = kKontoName;
    combo.ids.clear();
    combo.texts.clear();
    // The blank row carries the id -1, which the checks on SelectedId treat as no account.
    if (withEmpty) {
        combo.ids.push_back(-1);
        combo.texts.emplace_back();
    }
    for (int32_t category : categories) {
        // A missing category adds nothing (not the whole chart).
        if (category < 0) continue;
        for (int32_t id : RecordsBelow(konten, category)) {
            combo.ids.push_back(id);
            combo.texts.push_back(RawValue(konten, kKontoName, id));
        }
    }
    combo.Unselect();
}

void MarkBelegnummernKonten(Combo& combo)
{
    ::MarkBelegnummernKonten(combo.table, combo.ids, combo.texts);
    // editText is a copy of the row's text, so it has to follow when the marking changes the
    // texts.
    if (combo.selected >= 0) combo.editText = combo.texts[combo.selected];
}

void FillPaymentAccounts(Combo& combo)
{
    FillAccounts(combo, {FindFinanzkontoKategorie()}, true);
    // Marks the finance accounts before the others are appended, so private accounts and
    // liabilities stay unmarked.
    MarkBelegnummernKonten(combo);
    Combo more;
    FillAccounts(more, {FindKategorie("Privat"), FindKategorie("Verbindlichkeiten")}, false);
    // Ids and texts are parallel lists and must grow in step, as a row index is used for both.
    combo.ids.insert(combo.ids.end(), more.ids.begin(), more.ids.end());
    combo.texts.insert(combo.texts.end(), more.texts.begin(), more.texts.end());
}

// --- the register ---------------------------------------------------------------------

CAFAVerwaltung::CAFAVerwaltung(AssetPrompts& prompts) : prompts_(prompts)
{
    // The result may be null when the templates folder has neither file. The register still works
    // then, which is why the handlers of the table test the pointer.
    afaTable_ = OpenAfaTabelle(theGlobal.m_VorlagenPath);
}

CAFAVerwaltung::~CAFAVerwaltung() { OnDestroy(); }

void CAFAVerwaltung::OnDestroy()
{
    // The destructor calls this again after an explicit OnDestroy; the cleared pointer prevents a
    // second close.
    if (afaTable_) theKorvaxApi.CloseDB(afaTable_);
    afaTable_ = nullptr;
}

bool CAFAVerwaltung::OwnChart()
{
    // A company with its own chart cannot use the SKR03 and SKR04 numbers of the depreciation
    // table, so the callers skip the account presets for it.
    return zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) != 0;
}

void CAFAVerwaltung::FillAuswahl()
{
    auswahl.Fill(theGlobal.m_dbAnlagen, assetfield::Titel, false, -2, "");
}

void CAFAVerwaltung::OnInitDialog()
{
    // While the guard is set, SelectClass returns at once, so filling the lists cannot overwrite
    // the fields with a class's presets.
    selectionGuard_ = true;
    if (afaTable_)
        alphabetisch.Fill(afaTable_, afafield::NAME, true, -2, "");
    else
        alphabetisch = Combo{};
    FillAccounts(anlagekonto, {FindAnlagenKategorie()}, true);
    FillPaymentAccounts(konto);
    FillAuswahl();
    auswahl.selected = auswahl.Count() > 0 ? 0 : -1;
    steuern.Fill(theGlobal.m_dbSteuersaetze, 1, true, -2, "");
    brutto = true;
    beweglich = true;
    selectionGuard_ = false;
    // Comes last because ShowAsset selects rows in the account and tax lists, which must be filled
    // by then.
    if (auswahl.SelectedId() >= 0) OnComboSelect(assetctl::Auswahl, auswahl.SelectedId());
}

void CAFAVerwaltung::ZeigePlan()
{
    // ShowAsset sets the fields one after another; a plan made in between would mix values of two
    // assets.
    if (updating_) return;
    std::time_t date = 0;
    if (!ParseDot(datum, date)) return;
    const double amount = ReadNumberText(betrag, 2, false);
    if (!(amount > 410.00) || steuern.selected < 0) return;
    const int32_t rate = steuern.SelectedId();
    // The rate is asked for with the acquisition date, as it is when saving, so plan and stored
    // net amount rest on the same percentage.
    const double percent = rate >= 0 ? theGlobal.GetSteuersatz(rate, &date) : 0;
    const double net = NetAmount(amount, brutto, percent);
    // Immovable assets have no degressive plan. The member itself is changed, so the option shown
    // agrees with the rows.
    if (!beweglich) linear = true;
    const long years = zlv::ReadInteger(jahre);
    // A useful life out of range leaves the list as it was.
    if (!IsValidUsefulLife(years)) return;
    std::tm tm{};
    localtime_r(&date, &tm);
    plan = PlanTexts(BerechneAfaPlan(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, static_cast<int>(years), net,
                                     linear, erinnerungswert));
    // Counts up when the plan has been replaced; the early returns above leave both plan and
    // number as they were.
    ++planVersion;
}

std::string CAFAVerwaltung::SelectedAccountField(const Combo& combo, int field) const
{
    const int32_t id = combo.SelectedId();
    // An empty text stands for no account, and SpeichereAnlage relies on that to refuse a missing
    // asset account.
    return id >= 0 ? RawValue(theGlobal.GetKontenDB(), field, id) : std::string();
}

void CAFAVerwaltung::SelectAccountByNumber(Combo& combo, const std::string& number)
{
    // An empty or unknown number becomes -1, so the account of the asset shown before does not
    // stay selected.
    const int32_t id = number.empty() ? -1 : FindKontoByNummer(number);
    if (id >= 0)
        combo.SelectRecord(id);
    else
        combo.SelectRecord(-1);
}

void CAFAVerwaltung::ShowAsset(int32_t id)
{
    // Holds back ZeigePlan and OnChangeAnlagekonto until the fields belong to one asset; the plan
    // is then made once at the end.
    updating_ = true;
    datum = AssetText(id, assetfield::Datum);
    titel = AssetText(id, assetfield::Titel);
    jahre = AssetText(id, assetfield::Jahre);
    betrag = EditAmount(AssetText(id, assetfield::Betrag));
    const std::string assetAccount = AssetText(id, assetfield::Anlagekonto);
    SelectAccountByNumber(anlagekonto, assetAccount);
    // The number edit follows the account shown.
    anlagekontoNummer = anlagekonto.SelectedId() >= 0 ? SelectedAccountField(anlagekonto, kKontoNummer) : "";
    SelectAccountByNumber(konto, AssetText(id, assetfield::Konto));
    linear = zlv::ReadsAsOne(AssetText(id, assetfield::Linear));
    beweglich = zlv::ReadsAsOne(AssetText(id, assetfield::Beweglich));
    brutto = zlv::ReadsAsOne(AssetText(id, assetfield::Brutto));
    erinnerungswert = zlv::ReadsAsOne(AssetText(id, assetfield::Erinnerungswert));
    const std::string percent = AssetText(id, assetfield::Steuern);
    // The record keeps the percentage, not the id of the tax rate, so the list entry has to be
    // found by value.
    const int32_t rate = percent.empty() ? -1 : theGlobal.FindSteuersatz(zlv::ReadNumber(percent));
    steuern.SelectRecord(rate);
    const long action = zlv::ReadInteger(AssetText(id, assetfield::Aktion));
    // Values outside 1 to 3, among them the -1 of a deactivated action, become 0 for no action.
    aktion = action >= 1 && action <= 3 ? static_cast<int>(action) : 0;
    updating_ = false;
    ZeigePlan();
}

void CAFAVerwaltung::OnComboSelect(int comboId, int32_t recordId)
{
    switch (comboId) {
    case assetctl::Steuern:
        ZeigePlan();
        break;
    case assetctl::Anlagekonto: {
        // Setting the number must not send OnChangeAnlagekonto looking for the account that was
        // just chosen.
        updating_ = true;
        const std::string number = SelectedAccountField(anlagekonto, kKontoNummer);
        anlagekontoNummer = number.empty() ? "" : FormatNumber(zlv::ReadNumber(number), 0, false, false);
        updating_ = false;
        break;
    }
    case assetctl::Auswahl:
        // Without a record the fields keep their contents, which allows them to serve as the start
        // of a new asset.
        if (recordId != -1) ShowAsset(recordId);
        break;
    case assetctl::Alphabetisch:
        SelectClass(recordId);
        break;
    default:
        break;
    }
}

void CAFAVerwaltung::OnChangeAnlagekonto()
{
    if (updating_) return;
    int32_t found = -1;
    // Runs on the number as typed so far; without a match the account selected before stays.
    if (theKorvaxApi.HasDataMember(theGlobal.GetKontenDB(), kKontoNummer, anlagekontoNummer.c_str(), 0, 0, &found,
                                   -1) > 0 &&
        found >= 0)
        anlagekonto.SelectRecord(found);
}

// Checks the input step by step and stops at the first problem with a message; the asset table is
// not touched until the checks have passed. Both a new asset and a changed one take this path, the
// difference being where the id comes from.
bool CAFAVerwaltung::SpeichereAnlage(bool isNew)
{
    if (!isNew && auswahl.SelectedId() < 0) {
        prompts_.Message(kChooseEntry);
        return false;
    }
    std::time_t date = 0;
    if (!ParseDot(datum, date)) {
        prompts_.Message(kInvalidDate);
        return false;
    }
    const std::string title = Trimmed(titel);
    if (title.empty()) {
        prompts_.Message("Ungültiger Titel."_cp1252);
        return false;
    }
    // Duplicate titles are allowed after a question, and the comparison ignores case. Saving an
    // existing asset does not ask, since it would find its own title.
    if (isNew && std::any_of(auswahl.texts.begin(), auswahl.texts.end(),
                             [&](const std::string& t) { return zlv::equalsNoCase(t, title); }) &&
        !prompts_.AskYesNo("Es existiert bereits eine Anlage mit diesem Namen, wollen Sie eine weitere "
                           "gleichnamige anlegen?"))
        return false;
    // At most 100 years, so that no plan or monthly loop can run away.
    if (!IsValidUsefulLife(zlv::ReadInteger(jahre))) {
        prompts_.Message("Ungültige Anzahl von Jahren."_cp1252);
        return false;
    }
    const double amount = ReadNumberText(betrag, 2, false);
    if (amount <= 0) {
        prompts_.Message(kInvalidAmount);
        return false;
    }
    const std::string assetName = SelectedAccountField(anlagekonto, kKontoName);
    if (assetName.empty()) {
        prompts_.Message("Ungültiges Anlagekonto."_cp1252);
        return false;
    }
    if (konto.SelectedId() < 0) {
        prompts_.Message(kInvalidAccount);
        return false;
    }
    // Repeated here because ZeigePlan can return before it reaches this rule, and the record must
    // not hold a degressive immovable asset.
    if (!beweglich) linear = true;
    if (steuern.SelectedId() < 0) {
        prompts_.Message(kInvalidTax);
        return false;
    }
    const double percent = theGlobal.GetSteuersatz(steuern.SelectedId(), &date);
    const double net = NetAmount(amount, brutto, percent);
    // The limit applies to the net amount and includes 410.00 itself: at 19 %, 487.90 gross is
    // 410.00 net and refused, 487.91 is 410.01 and accepted.
    if (RoundNumber(net, 2) <= 410.00) {
        prompts_.Message("Bitte buchen Sie Beträge bis 410 EUR netto als geringfügige Wirtschaftsgüter."_cp1252);
        return false;
    }
    // The record is added after the last check, so refused input leaves no empty asset behind.
    const int32_t id = isNew ? AddAssetRecord() : auswahl.SelectedId();
    if (id < 0) return false;
    KORVAX_DB t = theGlobal.m_dbAnlagen;
    auto yes = [](bool b) { return b ? "1" : "0"; };
    WriteValue(t, assetfield::Datum, id, datum);
    WriteValue(t, assetfield::Titel, id, title);
    WriteValue(t, assetfield::Jahre, id, jahre);
    WriteValue(t, assetfield::Betrag, id, betrag);
    WriteValue(t, assetfield::Anlagekonto, id, SelectedAccountField(anlagekonto, kKontoNummer));
    WriteValue(t, assetfield::Anlagekontenname, id, assetName);
    WriteValue(t, assetfield::Konto, id, SelectedAccountField(konto, kKontoNummer));
    WriteValue(t, assetfield::Kontenname, id, SelectedAccountField(konto, kKontoName));
    WriteValue(t, assetfield::Linear, id, yes(linear));
    WriteValue(t, assetfield::Beweglich, id, yes(beweglich));
    WriteValue(t, assetfield::Brutto, id, yes(brutto));
    WriteValue(t, assetfield::Erinnerungswert, id, yes(erinnerungswert));
    // Stores the percentage valid at the acquisition date, so the asset does not depend on a later
    // change of the rate list.
    WriteValue(t, assetfield::Steuern, id, PercentText(percent));
    WriteValue(t, assetfield::BetragNetto, id, AmountText(net));

    // The title may be new or changed, so the list is read again before the entry is looked up.
    FillAuswahl();
    auswahl.Unselect();
    for (int i = 0; i < auswahl.Count(); ++i)
        if (auswahl.texts[i].compare(0, title.size(), title) == 0) {
            auswahl.selected = i;
            auswahl.editText = auswahl.texts[i];
            break;
        }
    return true;
}

// Asks twice, first about the asset and then about its bookings. Bookings to be discarded are not
// deleted here: they still carry the asset's id and go with the next rebuild, which finds no asset
// to make them again.
bool CAFAVerwaltung::OnAnlageLoeschen()
{
    const int32_t id = auswahl.SelectedId();
    if (id < 0) {
        prompts_.Message(kChooseEntry);
        return false;
    }
    if (!prompts_.AskDelete("Wollen Sie diese Anlage wirklich aus der Anlagenliste entfernen?")) return false;
    const bool discard = prompts_.AskDelete(
        "Durch das Entfernen der Anlage werden ebenfalls alle dazu vom Programm automatisch erstellten Buchungen "
        "-- auch zurückliegender Jahre -- gelöscht.\n\nWollen Sie diese Buchungen verwerfen (J) oder "
        "endgültig buchen (N) ?"_cp1252);
    if (!discard) {
        // Kept: no longer automatic, so no rebuild removes them.
        const bool toBatch =
            prompts_.AskYesNo("Sollen die Buchungen zwecks Nachbearbeitung in den Buchungsstapel überführt "
                              "werden?"_cp1252);
        // Picks the bookings that carry this asset's id; for id 7 the condition reads
        // ANLAGEN_NAME|=|7.
        const std::string filter = "\\eval{ANLAGEN_NAME|=|" + std::to_string(id) + "|1}";
        zlv::IdList list;
        // The ids are collected before the loop writes, because the loop changes the very field
        // the filter tests.
        zlv::ListBookings(filter.c_str(), list);
        for (int32_t booking : list) {
            WriteValue(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, booking, "-1");
            if (toBatch) WriteValue(theGlobal.m_dbBuchungen, CBuchung::IM_STAPEL, booking, "1");
        }
    }
    theKorvaxApi.DeleteRecord(theGlobal.m_dbAnlagen, id, 6, 1, nullptr, 1);
    // An id of 0 or more came from a selected row, so the index is valid; both lists lose the same
    // row and stay parallel.
    const int index = auswahl.selected;
    auswahl.ids.erase(auswahl.ids.begin() + index);
    auswahl.texts.erase(auswahl.texts.begin() + index);
    auswahl.Unselect();
    return true;
}

// Collects the details of a disposal and writes them to the asset in one go. A cancel in either
// prompt returns before the writes, so an earlier action stays as it was.
bool CAFAVerwaltung::OnAktionBearbeiten()
{
    if (aktion < 1 || aktion > 3) {
        prompts_.Message("Bitte wählen Sie zuerst eine Aktion aus."_cp1252);
        return false;
    }
    const int32_t id = auswahl.SelectedId();
    if (id < 0) {
        prompts_.Message(kChooseAsset);
        return false;
    }
    std::string date, number, name, amount, gross, percent;
    // Details of an earlier action serve as starting values, also when another kind of action is
    // chosen now. The -1 written by OnAktionDeaktivieren means there are none.
    if (zlv::ReadInteger(AssetText(id, assetfield::Aktion)) != -1) {
        date = AssetText(id, assetfield::DatumAktion);
        number = AssetText(id, assetfield::KontonummerAktion);
        name = AssetText(id, assetfield::KontennameAktion);
        amount = AssetText(id, assetfield::BetragAktion);
        gross = AssetText(id, assetfield::BruttoAktion);
        percent = AssetText(id, assetfield::SteuernAktion);
    }
    if (aktion == 3) {
        std::time_t chosen = 0;
        // Without a readable stored date the prompt starts from the time value 0.
        if (!ParseDot(date, chosen)) chosen = 0;
        if (!prompts_.ChooseDate(chosen)) return false;
        date = DayText(chosen);
    } else {
        // The dialog works on copies of the texts; they are taken back after RunDisposal has
        // returned true.
        CAFAVerkauf dialog(prompts_, aktion);
        dialog.datum = date;
        dialog.kontonummer = number;
        dialog.kontoname = name;
        dialog.betrag = EditAmount(amount);
        dialog.brutto = gross;
        dialog.steuern = percent;
        if (!prompts_.RunDisposal(dialog)) return false;
        date = dialog.datum;
        number = dialog.kontonummer;
        name = dialog.kontoname;
        amount = dialog.betrag;
        gross = dialog.brutto;
        percent = dialog.steuern;
    }
    KORVAX_DB t = theGlobal.m_dbAnlagen;
    WriteValue(t, assetfield::Aktion, id, std::to_string(aktion));
    WriteValue(t, assetfield::DatumAktion, id, date);
    WriteValue(t, assetfield::KontennameAktion, id, name);
    WriteValue(t, assetfield::KontonummerAktion, id, number);
    WriteValue(t, assetfield::BetragAktion, id, amount);
    WriteValue(t, assetfield::BruttoAktion, id, gross);
    WriteValue(t, assetfield::SteuernAktion, id, percent);
    WriteValue(t, assetfield::Aktionsname, id, ActionName(aktion));
    return true;
}

bool CAFAVerwaltung::OnAktionDeaktivieren()
{
    const int32_t id = auswahl.SelectedId();
    if (id < 0) {
        prompts_.Message(kChooseAsset);
        return false;
    }
    KORVAX_DB t = theGlobal.m_dbAnlagen;
    // This exact value tells OnAktionBearbeiten not to offer old details; the fields are blanked
    // as well, so the record keeps no trace of the disposal.
    WriteValue(t, assetfield::Aktion, id, "-1");
    for (int field : {assetfield::DatumAktion, assetfield::KontennameAktion, assetfield::KontonummerAktion,
                      assetfield::BetragAktion, assetfield::BruttoAktion, assetfield::SteuernAktion,
                      assetfield::Aktionsname})
        WriteValue(t, field, id, "");
    return true;
}

// --- the depreciation table ---------------------------------------------------------------

void CAFAVerwaltung::OnTreeSelect(int32_t id)
{
    // -1 none, -2 the root: no class to take over.
    if (id < 0 || !afaTable_) return;
    // Remembered for the preset buttons, which work on this selection and not on the alphabetical
    // list.
    treeSelection = {id};
    // Without the guard the choice came from the tree, so the alphabetical list follows. An entry
    // missing from that list clears its selection.
    if (!selectionGuard_) {
        if (alphabetisch.FindId(id) >= 0)
            alphabetisch.SelectRecord(id);
        else
            alphabetisch.Unselect();
    }
    if (!OwnChart()) {
        const bool skr04 = zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) != 0;
        anlagekontoNummer = RawValue(afaTable_, skr04 ? afafield::KONTONUMMER_04 : afafield::KONTONUMMER_03, id);
        // Assigning the number does not select an account by itself, so the lookup is called
        // directly.
        OnChangeAnlagekonto();
    }
    // Under the guard SelectClass sets these two fields itself after this call.
    if (!selectionGuard_) {
        jahre = RawValue(afaTable_, afafield::JAHRE, id);
        // Anything but "0" counts as movable, an empty value included, in line with the field's
        // default of "1".
        beweglich = RawValue(afaTable_, afafield::BEWEGLICH, id) != "0";
    }
    ZeigePlan();
}

void CAFAVerwaltung::SelectClass(int32_t id)
{
    // Also stops the way back: selecting a class moves the tree, and a selection event from there
    // must not start over.
    if (selectionGuard_ || !afaTable_) return;
    selectionGuard_ = true;
    // No class is turned into the root, for which OnTreeSelect returns without taking anything
    // over.
    if (id == -1) id = -2;
    treeShowRequest = id;
    OnTreeSelect(id);
    if (!OwnChart()) {
        const bool skr04 = zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) != 0;
        const std::string number =
            RawValue(afaTable_, skr04 ? afafield::KONTONUMMER_04 : afafield::KONTONUMMER_03, id);
        const int32_t account = number.empty() ? -1 : FindKontoByNummer(number);
        // An account missing from the company's chart leaves the selection unchanged.
        if (account >= 0) anlagekonto.SelectRecord(account);
    }
    jahre = RawValue(afaTable_, afafield::JAHRE, id);
    beweglich = RawValue(afaTable_, afafield::BEWEGLICH, id) != "0";
    ZeigePlan();
    selectionGuard_ = false;
}

bool CAFAVerwaltung::AskSubcategories()
{
    // Declining does not cancel the change; it clears the option, so the change is limited to the
    // selected entries.
    if (mitUnterkategorien &&
        !prompts_.AskYesNo("Wollen Sie diese Eigenschaft wirklich für alle Unterkategorien ändern?"_cp1252))
        mitUnterkategorien = false;
    return mitUnterkategorien;
}

// Lists the entries a preset is written to: the selected ones and, with the option set, what lies
// below a selected chapter. Callers ask AskSubcategories first, since the answer can clear the
// option read here.
std::vector<int32_t> CAFAVerwaltung::PresetTargets() const
{
    std::vector<int32_t> targets;
    for (int32_t id : treeSelection) {
        // Skips the markers -1 for none and -2 for the root, which are not entries that can hold a
        // preset.
        if (id < 0) continue;
        targets.push_back(id);
        int32_t isCategory = 0;
        CategoryInfo info = EmptyCategoryInfo();
        info.isCategory = &isCategory;
        if (mitUnterkategorien && theKorvaxApi.GetCategoryInfo(afaTable_, id, &info) == 1 && isCategory) {
            zlv::IdList below;
            zlv::ListEntries(afaTable_, nullptr, below, 3, id, true);
            targets.insert(targets.end(), below.begin(), below.end());
        }
    }
    return targets;
}

// Sets the preset account of the selected classes for both standard charts at once. The number of
// the current chart is mapped to the other: 15 in SKR03 goes with 110 in SKR04. Without a
// counterpart nothing is written.
void CAFAVerwaltung::OnAnlagekontoSetzen()
{
    if (!afaTable_) return;
    AskSubcategories();
    const std::string n = SelectedAccountField(anlagekonto, kKontoNummer);
    std::string n03, n04;
    if (!OwnChart()) {
        const bool skr04 = zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) != 0;
        // No selected account becomes -1, which the mapping refuses, so it ends in the same
        // message as an unknown number.
        const long number = n.empty() ? -1 : zlv::ReadInteger(n);
        if (skr04) {
            const long other = MapSKR04ToSKR03(number);
            if (other == -1) {
                prompts_.Message("Zuweisung nicht möglich.\nEs existiert kein entsprechendes Konto im SKR03."_cp1252);
                return;
            }
            n04 = std::to_string(number);
            n03 = std::to_string(other);
        } else {
            const long other = MapSKR03ToSKR04(number);
            if (other == -1) {
                prompts_.Message("Zuweisung nicht möglich.\nEs existiert kein entsprechendes Konto im SKR04."_cp1252);
                return;
            }
            n03 = std::to_string(number);
            n04 = std::to_string(other);
        }
    }
    for (int32_t id : PresetTargets()) {
        WriteValue(afaTable_, afafield::KONTONUMMER_03, id, n03);
        WriteValue(afaTable_, afafield::KONTONUMMER_04, id, n04);
    }
}

void CAFAVerwaltung::OnBeweglichSetzen()
{
    if (!afaTable_) return;
    AskSubcategories();
    for (int32_t id : PresetTargets()) WriteValue(afaTable_, afafield::BEWEGLICH, id, beweglich ? "1" : "0");
}

void CAFAVerwaltung::OnJahrSetzen()
{
    // Unlike the other presets, the useful life goes to the first selected entry alone and ignores
    // the subcategory option.
    if (!afaTable_ || treeSelection.empty() || treeSelection.front() < 0) return;
    WriteValue(afaTable_, afafield::JAHRE, treeSelection.front(), jahre);
}

// --- the disposal dialog ------------------------------------------------------------------

void CAFAVerkauf::OnInitDialog()
{
    // Action 2 is the private withdrawal, where the amount is a current market value instead of a
    // price, hence the hint.
    if (action == 2) {
        caption = "Privatentnahme";
        hinweisVisible = true;
        hinweis = "Geben Sie unter Betrag den aktuellen Verkehrswert ein.";
    } else {
        caption = "Entnahme durch Verkauf";
        hinweisVisible = false;
    }
    FillPaymentAccounts(konto);
    for (int i = 0; i < konto.Count(); ++i) {
        // The blank row has no account whose number could be read.
        if (konto.ids[i] < 0) continue;
        if (zlv::equalsNoCase(RawValue(konto.table, kKontoNummer, konto.ids[i]), kontonummer)) {
            konto.selected = i;
            konto.editText = konto.texts[i];
            break;
        }
    }
    steuernCombo.Fill(theGlobal.m_dbSteuersaetze, 1, true, -2, "");
    // The stored text is a percentage, so the list entry is found by value, as in ShowAsset.
    steuernCombo.SelectRecord(theGlobal.FindSteuersatz(zlv::ReadNumber(steuern)));
    bruttoChecked = zlv::ReadInteger(brutto) != 0;
}

// Turns the controls back into the texts that OnAktionBearbeiten stores. Some texts may already be
// replaced when a later check fails; that does no harm, as the caller reads them after a success.
bool CAFAVerkauf::OnOK()
{
    std::time_t date = 0;
    if (!ParseDot(datum, date)) {
        prompts_.Message(kInvalidDate);
        return false;
    }
    const int32_t account = konto.SelectedId();
    kontonummer = account >= 0 ? RawValue(konto.table, kKontoNummer, account) : "";
    kontoname = account >= 0 ? RawValue(konto.table, kKontoName, account) : "";
    // Refuses the blank row as well as an account whose number does not read as a positive
    // integer.
    if (zlv::ReadInteger(kontonummer) <= 0) {
        prompts_.Message(kInvalidAccount);
        return false;
    }
    const int32_t rate = steuernCombo.SelectedId();
    // Uses the rate valid on the day of the disposal, not on that of the acquisition. The 0 is a
    // filler for a missing choice, which is refused right after.
    steuern = PercentText(rate >= 0 ? theGlobal.GetSteuersatz(rate, &date) : 0);
    if (rate < 0) {
        prompts_.Message(kInvalidTax);
        return false;
    }
    brutto = bruttoChecked ? "1" : "0";
    if (ReadNumberText(betrag, 2, false) <= 0) {
        prompts_.Message(kInvalidAmount);
        return false;
    }
    return true;
}

} // namespace zelvaro::bookings
