#pragma once
// The program's command vocabulary: menu 128 with every popup and separator,
// the accelerators, the tool bar, and which command is enabled or checked in
// which state of the program. Plain data and rules, no widgets; the main
// frame builds its menu from these tables.

#include "zelvaro/widgets/command_ids.h"

#include <string>
#include <vector>

namespace zelvaro {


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
