#pragma once
// The commands of the DATEV export and import and of the tax-audit export,
// as the main frame runs them: the questions go through ExchangeDialogs
// (installed by the shell; the headless default cancels every one), the
// messages through the UI services.

#include <ctime>
#include <string>
#include <vector>

#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/reports/exchange/datev_import.h"

namespace zelvaro::exchange {

class ExchangeDialogs {
public:
    virtual ~ExchangeDialogs() = default;
    // "Einstellungen zum DATEV-Export": the DATEV page over the settings
    // copy (fields 35 to 40) and the period page (slot 7000, the
    // selection's bookings); false on "Abbrechen". period holds the chosen
    // period, its range not yet computed.
    virtual bool EditDatevExport(CEinstellungen& settings, int selection, CDateSelection& period);
    // "Bitte wählen Sie das Zielverzeichnis aus...": a folder (file-system
    // path), starting at start; false when cancelled.
    virtual bool ChooseTargetFolder(const std::string& start, std::string& folder);
    // The file-open dialog "DATEV-KNE (EV01)"; false when cancelled.
    virtual bool ChooseDatevFile(std::string& path);
    // "Bitte wählen Sie ein Ausgabejahr aus:" with the years offered; the
    // text as entered; false on "Abbrechen".
    virtual bool ChooseYear(const std::vector<int>& years, std::string& text);
};
void InstallExchangeDialogs(ExchangeDialogs* dialogs);

// "DATE&V-Buchungsdaten..." of the export menu (selection 0 journal, 1
// batch, 2 both). The settings are saved once a folder is chosen; the files
// are written, or the reason why not is shown; the accounts the user
// created are listed afterwards.
void ExportDATEV(int selection);
// The selection of the commands 32857 to 32859, -1 for other commands.
int DatevExportSelectionOfCommand(int command);

// "DATE&V-Buchungsdaten..." of the import menu: the file choice, the
// import and the hand-over of the bookings to the transfer (see
// RunDatevImport). False when nothing was handed over.
bool ImportDATEV(const DatevTransfer& transfer);

// "&Daten Betriebsprüfung...": the year, then the folder below the company
// folder; the outcome is shown.
void ExportDatenBetriebspruefung(std::time_t now);

} // namespace zelvaro::exchange
