#pragma once
// The rules of the asset register "Anlagen verwalten" and of its disposal
// dialog "Entnahme durch Verkauf" without widgets. The Qt dialogs mirror
// the public fields: they write what the user typed, call one handler per
// user action and show the fields again.
//
// Everything the register writes goes to the company's tables at once;
// closing it discards nothing. The program rebuilds the automatic asset
// bookings after it closes (afa_bookings.h).

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "zelvaro/bookings/assets/afa_plan.h"
#include "zelvaro/bookings/booking_form_logic.h"

namespace zelvaro::bookings {

// Control ids of the register (dialog 176) and of the disposal dialog (178).
namespace assetctl {
inline constexpr int Beenden = 1, Abbrechen = 2;
inline constexpr int Tabelle = 1000, AnlagekontoSetzen = 1001, JahrSetzen = 1002, Jahre = 1003,
                     BeweglichSetzen = 1004, AnlagekontoNummer = 1005, Plan = 1006, Neu = 1007, Loeschen = 1008,
                     Datum = 1009, Alphabetisch = 1010, Anlagekonto = 1011, Betrag = 1012,
                     MitUnterkategorien = 1013, Aendern = 1014, Bearbeiten = 1015, Titel = 1016, Konto = 1017,
                     Auswahl = 1018, Steuern = 1019, Deaktivieren = 1020, Drucken = 1021, Hilfe = 1022,
                     Linear = 1034, Beweglich = 1035, Brutto = 1041, Hinweis = 1042, Erinnerungswert = 1043,
                     Aktion = 1048, PlanDrucken = 1049;
inline constexpr int kHelpContext = 1460;
} // namespace assetctl

class CAFAVerkauf;

// What the register asks the user.
class AssetPrompts {
public:
    virtual ~AssetPrompts() = default;
    // A message box with one button.
    virtual void Message(const std::string& text);
    // Yes/No; true for Yes.
    virtual bool AskYesNo(const std::string& text);
    // A question before data is deleted: Yes/No with No the default.
    virtual bool AskDelete(const std::string& text) { return AskYesNo(text); }
    // The date dialog "Bitte wählen Sie ein Belegdatum aus:" over a date
    // (0: none); false when cancelled.
    virtual bool ChooseDate(std::time_t& date);
    // The disposal dialog, modal; false when cancelled.
    virtual bool RunDisposal(CAFAVerkauf& dialog);
};

// The account combos of the register and the disposal dialog: the accounts
// of the company's current accounts table below the categories, with an
// empty first entry when asked.
void FillAccounts(Combo& combo, const std::vector<int32_t>& categories, bool withEmpty);
// Entries of accounts that a receipt-number series names show the series'
// short name ("Kürzel") instead of the account's.
void MarkBelegnummernKonten(Combo& combo);
// "Konto:": finance accounts (empty first), the short names of the series,
// then the private and liability accounts.
void FillPaymentAccounts(Combo& combo);

class CAFAVerwaltung {
public:
    explicit CAFAVerwaltung(AssetPrompts& prompts);
    ~CAFAVerwaltung();
    CAFAVerwaltung(const CAFAVerwaltung&) = delete;
    CAFAVerwaltung& operator=(const CAFAVerwaltung&) = delete;

    // The depreciation table (none when neither of its files exists).
    KORVAX_DB AfaTable() const { return afaTable_; }

    void OnInitDialog();
    // As the window goes: the depreciation table is closed.
    void OnDestroy();

    // --- fields ---------------------------------------------------------------
    Combo alphabetisch;          // 1010 depreciation classes by name
    std::string anlagekontoNummer; // 1005
    Combo anlagekonto;           // 1011
    std::string titel;           // 1016
    std::string datum;           // 1009
    std::string betrag;          // 1012
    bool brutto = false;         // 1041
    Combo steuern;               // 1019, entry 0 empty
    Combo konto;                 // 1017
    bool beweglich = false;      // 1035
    bool linear = false;         // 1034
    bool erinnerungswert = false; // 1043
    std::string jahre;           // 1003
    Combo auswahl;               // 1018 the assets by title
    int aktion = 0;              // 1048: 0 none, 1 sale, 2 withdrawal, 3 scrapping
    bool mitUnterkategorien = false; // 1013
    // The entries selected in the depreciation-table tree.
    std::vector<int32_t> treeSelection;
    // Set when the tree is to select, open and show an entry (-2 none); the
    // widget clears it.
    int32_t treeShowRequest = -2;

    // The plan list 1006 as shown.
    std::vector<PlanRowTexts> plan;
    int planVersion = 0;         // raised whenever the list is filled

    // --- handlers ---------------------------------------------------------------
    void ZeigePlan();
    // A selection in 1010, 1011, 1018 or 1019 (the entry's record id).
    void OnComboSelect(int comboId, int32_t recordId);
    void OnChangeAnlagekonto();
    // 1007 and 1014; true when the asset was written.
    bool SpeichereAnlage(bool isNew);
    bool OnNeueAnlage() { return SpeichereAnlage(true); }
    bool OnAnlageAendern() { return SpeichereAnlage(false); }
    // 1008; true when the asset was deleted.
    bool OnAnlageLoeschen();
    // 1015 and 1020; true when the asset's action was written.
    bool OnAktionBearbeiten();
    bool OnAktionDeaktivieren();
    // The depreciation table: a tree selection (-1 none), and its buttons.
    void OnTreeSelect(int32_t id);
    void OnAnlagekontoSetzen();
    void OnBeweglichSetzen();
    void OnJahrSetzen();

    // The company uses a chart of its own (no standard account numbers).
    static bool OwnChart();

private:
    void ShowAsset(int32_t id);
    void SelectAccountByNumber(Combo& combo, const std::string& number);
    void SelectClass(int32_t id);
    bool AskSubcategories();
    // The selected tree entries and, for chapters with "Mit Unterkategorien",
    // everything below them.
    std::vector<int32_t> PresetTargets() const;
    std::string SelectedAccountField(const Combo& combo, int field) const;
    void FillAuswahl();

    AssetPrompts& prompts_;
    KORVAX_DB afaTable_ = nullptr;
    bool updating_ = false;      // the register writes its own controls
    bool selectionGuard_ = false;
};

// The disposal dialog (sale or private withdrawal of an asset). The texts
// are preset by the caller and hold the entered values after "OK".
class CAFAVerkauf {
public:
    CAFAVerkauf(AssetPrompts& prompts, int action) : action(action), prompts_(prompts) {}

    int action;                  // 1 sale, 2 private withdrawal
    std::string datum, betrag, brutto, steuern, kontonummer, kontoname;

    // What the dialog shows.
    std::string caption;
    bool hinweisVisible = false;
    std::string hinweis;
    bool bruttoChecked = false;
    Combo konto;                 // 1017
    Combo steuernCombo;          // 1019, entry 0 empty

    void OnInitDialog();
    // True when the dialog may close with "OK".
    bool OnOK();

private:
    AssetPrompts& prompts_;
};

} // namespace zelvaro::bookings
