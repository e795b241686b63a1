#pragma once
// The rules of the two statement dialogs without widgets.
//
// `CKontoauszuegeBuchen` ("Kontoauszüge buchen"): bank layout, finance
// account, reading a file, stepping through its lines with their counter
// account and rule, and posting. `CKontoauszugsAssistent` ("Automatisch
// buchen"): beside the booking form, turns the counter account entered for
// an invalid statement booking into a rule and completes the other open
// bookings of the same bank with it.
//
// The widgets mirror the public fields, call one handler per user action and
// show the fields again. Both dialogs load the rules from the company's
// settings record when they open and write them back when they close.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zelvaro/bookings/statements/account_finder.h"
#include "zelvaro/bookings/statements/statement_posting.h"

namespace zelvaro::statements {

// What the dialogs ask the user and tell the program around them.
class StatementPrompts {
public:
    virtual ~StatementPrompts() = default;
    // A message box (information icon).
    virtual void Message(const std::string& text);
    // Yes/No with "No" as default; true for Yes.
    virtual bool AskYesNo(const std::string& text);
    // Bookings were added to the batch (the tool pane's period button).
    virtual void BookingYearsChanged() {}
};

// Rules from and to the settings field BANKIMPORTDATEN of the open company.
void LoadRulesFromCompany(CKontoFinder& finder);
void SaveRulesToCompany(CKontoFinder& finder);

// An account drop-down: record ids, NAME texts and NUMMER texts.
struct AccountChoice {
    std::vector<int32_t> ids;
    std::vector<std::string> texts, numbers;
    int selected = -1;

    int Count() const { return static_cast<int>(ids.size()); }
    std::string SelectedNumber() const;
    int FindNumber(const std::string& number) const;
};

class CKontoauszuegeBuchen {
public:
    // finder: the program's rule list (TheKontoFinder() outside tests).
    CKontoauszuegeBuchen(StatementPrompts& prompts, CKontoFinder& finder);

    void OnInitDialog();
    void OnDestroy();

    // --- fields ------------------------------------------------------------
    int bank = 0;                           // 1010
    std::vector<CBuchDaten1> lines;         // list 1000, row = index
    AccountChoice finance;                  // 1011, entry 0 empty; series short names shown
    AccountChoice kategorie;                // 1012, sorted by name
    std::string fileName;                   // 1052
    std::string position = "Noch keine Daten importiert.";   // 1042
    std::string datum, betrag, buchungstext, empfaenger;     // 1003, 1007, 1004, 1005
    bool einnahme = true;                   // 1030 / 1031
    std::string kontonummer;                // 1009
    std::string stichworte;                 // 1016
    bool kontierungsABC = false;            // 1044
    bool texteSpeichern = false;            // 1043
    bool flagBuchungstext = true;           // 1035
    bool flagName = false;                  // 1041
    bool flagRichtung = false;              // 1034
    bool flagNameEnabled = false;
    bool vorEnabled = false, zurueckEnabled = false, importierenEnabled = false;
    int current = -1;
    int postedTotal = 0;
    std::string lastPath;                   // the file chosen last, for the open dialog
    // The booking form's receipt numbers (null: none are given).
    ReceiptNumbering* receipts = nullptr;

    // --- handlers ----------------------------------------------------------
    void OnSelchangeBank(int index);
    void OnSelchangeFinanzkonto(int index);
    void OnSelchangeKategorie(int index);
    // After the user (or ShowBuchung) changed 1009.
    void OnChangeKontonummer();
    // An account picked in the Kontierungs-ABC: chosen in 1012 as if the
    // user had chosen it there; false when 1012 does not offer it.
    bool OnKontierungsAbcPick(int32_t accountId);
    void ShowBuchung(int index);
    void OnVor() { ShowBuchung(current + 1); }
    void OnZurueck() { ShowBuchung(current - 1); }
    // Reads, converts and assigns a file; false when it gave no lines.
    bool OnDatei(const std::string& path);
    // Posts; true when the dialog closes.
    bool OnOK();
    void ResetForBank();

private:
    void LeaveCurrentLine();
    StatementPrompts& prompts_;
    CKontoFinder& finder_;
    bool updating_ = false;
    CKontoFinderData shownRule_;
};

// The booking form's side of the assistant: what it shows and where the
// assistant's "Einfügen" takes its account from.
struct AssistantFormState {
    bool exists = false;
    bool simpleLayout = false;
    bool stapel = false;
    std::string accountNumber;   // the counter account's number field
    bool einnahme = true;
};

class CKontoauszugsAssistent {
public:
    CKontoauszugsAssistent(CKontoFinder& finder);

    void OnInitDialog();
    void OnDestroy();

    // --- fields ------------------------------------------------------------
    int bank = 0;                       // BASISKONTO of the entry shown
    std::string stichwort;              // 1010 text
    std::vector<std::string> stichwortListe;   // 1010 list
    bool stichwortEnabled = false;
    std::string kontonummer;            // 1003
    bool flagName = false, flagBuchungstext = true;     // 1041, 1035
    bool flagsEnabled = false;
    std::string empfaenger, buchungstext;               // 1005, 1004
    bool visible = false;

    // The booking form shows a statement booking still marked invalid.
    void ShowEntry(int32_t bookingId, bool einnahme);
    // The booking form's counter account number changed.
    void AccountNumberTyped(const std::string& number);
    void ZeigeRegel(const std::string& text, bool einnahme);
    // Stores the rule and completes the open bookings; the number of
    // bookings completed (-1 when nothing was done).
    int OnEinfuegen(const AssistantFormState& form);
    void OnEntfernen();

private:
    CKontoFinder& finder_;
    CKontoFinderData remembered_;
};

// Completes the batch's invalid statement bookings of a bank in one direction
// by the rules; the number completed.
int CompleteOpenStatementBookings(const CKontoFinder& finder, int bank, bool einnahme);

} // namespace zelvaro::statements
