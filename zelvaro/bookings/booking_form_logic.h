#pragma once
// The rules of the booking form without widgets: the state of every field,
// the fills of its combos, the selection cascade, the automatic tax rate,
// posting, changing, deleting and splitting bookings, the balance and tax
// labels, the account filters and the booking list. The Qt form mirrors
// this state: it writes what the user typed into the fields, calls one
// handler and shows the state again.
//
// The company is the open `theGlobal`, reached through the binding table;
// the user, the profile and the clock are handed in, so tests answer every
// question and pin the day.

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvax/korvax.h"
#include "platform/cp1252_literal.h"
#include "platform/ui_services.h"

namespace zlv { class ProfileStore; }
class CBuchung;
namespace zelvaro::receipts { class ReceiptActions; }

namespace zelvaro::bookings {

// The three layouts: expert (Soll and Haben), simple (Konto, Kategorie,
// Einnahme/Ausgabe) and the modal dialog of a split booking's parts.
enum class FormLayout { Expert = 140, Simple = 161, SplitPart = 155 };

// Control ids of the form.
namespace ctl {
inline constexpr int Ok = 1, Cancel = 2;
inline constexpr int Liste = 1000, Buchen = 1001, Neu = 1002, Betrag = 1003, Storno = 1004, Aufteilen = 1005,
                     BuchungstextButton = 1006, BelegScannen = 1007, BelegAnschauen = 1008, SollNummer = 1009,
                     Belegnummern = 1010, Buchungstext = 1011, HabenNummer = 1012, Brutto = 1013,
                     BelegEntfernen = 1014, BelegnummernButton = 1015, Belegnummer = 1016, Soll = 1017,
                     Haben = 1018, Steuer = 1019, Datum = 1020, LabelSoll = 1026, LabelHaben = 1027,
                     LabelBetrag = 1028, Einnahme = 1030, Ausgabe = 1031, KontonrAnzeigen = 1034,
                     Schnellbuch = 1035, Steuerzeile = 1036, SollSaldo = 1037, HabenSaldo = 1038, Rest = 1039,
                     LabelBelegnummer = 1040, BelegnummernNutzen = 1041, KontierungsABC = 1043, Hilfe = 1044,
                     HabenFilter = 1045, SollFilter = 1046, Gruppe = 1047, ListCaption = 1053, Logo = 1054,
                     Listenansicht = 1055, DatumSpin = 1056;
} // namespace ctl

// Account filter menu commands: even for the Soll button, odd for Haben.
namespace filtercmd {
inline constexpr int Hits = 5000, Kein = 5010, Kontenbaum = 5020, Einnahmen = 5030, Ausgaben = 5040,
                     Neutral = 5050, Finanzkonten = 5060, Benutzer = 5070, Reduziert = 5080, Anlagen = 5090;
}

// A combo over one field of a table: entry ids (-1 the empty entry), their
// texts, the selection and, for editable combos, the typed text.
struct Combo {
    KORVAX_DB table = nullptr;
    int displayField = 1;
    std::vector<int32_t> ids;
    std::vector<std::string> texts;
    int selected = -1;
    std::string editText;

    int Count() const { return static_cast<int>(ids.size()); }
    int32_t SelectedId() const { return selected >= 0 && selected < Count() ? ids[selected] : -1; }
    int FindId(int32_t id) const;
    // Selects the entry of the id; an id that is missing and not negative
    // is added from its record when the record shows a text.
    bool SelectRecord(int32_t id);
    void Unselect();
    // The selection's text, or the typed text of an editable combo.
    std::string Text() const;
    // Fills from the table: records below the root under the filter, with
    // an empty first entry when asked; the old selection index is kept.
    void Fill(KORVAX_DB table, int field, bool withEmpty, int32_t root, const std::string& filter);
};

struct ControlState {
    bool visible = true;
    bool enabled = true;
};

// The states of the form's controls by id (Ok, Cancel and 1000-1056), used
// as a map of them: an entry appears the first time its id is asked for and
// a walk goes by id. Kept flat, since every reset of the form sets some
// eighty of them.
class ControlTable {
public:
    ControlState& operator[](int id)
    {
        const int slot = Slot(id);
        if (slot < 0) throw std::out_of_range("no control of the booking form");
        present_[static_cast<size_t>(slot)] = true;
        return states_[static_cast<size_t>(slot)];
    }
    size_t count(int id) const
    {
        const int slot = Slot(id);
        return slot >= 0 && present_[static_cast<size_t>(slot)] ? 1 : 0;
    }
    size_t size() const { return static_cast<size_t>(std::count(present_.begin(), present_.end(), true)); }

