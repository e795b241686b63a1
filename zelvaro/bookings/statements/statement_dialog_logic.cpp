/*
 * Drives the posting of bank statement lines, by hand or through learned rules, without touching
 * widgets. In the manual flow OnInitDialog loads the rules and account lists, OnDatei turns a file
 * into lines, ShowBuchung steps through them, and OnOK posts them and resets the form. Leaving a
 * line writes its account and keywords back to the finder, so later lines can match them. The
 * assistant feeds a finder from the booking form and then completes open bookings of the same
 * bank. The rules reach the settings record in OnDestroy, so changes stay in memory until it runs.
 */
#include "zelvaro/bookings/statements/statement_dialog_logic.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "zelvaro/base/money.h"
#include "zelvaro/base/tokenizer.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::statements {

namespace {

constexpr int kNummer = 2, kName = 1, kSteuersatz = 5;

// A null from GetData becomes an empty string, because building a std::string from a null pointer
// is undefined. Callers cannot tell a missing value from an empty one.
std::string Raw(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

std::string Trimmed(std::string text)
{
    TrimWhiteSpace(text);
    return text;
}

// Leaves m_Id out, since a rule built from the form's fields can only be compared by its content.
bool SameStored(const CKontoFinderData& a, const CKontoFinderData& b)
{
    return a.m_Bank == b.m_Bank && a.m_Kontonummer == b.m_Kontonummer && a.m_Einnahme == b.m_Einnahme &&
           a.m_Flags == b.m_Flags && a.m_Stichworte == b.m_Stichworte;
}

// Builds three parallel lists: one index means the same account in ids, texts and numbers, so they
// must be changed together.
void FillAccounts(AccountChoice& choice, KORVAX_DB konten, int32_t root, bool withEmpty, bool sorted)
{
    choice = AccountChoice();
    struct Entry {
        int32_t id;
        std::string text, number;
    };
    std::vector<Entry> entries;
    // A root of -1 together with withEmpty lists no accounts, and the choice then holds the empty
    // entry alone.
    if (root != -1 || !withEmpty) {
        zlv::IdList list;
        zlv::ListEntries(konten, nullptr, list, 2, root, true);
        for (int32_t id : list) entries.push_back({id, Raw(konten, kName, id), Raw(konten, kNummer, id)});
    }
    // Whole entries are sorted before they are split up, so id and number travel with their name.
    // The stable sort keeps accounts of equal name in list order.
    if (sorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return zlv::compareNoCase(a.text, b.text) < 0; });
    // Added after the sort, so the empty entry stays at index 0. FindNumber passes over it because
    // of its id -1.
    if (withEmpty) {
        choice.ids.push_back(-1);
        choice.texts.emplace_back();
        choice.numbers.emplace_back();
    }
    for (Entry& e : entries) {
        choice.ids.push_back(e.id);
        choice.texts.push_back(std::move(e.text));
        choice.numbers.push_back(std::move(e.number));
    }
}

// Net amount and VAT of a booking from the tax rates of its two accounts,
// as the single-booking import works them out for a gross amount.
void RecomputeTax(CBuchung& b, const std::time_t* date)
{
    KORVAX_DB konten = theGlobal.GetKontenDB(date);
    // Follows the account id in one side of the booking to that account's rate id. A negative
    // account id gives -1, which leaves the percentage at 0 below.
    auto rateOf = [&](int side) -> int32_t {
        const long account = zlv::ReadInteger(b[side]);
        if (account < 0) return -1;
        return static_cast<int32_t>(zlv::ReadInteger(Raw(konten, kSteuersatz, static_cast<int32_t>(account))));
    };
    const int32_t habenRate = rateOf(CBuchung::HABENKONTO_NAME), sollRate = rateOf(CBuchung::SOLLKONTO_NAME);
    const double habenPercent = habenRate >= 0 ? theGlobal.GetSteuersatz(habenRate, date) : 0;
    const double sollPercent = sollRate >= 0 ? theGlobal.GetSteuersatz(sollRate, date) : 0;
    // Haben has priority: if both accounts carry a rate, sollTax stays false. Rounding first means
    // that a rate of 0.004 counts as none.
    const bool habenTax = zlv::Round2(habenPercent) > 0;
    const bool sollTax = !habenTax && zlv::Round2(sollPercent) > 0;
    const double percent = habenTax ? habenPercent : sollTax ? sollPercent : 0;
    const int64_t brutto = zelvaro::ToCents(zlv::ReadNumber(b[CBuchung::BRUTTO_BETRAG]));
    // Works in whole cents and takes the tax as the remainder, so net and tax add up exactly to
    // the gross. With 11900 gross and 10000 net, the tax is 1900.
    const int64_t netto = zelvaro::NetFromGross(brutto, zelvaro::RateHundredths(percent));
    const int64_t tax = brutto - netto;
    b[CBuchung::NETTO_BETRAG] = zelvaro::CentsText(netto);
    b[CBuchung::STEUER_WERT] = zelvaro::CentsText(tax);
    b[CBuchung::STEUERSATZ_IN_PROZENT] = zlv::FormatAmount(percent);
    b[CBuchung::STEUERSATZ_NAME] = std::to_string(habenTax ? habenRate : sollTax ? sollRate
                                                                                  : theGlobal.FindSteuersatz(0.0));
    // The tax is taken off the taxed side alone. With 11900 cents gross and 1900 tax on Haben,
    // HABEN_NETTO is 10000 and SOLL_NETTO stays 11900.
    const int64_t ustHaben = habenTax ? tax : 0, ustSoll = sollTax ? tax : 0;
    b[CBuchung::UST_HABEN] = zelvaro::CentsText(ustHaben);
    b[CBuchung::UST_SOLL] = zelvaro::CentsText(ustSoll);
    b[CBuchung::HABEN_NETTO] = zelvaro::CentsText(brutto - ustHaben);
    b[CBuchung::SOLL_NETTO] = zelvaro::CentsText(brutto - ustSoll);
}

} // namespace

