/*
 * Holds the menu, tool bar and key tables and decides from a CommandContext whether a command is
 * enabled or checked. The tables are built on first use and then shared by reference.
 * StateOfCommand answers commands with their own conditions in a switch and sorts the remaining
 * ids into groups (shell, company, reports, VAT return, balance sheet); an id that fits none stays
 * disabled. The caption functions at the end read the same menu table, so texts are kept in one
 * place.
 */
#include "zelvaro/shell/commands.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/reports/report_print.h"
#include "zelvaro/reports/report_types.h"

#include <algorithm>

namespace zelvaro {

namespace {

constexpr MenuEntry Popup(const char* caption) { return {MenuKind::Popup, 0, caption}; }
constexpr MenuEntry End() { return {MenuKind::EndPopup, 0, nullptr}; }
constexpr MenuEntry Sep() { return {MenuKind::Separator, 0, nullptr}; }
constexpr MenuEntry Item(int id, const char* caption) { return {MenuKind::Item, id, caption}; }

// "Journal / Buchungsstapel / beide" - the three sources most reports offer.
void AddSourceItems(std::vector<MenuEntry>& menu, int journal, int stapel, int both)
{
    // The ids arrive in the order journal, Stapel, both. For 32844 to 32846 this is also the order
    // of the variants 0, 1 and 2 in UStVAVariantOfCommand.
    menu.push_back(Item(journal, "&Journal"));
    menu.push_back(Item(stapel, "&Buchungsstapel"));
    menu.push_back(Item(both, "Buchungsstapel &und Journal"));
}

// The tree is written as a flat list in which Popup opens a level and End closes the innermost
// one. A missing End would put all later entries one level too deep, a surplus one would close the
// parent early. Below "&Export", for example, "&Buchungen..." opens a third level, and two more
// End entries lead back to "&Datei".
std::vector<MenuEntry> BuildMainMenu()
{
    std::vector<MenuEntry> m;
    m.push_back(Popup("&Datei"));
    m.push_back(Item(cmd::NeueFirma, "&Neue Firma...\tStrg+N"));
    // The two adjacent literals join into one string, and the suffix applies to the whole of it.
    m.push_back(Item(cmd::FirmaOeffnen, "Firma ö&" "ffnen...\tStrg+O"_cp1252));
    m.push_back(Item(cmd::Speichern, "S&peichern\tStrg+S"));
    m.push_back(Item(cmd::FirmaLoeschen, "Firma &löschen"_cp1252));
    m.push_back(Popup("&Import"));
    m.push_back(Item(cmd::Kontoauszuege, "&Kontoauszüge..."_cp1252));
    m.push_back(Sep());
    m.push_back(Item(cmd::ImportBuchungen, "&Buchungen..."));
    m.push_back(Sep());
    m.push_back(Item(cmd::ImportDatev, "DATE&V-Buchungsdaten..."));
    m.push_back(End());
    m.push_back(Popup("&Export"));
    m.push_back(Popup("&Buchungen..."));
    // These entries sit two popups below "&Datei"; the End after them closes only "&Buchungen...".
    AddSourceItems(m, cmd::ExportBuchungenJournal, cmd::ExportBuchungenStapel, cmd::ExportBuchungenStapelUndJournal);
    m.push_back(End());
    m.push_back(Popup("DATE&V-Buchungsdaten..."));
    AddSourceItems(m, 32857, 32858, 32859);
    m.push_back(End());
    m.push_back(Item(32855, "&Daten Betriebsprüfung..."_cp1252));
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Item(cmd::PasswortKompression, "Pass&wort und Kompression"));
    m.push_back(Sep());
    m.push_back(Popup("Datenaustausch"));
    m.push_back(Item(cmd::DatenAnSteuerberater, "Daten an den Steuerberater übergeben..."_cp1252));
    m.push_back(Item(cmd::DatenVomSteuerberater, "Daten vom Steuerberater entgegennehmen..."));
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Item(cmd::Backup, "Bac&kup"));
    m.push_back(Sep());
    m.push_back(Item(cmd::Beenden, "&Beenden"));
    m.push_back(End());

