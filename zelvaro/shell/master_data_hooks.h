#pragma once
// What the shell needs of the master-data dialogs, which live with the
// booking form in their own folder: the commands of "&Verwaltung" and
// "Buchung suchen...", and the wizard "Buchungskonten erstellen" of a new
// company. The program registers them at start; until then the commands
// are disabled and a new company gets its two default ranges without asking.

#include <ctime>
#include <functional>
#include <string>

class QWidget;

namespace zelvaro {

struct MasterDataDialogs {
    // Runs the dialog of a command (Belegnummern, Buchungstexte, Konten,
    // Steuersaetze, BuchungSuchen); true when a modal dialog ended with OK.
    std::function<bool(int command, QWidget* parent)> run;
    // A search dialog is open.
    std::function<bool()> searchOpen;
    // "Buchungskonten erstellen".
    std::function<void(QWidget* parent)> receiptWizard;
    // "Konten verwalten" proposing a new account with the number and name
    // (the booking import's missing account), in the accounts table of the
    // date; true when it ended with OK.
    std::function<bool(const std::string& number, const std::string& name, std::time_t date, QWidget* parent)>
        createAccount;
};

void SetMasterDataDialogs(MasterDataDialogs dialogs);
const MasterDataDialogs& GetMasterDataDialogs();
bool HasMasterDataDialogs();

} // namespace zelvaro
