// The booking form's set-up, combos, selection cascade, automatic tax rate,
// control states, options, account filters and the booking list.
#include "zelvaro/bookings/booking_form_logic.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/tokenizer.h"
#include "zelvaro/base/money.h"
#include "zelvaro/bookings/receipts/receipt_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

// Drives the booking form without widgets: handlers take a user action, change the public fields,
// and leave showing them to the caller. SetUp restores filters and options, fills the combos, then
// enters the booking mode through UpdateStapelModus and OnNeu. A choice in a combo or a typed
// account number runs through OnComboSelect, which carries it on to accounts, direction, tax rate,
// balances and the list. The accounts table depends on the end of the booking period, so record
// ids hold for one table only and OnPeriodChanged must drop them when it switches.
enum KontoField { K_NAME = 1, K_NUMMER = 2, K_TYP = 4, K_STEUERSATZ = 5, K_AUTOMATIK = 20 };
// S_KONTO holds the record id of the series' account, S_SICHER that account's number as text. Code
// that compares with bookings or templates uses the number; code that selects in a combo uses the
// id.
enum SeriesField { S_KURZ = 1, S_ZAEHLER = 3, S_KONTO = 5, S_SICHER = 6 };
enum TextField { T_BEZEICHNUNG = 1, T_SOLL = 2, T_HABEN = 3, T_BETRAG = 4, T_JAHR = 8 };

constexpr const char* kSection = "BUCHUNGSDIALOG";

// A negative id or a null result gives an empty string, so callers can pass the -1 of "nothing
// selected" straight through and chain lookups without checking each step.
std::string Raw(KORVAX_DB table, int field, int32_t id)
{
    if (id < 0) return {};
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

// Zero counts as a valid record id, and a negative number such as -1 means no link. The empty
// check comes first so that a blank field is not judged by how it would read as a number.
bool HasId(const std::string& text) { return !text.empty() && zlv::ReadNumber(text) >= 0; }

// The receipt-number counter as the form shows it, FormatNumber(max(1,
// counter), 0): a whole number a double holds exactly shows its digits.
std::string CounterText(long counter)
{
    // A counter of 0 or below shows as 1, and a counter of 41 shows as "41". Larger values that a
    // double can no longer hold exactly go through FormatNumber below.
    const double shown = std::max<double>(1, static_cast<double>(counter));
    if (shown < 9007199254740992.0) return std::to_string(static_cast<long>(shown));
    return FormatNumber(shown, 0, false, false);
}

// Digits only (the account numbers of the user's filter list).
bool AllDigits(const std::string& text)
{
    // An empty text is refused as well, so callers that put the digits into a filter term never
    // build one without a number.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// --- Prompts --------------------------------------------------------------------

void BookingPrompts::Message(const std::string& text)
{
    zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::None, zlv::MessageButtons::Ok, nullptr);
}

zlv::MessageAnswer BookingPrompts::Question(const std::string& text, zlv::MessageButtons buttons)
{
    return zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Question, buttons, nullptr);
}

void BookingPrompts::OpenFile(const std::string& path) { zlv::ui().openWithDesktop(path); }

// Returns true when the booking may go on. A number outside 0 to 2, or a nonzero entry under HINTS
// in the profile, answers true without a box; otherwise only "Ok" does. The setting is read from a
// ProfileStore made here, not from the one the form was given.
bool BookingPrompts::Hint(int number)
{
    static const char* const texts[3] = {
        "Soll die ausgewählte Buchung wirklich geändert werden!"_cp1252,
        "Bitte buchen Sie Einnahmen über ein Einnahmekonto.\n\nSie sollten nur Rückzahlungen/Stornierungen "
        "als negative Einnahmen buchen.\n\nWollen Sie jetzt trotzdem buchen?"_cp1252,
        "Bitte buchen Sie Ausgaben über ein Ausgabenkonto.\n\nSie sollten nur Kostenerstattungen als negative "
        "Ausgaben buchen.\n\nWollen Sie jetzt trotzdem buchen?"_cp1252,
    };
    if (number < 0 || number > 2) return true;
    if (zlv::ProfileStore().readInt("HINTS", std::to_string(number), 0) != 0) return true;
    return zlv::ui().messageBox(texts[number], "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::OkCancel,
                                nullptr) == zlv::MessageAnswer::Ok;
}

// --- Combo ---------------------------------------------------------------------

int Combo::FindId(int32_t id) const
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

// An account that the current filter hides can still be chosen: if its record has a display text,
// it is appended to the list and selected. When nothing is found, selected becomes -1 but editText
// stays as it was, so a caller that wants an empty box must also call Unselect.
bool Combo::SelectRecord(int32_t id)
{
    int index = FindId(id);
    if (index < 0 && id >= 0 && table) {
        const std::string text = Raw(table, displayField, id);
        if (!text.empty()) {
            ids.push_back(id);
            texts.push_back(text);
            index = Count() - 1;
        }
    }
    selected = index;
    if (index >= 0) editText = texts[index];
    return index >= 0;
}

void Combo::Unselect()
{
    selected = -1;
    editText.clear();
}

// The list text counts only while the edit text still equals it; once the user has typed over a
// selection, the typed text is returned although selected still points at the old entry.
std::string Combo::Text() const
{
    if (selected >= 0 && selected < Count() && texts[selected] == editText) return texts[selected];
    return editText;
}

// Rebuilds both lists in step, so ids[i] always belongs to texts[i]; the optional empty entry has
// id -1. The selection is kept by position, not by record: if entry 4 was selected and the new
// list has at least 5 entries, entry 4 is selected again, whatever record it now holds. Callers
// that change the filter or the table have to select again by record or number.
void Combo::Fill(KORVAX_DB t, int field, bool withEmpty, int32_t root, const std::string& filter)
{
    const int old = selected;
    table = t;
    displayField = field;
    ids.clear();
    texts.clear();
    if (withEmpty) {
        ids.push_back(-1);
        texts.emplace_back();
    }
    auto add = [&](int32_t id) {
        ids.push_back(id);
        texts.push_back(Raw(t, field, id));
    };
    // Preset to 1, so a root counts as a single record only when GetCategoryInfo succeeds and
    // reports 0. In any other case the root is listed as a category, and a negative root becomes
    // -2, which lists without a root.
    int32_t isCategory = 1;
    CategoryInfo info = EmptyCategoryInfo();
    info.isCategory = &isCategory;
    if (root >= 0 && theKorvaxApi.GetCategoryInfo(t, root, &info) && isCategory == 0) {
        // A record as root: the list shows that one account.
        zlv::IdList one;
        zlv::ListEntries(t, filter.empty() ? nullptr : filter.c_str(), one, 2, -2);
        for (int32_t id : one)
            if (id == root) add(id);
    } else {
        zlv::IdList list;
        zlv::ListEntries(t, filter.empty() ? nullptr : filter.c_str(), list, 2, root < 0 ? -2 : root);
        for (int32_t id : list) add(id);
    }
    selected = old >= 0 && old < Count() ? old : -1;
    editText = selected >= 0 ? texts[selected] : std::string{};
}

// --- Form ------------------------------------------------------------------------

// The receipt buttons ask the user through the form's prompts.
class BookingFormLogic::ReceiptPromptsOfForm : public receipts::ReceiptPrompts {
public:
    // Holds a reference to the form's prompts, which must outlive this object because receipt
    // actions can ask at any time while the form exists.
    explicit ReceiptPromptsOfForm(BookingPrompts& prompts) : prompts_(prompts) {}
    void Message(const std::string& text) override { prompts_.Message(text); }
    bool AskYesNo(const std::string& text) override
    {
        return prompts_.Question(text, zlv::MessageButtons::YesNo) == zlv::MessageAnswer::Yes;
    }
    bool AskDelete(const std::string& text) override { return prompts_.AskDelete(text); }
    void OpenFile(const std::string& path) override { prompts_.OpenFile(path); }

private:
    BookingPrompts& prompts_;
};