    m.push_back(Popup("B&uchen"));
    m.push_back(Item(cmd::Expertenmodus, "Expertenmodus"));
    m.push_back(Sep());
    m.push_back(Item(cmd::Buchen, "&Buchen"));
    m.push_back(Item(cmd::Stapelbuchen, "&Stapelbuchen"));
    m.push_back(Sep());
    m.push_back(Item(cmd::StapelAusbuchen, "Stapel ausbuchen"));
    m.push_back(Item(cmd::StapelLoeschen, "Stapel löschen"_cp1252));
    m.push_back(Sep());
    m.push_back(Item(cmd::BuchungSuchen, "Buchung suchen..."));
    m.push_back(End());

    m.push_back(Popup("&Verwaltung"));
    m.push_back(Item(cmd::Belegnummern, "&Belegnummern..."));
    m.push_back(Item(cmd::Buchungstexte, "B&uchungstexte..."));
    m.push_back(Item(cmd::Konten, "&Konten..."));
    m.push_back(Item(cmd::Steuersaetze, "&Steuersätze..."_cp1252));
    m.push_back(Sep());
    m.push_back(Item(cmd::Anlagen, "Anlagen..."));
    m.push_back(Sep());
    m.push_back(Item(cmd::Einstellungen, "&Einstellungen..."));
    m.push_back(Sep());
    m.push_back(Item(cmd::Datenaustausch, "&Datenaustausch..."));
    m.push_back(Sep());
    m.push_back(Item(cmd::ListenansichtKonfigurieren, "Listenansicht konfigurieren..."));
    m.push_back(End());

    m.push_back(Popup("Ans&icht"));
    m.push_back(Item(cmd::Symbolleiste, "&Symbolleiste"));
    m.push_back(Item(cmd::Statusleiste, "S&tatusleiste"));
    m.push_back(End());

    m.push_back(Popup("Be&richte"));
    m.push_back(Popup("&Journal"));
    // Here each source has a popup of its own with a detailed and a simplified form, so
    // AddSourceItems does not fit.
    m.push_back(Item(32782, "&ausführlich"_cp1252));
    m.push_back(Item(32830, "&vereinfacht"));
    m.push_back(End());
    m.push_back(Popup("&Buchungsstapel"));
    m.push_back(Item(32783, "&ausführlich"_cp1252));
    m.push_back(Item(32831, "&vereinfacht"));
    m.push_back(End());
    m.push_back(Popup("Buchungsstapel &und Journal"));
    m.push_back(Item(32800, "&ausführlich"_cp1252));
    m.push_back(Item(32832, "&vereinfacht"));
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Popup("&Summen und Salden"));
    // Written out because the texts match AddSourceItems, but the ids do not ascend: 32814 is the
    // journal and 32813 the Stapel.
    m.push_back(Item(32814, "&Journal"));
    m.push_back(Item(32813, "&Buchungsstapel"));
    m.push_back(Item(32815, "Buchungsstapel &und Journal"));
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Popup("Einnahme/Überschuss"_cp1252));
    AddSourceItems(m, 32816, 32817, 32818);
    m.push_back(End());
    m.push_back(Popup("Einnahmen und Ausgaben"));
    m.push_back(Popup("Nach Buchungstexten"));
    AddSourceItems(m, 32821, 32822, 32823);
    m.push_back(End());
    m.push_back(Popup("Nach Buchungstexten (ausführlich)"_cp1252));
    AddSourceItems(m, 32824, 32825, 32826);
    m.push_back(End());
    // Two End entries in a row: the one before closes the detailed list by booking texts, this one
    // the popup "Einnahmen und Ausgaben" around both lists.
    m.push_back(End());
    m.push_back(Popup("BWA"));
    AddSourceItems(m, 32837, 32838, 32839);
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Popup("Bilanz"));
    AddSourceItems(m, 32867, 32868, 32869);
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Popup("Kontobuch"));
    AddSourceItems(m, 32840, 32841, 32842);
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Popup("Umsatzsteuervoranmeldung"));
    AddSourceItems(m, 32844, 32845, 32846);
    m.push_back(End());
    m.push_back(Sep());
    m.push_back(Popup("Anlage EÜR"_cp1252));
    AddSourceItems(m, 32863, 32864, 32865);
    m.push_back(End());
    m.push_back(End());

    m.push_back(Popup("&?"));
    m.push_back(Item(cmd::Info, "Inf&o über Zelvaro..."_cp1252));
    m.push_back(Sep());
    m.push_back(Item(cmd::NeueVersion, "&Prüfe auf neue Version...  "_cp1252));
    m.push_back(Sep());
    m.push_back(Item(cmd::Hilfe, "&Hilfe"));
    m.push_back(End());
    return m;
}