void StatementPrompts::Message(const std::string& text)
{
    zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
}

bool StatementPrompts::AskYesNo(const std::string& text)
{
    return zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr) ==
           zlv::MessageAnswer::Yes;
}

void LoadRulesFromCompany(CKontoFinder& finder)
{
    const int32_t id = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    finder.LoadRegeln(id >= 0 ? Raw(theGlobal.m_dbEinstellungen, CEinstellungen::BANKIMPORTDATEN, id) : std::string());
}

void SaveRulesToCompany(CKontoFinder& finder)
{
    const int32_t id = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    // Without a settings record there is nowhere to write, so the rules stay in the finder only.
    if (id < 0) return;
    const std::string text = finder.SaveRegeln();
    theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::BANKIMPORTDATEN, text.c_str(), id, 0, nullptr,
                         nullptr);
    // The settings held in memory get the same text, otherwise their readers would still see the
    // rules from before the save.
    theGlobal.m_Einstellungen[CEinstellungen::BANKIMPORTDATEN] = text;
}

// Gives an empty text both for no selection and for the empty entry; OnOK treats the two alike as
// no account chosen.
std::string AccountChoice::SelectedNumber() const
{
    return selected >= 0 && selected < Count() ? numbers[static_cast<size_t>(selected)] : std::string();
}

// Compares numbers as text, so the spelling must match the stored one. An empty number matches
// nothing, and of several equal numbers the first wins.
int AccountChoice::FindNumber(const std::string& number) const
{
    if (number.empty()) return -1;
    for (int i = 0; i < Count(); ++i)
        if (ids[static_cast<size_t>(i)] >= 0 && numbers[static_cast<size_t>(i)] == number) return i;
    return -1;
}

// --- "Kontoauszüge buchen" ----------------------------------------------------------