// receipts_ is built from *receiptPrompts_, and members are initialised in the order the class
// declares them, so receiptPrompts_ has to stay declared before receipts_.
BookingFormLogic::BookingFormLogic(bool simple, bool splitDialog, BookingPrompts& prompts,
                                   zlv::ProfileStore& profile, const Clock& clock)
    : simple_(simple), isSplitDialog_(splitDialog), prompts_(prompts), profile_(profile), clock_(clock),
      receiptPrompts_(std::make_unique<ReceiptPromptsOfForm>(prompts)),
      receipts_(std::make_unique<receipts::ReceiptActions>(*receiptPrompts_, receipts::TheReceiptScanner()))
{
    stapelMode = theGlobal.m_StapelModus;
    // The layout stays: which of the form's own ids it has is known now.
    for (int i = 0; i < 64; ++i)
        if (ExistsInLayout(ctl::Liste + i)) formIds_ |= uint64_t{1} << i;
    // A page that arrives later than its button press still turns the buttons on.
    receipts_->onChanged = [this] { UpdateReceiptButtons(); };
}

// Close guards itself with closed_, so a form that was closed explicitly does not write its
// filters or delete records a second time here.
BookingFormLogic::~BookingFormLogic() { Close(); }

// The split dialog takes precedence: when it is open from the simple form, simple_ is still true,
// yet the layout is SplitPart.
FormLayout BookingFormLogic::Layout() const
{
    if (isSplitDialog_) return FormLayout::SplitPart;
    return simple_ ? FormLayout::Simple : FormLayout::Expert;
}

bool BookingFormLogic::Exists(int id) const
{
    // Ids within 64 of ctl::Liste are answered from the bit mask built in the constructor: bit 0
    // is ctl::Liste itself, bit 5 the id five above it. Ids outside that window go through the
    // switch each time.
    if (id >= ctl::Liste && id < ctl::Liste + 64) return (formIds_ >> (id - ctl::Liste)) & 1;
    return ExistsInLayout(id);
}

bool BookingFormLogic::ExistsInLayout(int id) const
{
    switch (id) {
    case ctl::BelegnummernButton:
    case ctl::Einnahme:
    case ctl::Ausgabe: return Layout() == FormLayout::Simple;
    case ctl::Aufteilen:
    case ctl::Hilfe:
    case ctl::Steuerzeile: return !isSplitDialog_;
    case ctl::Rest:
    case ctl::Ok:
    case ctl::Cancel: return isSplitDialog_;
    case ctl::HabenNummer:
    case ctl::Haben:
    case ctl::HabenFilter: return Layout() == FormLayout::Expert;
    case ctl::Schnellbuch:
    case ctl::BelegnummernNutzen:
    case ctl::KontierungsABC:
    case ctl::Logo: return !isSplitDialog_;
    default: return true;
    }
}

// Each combination of company, simple or expert form, and main form or split dialog keeps its own
// filters. The simple main form's key ends in "_1_0", the expert split dialog's in "_0_1".
// snprintf cuts a very long company name instead of writing past the buffer.
std::string BookingFormLogic::ProfileKey(const char* prefix) const
{
    char key[512];
    std::snprintf(key, sizeof key, "%s_%s_%d_%d", prefix, theGlobal.m_FirmenName.c_str(), simple_ ? 1 : 0,
                  isSplitDialog_ ? 1 : 0);
    return key;
}

// Callers ask for the table each time they need it instead of keeping the handle, because a new
// period end can bring another accounts table. A combo does remember the table it was filled from,
// and OnPeriodChanged compares the two to notice the switch.
KORVAX_DB BookingFormLogic::Konten() const
{
    // By the period's end; looked up again only when that end moves.
    const std::time_t end = theGlobal.m_Buchungszeitraum.m_Ende;
    if (!kontenCached_ || end != kontenEnd_) {
        kontenEnd_ = end;
        kontenTable_ = theGlobal.GetKontenDB(&end);
        kontenCached_ = true;
    }
    return kontenTable_;
}

std::string BookingFormLogic::SettingText(int field) const
{
    // The stored record has priority over the copy in m_Einstellungen, which is used only when the
    // table has no record. WriteSetting therefore updates both, so that either source gives the
    // new value.
    const int32_t id = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    if (id < 0) return theGlobal.m_Einstellungen[field];
    return Raw(theGlobal.m_dbEinstellungen, field, id);
}

void BookingFormLogic::WriteSetting(int field, const std::string& value)
{
    theGlobal.m_Einstellungen[field] = value;
    const int32_t id = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    if (id >= 0) theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, field, value.c_str(), id, 0, nullptr, nullptr);
}

int BookingFormLogic::Flags() const { return static_cast<int>(zlv::ReadInteger(SettingText(CEinstellungen::FLAGS))); }

std::string BookingFormLogic::AccountField(int32_t id, int field) const { return Raw(Konten(), field, id); }

int64_t BookingFormLogic::AmountCents() const { return ParseCents(betragText); }

// Gives -1 both when no series is selected and when the series has no linked account.
int32_t BookingFormLogic::SeriesAccount() const
{
    const int32_t series = belegnummern.SelectedId();
    if (series < 0) return -1;
    const std::string text = Raw(theGlobal.m_dbBelegnummern, S_KONTO, series);
    return HasId(text) ? static_cast<int32_t>(zlv::ReadInteger(text)) : -1;
}

// Stored filters are checked and rebuilt before the combos are filled, because FillKonten uses
// them. The options are read before UpdateStapelModus, since the OnNeu it calls sets the control
// states from them.
void BookingFormLogic::SetUp()
{
    sollFilterText = profile_.readString(kSection, ProfileKey("SOLLFILTER_STRING"), sollFilterText);
    habenFilterText = profile_.readString(kSection, ProfileKey("HABENFILTER_STRING"), habenFilterText);
    sollFilterRoot = profile_.readInt(kSection, ProfileKey("SOLLFILTER_ROOT"), sollFilterRoot);
    habenFilterRoot = profile_.readInt(kSection, ProfileKey("HABENFILTER_ROOT"), habenFilterRoot);
    sollFilterType = profile_.readInt(kSection, ProfileKey("SOLLFILTER_TYPE"), sollFilterType);
    habenFilterType = profile_.readInt(kSection, ProfileKey("HABENFILTER_TYPE"), habenFilterType);
    // -2 means no root. A stored root may be missing from the accounts table of the current
    // period, and then the filter falls back to all accounts.
    if (sollFilterRoot != -2 && !theKorvaxApi.HasMember(Konten(), sollFilterRoot)) sollFilterRoot = -2;
    if (habenFilterRoot != -2 && !theKorvaxApi.HasMember(Konten(), habenFilterRoot)) habenFilterRoot = -2;
    // The profile is a file the user can edit: the filter texts are made
    // again from the stored menu command, never taken from the file.
    auto rebuild = [&](std::string& text, int32_t& root, int& type, int none) {
        // Swallows the message that GetKontenFilter shows for an empty user filter or a chart it
        // refuses, so opening the form with such a stored filter falls back to none without a box.
        class Quiet : public BookingPrompts {
        public:
            void Message(const std::string&) override {}
        } quiet;
        std::string made;
        int32_t madeRoot = -2;
        const bool tree = type == filtercmd::Kontenbaum || type == filtercmd::Kontenbaum + 1;
        // Even commands belong to the Soll box and odd ones to the Haben box, so a stored type of
        // the wrong parity is refused along with one GetKontenFilter cannot build; both fall back
        // to "Kein". Tree filters keep their stored root here, since the tree's selection is asked
        // for further down.
        if (!tree && (type % 2) == (none % 2) && GetKontenFilter(type, madeRoot, made, quiet)) {
            text = made;
            root = madeRoot;
        } else if (!tree) {
            text.clear();
            root = -2;
            type = none;
        } else {
            text.clear();
        }
    };
    rebuild(sollFilterText, sollFilterRoot, sollFilterType, filtercmd::Kein);
    rebuild(habenFilterText, habenFilterRoot, habenFilterType, filtercmd::Kein + 1);
    // Replaying the tree command takes the root from the account tree's present selection. If the
    // prompt gives no selection, OnKontenFilter returns early and the stored root stays in force.
    if (habenFilterType == filtercmd::Kontenbaum + 1) OnKontenFilter(habenFilterType);
    if (sollFilterType == filtercmd::Kontenbaum) OnKontenFilter(sollFilterType);

    brutto = bruttoMemory;
    kontonummernAnzeigen = zlv::ReadsAsOne(SettingText(CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG));
    schnellbuchmodus = zlv::ReadInteger(SettingText(CEinstellungen::SCHNELLBUCHEN)) != 0;
    belegnummernNutzen = zlv::ReadsAsOne(SettingText(CEinstellungen::NUTZEBUCHUNGSNUMMERN));

    FillBuchungstexte();
    FillKonten(true, true);
    FillSteuersaetze();
    // More than 3 entries are needed because entry 0 is the empty one and index 3 has to exist.
    if (steuer.Count() > 3) steuer.SelectRecord(steuer.ids[3]);
    FillBelegnummern();

    UpdateStapelModus(stapelMode);
    if (isSplitDialog_) {
        windowCaption = splitOnSoll ? "Soll splitten" : "Haben splitten";
        dateText = splitDateText;
    }
    // Set before AnnounceFirstSeries, because a selected series replaces this general counter with
    // its own; the general one remains when no series is announced.
    belegnummerText = CounterText(zlv::ReadInteger(SettingText(CEinstellungen::BELEGNUMMERNZAEHLER)));
    if (!isSplitDialog_) AnnounceFirstSeries();
    if (simple_) einnahme = true;
    OnSchnellbuchmodus();
    OnKontonummernAnzeigen();
    UpdateSalden();
    UpdateControls(true);
}