    // Walks the entries as pairs of id and state.
    class const_iterator {
    public:
        std::pair<int, const ControlState&> operator*() const { return {IdOf(slot_), table_->states_[slot_]}; }
        const_iterator& operator++()
        {
            ++slot_;
            Skip();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return slot_ == other.slot_; }
        bool operator!=(const const_iterator& other) const { return slot_ != other.slot_; }

    private:
        friend class ControlTable;
        const_iterator(const ControlTable* table, size_t slot) : table_(table), slot_(slot) { Skip(); }
        void Skip()
        {
            while (slot_ < kSlots && !table_->present_[slot_]) ++slot_;
        }
        const ControlTable* table_;
        size_t slot_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, kSlots}; }

private:
    static constexpr int kFirstFormId = 1000, kLastFormId = 1056;
    static constexpr size_t kSlots = 2 + kLastFormId - kFirstFormId + 1;
    // Slots in id order: Ok (1), Cancel (2), then the form's own ids.
    static int Slot(int id)
    {
        if (id >= kFirstFormId && id <= kLastFormId) return id - kFirstFormId + 2;
        return id == 1 || id == 2 ? id - 1 : -1;
    }
    static int IdOf(size_t slot)
    {
        return slot < 2 ? static_cast<int>(slot) + 1 : static_cast<int>(slot) - 2 + kFirstFormId;
    }
    std::array<ControlState, kSlots> states_{};
    std::array<bool, kSlots> present_{};
};

// The parts of a split booking.
struct SplitInfo {
    bool isSplit = false;
    bool partsOnSoll = true;
    bool hasVat = false;
    int64_t vatSum = 0, grossSum = 0, netSum = 0;   // cents
    std::vector<int32_t> partIds;
    std::vector<int32_t> partAccounts;
};

// Everything the form asks the user or the program around it.
class BookingPrompts {
public:
    virtual ~BookingPrompts() = default;
    // A plain message box.
    virtual void Message(const std::string& text);
    // A question with these buttons (question icon).
    virtual zlv::MessageAnswer Question(const std::string& text, zlv::MessageButtons buttons);
    // A question before data is deleted: Yes/No with No the default; true
    // for Yes.
    virtual bool AskDelete(const std::string& text)
    {
        return Question(text, zlv::MessageButtons::YesNo) == zlv::MessageAnswer::Yes;
    }
    // One of the hints 0-2; true when the user goes on (or switched it off).
    virtual bool Hint(int number);
    // The entry selected in the account tree pane; false without the pane.
    virtual bool AccountTreeSelection(int32_t& id)
    {
        (void)id;
        return false;
    }
    // "Anlagen..." of the filter menus.
    virtual void OpenAssets() {}
    // Opens a receipt picture (file-system name) with the desktop's program.
    virtual void OpenFile(const std::string& path);
    // The booking years changed (the tool pane rebuilds its period button).
    virtual void BookingYearsChanged() {}
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::time_t Now() const { return std::time(nullptr); }
};

