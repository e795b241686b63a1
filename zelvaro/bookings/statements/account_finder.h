#pragma once
// Account-finder rules: "when the statement text contains one of these
// keywords, book to this counter account", per bank layout, and the finance
// account last chosen for each layout. One list serves the whole program
// (both statement dialogs); it is stored per company as text in the settings
// field BANKIMPORTDATEN:
//
//   line 1: finance-account pairs  "<bank>;<number>;<bank>;<number>;"
//   then one line per rule         "<bank>|<number>|<income>|<flags>|<keywords>"
//
// Flags: 1 booking-text box, 2 name-text box (both only shown back), 4 the
// line's direction must equal the rule's. Keywords are separated by ";".

#include <string>
#include <vector>

#include "zelvaro/bookings/statements/statement_file.h"

namespace zelvaro::statements {

struct CKontoFinderData {
    int m_Bank = 0;
    int m_Kontonummer = 0;
    int m_Einnahme = 0;
    int m_Flags = 0;
    std::string m_Stichworte;   // keywords separated by ";"
    int m_Id = -1;              // running number in this program run; -1 new
};

inline constexpr int kRuleBookingText = 1, kRuleNameText = 2, kRuleSameDirection = 4;

class CKontoFinder {
public:
    // The first rule in list order whose keyword occurs in the text (letter
    // case ignored) for this bank and, with flag 4, this direction; copied
    // to out. A keyword that is empty or blank matches nothing.
    bool FindKontoFinderRegel(const std::string& text, bool income, int bank, CKontoFinderData& out) const;
    // Appends a copy with the next id; the caller's record keeps its id.
    void AddKontoFinderRegel(const CKontoFinderData& rule);
    // Removes the first rule with the record's id (none for id -1).
    void RemoveKontoFinderRegel(const CKontoFinderData& rule);

    // Replaces both lists from the stored form (ids are given anew). Rule
    // lines with fewer than five parts and exact repeats of an earlier rule
    // are dropped.
    void LoadRegeln(const std::string& stored);
    // The stored form; line feeds and "|" leave the keyword texts first, in
    // the list itself.
    std::string SaveRegeln();

    // The finance account remembered for a bank (0 none), and remembering
    // one: an existing pair takes the number, a new pair is added only for a
    // number of at least 1.
    int FinanzkontoFuerBank(int bank) const;
    void SetFinanzkontoFuerBank(int bank, int number);

    const std::vector<CKontoFinderData>& Regeln() const { return rules_; }
    const std::vector<std::string>& Finanzkonten() const { return finance_; }

private:
    std::vector<CKontoFinderData> rules_;
    std::vector<std::string> finance_;   // bank, number, bank, number, ...
    int nextId_ = 1;
};

// The program's one rule list.
CKontoFinder& TheKontoFinder();

// A booking text of the company as the finder reads it.
struct BookingTextTemplate {
    std::string name;     // BEZEICHNUNG
    std::string haben;    // SICHERE_HABENKONTO
    std::string soll;     // SICHERE_SOLLKONTO
};

// Counter accounts for converted lines: first the rules, then the booking
// texts whose name occurs in the line's text (the last one in table order
// wins, and it wins over a rule); a booking text counts for an income line
// when its Haben number is above 0, for an expense line its Soll number.
void AssignCounterAccounts(std::vector<CBuchDaten1>& lines, int bank, const CKontoFinder& finder,
                           const std::vector<BookingTextTemplate>& templates);

} // namespace zelvaro::statements