void BookingFormLogic::AnnounceFirstSeries()
{
    // Choosing a series normally refreshes the booking list and drops its selection in the simple
    // form. Here the series is only preset while the form is being reset, so that part of the
    // cascade is held back until the flag is cleared at the end.
    suppressListRefresh_ = true;
    if (simple_) {
        if (belegnummern.Count() > 0) {
            if (belegnummern.selected < 0) belegnummern.SelectRecord(belegnummern.ids[0]);
            OnComboSelect(ctl::Belegnummern, belegnummern.SelectedId());
        }
    } else if (belegnummern.Count() > 1) {
        // In the expert form entry 0 is the empty series, hence the test for more than one entry
        // above. Selecting it is not announced, so the accounts stay as they are; only a series
        // that was already chosen runs through the cascade again. The simple form has no empty
        // entry and announces its first series.
        if (belegnummern.selected < 0) belegnummern.SelectRecord(belegnummern.ids[0]);
        if (belegnummern.selected > 0) OnComboSelect(ctl::Belegnummern, belegnummern.SelectedId());
    }
    suppressListRefresh_ = false;
}

void BookingFormLogic::Close()
{
    // closed_ is set before anything else, so a later call does nothing. When no company is open
    // any more, neither the filters are saved nor records touched, since the profile keys and the
    // tables both depend on it.
    if (closed_) return;
    closed_ = true;
    if (!theGlobal.IsOpen()) return;
    profile_.writeString(kSection, ProfileKey("HABENFILTER_STRING"), habenFilterText);
    profile_.writeInt(kSection, ProfileKey("HABENFILTER_ROOT"), habenFilterRoot);
    profile_.writeInt(kSection, ProfileKey("HABENFILTER_TYPE"), habenFilterType);
    profile_.writeString(kSection, ProfileKey("SOLLFILTER_STRING"), sollFilterText);
    profile_.writeInt(kSection, ProfileKey("SOLLFILTER_ROOT"), sollFilterRoot);
    profile_.writeInt(kSection, ProfileKey("SOLLFILTER_TYPE"), sollFilterType);
    // The records created in advance belong to the main form, so a closing split dialog must leave
    // them alone.
    if (isSplitDialog_) return;
    for (int32_t id : preCreatedMainIds) {
        // Preset to 1, meaning "has data": a record is deleted only when GetInternalData succeeds
        // and reports 0. Main bookings that were filled in meanwhile survive, and ids that no
        // longer exist are skipped.
        int32_t hasData = 1;
        if (!theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, id)) continue;
        if (theKorvaxApi.GetInternalData(theGlobal.m_dbBuchungen, id, nullptr, nullptr, &hasData, nullptr) &&
            hasData == 0)
            theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 6, 1, nullptr, 1);
    }
    preCreatedMainIds.clear();
}

// --- Filling -----------------------------------------------------------------------

void BookingFormLogic::FillBuchungstexte()
{
    // The texts are chosen by year to fit the accounts table in use, because the account ids
    // stored with a text are later looked up in Konten().
    const int year = Konten() == theGlobal.m_dbKonten ? 2006 : 2007;
    char filter[64];
    std::snprintf(filter, sizeof filter, "\\eval{JAHR|=|%d|1}", year);
    // Fill sets the edit text to the selected entry or empties it. A text the user typed without
    // selecting an entry is put back afterwards, so refilling the list does not lose it.
    const std::string typed = buchungstext.editText;
    const bool hadSelection = buchungstext.selected >= 0;
    buchungstext.Fill(theGlobal.m_dbBuchungstexte, T_BEZEICHNUNG, false, -2, filter);
    if (!hadSelection) buchungstext.editText = typed;
}

void BookingFormLogic::FillBelegnummern()
{
    // The account links are renewed from the saved numbers before the list is filled, because the
    // cascade later reads S_KONTO of the chosen series as an id in the accounts table. The simple
    // form also leaves out series whose GEGENKONTO_ID is -1, as it needs the series' account as
    // the second side of the booking.
    const int numbers[] = {S_SICHER};
    const int idFields[] = {S_KONTO};
    RelinkKontoIds(theGlobal.m_dbBelegnummern, 1, numbers, idFields, -1);
    if (simple_)
        belegnummern.Fill(theGlobal.m_dbBelegnummern, S_KURZ, false, -2, "\\eval{GEGENKONTO_ID|<>|-1|1};");
    else
        belegnummern.Fill(theGlobal.m_dbBelegnummern, S_KURZ, true, -2, "");
}

void BookingFormLogic::FillSteuersaetze()
{
    // Cached rates may come from records that have since been changed, so refilling the rates also
    // empties the cache. The empty entry at index 0 matters: OnNeu and WaehleSteuersatz select it
    // to mean "no rate".
    rateCache_.clear();
    steuer.Fill(theGlobal.m_dbSteuersaetze, 1, true, -2, "");
}

// Looks up a rate once per record and date and keeps the found flag with it, so a missing rate is
// remembered too. A null date gets LLONG_MIN as its key, which keeps it apart from real dates.
// Past 4096 entries the whole cache is dropped rather than single entries.
double BookingFormLogic::RateAt(int32_t record, const std::time_t* date, bool* found)
{
    const RateKey key{record, date ? static_cast<long long>(*date) : LLONG_MIN};
    auto it = rateCache_.find(key);
    if (it == rateCache_.end()) {
        if (rateCache_.size() > 4096) rateCache_.clear();
        RateEntry entry{};
        entry.rate = theGlobal.GetSteuersatz(record, date, &entry.found);
        it = rateCache_.emplace(key, entry).first;
    }
    if (found) *found = it->second.found;
    return it->second.rate;
}

void BookingFormLogic::FillKonten(bool fillHaben, bool fillSoll)
{
    auto filterOf = [&](const std::string& text) {
        // Every filter is narrowed to accounts that are shown at all and shown in the current
        // mode. With an empty filter text the result starts directly with the ANZEIGEN term;
        // otherwise the text is joined to it by " and ".
        std::string f = text;
        if (!f.empty()) f += " and ";
        f += "\\eval{ANZEIGEN|=|1}";
        f += simple_ ? " and \\eval{ZEIGE_IM_NICHT_EXPERTEN_MODUS|=|1}" : " and \\eval{ZEIGE_IM_EXPERTEN_MODUS|=|1}";
        return f;
    };
    if (fillHaben) haben.Fill(Konten(), K_NAME, false, habenFilterRoot, filterOf(habenFilterText));
    if (fillSoll) soll.Fill(Konten(), K_NAME, false, sollFilterRoot, filterOf(sollFilterText));
    // Fill keeps a selection by position only, so the typed number is applied again to bring back
    // the right account. The split dialog is left out here; UpdateKontenFilter does this for it.
    if (!isSplitDialog_) {
        OnSollNummerChange();
        if (!simple_) OnHabenNummerChange();
    }
}