class BookingFormLogic {
public:
    // simple: the view's simple layout; splitDialog: this form is the
    // dialog of a split booking's parts (layout 155).
    BookingFormLogic(bool simple, bool splitDialog, BookingPrompts& prompts, zlv::ProfileStore& profile,
                     const Clock& clock);
    ~BookingFormLogic();
    BookingFormLogic(const BookingFormLogic&) = delete;
    BookingFormLogic& operator=(const BookingFormLogic&) = delete;

    FormLayout Layout() const;
    bool Simple() const { return simple_; }
    bool IsSplitDialog() const { return isSplitDialog_; }
    // Whether a control exists in the layout, and whether it is never shown.
    bool Exists(int id) const;

    // Set-up as the form opens: filters from the profile, the combos, the
    // options, the mode, the first series.
    void SetUp();
    // As the form goes: stores the filters in the profile and, in the main
    // form, deletes pre-created split main records that stayed empty.
    void Close();

    // --- fields (the widget writes what the user typed) ---------------------
    std::string dateText;
    Combo belegnummern;         // 1010 receipt-number series ("Konto:" in simple mode)
    std::string belegnummerText; // 1016
    Combo buchungstext;         // 1011, editable
    std::string betragText;     // 1003
    bool brutto = true;         // 1013
    std::string sollNummerText; // 1009
    Combo soll;                 // 1017
    std::string habenNummerText; // 1012
    Combo haben;                // 1018
    Combo steuer;               // 1019, index 0 = none
    bool einnahme = true;       // 1030 / 1031
    bool kontonummernAnzeigen = false; // 1034
    bool schnellbuchmodus = false;     // 1035
    bool belegnummernNutzen = false;   // 1041

    // --- what the form shows -------------------------------------------------
    std::string buchenCaption = "&Buchen";
    std::string stornoCaption = "&Löschen"_cp1252;
    std::string sollSaldo, habenSaldo, steuerzeile, restText;
    std::string groupCaption, listCaption;
    std::string labelSoll, labelHaben, labelBetrag;
    std::string windowCaption;  // of the split-part dialog
    ControlTable controls;
    int focusRequest = 0;       // a control to focus, 0 none; the widget clears it
    // Combos laid out wide (account numbers hidden).
    bool combosWidened = true;

    // The booking list: its filter, its rows and the selected rows.
    std::string listFilter;
    std::vector<int32_t> listIds;
    std::vector<int32_t> listSelection;
    bool listRebuildColumns = false;
    int listVersion = 0;        // raised at every change of the rows or the selection
    int listFillVersion = 0;    // raised at every refill from the filter

    // --- form state ------------------------------------------------------------
    bool editing = false;
    int32_t editedId = -1;
    int32_t selectedId = -1;
    int32_t splitMainId = -1;
    bool splitOnSoll = true;
    int64_t splitAmount = 0;    // cents, in the split-part dialog
    bool stapelMode = true;
    bool bruttoMemory = true;
    int lastAccountSide = 0;
    std::vector<int32_t> preCreatedMainIds;
    std::string habenFilterText, sollFilterText;
    int32_t habenFilterRoot = -2, sollFilterRoot = -2;
    int habenFilterType = filtercmd::Kein + 1, sollFilterType = filtercmd::Kein;
    std::string splitDateText;   // in the split-part dialog: the main booking's date

    // --- operations ----------------------------------------------------------------
    void FillBuchungstexte();
    void FillBelegnummern();
    void FillSteuersaetze();
    void FillKonten(bool haben, bool soll);
    void OnNeu();
    void UpdateControls(bool enable);
    // The receipt date of the form; null when empty or no date.
    const std::time_t* ParseBelegdatum();

    // A user's choice in a combo (1010, 1011, 1017, 1018, 1019).
    void OnComboSelect(int comboId, int32_t recordId);
    void OnSollNummerChange();
    void OnHabenNummerChange();
    void WaehleSteuersatz();
    // Focus left a number edit; gainingIsFormControl tells where it went.
    void OnNummerKillFocus(int editId, bool gainingIsFormControl);
    void OnKontonummernAnzeigen();
    void OnSchnellbuchmodus();
    void OnBelegnummernNutzen();
    // The up-down control: a negative change steps one day forward.
    void OnDatumSpin(int delta);
    // Quick entry: the control focus moves to from this one on Enter or
    // Tab, 0 when the key is not taken.
    int QuickEntryTarget(int focusId) const;
    // Enter on this control posts.
    bool EnterPosts(int focusId) const;