CKontoauszuegeBuchen::CKontoauszuegeBuchen(StatementPrompts& prompts, CKontoFinder& finder)
    : prompts_(prompts), finder_(finder)
{
}

// The rules must be loaded and the finance list filled before ResetForBank, which asks the finder
// for the bank's account and looks it up in that list.
void CKontoauszuegeBuchen::OnInitDialog()
{
    postedTotal = 0;
    LoadRulesFromCompany(finder_);
    bank = DeutscheBank;
    KORVAX_DB konten = theGlobal.GetKontenDB();
    FillAccounts(finance, konten, FindFinanzkontoKategorie(), true, false);
    MarkBelegnummernKonten(konten, finance.ids, finance.texts);
    FillAccounts(kategorie, konten, -2, false, true);
    flagBuchungstext = true;
    ResetForBank();
}

void CKontoauszuegeBuchen::OnDestroy() { SaveRulesToCompany(finder_); }

// Runs on opening, on a change of bank, before each file and after posting. Edits that
// LeaveCurrentLine has not yet taken over are dropped here.
void CKontoauszuegeBuchen::ResetForBank()
{
    lines.clear();
    current = -1;
    betrag.clear();
    buchungstext.clear();
    empfaenger.clear();
    datum.clear();
    kontonummer.clear();
    stichworte.clear();
    finance.selected = -1;
    kategorie.selected = -1;
    shownRule_ = CKontoFinderData();
    vorEnabled = zurueckEnabled = importierenEnabled = false;
    // The Deutsche Bank layout has no name column, so the name flag is cleared and disabled, and
    // the booking text is what remains to match on.
    if (bank == DeutscheBank) {
        flagBuchungstext = true;
        flagName = false;
    }
    flagNameEnabled = bank != DeutscheBank;
    // If the remembered account is not in the list, the selection stays at -1 and OnOK will ask
    // for one.
    const int number = finder_.FinanzkontoFuerBank(bank);
    if (number > 0) finance.selected = finance.FindNumber(std::to_string(number));
}

void CKontoauszuegeBuchen::OnSelchangeBank(int index)
{
    bank = std::clamp(index, 0, kBankCount - 1);
    ResetForBank();
}

// The account is remembered for the bank at once, which lets ResetForBank select it again after a
// change of bank or for the next file.
void CKontoauszuegeBuchen::OnSelchangeFinanzkonto(int index)
{
    finance.selected = index;
    finder_.SetFinanzkontoFuerBank(bank, static_cast<int>(zlv::ReadInteger(finance.SelectedNumber())));
}

void CKontoauszuegeBuchen::OnSelchangeKategorie(int index)
{
    kategorie.selected = index;
    // Keeps OnChangeKontonummer from searching the list. The search stops at the first equal
    // number and could move the selection away from the entry just picked.
    updating_ = true;
    const std::string number = kategorie.SelectedNumber();
    kontonummer = number.empty() ? std::string() : std::to_string(zlv::ReadInteger(number));
    OnChangeKontonummer();
    updating_ = false;
}

bool CKontoauszuegeBuchen::OnKontierungsAbcPick(int32_t accountId)
{
    const auto found = std::find(kategorie.ids.begin(), kategorie.ids.end(), accountId);
    if (accountId < 0 || found == kategorie.ids.end()) return false;
    OnSelchangeKategorie(static_cast<int>(found - kategorie.ids.begin()));
    return true;
}

// Writes the number through to the current line, so posting uses what is shown. An unknown number
// leaves the list selection as it was.
void CKontoauszuegeBuchen::OnChangeKontonummer()
{
    if (current >= 0 && current < static_cast<int>(lines.size()))
        lines[static_cast<size_t>(current)].m_Kontonummer = kontonummer;
    if (updating_) return;
    const int found = kategorie.FindNumber(Trimmed(kontonummer));
    if (found >= 0) kategorie.selected = found;
}