// --- Reset and controls ---------------------------------------------------------------

void BookingFormLogic::OnNeu()
{
    // Each tested bit of the flags keeps one field for the next booking: 1 the date, 4 the text, 8
    // the amount, 16 the Haben account, 32 the Soll account, 64 the tax rate. With flags 9, which
    // is 1 + 8, date and amount stay, both accounts are emptied in the expert form and the rate
    // goes to entry 0.
    const int flags = Flags();
    buchenCaption = "&Buchen";
    brutto = bruttoMemory;
    const std::string oldDate = dateText;
    if (!(flags & 1)) dateText.clear();
    belegnummerText = CounterText(zlv::ReadInteger(SettingText(CEinstellungen::BELEGNUMMERNZAEHLER)));
    if (!isSplitDialog_) AnnounceFirstSeries();
    if (!(flags & 4)) buchungstext.Unselect();
    if (!(flags & 8)) betragText.clear();
    // AnnounceFirstSeries has just put the series' account into haben. The simple form does not
    // show that box and relies on the account there, so it must not be cleared.
    if (!simple_ && !(flags & 16)) {
        haben.Unselect();
        habenNummerText.clear();
    }
    if (!(flags & 32)) {
        soll.Unselect();
        sollNummerText.clear();
    }
    if (!(flags & 64)) steuer.selected = steuer.Count() > 0 ? 0 : -1;
    focusRequest = ctl::Buchungstext;
    // The cursor goes to the date when it has to be entered, that is, when it was empty or has
    // just been cleared; with a kept date it goes on to the text.
    if (!isSplitDialog_ && (oldDate.empty() || !(flags & 1))) focusRequest = ctl::Datum;
    editing = false;
    editedId = -1;
    // In the split dialog splitMainId names the booking whose parts are listed, so it has to
    // survive the reset between two parts.
    if (!isSplitDialog_) splitMainId = -1;
    UpdateSteuerzeile(false);
    UpdateSalden();
    UpdateControls(true);
}

void BookingFormLogic::Show(int id, bool visible)
{
    // Ids outside the layout are ignored, which lets UpdateControls address all layouts alike.
    // Without the check, controls[id] would create a state for a control the form does not have.
    if (!Exists(id)) return;
    controls[id].visible = visible;
}

void BookingFormLogic::Enable(int id, bool enabled)
{
    if (!Exists(id)) return;
    controls[id].enabled = enabled;
}

void BookingFormLogic::UpdateControls(bool enable)
{
    // Gives a default state to each control of the layout that has none yet and leaves existing
    // states alone. The numbered steps that follow build on each other: later ones override what
    // earlier ones showed or enabled, so their order counts.
    for (int id : {ctl::Datum, ctl::DatumSpin, ctl::Belegnummern, ctl::BelegnummernButton, ctl::Belegnummer,
                   ctl::Buchungstext, ctl::BuchungstextButton, ctl::Betrag, ctl::Brutto, ctl::SollNummer, ctl::Soll,
                   ctl::HabenNummer, ctl::Haben, ctl::Steuer, ctl::SollFilter, ctl::HabenFilter, ctl::Einnahme,
                   ctl::Ausgabe, ctl::Buchen, ctl::Neu, ctl::Aufteilen, ctl::Storno, ctl::Hilfe, ctl::BelegScannen,
                   ctl::BelegAnschauen, ctl::BelegEntfernen, ctl::KontonrAnzeigen, ctl::Schnellbuch,
                   ctl::BelegnummernNutzen, ctl::KontierungsABC, ctl::SollSaldo, ctl::HabenSaldo, ctl::Steuerzeile,
                   ctl::Rest, ctl::LabelBelegnummer, ctl::Gruppe, ctl::ListCaption, ctl::Logo, ctl::Listenansicht,
                   ctl::Liste, ctl::Ok, ctl::Cancel, ctl::LabelSoll, ctl::LabelHaben, ctl::LabelBetrag})
        if (Exists(id) && !controls.count(id)) controls[id] = ControlState{};
    if (!isSplitDialog_) {
        Show(ctl::Ok, false);
        Show(ctl::Cancel, false);
    } else {
        Show(ctl::Logo, false);
    }
    // 1. shown and enabled
    for (int id : {ctl::SollNummer, ctl::Soll, ctl::HabenNummer, ctl::Haben, ctl::Belegnummern, ctl::Belegnummer,
                   ctl::BelegnummernNutzen, ctl::LabelBelegnummer})
        Show(id, true);
    // Used twice: step 1 enables these fields and step 7 disables them again, so a new entry field
    // added here is covered by both.
    const int entry[] = {ctl::SollFilter, ctl::HabenFilter, ctl::Brutto,   ctl::Datum,        ctl::DatumSpin,
                         ctl::Steuer,     ctl::Betrag,      ctl::Buchungstext, ctl::BuchungstextButton,
                         ctl::Schnellbuch, ctl::Soll,       ctl::Haben,    ctl::SollNummer,   ctl::HabenNummer,
                         ctl::Belegnummern, ctl::BelegnummernButton, ctl::Belegnummer, ctl::BelegnummernNutzen};
    for (int id : entry) Enable(id, true);
    // 2. buttons
    Enable(ctl::Storno, enable);
    Enable(ctl::BelegScannen, enable);
    Enable(ctl::Buchen, true);
    Enable(ctl::Neu, true);
    controlsEnabled_ = enable;
    UpdateReceiptButtons();
    Enable(ctl::Aufteilen, true);
    Enable(ctl::Einnahme, true);
    Enable(ctl::Ausgabe, true);

    // 3. split-part dialog
    if (isSplitDialog_) {
        Show(ctl::Haben, false);
        Show(ctl::HabenNummer, false);
        Show(ctl::SollNummer, kontonummernAnzeigen);
        Show(ctl::Belegnummern, false);
        Show(ctl::Belegnummer, false);
        Show(ctl::BelegnummernNutzen, false);
        Show(ctl::LabelBelegnummer, false);
        // The split dialog ends here, so the locking in step 7 does not reach it and its fields
        // stay usable when the main form is not in batch mode.
        return;
    }
    // 4.
    Show(ctl::LabelBelegnummer, belegnummernNutzen);
    SplitInfo info;
    // The split parts are looked up only for an existing booking under edit. info is filled by
    // this call and must be read only when hasParts is true. The side that carries the parts is
    // hidden, because it has several accounts instead of one.
    const bool hasParts = editing && enable && editedId >= 0 && GetSplitInfo(editedId, &info) > 0;
    if (simple_) {
        // 5.
        Show(ctl::Haben, false);
        Show(ctl::HabenNummer, false);
        Show(ctl::SollNummer, kontonummernAnzeigen);
        Show(ctl::Belegnummer, belegnummernNutzen);
        if (hasParts) {
            Show(ctl::Soll, false);
            Show(ctl::SollNummer, false);
        }
    } else {
        // 6.
        Show(ctl::SollNummer, kontonummernAnzeigen);
        Show(ctl::HabenNummer, kontonummernAnzeigen);
        Show(ctl::Belegnummern, belegnummernNutzen);
        Show(ctl::Belegnummer, belegnummernNutzen);
        if (hasParts) {
            if (info.partsOnSoll) {
                Show(ctl::Soll, false);
                Show(ctl::SollNummer, false);
            } else {
                Show(ctl::Haben, false);
                Show(ctl::HabenNummer, false);
            }
        }
    }
    // 7.
    if (!enable || !stapelMode) {
        // Entry is locked outside batch mode or when the caller asks for it. The option for
        // receipt numbers stays usable, and so does the series in the simple form, where it
        // selects which bookings are listed. "Neu" stays on in batch mode, so a locked booking can
        // be left for a new one.
        for (int id : entry) {
            if (id == ctl::BelegnummernNutzen) continue;
            if (simple_ && id == ctl::Belegnummern) continue;
            Enable(id, false);
        }
        for (int id : {ctl::Storno, ctl::Buchen, ctl::Aufteilen, ctl::Einnahme, ctl::Ausgabe}) Enable(id, false);
        Enable(ctl::Neu, stapelMode);
    }
}

// --- Options and the date ---------------------------------------------------------------