// Commands that only need the shell itself.
bool IsShellCommand(int id)
{
    // StateOfCommand returns for the two bars, DruckExperte and Expertenmodus before it asks here,
    // so their entries have no effect on that path.
    switch (id) {
    case cmd::Info:
    case cmd::Beenden:
    case cmd::Symbolleiste:
    case cmd::Statusleiste:
    case cmd::NeueVersion:
    case cmd::Hilfe:
    case cmd::Backup:
    case cmd::DruckExperte:
    case cmd::Expertenmodus:
        return true;
    default:
        return false;
    }
}

// Commands that need an open company and nothing else of the program.
bool IsCompanyCommand(int id)
{
    // For these an open company is the whole condition; a command that also needs a built feature
    // belongs in the switch of StateOfCommand.
    switch (id) {
    case cmd::NeueFirma:
    case cmd::FirmaOeffnen:
    case cmd::Speichern:
    case cmd::FirmaLoeschen:
    case cmd::Einstellungen:
    case cmd::Datenaustausch:
        return true;
    default:
        return false;
    }
}

} // namespace

const std::vector<MenuEntry>& MainMenu()
{
    // Built at the first call and never changed, so references to the table stay valid until the
    // program ends.
    static const std::vector<MenuEntry> menu = BuildMainMenu();
    return menu;
}

const std::vector<int>& MainToolBar()
{
    static const std::vector<int> bar = {cmd::NeueFirma, cmd::FirmaOeffnen, cmd::Speichern, 0, cmd::Hilfe};
    return bar;
}

// One id can have several keys: Ctrl+Z and Alt+Backspace both give 57643, so a search by id must
// expect more than one hit.
const std::vector<Accelerator>& MainAccelerators()
{
    // The edit and pane-switch keys (57634 to 57681) have no handler in this
    // program; they stay in the table so the keys are taken, and do nothing.
    static const std::vector<Accelerator> keys = {
        {"Ctrl+N", cmd::NeueFirma}, {"Ctrl+O", cmd::FirmaOeffnen}, {"Ctrl+S", cmd::Speichern},
        {"Ctrl+P", cmd::Drucken},   {"Ctrl+Z", 57643},             {"Ctrl+X", 57635},
        {"Ctrl+C", 57634},          {"Ctrl+V", 57637},             {"Alt+Backspace", 57643},
        {"Shift+Del", 57635},       {"Ctrl+Ins", 57634},           {"Shift+Ins", 57637},
        {"F6", 57680},              {"Shift+F6", 57681},
    };
    return keys;
}