// Turns the form's fields into a rule before another line is shown. An account number of 0 or less
// leaves the rules alone; empty keywords remove the shown rule without a successor; otherwise a
// changed rule replaces the shown one.
void CKontoauszuegeBuchen::LeaveCurrentLine()
{
    if (current < 0 || current >= static_cast<int>(lines.size())) return;
    // Done before the early returns below, so the keywords stay with the line even when no account
    // was entered.
    if (texteSpeichern) lines[static_cast<size_t>(current)].m_BuchungstextLabel = stichworte;
    CKontoFinderData edited;
    edited.m_Bank = bank;
    edited.m_Kontonummer = static_cast<int>(zlv::ReadInteger(kontonummer));
    edited.m_Flags = (flagName ? kRuleNameText : 0) | (flagBuchungstext ? kRuleBookingText : 0) |
                     (flagRichtung ? kRuleSameDirection : 0);
    edited.m_Einnahme = einnahme ? 1 : 0;
    edited.m_Stichworte = Trimmed(stichworte);
    if (edited.m_Kontonummer <= 0) return;
    // An unchanged rule keeps its place in the list.
    if (shownRule_.m_Id != -1 && SameStored(edited, shownRule_)) return;
    finder_.RemoveKontoFinderRegel(shownRule_);
    if (!edited.m_Stichworte.empty()) finder_.AddKontoFinderRegel(edited);
}

// An index outside the list only brings a message and leaves the form untouched. Passing the
// current index commits the edits and reloads the line, which OnOK uses before posting.
void CKontoauszuegeBuchen::ShowBuchung(int index)
{
    if (index < 0) {
        prompts_.Message("Der Anfang der Liste wurde erreicht.");
        return;
    }
    if (index >= static_cast<int>(lines.size())) {
        prompts_.Message("Das Ende der Liste wurde erreicht.");
        return;
    }
    // Must run while current and the fields still describe the old line, because the assignments
    // below overwrite them.
    LeaveCurrentLine();
    current = index;
    stichworte.clear();
    // OnChangeKontonummer sets a selection only on a hit, so the previous line's selection has to
    // be cleared first.
    kategorie.selected = -1;
    char text[64];
    std::snprintf(text, sizeof text, "Buchung %d von %d", index + 1, static_cast<int>(lines.size()));
    position = text;

    const CBuchDaten1& line = lines[static_cast<size_t>(index)];
    betrag = line.m_Betrag;
    empfaenger = line.m_Empfaenger;
    buchungstext = line.m_Buchungstext;
    datum = line.m_DatumText;
    einnahme = line.m_Einnahme;
    kontonummer = line.m_Kontonummer;
    OnChangeKontonummer();
    if (texteSpeichern) stichworte = line.m_BuchungstextLabel;

    shownRule_ = CKontoFinderData();
    CKontoFinderData rule;
    // Searched anew for each line shown, so a rule stored by LeaveCurrentLine a moment ago can
    // already apply.
    if (finder_.FindKontoFinderRegel(line.m_Buchungstext, line.m_Einnahme, bank, rule)) {
        shownRule_ = rule;
        if (rule.m_Flags & kRuleNameText) flagName = true;
        if (rule.m_Flags & kRuleBookingText) flagBuchungstext = true;
        if (rule.m_Flags & kRuleSameDirection) flagRichtung = true;
        // With texteSpeichern on, keywords or an account already on the line win over the rule.
        // With it off, the rule's values replace them.
        if (!(texteSpeichern && !stichworte.empty())) stichworte = rule.m_Stichworte;
        if (!(texteSpeichern && !kontonummer.empty())) {
            kontonummer = std::to_string(rule.m_Kontonummer);
            OnChangeKontonummer();
        }
    }
}