void BookingFormLogic::OnKontonummernAnzeigen()
{
    // Also called by SetUp with the value just read, which stores it unchanged but brings
    // combosWidened and the number boxes into line with it.
    WriteSetting(CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG, kontonummernAnzeigen ? "1" : "0");
    combosWidened = !kontonummernAnzeigen;
    UpdateControls(true);
}

void BookingFormLogic::OnSchnellbuchmodus()
{
    WriteSetting(CEinstellungen::SCHNELLBUCHEN, schnellbuchmodus ? "1" : "0");
}

void BookingFormLogic::OnBelegnummernNutzen()
{
    WriteSetting(CEinstellungen::NUTZEBUCHUNGSNUMMERN, belegnummernNutzen ? "1" : "0");
    UpdateControls(true);
}

const std::time_t* BookingFormLogic::ParseBelegdatum()
{
    // The result points to a member and is null for an invalid date. It is overwritten by the next
    // different text, so callers use it at once and do not keep it. The split dialog has no date
    // of its own and takes the one handed to it.
    if (isSplitDialog_) return splitDateValid_ ? &splitDate_ : nullptr;
    // The same text gives the same day: parsed once (every time call reads
    // the zone data again when TZ is not set).
    if (dateText != parsedText_) {
        parsedText_ = dateText;
        // ParseDate's day, its local midnight from the kept days.
        int day = 0, month = 0, year = 0;
        parsedValid_ = ParseDateParts(dateText, '.', day, month, year) &&
                       zlv::MakeLocalDate(day, month, year, parsedDate_);
    }
    return parsedValid_ ? &parsedDate_ : nullptr;
}

void BookingFormLogic::OnDatumSpin(int delta)
{
    const char sep = zlv::regionalSettings().dateSeparator;
    std::string text = dateText;
    TrimWhiteSpace(text);
    // Digits without a separator are split by length. With a point as separator, "0503" becomes
    // "05.03", "050324" becomes "05.03.2024" and "05032024" becomes "05.03.2024"; other lengths
    // stay as typed.
    if (text.find(sep) == std::string::npos) {
        if (text.size() == 4) text = text.substr(0, 2) + sep + text.substr(2);
        else if (text.size() == 6) text = text.substr(0, 2) + sep + text.substr(2, 2) + sep + "20" + text.substr(4);
        else if (text.size() == 8) text = text.substr(0, 2) + sep + text.substr(2, 2) + sep + text.substr(4);
    }
    // The default: the earlier of the last booking date and the period's end.
    const CDateSelection& period = theGlobal.m_Buchungszeitraum;
    const std::time_t fallback = std::min(period.m_LetztesDatum, period.m_Ende);
    std::tm def{};
    localtime_r(&fallback, &def);
    // Parts that are missing or not plain digits stay -1 and are replaced from the fallback date
    // below, so "05.03" takes its year from there. The limit of 6 digits keeps std::stoi within
    // the range of int.
    int parts[3] = {-1, -1, -1};
    c_StringTokenizer tokens(text, sep, true, false);
    for (int i = 0; i < 3 && i < tokens.GetCount(); ++i) {
        const std::string& t = tokens[i];
        if (!t.empty() && t.size() <= 6 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            parts[i] = std::stoi(t);
    }
    int year = parts[2], month = parts[1], day = parts[0];
    if (year < 1971 || year > 2999) year = def.tm_year + 1900;
    if (month < 1 || month > 12) month = def.tm_mon + 1;
    if (day < 1) day = def.tm_mday;
    // The day is cut to the length of the month before stepping: "31.02.2024" becomes the 29th,
    // and a negative delta then gives 01.03.2024.
    day = std::min(day, GetTageImMonat(year, month));
    std::time_t t = 0;
    // Counting from noon keeps the step on the right day when the clocks change: after a day of 23
    // or 25 hours the result is 13:00 or 11:00, still on the neighbouring date.
    MakeLocalTime(year, month, day, 12, 0, 0, t);
    // A negative delta moves one day forward, any other one day back.
    t += delta < 0 ? 86400 : -86400;
    std::tm out{};
    localtime_r(&t, &out);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%d", out.tm_mday, sep, out.tm_mon + 1, sep,
                  out.tm_year + 1900);
    dateText = buffer;
}

int BookingFormLogic::QuickEntryTarget(int focusId) const
{
    // Returns the control to jump to once an account number is complete, 0 for no jump. In the
    // simple form the Soll number leads to the amount; in the expert form it leads to the Haben
    // number and from there to the tax rate.
    if (!schnellbuchmodus) return 0;
    if (focusId == ctl::SollNummer) return simple_ ? ctl::Betrag : ctl::HabenNummer;
    if (focusId == ctl::HabenNummer) return ctl::Steuer;
    return 0;
}

bool BookingFormLogic::EnterPosts(int focusId) const
{
    // The last field of each layout posts with Enter: the direction buttons in the simple main
    // form, the tax rate in the expert form. A split dialog opened from the simple form posts from
    // "Buchen" alone.
    if (focusId == ctl::Buchen) return true;
    if (simple_ && !isSplitDialog_) return focusId == ctl::Einnahme || focusId == ctl::Ausgabe;
    return !simple_ && focusId == ctl::Steuer;
}

// --- Cascade ---------------------------------------------------------------------------

void BookingFormLogic::SelectSollAccount(int32_t id, bool fromUser)
{
    const std::string number = AccountField(id, K_NUMMER);
    // The number box is rewritten only when its text is empty or reads as another number, so what
    // the user is typing is not replaced while it already means this account. An id of -1 gives an
    // empty number and clears the box.
    if (id < 0 || zlv::ReadInteger(number) != zlv::ReadInteger(sollNummerText) || sollNummerText.empty())
        sollNummerText = number;
    WaehleSteuersatz();
    // Account type 0 switches to income and 1 to expense; any other type leaves the direction as
    // it is. A selection not made by the user, such as the preset of a series, does not change it
    // either.
    if (simple_ && fromUser && id != -1) {
        const long type = zlv::ReadInteger(AccountField(id, K_TYP));
        if (type == 0) einnahme = true;
        else if (type == 1) einnahme = false;
    }
}

void BookingFormLogic::SelectHabenAccount(int32_t id)
{
    const std::string number = AccountField(id, K_NUMMER);
    if (id < 0 || zlv::ReadInteger(number) != zlv::ReadInteger(habenNummerText) || habenNummerText.empty())
        habenNummerText = number;
    WaehleSteuersatz();
}

