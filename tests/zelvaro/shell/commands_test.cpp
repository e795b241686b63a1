/*
 * Pins down the main menu, its shortcuts and toolbar, and the rules that enable or check a
 * command, all without opening a window. The menu is a linear table in which popups are opened and
 * closed by entries of their own, and Flatten turns it into readable paths for comparison. The
 * state tests fill a CommandContext with what is built and what is open, then ask StateOfCommand
 * about one id at a time. Ids, order and caption texts are compared literally, so a deliberate
 * menu change has to be repeated here.
 */
#include "zelvaro/shell/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zelvaro {
namespace {

// The menu as a flat list of "path > caption (id)" lines and separators.
std::vector<std::string> Flatten()
{
    // path is a stack of the popups open at the current entry, so an item inside &Import below
    // &Datei is listed as "&Datei > &Import > ...". The table must be properly nested, as an
    // EndPopup without an open popup would pop an empty vector.
    std::vector<std::string> lines, path;
    for (const MenuEntry& e : MainMenu()) {
        std::string prefix;
        for (const auto& p : path) prefix += p + " > ";
        // Opening a popup adds no line of its own; it shows up only as the prefix of what it
        // contains, so a popup without entries would leave no trace in the list.
        switch (e.kind) {
        case MenuKind::Popup: path.push_back(e.caption); break;
        case MenuKind::EndPopup: path.pop_back(); break;
        case MenuKind::Separator: lines.push_back(prefix + "-"); break;
        case MenuKind::Item: lines.push_back(prefix + e.caption + " (" + std::to_string(e.id) + ")"); break;
        }
    }
    // A popup left open would also put its caption in front of all entries that follow, so this
    // message points to the cause of an otherwise long list of differences.
    EXPECT_TRUE(path.empty()) << "every popup is closed";
    return lines;
}

// Comparing the vectors covers order, nesting, separators, ids and raw captions at once, including
// the & of the access key and the shortcut text behind the tab.
TEST(MainMenu, HoldsEveryItemInMenuOrder)
{
    // Umlauts are single bytes written as hex escapes. A literal is split where a hex digit
    // follows, as in "\xFC" "ber", because the escape would otherwise swallow the b and the e.
    const std::vector<std::string> expected = {
        "&Datei > &Neue Firma...\tStrg+N (57600)",
        "&Datei > Firma \xF6&" "ffnen...\tStrg+O (57601)",
        "&Datei > S&peichern\tStrg+S (57603)",
        "&Datei > Firma &l\xF6schen (32802)",
        "&Datei > &Import > &Kontoausz\xFCge... (32852)",
        "&Datei > &Import > -",
        "&Datei > &Import > &Buchungen... (32781)",
        "&Datei > &Import > -",
        "&Datei > &Import > DATE&V-Buchungsdaten... (32860)",
        "&Datei > &Export > &Buchungen... > &Journal (32833)",
        "&Datei > &Export > &Buchungen... > &Buchungsstapel (32834)",
        "&Datei > &Export > &Buchungen... > Buchungsstapel &und Journal (32835)",
        "&Datei > &Export > DATE&V-Buchungsdaten... > &Journal (32857)",
        "&Datei > &Export > DATE&V-Buchungsdaten... > &Buchungsstapel (32858)",
        "&Datei > &Export > DATE&V-Buchungsdaten... > Buchungsstapel &und Journal (32859)",
        "&Datei > &Export > &Daten Betriebspr\xFC" "fung... (32855)",
        "&Datei > -",
        "&Datei > Pass&wort und Kompression (32784)",
        "&Datei > -",
        "&Datei > Datenaustausch > Daten an den Steuerberater \xFC" "bergeben... (32807)",
        "&Datei > Datenaustausch > Daten vom Steuerberater entgegennehmen... (32806)",
        "&Datei > -",
        "&Datei > Bac&kup (32785)",
        "&Datei > -",
        "&Datei > &Beenden (57665)",
        "B&uchen > Expertenmodus (32808)",
        "B&uchen > -",
        "B&uchen > &Buchen (32775)",
        "B&uchen > &Stapelbuchen (32776)",
        "B&uchen > -",
        "B&uchen > Stapel ausbuchen (32777)",
        "B&uchen > Stapel l\xF6schen (32778)",
        "B&uchen > -",
        "B&uchen > Buchung suchen... (32810)",
        "&Verwaltung > &Belegnummern... (32771)",
        "&Verwaltung > B&uchungstexte... (32774)",
        "&Verwaltung > &Konten... (32773)",
        "&Verwaltung > &Steuers\xE4tze... (32772)",
        "&Verwaltung > -",
        "&Verwaltung > Anlagen... (32861)",
        "&Verwaltung > -",
        "&Verwaltung > &Einstellungen... (32786)",
        "&Verwaltung > -",
        "&Verwaltung > &Datenaustausch... (32804)",
        "&Verwaltung > -",
        "&Verwaltung > Listenansicht konfigurieren... (32811)",
        "Ans&icht > &Symbolleiste (59392)",
        "Ans&icht > S&tatusleiste (59393)",
        "Be&richte > &Journal > &ausf\xFChrlich (32782)",
        "Be&richte > &Journal > &vereinfacht (32830)",
        "Be&richte > &Buchungsstapel > &ausf\xFChrlich (32783)",
        "Be&richte > &Buchungsstapel > &vereinfacht (32831)",
        "Be&richte > Buchungsstapel &und Journal > &ausf\xFChrlich (32800)",
        "Be&richte > Buchungsstapel &und Journal > &vereinfacht (32832)",
        "Be&richte > -",
        "Be&richte > &Summen und Salden > &Journal (32814)",
        "Be&richte > &Summen und Salden > &Buchungsstapel (32813)",
        "Be&richte > &Summen und Salden > Buchungsstapel &und Journal (32815)",
        "Be&richte > -",
        "Be&richte > Einnahme/\xDC" "berschuss > &Journal (32816)",
        "Be&richte > Einnahme/\xDC" "berschuss > &Buchungsstapel (32817)",
        "Be&richte > Einnahme/\xDC" "berschuss > Buchungsstapel &und Journal (32818)",
        "Be&richte > Einnahmen und Ausgaben > Nach Buchungstexten > &Journal (32821)",
        "Be&richte > Einnahmen und Ausgaben > Nach Buchungstexten > &Buchungsstapel (32822)",
        "Be&richte > Einnahmen und Ausgaben > Nach Buchungstexten > Buchungsstapel &und Journal (32823)",
        "Be&richte > Einnahmen und Ausgaben > Nach Buchungstexten (ausf\xFChrlich) > &Journal (32824)",
        "Be&richte > Einnahmen und Ausgaben > Nach Buchungstexten (ausf\xFChrlich) > &Buchungsstapel (32825)",
        "Be&richte > Einnahmen und Ausgaben > Nach Buchungstexten (ausf\xFChrlich) > Buchungsstapel &und Journal (32826)",
        "Be&richte > BWA > &Journal (32837)",
        "Be&richte > BWA > &Buchungsstapel (32838)",
        "Be&richte > BWA > Buchungsstapel &und Journal (32839)",
        "Be&richte > -",
        "Be&richte > Bilanz > &Journal (32867)",
        "Be&richte > Bilanz > &Buchungsstapel (32868)",
        "Be&richte > Bilanz > Buchungsstapel &und Journal (32869)",
        "Be&richte > -",
        "Be&richte > Kontobuch > &Journal (32840)",
        "Be&richte > Kontobuch > &Buchungsstapel (32841)",
        "Be&richte > Kontobuch > Buchungsstapel &und Journal (32842)",
        "Be&richte > -",
        "Be&richte > Umsatzsteuervoranmeldung > &Journal (32844)",
        "Be&richte > Umsatzsteuervoranmeldung > &Buchungsstapel (32845)",
        "Be&richte > Umsatzsteuervoranmeldung > Buchungsstapel &und Journal (32846)",
        "Be&richte > -",
        "Be&richte > Anlage E\xDCR > &Journal (32863)",
        "Be&richte > Anlage E\xDCR > &Buchungsstapel (32864)",
        "Be&richte > Anlage E\xDCR > Buchungsstapel &und Journal (32865)",
        "&? > Inf&o \xFC" "ber Zelvaro... (57664)",
        "&? > -",
        "&? > &Pr\xFC" "fe auf neue Version...   (32853)",
        "&? > -",
        "&? > &Hilfe (32854)",
    };
    EXPECT_EQ(Flatten(), expected);
}

TEST(MainMenu, EnabledStatesFollowWhatIsBuiltAndTheProgramState)
{
    // The contexts are built by copying one and changing little, so a pair of cases shows which
    // flag makes the difference. open has a company but no optional part built.
    CommandContext open;
    open.companyOpen = true;
    CommandContext none; // no company open
    CommandContext full = open;
    full.bookingFormBuilt = full.bookingModeBuilt = full.engineDialogsBuilt = true;
    // The search command also needs a booking list that is not empty; without rows it would stay
    // disabled in masterData, which is copied from here.
    full.bookingListRows = 3;
    CommandContext reports = open;
    reports.reportsBuilt = true;
    CommandContext doubleEntry = reports;
    // The balance sheet commands depend on this flag: with the same reports built, 32867 is
    // disabled in reports and 32869 enabled here.
    doubleEntry.incomeSurplus = false;
    CommandContext reportsClosed = reports;
    // The closed variants keep their built flag and lose just the company, which shows that having
    // the part built is not enough to enable its commands.
    reportsClosed.companyOpen = false;
    // Copied from full and not from open, because searching bookings needs the rows set there
    // besides the master data dialogs.
    CommandContext masterData = full;
    masterData.masterDataBuilt = true;
    CommandContext masterDataClosed = masterData;
    masterDataClosed.companyOpen = false;
    // The advance VAT return has a flag of its own: 32844 stays disabled in reports, although the
    // other reports are enabled there.
    CommandContext ustva = open;
    ustva.ustvaBuilt = true;
    CommandContext ustvaClosed = ustva;
    ustvaClosed.companyOpen = false;
    CommandContext exchange = open;
    exchange.exchangeBuilt = true;
    CommandContext exchangeClosed = exchange;
    exchangeClosed.companyOpen = false;
    CommandContext assets = open;
    assets.assetRegisterBuilt = true;
    CommandContext assetsClosed = assets;
    assetsClosed.companyOpen = false;

    // Many ids appear twice, once with and once without the condition they depend on. Backup, help
    // and the view commands work without a company, saving and the settings do not. An id the menu
    // does not know, 99999, must come out disabled. The entries hold pointers to the contexts
    // above, which therefore have to outlive the array.
    struct Case {
        int id;
        const CommandContext* context;
        bool enabled;
    } cases[] = {
        {cmd::NeueFirma, &open, true},        {cmd::FirmaOeffnen, &open, true},
        {cmd::Speichern, &open, true},        {cmd::FirmaLoeschen, &open, true},
        {cmd::Einstellungen, &open, true},    {cmd::Speichern, &none, false},
        {cmd::Einstellungen, &none, false},   {cmd::Backup, &none, true},
        {cmd::Beenden, &none, true},          {cmd::Info, &none, true},
        {cmd::NeueVersion, &none, true},      {cmd::Hilfe, &none, true},
        {cmd::Expertenmodus, &none, true},    {cmd::Symbolleiste, &none, true},
        {cmd::Statusleiste, &none, true},     {cmd::DruckExperte, &none, true},
        // Always shown disabled.
        {cmd::StapelAusbuchen, &full, false},
        // Features of other parts of the program: present but disabled until built.
        {cmd::Buchen, &open, false},          {cmd::Buchen, &full, true},
        {cmd::StapelLoeschen, &open, false},  {cmd::StapelLoeschen, &full, true},
        {cmd::PasswortKompression, &open, false}, {cmd::PasswortKompression, &full, true},
        {cmd::BuchungSuchen, &full, false},   {cmd::Konten, &full, false},
        // The master-data dialogs once they are registered, over an open company.
        {cmd::BuchungSuchen, &masterData, true}, {cmd::Konten, &masterData, true},
        {cmd::Belegnummern, &masterData, true},  {cmd::Buchungstexte, &masterData, true},
        {cmd::Steuersaetze, &masterData, true},  {cmd::Steuersaetze, &masterDataClosed, false},
        {cmd::Datenaustausch, &open, true},      {cmd::Datenaustausch, &none, false},
        {cmd::Kontoauszuege, &full, false},   {32782, &full, false},
        {32807, &full, false},
        // The booking list's columns once the form works on an open company.
        {cmd::ListenansichtKonfigurieren, &full, true}, {cmd::ListenansichtKonfigurieren, &open, false},
        {99999, &full, false},
        // Reports print once the build has them and a company is open.
        {32782, &reports, true},              {32842, &reports, true},
        {cmd::Drucken, &reports, true},       {cmd::Drucken, &full, false},
        {32814, &reportsClosed, false},       {32844, &reports, false},
        // The balance sheet only for double-entry companies.
        {32867, &reports, false},             {32869, &doubleEntry, true},
        // The advance VAT return from the menu and the tool pane's button.
        {32844, &ustva, true},                {32846, &ustva, true},
        {10007, &ustva, true},                {32845, &ustvaClosed, false},
        // The booking import and export with an open company.
        {cmd::ImportBuchungen, &exchange, true},   {cmd::ImportBuchungen, &full, false},
        {cmd::ImportBuchungen, &exchangeClosed, false}, {cmd::ExportBuchungenJournal, &exchange, true},
        {cmd::ExportBuchungenStapelUndJournal, &exchange, true}, {cmd::DatenAnSteuerberater, &exchange, true},
        {cmd::DatenVomSteuerberater, &exchange, true},  {cmd::DatenAnSteuerberater, &exchangeClosed, false},
        // The asset register once registered, for an open company.
        {cmd::Anlagen, &full, false},         {cmd::Anlagen, &assets, true},
        {cmd::Anlagen, &assetsClosed, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateOfCommand(c.id, *c.context).enabled, c.enabled) << c.id;
}

// The three menu commands carry their variant in the id and ignore the Stapel flag, so 32844 gives
// 0 even when it is true. The tool pane button 10007 has one id for two cases and follows the
// flag: 1 with it, 0 without. Any other id must give -1, tried with 32843 and 10006, the direct
// neighbours below the valid ids.
TEST(MainMenu, UStVACommandsAndTheToolPaneButton)
{
    const std::tuple<int, bool, int> cases[] = {{32844, true, 0},  {32845, false, 1}, {32846, true, 2},
                                                {10007, true, 1},  {10007, false, 0}, {32843, true, -1},
                                                {10006, true, -1}};
    for (auto [id, stapel, variant] : cases) EXPECT_EQ(UStVAVariantOfCommand(id, stapel), variant) << id;
}

TEST(MainMenu, CheckMarks)
{
    CommandContext c;
    // All of these are switched on so that the checks further down depend on view style, booking
    // mode, the search dialog and the row count alone.
    c.companyOpen = c.bookingModeBuilt = c.bookingFormBuilt = c.masterDataBuilt = true;
    // Bit 4 of the style means the simple form, and expert mode is checked when it is clear. Style
    // 5 is 4 plus 1, so expert mode stays unchecked; style 1 lacks the bit, so it is checked. The
    // two booking commands follow stapelMode and exclude each other.
    struct Case {
        int style;
        bool stapel;
        bool expertChecked, buchenChecked, stapelChecked;
    } cases[] = {
        {4, true, false, false, true},  // default style: simple form, expert mode off
        {0, false, true, true, false},
        {5, true, false, false, true},  // 1 forces the full form, yet bit 4 decides the check
        {1, false, true, true, false},
    };
    // One context serves all rows; both inputs are overwritten in each pass, so nothing carries
    // over from the row before.
    for (const auto& k : cases) {
        c.viewStyle = k.style;
        c.stapelMode = k.stapel;
        EXPECT_EQ(StateOfCommand(cmd::Expertenmodus, c).checked, k.expertChecked) << k.style;
        EXPECT_EQ(StateOfCommand(cmd::Buchen, c).checked, k.buchenChecked);
        EXPECT_EQ(StateOfCommand(cmd::Stapelbuchen, c).checked, k.stapelChecked);
    }
    // The search has two separate obstacles, and each is tried with the other removed: first an
    // open dialog over five rows, then no dialog over an empty list. Changing both at once would
    // not show which one disables the command.
    c.searchDialogOpen = true;
    c.bookingListRows = 5;
    EXPECT_FALSE(StateOfCommand(cmd::BuchungSuchen, c).enabled) << "a search dialog is open";
    c.searchDialogOpen = false;
    c.bookingListRows = 0;
    EXPECT_FALSE(StateOfCommand(cmd::BuchungSuchen, c).enabled) << "the booking list is empty";
}

TEST(MainMenu, AcceleratorsAndToolBar)
{
    // Collected in a map by key text, so the order of the table does not matter, and a key listed
    // twice would keep its last id. Several keys may share one command, as Ctrl+Z and
    // Alt+Backspace do with 57643.
    std::map<std::string, int> keys;
    for (const auto& a : MainAccelerators()) keys[a.keys] = a.id;
    const std::map<std::string, int> expected = {
        {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+S", 57603},        {"Ctrl+P", 57607},
        {"Ctrl+Z", 57643}, {"Ctrl+X", 57635}, {"Ctrl+C", 57634},        {"Ctrl+V", 57637},
        {"Alt+Backspace", 57643}, {"Shift+Del", 57635}, {"Ctrl+Ins", 57634}, {"Shift+Ins", 57637},
        {"F6", 57680},     {"Shift+F6", 57681},
    };
    EXPECT_EQ(keys, expected);
    // The toolbar is compared as a vector, so here the order counts, including the position of the
    // 0 between saving and help.
    EXPECT_EQ(MainToolBar(), (std::vector<int>{57600, 57601, 57603, 0, 32854}));
}

// A plain caption loses the tab and the shortcut behind it as well as the access key mark. A
// doubled & stands for a real one, so "A&&B" becomes "A&B" and not "AB".
TEST(MainMenu, PlainCaptions)
{
    EXPECT_EQ(PlainCaption("Firma \xF6&" "ffnen...\tStrg+O"), "Firma \xF6" "ffnen...");
    EXPECT_EQ(PlainCaption("A&&B"), "A&B");
    EXPECT_EQ(PlainCaption(CaptionOf(cmd::Hilfe)), "Hilfe");
    // Callers have to expect null here and test for it before using the result as text.
    EXPECT_EQ(CaptionOf(cmd::BuchungAusgeben), nullptr) << "a command without a menu item";
}

} // namespace
} // namespace zelvaro
