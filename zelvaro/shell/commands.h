#pragma once
// The program's command vocabulary: menu 128 with every popup and separator,
// the accelerators, the tool bar, and which command is enabled or checked in
// which state of the program. Plain data and rules, no widgets; the main
// frame builds its menu from these tables.

#include <string>
#include <vector>

namespace zelvaro {

// Command ids (the resource ids the menu, tool bar and accelerators send).
namespace cmd {
inline constexpr int NeueFirma = 57600;
inline constexpr int FirmaOeffnen = 57601;
inline constexpr int Speichern = 57603;
inline constexpr int Drucken = 57607;
inline constexpr int Info = 57664;
inline constexpr int Beenden = 57665;
inline constexpr int Symbolleiste = 59392;
inline constexpr int Statusleiste = 59393;
inline constexpr int FirmaLoeschen = 32802;
inline constexpr int Kontoauszuege = 32852;
inline constexpr int ImportBuchungen = 32781;
inline constexpr int ImportDatev = 32860;
inline constexpr int DatevExportJournal = 32857;
inline constexpr int DatevExportStapel = 32858;
inline constexpr int DatevExportBeide = 32859;
inline constexpr int DatenBetriebspruefung = 32855;
inline constexpr int ExportBuchungenJournal = 32833;
inline constexpr int ExportBuchungenStapel = 32834;
inline constexpr int ExportBuchungenStapelUndJournal = 32835;
inline constexpr int PasswortKompression = 32784;
inline constexpr int Backup = 32785;
inline constexpr int Expertenmodus = 32808;
inline constexpr int Buchen = 32775;
inline constexpr int Stapelbuchen = 32776;
inline constexpr int StapelAusbuchen = 32777;
inline constexpr int StapelLoeschen = 32778;
inline constexpr int BuchungSuchen = 32810;
inline constexpr int Belegnummern = 32771;
inline constexpr int Buchungstexte = 32774;
inline constexpr int Konten = 32773;
inline constexpr int Steuersaetze = 32772;
inline constexpr int Anlagen = 32861;
inline constexpr int Einstellungen = 32786;
inline constexpr int Datenaustausch = 32804;
inline constexpr int DatenVomSteuerberater = 32806;
inline constexpr int DatenAnSteuerberater = 32807;
inline constexpr int ListenansichtKonfigurieren = 32811;
inline constexpr int NeueVersion = 32853;
inline constexpr int Hilfe = 32854;
inline constexpr int BuchungAusgeben = 32787;
inline constexpr int BuchungenLeeren = 32795;
inline constexpr int KontenSortierung = 32797;
inline constexpr int BuchungenSortierung = 32798;
inline constexpr int DruckExperte = 32809;
} // namespace cmd

enum class MenuKind { Popup, EndPopup, Item, Separator };

struct MenuEntry {
    MenuKind kind;
    int id;              // 0 for popups, their ends and separators
    const char* caption; // 1252 text; "&" marks the access key, "\t" the shortcut text
};

// Menu 128 in menu order; every popup is closed by an EndPopup entry.
const std::vector<MenuEntry>& MainMenu();

// Tool bar 128: command ids, 0 for a separator.
const std::vector<int>& MainToolBar();

struct Accelerator {
    const char* keys; // in the form Qt's key sequences read ("Ctrl+N")
    int id;
};
const std::vector<Accelerator>& MainAccelerators();

// What a command's enabled and checked state depends on.
struct CommandContext {
    bool companyOpen = false;      // a company is open (its tables can be reached)
    bool bookingFormBuilt = false; // the view hosts a real booking form
    bool bookingModeBuilt = false; // the batch rules of the company layer exist
    bool engineDialogsBuilt = false; // the engine's password and list dialogs can be reached
    bool reportsBuilt = false;     // the report commands can print
    bool exchangeBuilt = false;    // the exchange commands (bookings, DATEV, tax audit, adviser) can run
    bool ustvaBuilt = false;       // the advance VAT return can be run
    bool assetRegisterBuilt = false; // the asset register dialog is registered
    bool incomeSurplus = true;     // the company keeps an income-surplus reckoning (no balance sheet)
    bool stapelMode = true;
    int viewStyle = 4;             // the view's style flags
    bool printExpert = false;
    bool toolBarShown = true;
    bool statusBarShown = true;
    bool searchDialogOpen = false;
    bool masterDataBuilt = false;  // the master-data dialogs are registered
    bool statementsBuilt = false;  // the statement dialog is registered
    int bookingListRows = 0;
};

struct CommandState {
    bool enabled = false;
    bool checkable = false;
    bool checked = false;
};

// The state of a command for the menu, the tool bar and the accelerators.
// Commands whose feature this build does not have yet are disabled, never
// silently doing nothing; unknown ids are disabled.
CommandState StateOfCommand(int id, const CommandContext& context);

// The report type a command of "Be&richte" or a report button runs (the
// buttons follow the Stapel mode); -1 for any other command.
int ReportTypeOfCommand(int id, bool stapelMode);

// The variant of a command of the "Umsatzsteuervoranmeldung" menu (0
// journal, 1 Stapel, 2 both) or of the tool pane's "UStVA" button (by the
// Stapel mode); -1 for any other command.
int UStVAVariantOfCommand(int id, bool stapelMode);

// The menu caption of a command (null when it has no menu item).
const char* CaptionOf(int id);

// The caption of a menu item without access-key marks and shortcut text
// ("Firma ö&ffnen...\tStrg+O" -> "Firma öffnen...").
std::string PlainCaption(const char* caption);

} // namespace zelvaro