void BookingFormLogic::OnComboSelect(int comboId, int32_t recordId)
{
    // Set during the whole cascade, because the handlers write the number texts: a change reported
    // back through ApplyAccountNumber is then ignored instead of starting another cascade. Cases
    // must leave with break, not return, so that the flag is cleared at the end.
    cascadeBusy_ = true;
    switch (comboId) {
    case ctl::Buchungstext: {
        KORVAX_DB texts = theGlobal.m_dbBuchungstexte;
        const std::string sollText = Raw(texts, T_SOLL, recordId), habenText = Raw(texts, T_HABEN, recordId);
        // A text without any account is only a text: amount, accounts and rate stay as entered.
        // With an account, the amount is taken over only when it is above zero, and in the expert
        // form a side without a positive number keeps its present account.
        if (!HasId(sollText) && !HasId(habenText)) break;
        const std::string betrag = Raw(texts, T_BETRAG, recordId);
        if (ParseCents(betrag) > 0) betragText = CentsDisplay(ParseCents(betrag), false);
        const int32_t sollId = HasId(sollText) ? static_cast<int32_t>(zlv::ReadInteger(sollText)) : -1;
        const int32_t habenId = HasId(habenText) ? static_cast<int32_t>(zlv::ReadInteger(habenText)) : -1;
        const std::string sollNr = AccountField(sollId, K_NUMMER), habenNr = AccountField(habenId, K_NUMMER);
        if (!simple_) {
            if (zlv::ReadInteger(sollNr) > 0) {
                sollNummerText = sollNr;
                soll.SelectRecord(sollId);
            }
            if (zlv::ReadInteger(habenNr) > 0) {
                habenNummerText = habenNr;
                haben.SelectRecord(habenId);
            }
        } else {
            // Which of the two accounts is a series' financial account.
            auto seriesOf = [&](const std::string& number) {
                if (number.empty()) return -1;
                for (int i = 0; i < belegnummern.Count(); ++i)
                    if (belegnummern.ids[i] >= 0 &&
                        Raw(theGlobal.m_dbBelegnummern, S_SICHER, belegnummern.ids[i]) == number)
                        return i;
                return -1;
            };
            const int sollSeries = sollId >= 0 ? seriesOf(sollNr) : -1;
            const int habenSeries = habenId >= 0 ? seriesOf(habenNr) : -1;
            int marked = -1;
            int32_t category = -1;
            // The simple form has one visible account and a series for the other side. If Soll
            // 1200 belongs to a series and Haben 8400 does not, marked is the series of 1200 and
            // category is 8400. If neither belongs to a series, Soll becomes the category; if both
            // do, Soll gives the series and Haben the category.
            if (sollId >= 0) {
                if (sollSeries >= 0) marked = sollSeries;
                else category = sollId;
            }
            if (habenId >= 0) {
                if (habenSeries >= 0 && marked < 0) marked = habenSeries;
                if ((habenSeries < 0 && category < 0) || (sollSeries >= 0 && habenSeries >= 0)) category = habenId;
            }
            sollNummerText = AccountField(category, K_NUMMER);
            soll.SelectRecord(category);
            // SelectRecord leaves the old edit text when it finds nothing, so the box is emptied
            // explicitly.
            if (category < 0) soll.Unselect();
            const long type = zlv::ReadInteger(AccountField(category, K_TYP));
            // The account type decides first. For other types the side does: a category on Soll
            // means expense, one on Haben income, so a neutral account on Haben against a series
            // on Soll still becomes income.
            if (category >= 0 && type == 0) einnahme = true;
            else if ((category >= 0 && type == 1) || (sollId >= 0 && sollSeries < 0)) einnahme = false;
            else if (habenId >= 0 && habenSeries < 0) einnahme = true;
            // Only a change of series alters the simple form's list filter, so the list is rebuilt
            // and its selection dropped just then.
            if (marked >= 0 && belegnummern.selected != marked) {
                belegnummern.SelectRecord(belegnummern.ids[marked]);
                RefreshBuchungsliste(nullptr, false);
                OnListSelect(-1);
            }
        }
        if (!isSplitDialog_) WaehleSteuersatz();
        UpdateSalden();
        break;
    }
    case ctl::Soll:
        // -1 announces the combo's own selection without touching the
        // direction (a loaded booking in the simple layout).
        SelectSollAccount(recordId >= 0 ? recordId : soll.SelectedId(), recordId != -1);
        UpdateSalden();
        break;
    case ctl::Haben:
        if (isSplitDialog_) break;
        SelectHabenAccount(recordId);
        UpdateSalden();
        break;
    case ctl::Belegnummern: {
        if (isSplitDialog_) break;
        KORVAX_DB series = theGlobal.m_dbBelegnummern;
        const std::string counter = Raw(series, S_ZAEHLER, recordId);
        belegnummerText = counter.empty()
                              ? FormatNumber(static_cast<double>(zlv::ReadInteger(
                                                 SettingText(CEinstellungen::BELEGNUMMERNZAEHLER))),
                                             0, false, false)
                              : FormatNumber(static_cast<double>(zlv::ReadInteger(counter)), 0, false, false);
        const std::string account = Raw(series, S_KONTO, recordId);
        // In the expert form, if either number box already names the series' account, both
        // accounts are kept. Otherwise both boxes are set to it, and the user replaces the one
        // that is to differ. The simple form always takes it, into haben alone, since soll holds
        // the category.
        if (HasId(account)) {
            const int32_t accountId = static_cast<int32_t>(zlv::ReadInteger(account));
            const long number = zlv::ReadInteger(AccountField(accountId, K_NUMMER));
            const bool known = !simple_ && ((!sollNummerText.empty() && number == zlv::ReadInteger(sollNummerText)) ||
                                            (!habenNummerText.empty() && number == zlv::ReadInteger(habenNummerText)));
            if (!known) {
                haben.SelectRecord(accountId);
                SelectHabenAccount(accountId);
                if (!simple_) {
                    soll.SelectRecord(accountId);
                    SelectSollAccount(accountId, false);
                }
            }
        }
        if (simple_ && !suppressListRefresh_) {
            RefreshBuchungsliste(nullptr, false);
            OnListSelect(-1);
        }
        UpdateSalden();
        break;
    }
    case ctl::Steuer:
        UpdateSteuerzeile(true);
        break;
    default:
        break;
    }
    cascadeBusy_ = false;
}

// Reached on each change of a number box. A number that matches no account, such as one half
// typed, leaves the present selection alone. A match goes through OnComboSelect, so typing a
// number has the same effects as choosing the account.
void BookingFormLogic::ApplyAccountNumber(bool isSoll)
{
    if (cascadeBusy_) return;
    const std::string& text = isSoll ? sollNummerText : habenNummerText;
    if (text.empty()) return;
    int32_t found = -1;
    if (theKorvaxApi.HasDataMember(Konten(), K_NUMMER, text.c_str(), 0, 0, &found, -1) <= 0 || found < 0) return;
    Combo& combo = isSoll ? soll : haben;
    if (!combo.SelectRecord(found)) return;
    OnComboSelect(isSoll ? ctl::Soll : ctl::Haben, found);
}

void BookingFormLogic::OnSollNummerChange() { ApplyAccountNumber(true); }
void BookingFormLogic::OnHabenNummerChange() { ApplyAccountNumber(false); }

// Picks the rate from the accounts on both sides, with account type 2 as the neutral one. It
// starts from "no rate", so each path that finds nothing ends there. Accounts without a type count
// as unknown and take no part.
void BookingFormLogic::WaehleSteuersatz()
{
    if (steuer.Count() > 0) steuer.selected = 0;
    const std::time_t* date = ParseBelegdatum();
    struct Side {
        bool known = false;
        long type = -1;
        std::string rateId;
    };
    auto side = [&](const Combo& combo) {
        Side s;
        const int32_t id = combo.SelectedId();
        if (id < 0) return s;
        const std::string type = AccountField(id, K_TYP);
        s.known = !type.empty();
        s.type = zlv::ReadInteger(type);
        s.rateId = AccountField(id, K_STEUERSATZ);
        return s;
    };
    const Side s = side(soll), h = side(haben);
    auto selectRate = [&](const std::string& rateId) {
        if (HasId(rateId)) steuer.SelectRecord(static_cast<int32_t>(zlv::ReadInteger(rateId)));
    };
    if (s.known && h.known) {
        // Two accounts that both carry income or expense give no clear rate, so the empty entry
        // stays. With exactly one neutral account the other one's own rate applies.
        if (s.type != 2 && h.type != 2) {
            // no rate
        } else if (s.type == h.type) {
            const int64_t rs = RateHundredths(RateAt(static_cast<int32_t>(zlv::ReadInteger(s.rateId)), date));
            const int64_t rh = RateHundredths(RateAt(static_cast<int32_t>(zlv::ReadInteger(h.rateId)), date));
            int32_t record = -1;
            // For two neutral accounts, a rate counts only when exactly one side has one: rates of
            // 19 and 0 compare as 1900 and 0, and the record for 19 is looked up for the date. If
            // both or neither have a rate, the record for 0 is taken. Comparing whole hundredths
            // avoids comparing doubles.
            if ((rs != 0) != (rh != 0)) record = theGlobal.FindSteuersatz(CentsValue(rs != 0 ? rs : rh), date);
            else record = theGlobal.FindSteuersatz(0, date);
            if (record >= 0) steuer.SelectRecord(record);
        } else {
            selectRate(s.type != 2 ? s.rateId : h.rateId);
        }
    } else {
        std::string rate;
        // At most one side is known here, so the two assignments cannot compete. A single neutral
        // account leaves the rate id empty, and then nothing is selected.
        if (s.known && s.type != 2) rate = s.rateId;
        if (h.known && h.type != 2) rate = h.rateId;
        selectRate(rate);
    }
    UpdateSteuerzeile(false);
}