bool CKontoauszuegeBuchen::OnDatei(const std::string& path)
{
    // Resetting first means that an unusable file leaves an empty form rather than the previous
    // file's lines.
    ResetForBank();
    lastPath = path;
    const size_t slash = path.find_last_of("/\\");
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const StatementFile file = ReadStatementFile(path);
    if (!file.message.empty()) prompts_.Message(file.message);
    if (file.tooLarge) return false;
    StatementConversion conversion = ConvertStatement(file, bank);
    if (!conversion.ok) {
        prompts_.Message(kInvalidFormat);
        return false;
    }
    if (const std::string info = InfoTextMessage(conversion); !info.empty()) prompts_.Message(info);
    // Counts conversion.lines, so it has to run before they are moved out.
    prompts_.Message(FoundMessage(conversion));
    lines = std::move(conversion.lines);
    AssignCounterAccounts(lines, bank, finder_, ReadBookingTextTemplates());
    vorEnabled = zurueckEnabled = importierenEnabled = !lines.empty();
    if (!lines.empty()) ShowBuchung(0);
    return !lines.empty();
}

bool CKontoauszuegeBuchen::OnOK()
{
    if (current >= 0) ShowBuchung(current);
    const std::string financeNumber = finance.SelectedNumber();
    if (financeNumber.empty()) {
        prompts_.Message("Bitte wählen Sie das dem Bankkonto zugeordnete Finanzkonto aus."_cp1252);
        return false;
    }
    const StatementPostingResult result = PostStatementLines(lines, bank, financeNumber, texteSpeichern, receipts);
    if (result.alreadyBooked > 0) prompts_.Message(AlreadyBookedMessage(result.alreadyBooked));
    if (result.failed > 0) prompts_.Message(FailedMessage(result.failed));
    postedTotal += result.posted;
    if (result.posted > 0) prompts_.BookingYearsChanged();
    // Yes keeps the dialog open, hence the negated return value. The form is reset either way, so
    // the same lines cannot be posted from it twice.
    const bool more = prompts_.AskYesNo(PostedQuestion(result.posted));
    ResetForBank();
    return !more;
}

// --- "Automatisch buchen" ------------------------------------------------------------

CKontoauszugsAssistent::CKontoauszugsAssistent(CKontoFinder& finder) : finder_(finder) {}

void CKontoauszugsAssistent::OnInitDialog()
{
    flagBuchungstext = true;
    LoadRulesFromCompany(finder_);
    stichwortListe.clear();
    for (const CKontoFinderData& rule : finder_.Regeln()) stichwortListe.push_back(rule.m_Stichworte);
}

void CKontoauszugsAssistent::OnDestroy() { SaveRulesToCompany(finder_); }

// The bank is read before ZeigeRegel, which searches by it. The keyword field stays disabled until
// AccountNumberTyped gets a number above 0.
void CKontoauszugsAssistent::ShowEntry(int32_t bookingId, bool einnahme)
{
    KORVAX_DB bookings = theGlobal.m_dbBuchungen;
    bank = static_cast<int>(zlv::ReadInteger(Raw(bookings, CBuchung::BASISKONTO, bookingId)));
    buchungstext = Raw(bookings, CBuchung::BUCHUNGSTEXT, bookingId);
    empfaenger = Raw(bookings, CBuchung::EMPFAENGERTEXT, bookingId);
    ZeigeRegel(buchungstext, einnahme);
    stichwortEnabled = false;
    flagsEnabled = !empfaenger.empty();
}

void CKontoauszugsAssistent::AccountNumberTyped(const std::string& number)
{
    kontonummer = number;
    stichwortEnabled = zlv::ReadInteger(number) > 0;
    visible = true;
}

// Remembers the matching rule so that OnEinfuegen can replace it. Without a match the whole
// booking text is offered as the keyword.
void CKontoauszugsAssistent::ZeigeRegel(const std::string& text, bool einnahme)
{
    remembered_ = CKontoFinderData();
    CKontoFinderData rule;
    if (finder_.FindKontoFinderRegel(text, einnahme, bank, rule)) {
        remembered_ = rule;
        if (rule.m_Flags & kRuleNameText) flagName = true;
        if (rule.m_Flags & kRuleBookingText) flagBuchungstext = true;
        stichwort = rule.m_Stichworte;
    } else {
        stichwort = text;
    }
}