// Works in two stages: the switch returns for commands with conditions of their own, and the chain
// after it sorts the rest by group. A new command without a place in either stays disabled, since
// CommandState starts with all flags false.
CommandState StateOfCommand(int id, const CommandContext& c)
{
    CommandState s;
    switch (id) {
    case cmd::Symbolleiste:
        // The braces fill enabled, checkable and checked in that order.
        return {true, true, c.toolBarShown};
    case cmd::Statusleiste:
        return {true, true, c.statusBarShown};
    // With the default style 4 the bit is set and the item is unchecked; with style 0 it is
    // checked.
    case cmd::Expertenmodus:
        // Checked while the full form is shown: the simple-form bit is clear.
        return {true, true, (c.viewStyle & 4) == 0};
    case cmd::DruckExperte:
        return {true, true, c.printExpert};
    case cmd::StapelAusbuchen:
        // Disabled in every context, although the menu shows the item.
        return {false, false, false};
    case cmd::Drucken:
        // Prints the booking list shown: the report of the Stapel or the journal.
        s.enabled = c.companyOpen && c.reportsBuilt;
        return s;
    case cmd::Buchen:
    case cmd::Stapelbuchen:
        s.checkable = true;
        // Comparing two truth values checks exactly one of the pair. In Stapel mode Stapelbuchen
        // gives true == true and is checked, Buchen gives false == true and is not; outside it the
        // results swap.
        s.checked = (id == cmd::Stapelbuchen) == c.stapelMode;
        s.enabled = c.companyOpen && c.bookingModeBuilt;
        return s;
    case cmd::StapelLoeschen:
        s.enabled = c.companyOpen && c.bookingModeBuilt;
        return s;
    case cmd::Kontoauszuege:
        s.enabled = c.companyOpen && c.statementsBuilt;
        return s;
    case cmd::BuchungSuchen:
        // Needs at least one row to search in, and stays disabled while a search dialog is open,
        // so a second one can't be started.
        s.enabled = c.bookingFormBuilt && c.masterDataBuilt && !c.searchDialogOpen && c.bookingListRows > 0;
        return s;
    case cmd::Belegnummern:
    case cmd::Buchungstexte:
    case cmd::Konten:
    case cmd::Steuersaetze:
        s.enabled = c.companyOpen && c.masterDataBuilt;
        return s;
    case cmd::Anlagen:
        s.enabled = c.companyOpen && c.assetRegisterBuilt;
        return s;
    case cmd::PasswortKompression:
        s.enabled = c.companyOpen && c.engineDialogsBuilt;
        return s;
    case cmd::ListenansichtKonfigurieren:
        // The columns of the booking list the form shows of the company.
        s.enabled = c.companyOpen && c.bookingModeBuilt;
        return s;
    case cmd::ImportDatev:
    case cmd::DatevExportJournal:
    case cmd::DatevExportStapel:
    case cmd::DatevExportBeide:
    case cmd::DatenBetriebspruefung:
    case cmd::ImportBuchungen:
    case cmd::ExportBuchungenJournal:
    case cmd::ExportBuchungenStapel:
    case cmd::ExportBuchungenStapelUndJournal:
    case cmd::DatenAnSteuerberater:
    case cmd::DatenVomSteuerberater:
        // All exchange commands share this condition, imports as well as exports.
        s.enabled = c.companyOpen && c.exchangeBuilt;
        return s;
    default:
        break;
    }
    // Only ids without a case of their own get here, and the first matching group decides. The
    // mode is passed as false because only "not negative" matters: 10007 gives 0 or 1 depending on
    // the mode, and both pass. A balance sheet asks for one thing more than the other reports,
    // namely that the company does not keep an income-surplus reckoning.
    if (IsShellCommand(id)) s.enabled = true;
    else if (IsCompanyCommand(id)) s.enabled = c.companyOpen;
    else if (ReportTypeOfCommand(id, false) >= 0) s.enabled = c.companyOpen && c.reportsBuilt;
    else if (UStVAVariantOfCommand(id, false) >= 0) s.enabled = c.companyOpen && c.ustvaBuilt;
    else if (reports::BalanceSheetVariantOfCommand(id) >= 0)
        s.enabled = c.companyOpen && c.reportsBuilt && !c.incomeSurplus;
    // Everything else belongs to the booking form, the master-data dialogs,
    // the reports and the data exchange, none of which this build has yet.
    return s;
}

// The qualification matters: it reaches the function of the same name in reports, where the plain
// name would call this one again.
int ReportTypeOfCommand(int id, bool stapelMode) { return reports::ReportTypeOfCommand(id, stapelMode); }

int UStVAVariantOfCommand(int id, bool stapelMode)
{
    switch (id) {
    case 32844: return 0;
    case 32845: return 1;
    case 32846: return 2;
    // The menu items name their source themselves, but the button follows the mode and never gives
    // 2, the variant for both.
    case 10007: return stapelMode ? 1 : 0;   // the tool pane's "UStVA" button
    default: return -1;
    }
}

const char* CaptionOf(int id)
{
    // Testing the kind keeps popups, their ends and separators out; they all carry id 0, so id 0
    // finds nothing here. With a repeated id the first entry in menu order wins.
    for (const MenuEntry& e : MainMenu())
        if (e.kind == MenuKind::Item && e.id == id) return e.caption;
    return nullptr;
}

std::string PlainCaption(const char* caption)
{
    // A null caption, as CaptionOf gives for an id without a menu item, becomes an empty string.
    std::string text = caption ? caption : "";
    const auto tab = text.find('\t');
    // The shortcut text goes together with its tab: "&Beenden" has none and stays whole,
    // "S&peichern\tStrg+S" becomes "S&peichern".
    if (tab != std::string::npos) text.erase(tab);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // A doubled mark stands for a real ampersand: in "A&&B" the first one adds "&" and
            // moves i onto the second, which the loop then steps over, giving "A&B". A single mark
            // is dropped, so "Bac&kup" becomes "Backup", and so is one at the very end.
            if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace zelvaro