void BookingFormLogic::OnNummerKillFocus(int editId, bool gainingIsFormControl)
{
    if (isSplitDialog_) return;
    // Remembers which box an account picked from the list should go to: 1 Soll, 2 Haben, 0
    // undecided. Moving between form controls resets it unless a number box is being left. Focus
    // that goes to something outside the form keeps the last value, which is what
    // AccountListPicked needs.
    if (gainingIsFormControl) lastAccountSide = 0;
    if (editId == ctl::SollNummer) lastAccountSide = 1;
    if (editId == ctl::HabenNummer) lastAccountSide = 2;
}

// --- Account filters ---------------------------------------------------------------------

const char* ReducedChart(bool skr03)
{
    // BuildKontonummernFilter parses these lists, so they must hold digits, commas and blanks
    // only; a single other entry makes it refuse the whole list.
    if (skr03)
        return "27, 320, 400, 420, 430, 440, 480, 3980, 1410, 1500, 1570, 1588, 1590, 1000, 1100, 1200, 1360, 980, "
               "800, 810, 860, 868, 1800, 1810, 1820, 1890, 640, 1610, 1700, 1705, 1740, 1741, 1742, 1770, 1780, "
               "1790, 957, 977, 990, 3100, 3200, 3300, 3400, 3420, 3425, 3735, 3800, 4000, 4100, 4110, 4120, 4130, "
               "4138, 4140, 4170, 4175, 4190, 4199, 4210, 4220, 4230, 4240, 4250, 4260, 4280, 4320, 4360, 4380, "
               "4390, 4400, 4500, 4510, 4520, 4530, 4540, 4550, 4580, 4610, 4630, 4635, 4640, 4650, 4660, 4670, "
               "4710, 4730, 4780, 4805, 4810, 4815, 4830, 4900, 4910, 4920, 4930, 4940, 4950, 4960, 4970, 4980, "
               "4982, 4985, 8120, 8125, 8200, 8300, 8400, 8500, 8731, 8735, 8920, 8930, 2110, 2120, 2150, 2300, "
               "2310, 2500, 2650, 2660, 2700";
    return "100, 135, 440, 520, 500, 650, 670, 690, 1140, 1180, 1210, 1300, 1400, 1433, 1370, 1600, 1700, 1800, "
           "1460, 1461, 1900, 2000, 2900, 2910, 2970, 2978, 2100, 2150, 2200, 2180, 3160, 3310, 3500, 3560, 3700, "
           "3720, 3730, 3740, 3280, 3800, 3820, 3841, 3070, 3030, 3095, 3900, 5900, 5200, 5300, 5400, 5420, 5425, "
           "5731, 5735, 5800, 6000, 6010, 6020, 6110, 6120, 6130, 6080, 6090, 6030, 6040, 6310, 6315, 6320, 6325, "
           "6330, 6335, 6345, 7620, 6400, 6420, 6430, 7685, 6520, 6530, 6540, 6560, 6570, 6600, 6610, 6620, 6630, "
           "6640, 6644, 6650, 6670, 6710, 6740, 6780, 6470, 6840, 6250, 6220, 6260, 6300, 6800, 6805, 6815, 6820, "
           "6825, 6835, 6855, 6850, 6852, 6845, 6880, 6885, 4120, 4125, 4200, 4300, 4400, 4500, 4731, 4735, 4640, "
           "4630, 4840";
}

// Turns "1200, 8400" into "(\eval{NUMMER|=|1200|1} or \eval{NUMMER|=|8400|1})". Empty pieces, as
// from a trailing comma, are skipped. One piece that is not a number, or no number at all, returns
// false with an empty filter.
bool BuildKontonummernFilter(const std::string& numbers, std::string& filter)
{
    std::string copy = numbers;
    c_StringTokenizer tokens(copy, ',', true, false);
    std::string text;
    int count = 0;
    for (int i = 0; i < tokens.GetCount(); ++i) {
        std::string piece = tokens[i];
        TrimWhiteSpace(piece);
        if (piece.empty()) continue;
        // Only numbers reach the filter text; anything else would change
        // what the filter selects.
        if (!AllDigits(piece)) {
            filter.clear();
            return false;
        }
        text += (count++ ? " or " : "") + std::string("\\eval{NUMMER|=|") + piece + "|1}";
    }
    if (count == 0) {
        filter.clear();
        return false;
    }
    // The parentheses keep the list together when FillKonten appends its own terms with " and ";
    // without them those terms could apply to the last number only.
    filter = "(" + text + ")";
    return true;
}

bool GetKontenFilter(int command, int32_t& root, std::string& filter, BookingPrompts& prompts)
{
    if (command < filtercmd::Hits || command > filtercmd::Reduziert + 1) return false;
    // Menu rows are ten ids apart and hold one command for each side. Command Hits + 11 gives 11 /
    // 10 * 10 = 10, so it belongs to row Hits + 10; the odd remainder only says that it is the
    // Haben side.
    const int row = (command - filtercmd::Hits) / 10 * 10 + filtercmd::Hits;
    switch (row) {
    case filtercmd::Hits:
        filter = "\\eval{BENUTZUNGSGRAD|>|1|1}";
        root = -2;
        return true;
    case filtercmd::Kein:
        filter.clear();
        root = -2;
        return true;
    case filtercmd::Kontenbaum: {
        int32_t selected = -1;
        // On a false return root and filter are left untouched here and in the other cases.
        // OnKontenFilter passes its live fields and relies on that to keep the old filter after a
        // cancel.
        if (!prompts.AccountTreeSelection(selected)) return false;
        filter.clear();
        root = selected >= 0 ? selected : -2;
        return true;
    }
    case filtercmd::Einnahmen: filter = "\\eval{KONTENTYP_ID|=|0|1}"; root = -2; return true;
    case filtercmd::Ausgaben: filter = "\\eval{KONTENTYP_ID|=|1|1}"; root = -2; return true;
    case filtercmd::Neutral: filter = "\\eval{KONTENTYP_ID|=|2|1}"; root = -2; return true;
    case filtercmd::Finanzkonten:
        filter.clear();
        root = FindFinanzkontoKategorie();
        // Without a category for finance accounts the filter shows all accounts instead of an
        // empty list.
        if (root < 0) root = -2;
        return true;
    case filtercmd::Benutzer: {
        // The settings are read from the table again, so a filter list edited since the form was
        // opened takes effect at once.
        theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
        std::string text;
        if (!BuildKontonummernFilter(theGlobal.m_Einstellungen[CEinstellungen::BENUTZERFILTER], text)) {
            prompts.Message("Sie müssen zuerst Konten in den Filter einfügen, dies geschieht unter "
                            "<Verwaltung|Konten>."_cp1252);
            return false;
        }
        filter = text;
        root = -2;
        return true;
    }
    case filtercmd::Reduziert: {
        theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
        // The reduced lists hold numbers of the standard charts, so a company with a chart of its
        // own is turned away.
        if (zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) != 0) {
            prompts.Message("Ungültiger Kontenrahmen!"_cp1252);
            return false;
        }
        std::string text;
        const bool skr03 = zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) == 0;
        if (!BuildKontonummernFilter(ReducedChart(skr03), text)) return false;
        filter = text;
        root = -2;
        return true;
    }
    default:
        return false;
    }
}

void BookingFormLogic::OnKontenFilter(int command)
{
    if (command == filtercmd::Anlagen) {
        prompts_.OpenAssets();
        return;
    }
    if (command < filtercmd::Hits || command > filtercmd::Reduziert + 1) return;
    // Pairs of commands differ by one, the even one for Soll and the odd one for Haben. The type
    // is stored only after the filter was built, so what Close writes to the profile matches the
    // filter in force.
    const bool isSoll = command % 2 == 0;
    int32_t& root = isSoll ? sollFilterRoot : habenFilterRoot;
    std::string& text = isSoll ? sollFilterText : habenFilterText;
    if (!GetKontenFilter(command, root, text, prompts_)) return;
    (isSoll ? sollFilterType : habenFilterType) = command;
    UpdateKontenFilter(!isSoll, isSoll);
}