// Gives -1 if the form or the account number allows no rule, and 0 if an empty keyword merely
// removed the remembered one. Otherwise it is the number of bookings completed, which can be 0
// too.
int CKontoauszugsAssistent::OnEinfuegen(const AssistantFormState& form)
{
    if (!form.exists || !form.simpleLayout || !form.stapel) return -1;
    CKontoFinderData rule;
    rule.m_Stichworte = Trimmed(stichwort);
    rule.m_Bank = bank;
    rule.m_Kontonummer = static_cast<int>(zlv::ReadInteger(Trimmed(form.accountNumber)));
    rule.m_Flags = (flagName ? kRuleNameText : 0) | (flagBuchungstext ? kRuleBookingText : 0) | kRuleSameDirection;
    rule.m_Einnahme = form.einnahme ? 1 : 0;
    if (rule.m_Kontonummer <= 0) return -1;
    finder_.RemoveKontoFinderRegel(remembered_);
    if (rule.m_Stichworte.empty()) return 0;
    finder_.AddKontoFinderRegel(rule);
    // Several rules may share a keyword, but this adds it to the list only once.
    if (std::find(stichwortListe.begin(), stichwortListe.end(), rule.m_Stichworte) == stichwortListe.end())
        stichwortListe.push_back(rule.m_Stichworte);
    remembered_ = rule;
    return CompleteOpenStatementBookings(finder_, bank, form.einnahme);
}

void CKontoauszugsAssistent::OnEntfernen()
{
    const auto it = std::find(stichwortListe.begin(), stichwortListe.end(), stichwort);
    if (it == stichwortListe.end()) return;
    stichwortListe.erase(it);
    // Copied because stichwort is cleared before the search that needs it.
    const std::string text = stichwort;
    stichwort.clear();
    for (const CKontoFinderData& rule : finder_.Regeln())
        if (rule.m_Stichworte == text) {
            finder_.RemoveKontoFinderRegel(rule);
            // Stops at the first hit, because the rules being walked have just changed.
            break;
        }
}

int CompleteOpenStatementBookings(const CKontoFinder& finder, int bank, bool einnahme)
{
    char filter[160];
    std::snprintf(filter, sizeof filter,
                  "\\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|1} and \\eval{BASISKONTO|=|%d}", bank);
    zlv::IdList list;
    // The ids are collected up front, so clearing INVALID inside the loop does not disturb the
    // selection.
    zlv::ListBookings(filter, list);
    int completed = 0;
    for (int32_t id : list) {
        CBuchung b;
        b.Read(id);
        CKontoFinderData rule;
        if (!finder.FindKontoFinderRegel(b[CBuchung::BUCHUNGSTEXT], einnahme, bank, rule)) continue;
        const std::time_t* date = b.GetBelegdatum();
        const int32_t account = FindKontoId(rule.m_Kontonummer, date);
        // Without the account in the year's chart the booking stays open.
        if (account < 0) continue;
        const int side = einnahme ? CBuchung::HABENKONTO_NAME : CBuchung::SOLLKONTO_NAME;
        const int sideNumber = einnahme ? CBuchung::HABENKONTO_NUMMER : CBuchung::SOLLKONTO_NUMMER;
        // A side that already holds an account is left alone; the rule fills gaps and overwrites
        // nothing.
        if (zlv::ReadInteger(b[side]) != -1) continue;
        // Has to be set before RecomputeTax, which finds the tax rate through the account id in
        // this field.
        b[side] = b[sideNumber] = std::to_string(account);
        RecomputeTax(b, date);
        // Takes the booking out of the filter above, so a later run does not pick it up again.
        b[CBuchung::INVALID] = "0";
        b.Write(id, true);
        ++completed;
    }
    return completed;
}

} // namespace zelvaro::statements