    // Posting (true when a booking was written).
    bool OnBuchen();

    // The receipt picture of the selected booking: "Beleg einscannen",
    // "Beleg anschauen", "Beleg entfernen" (scanner: the process's one).
    void OnBelegEinscannen();
    void OnBelegAnschauen();
    void OnBelegEntfernen();
    receipts::ReceiptActions& Receipts() { return *receipts_; }

    // The list. A selected row is the scan target in both modes; in
    // journal mode it is also loaded.
    void OnListSelect(int32_t id);
    void LoadBuchung(int32_t id);
    // "&Löschen": the selected rows (the first is checked); true when deleted.
    bool OnStorno();
    int GetSplitInfo(int32_t mainId, SplitInfo* info) const;
    // "&Aufteilen": the dialog of the parts, ready to run; null when stopped.
    std::unique_ptr<BookingFormLogic> BeginSplit();
    // After the parts dialog closed.
    void EndSplit(BookingFormLogic& dialog);
    // The parts dialog may close.
    bool CheckSplitSumme();
    void OnEinnahme();
    void OnAusgabe();
    void TauscheSplitSeiten(int32_t mainId, bool income);

    // Balances and the tax line.
    void UpdateSalden();
    void UpdateSteuerzeile(bool withBalances);
    void OnBetragChange() { UpdateSteuerzeile(true); }
    void OnBrutto() { UpdateSteuerzeile(true); }
    void ClearBalanceCache();

    // Account filters.
    void OnKontenFilter(int command);
    void UpdateKontenFilter(bool haben, bool soll);
    // The account tree's selection changed (filters that follow it).
    void AccountTreeSelected(int32_t id);
    // An account double-clicked in the account list pane goes into the Soll
    // box (simple layout, or the Soll side was left last), the Haben box (the
    // Haben side was left last), else the user is asked; then it counts as
    // the user's choice.
    void AccountListPicked(int32_t id);

    // The list and the mode.
    void RefreshBuchungsliste(const std::vector<int32_t>* ids, bool rebuildColumns);
    // "Listenansicht...": the engine's set-up of the list view over the
    // owner window; a confirmed set-up refills the list with new columns.
    bool OnListenansicht(void* owner);
    void UpdateStapelModus(bool stapel);
    // The tool pane's period changed: the list shows the new period. With a
    // new accounts table the account boxes (accounts are found again by the
    // typed numbers), the receipt-number and booking-text boxes are filled
    // from it, and a loaded booking of the other chart is let go.
    void OnPeriodChanged(bool accountsTableChanged);

    // Profile key names of the filters ("SOLLFILTER_ROOT_%s_%d_%d").
    std::string ProfileKey(const char* prefix) const;

private:
    struct BalanceCache {
        int32_t soll = -1, haben = -1;
        int64_t sollBalance = 0, habenBalance = 0;
        bool valid = false;
    };