void BookingFormLogic::UpdateKontenFilter(bool fillHaben, bool fillSoll)
{
    const bool old = isSplitDialog_;
    FillKonten(fillHaben, fillSoll);
    // FillKonten skips applying the typed numbers in the split dialog, so the Soll number is
    // applied here. The Haben box does not exist there.
    if (old) {
        if (fillSoll) OnSollNummerChange();
    }
}

void BookingFormLogic::AccountTreeSelected(int32_t id)
{
    // Only a filter that follows the tree changes; the boxes keep their
    // choice otherwise.
    const bool habenFollows = habenFilterType == filtercmd::Kontenbaum + 1;
    const bool sollFollows = sollFilterType == filtercmd::Kontenbaum;
    // An id of -1, nothing selected in the tree, removes the root and shows all accounts again.
    if (habenFollows) habenFilterRoot = id >= 0 ? id : -2;
    if (sollFollows) sollFilterRoot = id >= 0 ? id : -2;
    if (habenFollows || sollFollows) UpdateKontenFilter(true, true);
}

void BookingFormLogic::AccountListPicked(int32_t id)
{
    if (isSplitDialog_ || id < 0) return;
    // The simple form has one account box, so the pick goes to soll. The expert form uses the
    // number box left last and asks when there was none; cancelling the question changes nothing.
    bool toSoll = simple_ || lastAccountSide == 1;
    if (!toSoll && lastAccountSide != 2) {
        const zlv::MessageAnswer answer =
            prompts_.Question("Soll im Sollkonto ausgewählt werden?"_cp1252, zlv::MessageButtons::YesNoCancel);
        if (answer != zlv::MessageAnswer::Yes && answer != zlv::MessageAnswer::No) return;
        toSoll = answer == zlv::MessageAnswer::Yes;
    }
    Combo& box = toSoll ? soll : haben;
    if (!box.SelectRecord(id)) return;
    OnComboSelect(toSoll ? ctl::Soll : ctl::Haben, id);
}

// --- List and mode ----------------------------------------------------------------------------

void BookingFormLogic::RefreshBuchungsliste(const std::vector<int32_t>* ids, bool rebuildColumns)
{
    // Builds the filter in steps: the split dialog lists the parts of its main booking, the main
    // form lists batch or journal bookings that are not parts themselves, and then series, given
    // ids and the period narrow it further. The finished text is kept in listFilter.
    char buffer[256];
    std::string filter;
    if (isSplitDialog_) {
        std::snprintf(buffer, sizeof buffer, "\\eval{SPLITBUCHUNGS_ID|=|%d|1}", splitMainId);
        filter = buffer;
    } else {
        filter = stapelMode ? "\\eval{IM_STAPEL|=|1|1} and \\eval{SPLITBUCHUNGS_ID|=|-1|1}"
                            : "\\eval{IM_STAPEL|=|0|1} and \\eval{SPLITBUCHUNGS_ID|=|-1|1}";
        if (simple_) {
            // The simple form shows the bookings of the chosen series, recognised by its account
            // number on either side. A number with other characters than digits would alter the
            // filter text, so it is not added and all series are shown.
            const int32_t series = belegnummern.SelectedId();
            const std::string saved = Raw(theGlobal.m_dbBelegnummern, S_SICHER, series);
            std::string digits = saved;
            TrimWhiteSpace(digits);
            if (AllDigits(digits)) {
                const long number = zlv::ReadInteger(digits);
                std::snprintf(buffer, sizeof buffer,
                              " and (\\eval{HABENKONTO_NUMMER_SICHERUNG|=|%ld|1} or "
                              "\\eval{SOLLKONTO_NUMMER_SICHERUNG|=|%ld|1})",
                              number, number);
                filter += buffer;
            }
        }
    }
    if (ids) {
        if (!filter.empty()) filter += " and ";
        filter += "(";
        for (size_t i = 0; i < ids->size(); ++i) {
            // The ID field holds the engine's running number of the record,
            // which is what the term compares.
            const long number = zlv::ReadInteger(Raw(theGlobal.m_dbBuchungen, 0, (*ids)[i]));
            std::snprintf(buffer, sizeof buffer, "%s \\eval{ID|=|%ld|1} ", i ? " or " : "", number);
            filter += buffer;
        }
        filter += ")";
    }
    CDateSelection& period = theGlobal.m_Buchungszeitraum;
    if (!isSplitDialog_) {
        // The period's range is computed first, because the date filter and the dates in the
        // caption are both taken from it.
        period.ComputeRange();
        std::string dates;
        period.GetBelegdatumFilter(dates);
        if (!dates.empty()) filter += " and " + dates;
    }
    listFilter = filter;
    listRebuildColumns = rebuildColumns;
    zlv::IdList list;
    zlv::ListBookings(filter.c_str(), list);
    listIds.assign(list.begin(), list.end());
    // The old selection refers to positions or bookings of the previous list, so it is dropped
    // with each refill; the raised version numbers let a viewer notice the new content.
    listSelection.clear();
    ++listVersion;
    ++listFillVersion;
    if (Exists(ctl::ListCaption) && !isSplitDialog_)
        listCaption = std::string(stapelMode ? "Buchungen im Stapel" : "Buchungen im Journal") + " vom " +
                      zlv::FormatDateDMY(period.m_Start) + " bis zum " + zlv::FormatDateDMY(period.m_Ende);
}

bool BookingFormLogic::OnListenansicht(void* owner)
{
    // Only a result of 1 rebuilds the list with new columns; any other leaves the view as it was.
    if (theKorvaxApi.ConfigView(theGlobal.m_dbBuchungen, owner, "Listenansicht konfigurieren",
                                CGlobal::kBuchungenView, 0) != 1)
        return false;
    RefreshBuchungsliste(nullptr, true);
    return true;
}

void BookingFormLogic::UpdateStapelModus(bool stapel)
{
    // Stored before OnNeu and RefreshBuchungsliste, since both the control states and the choice
    // between batch and journal bookings depend on it.
    stapelMode = stapel;
    if (!isSplitDialog_)
        groupCaption = std::string(simple_ ? "" : "Expertenmodus, ") + (stapel ? "Stapelbuchen" : "Buchen");
    OnNeu();
    const bool euer = zlv::ReadsAsOne(SettingText(CEinstellungen::UEBERSCHUSSRECHNUNG));
    // "Storno" appears only in the main form, outside batch mode and without the setting
    // UEBERSCHUSSRECHNUNG; in the other cases the button reads "Löschen".
    stornoCaption = isSplitDialog_ || stapel || euer ? "&Löschen"_cp1252 : "&Storno";
    RefreshBuchungsliste(nullptr, true);
    labelBetrag = "Betrag:";
    if (!simple_ && !isSplitDialog_) {
        labelHaben = "Habenkonto:";
        labelSoll = "Sollkonto:";
    } else if (isSplitDialog_) {
        labelSoll = "Konto:";
    } else {
        labelSoll = "Kategorie:";
    }
    if (euer) FillKonten(true, true);
}

} // namespace zelvaro::bookings

namespace zelvaro::bookings {

void BookingFormLogic::OnPeriodChanged(bool accountsTableChanged)
{
    // The caller's flag is not relied on alone: a combo filled from another table than the current
    // one shows the switch as well.
    if (accountsTableChanged || Konten() != soll.table) {
        // Record ids of one chart name other accounts (or none) in the other.
        if (editing) OnNeu();
        // Fill would keep the selection by position, which in the other chart may be any account.
        // The number texts are left, so FillKonten can select the account with the same number
        // there.
        soll.Unselect();
        haben.Unselect();
        // Must come before FillKonten, which lists below these roots; a root that the new table
        // lacks is replaced by no root.
        if (sollFilterRoot != -2 && !theKorvaxApi.HasMember(Konten(), sollFilterRoot)) sollFilterRoot = -2;
        if (habenFilterRoot != -2 && !theKorvaxApi.HasMember(Konten(), habenFilterRoot)) habenFilterRoot = -2;
        FillKonten(true, true);
        FillBelegnummern();
        FillBuchungstexte();
        ClearBalanceCache();
    }
    // Needed even when the accounts table stays the same, because the list and the balances follow
    // the dates of the period.
    RefreshBuchungsliste(nullptr, false);
    UpdateSalden();
}

} // namespace zelvaro::bookings