    bool ExistsInLayout(int id) const;
    KORVAX_DB Konten() const;
    std::string SettingText(int field) const;
    void WriteSetting(int field, const std::string& value);
    int Flags() const;
    std::string AccountField(int32_t id, int field) const;
    int64_t AmountCents() const;
    int32_t SeriesAccount() const;
    void AnnounceFirstSeries();
    void SelectSollAccount(int32_t id, bool fromUser);
    void SelectHabenAccount(int32_t id);
    void ApplyAccountNumber(bool soll);
    void Show(int id, bool visible);
    void Enable(int id, bool enabled);
    bool BookingHasParts(SplitInfo* info) const;
    // The booking the receipt buttons work on, and their state.
    void SelectForReceipts(int32_t id, bool newRecord = false);
    void UpdateReceiptButtons();
    bool PostChecked();
    // The steps of a posting, in their order; a check that fails shows its
    // message and throws.
    struct Posting;
    [[noreturn]] void StopPosting(const char* text);
    bool CheckFormAndParts(Posting& p);
    bool CheckStoredBooking(Posting& p);
    void ReadReceiptTextAndAmount(Posting& p);
    void CheckAccounts(Posting& p);
    bool CheckReceiptDate(Posting& p);
    bool ChooseSides(Posting& p);
    void FindTaxRate(Posting& p);
    bool ConfirmOldRateOnAutomaticAccount(Posting& p);
    CBuchung AssembleBooking(Posting& p);
    void SetAmounts(const Posting& p, CBuchung& b);
    bool WriteBooking(const Posting& p, CBuchung& b, int32_t& id);
    void AfterPosting(const Posting& p, int32_t id);
    void WidenBookingPeriod(std::time_t receiptDate);
    void AdvanceCounters(int32_t id, const std::string& digits, int32_t sollId, int32_t habenId,
                         const std::time_t& date);
    std::string Today();
    // The rate of a tax rate record at a date (none: today), read once per
    // record and date until the tax rates are filled again.
    double RateAt(int32_t record, const std::time_t* date, bool* found = nullptr);
    // FormatFixed(rate, 1), kept per rate.
    const std::string& RateText(double rate);

    bool simple_;
    bool isSplitDialog_;
    BookingPrompts& prompts_;
    zlv::ProfileStore& profile_;
    const Clock& clock_;
    bool cascadeBusy_ = false;
    bool suppressListRefresh_ = false;
    bool closed_ = false;
    bool controlsEnabled_ = true;   // the last UpdateControls argument
    uint64_t formIds_ = 0;          // bit i: control 1000 + i exists in the layout
    class ReceiptPromptsOfForm;
    std::unique_ptr<ReceiptPromptsOfForm> receiptPrompts_;
    std::unique_ptr<receipts::ReceiptActions> receipts_;
    BalanceCache cache_;
    std::time_t parsedDate_ = 0;
    std::string parsedText_;
    bool parsedValid_ = false;
    std::time_t splitDate_ = 0;
    bool splitDateValid_ = false;
    bool periodScanned_ = false;
    struct RateEntry {
        double rate;
        bool found;
    };
    struct RateKey {
        int32_t record;
        long long date;
        bool operator==(const RateKey&) const = default;
    };
    struct RateKeyHash {
        size_t operator()(const RateKey& k) const
        {
            const size_t record = static_cast<uint32_t>(k.record);
            return std::hash<long long>{}(k.date) ^ (record * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<RateKey, RateEntry, RateKeyHash> rateCache_;
    // Fixed-point texts of the tax line's rates, by the bits of the rate
    // (-0 shows a sign); a form shows a handful of rates.
    std::vector<std::pair<uint64_t, std::string>> rateTexts_;
    std::string todayText_;
    std::time_t todayFrom_ = 0, todayUntil_ = 0;
    mutable bool kontenCached_ = false;
    mutable std::time_t kontenEnd_ = 0;
    mutable KORVAX_DB kontenTable_ = nullptr;   // the period's first and last dates came from a scan
};

// The filter texts of the account menus (GetKontenFilter); false leaves the
// outputs as they were (a message explains where one is due).
bool GetKontenFilter(int command, int32_t& root, std::string& filter, BookingPrompts& prompts);
// "(\eval{NUMMER|=|1200|1} or \eval{NUMMER|=|1000|1})"; false for a list
// without numbers or with a piece that is not all digits.
bool BuildKontonummernFilter(const std::string& numbers, std::string& filter);
// The reduced standard chart of SKR03 or SKR04 as a number list.
const char* ReducedChart(bool skr03);

} // namespace zelvaro::bookings
