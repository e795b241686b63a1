/*
 * Runs the DATEV export, the DATEV import and the tax-audit export as sequences of question, work
 * and message. Nothing happens without an open company, and a cancelled dialog ends the command
 * silently. The dialogs go through one replaceable object, while the files are written and read by
 * functions included from elsewhere.
 */
#include "zelvaro/reports/exchange/datev_commands.h"

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/reports/exchange/datev_export.h"
#include "zelvaro/reports/exchange/tax_audit_export.h"

namespace zelvaro::exchange {

namespace {

ExchangeDialogs g_headlessDialogs;
// Never null: installing null puts the headless object back, so the commands call it unchecked.
ExchangeDialogs* g_dialogs = &g_headlessDialogs;

// The folder of the previous DATEV export of this program run.
std::string g_lastDatevFolder;

constexpr int kDatevPeriodSlot = 7000;

void Show(const std::string& text, unsigned icon)
{
    ShowMessageBox(nullptr, text.c_str(), "Zelvaro", icon);
}

} // namespace

bool ExchangeDialogs::EditDatevExport(CEinstellungen&, int, CDateSelection&) { return false; }
bool ExchangeDialogs::ChooseTargetFolder(const std::string&, std::string&) { return false; }
bool ExchangeDialogs::ChooseDatevFile(std::string&) { return false; }
bool ExchangeDialogs::ChooseYear(const std::vector<int>&, std::string&) { return false; }

void InstallExchangeDialogs(ExchangeDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_headlessDialogs; }

// Maps 32857 to 0, 32858 to 1 and 32859 to 2; 32860 gives -1.
int DatevExportSelectionOfCommand(int command) { return command >= 32857 && command <= 32859 ? command - 32857 : -1; }

void ExportDATEV(int selection)
{
    if (!theGlobal.IsOpen()) return;
    // The dialog edits this copy, so a cancel leaves the settings in memory and in the table as
    // they were.
    CEinstellungen settings;
    settings.Read(theGlobal.m_dbEinstellungen);
    CDateSelection period;
    GetBuchungsjahre(selection, period.m_Jahre, period.m_ErstesDatum, period.m_LetztesDatum, false);
    period.Load(kDatevPeriodSlot);
    if (!g_dialogs->EditDatevExport(settings, selection, period)) return;

    std::string folder;
    if (!g_dialogs->ChooseTargetFolder(g_lastDatevFolder, folder)) return;
    // The folder and the settings are kept before the export runs, so they survive a refused or
    // failed one.
    g_lastDatevFolder = folder;
    theGlobal.m_Einstellungen = settings;
    settings.Write(theGlobal.m_dbEinstellungen);

    // Has to follow the dialog, which leaves the range uncomputed.
    period.ComputeRange();
    const DatevExportResult result = WriteDatevExport(folder, selection, settings, period);
    switch (result.status) {
    case DatevExportResult::Status::Written: break;
    case DatevExportResult::Status::NoBookings: Show(result.message, MessageStyle::IconInformation); return;
    case DatevExportResult::Status::Refused: Show(result.message, MessageStyle::IconWarning); return;
    case DatevExportResult::Status::Failed: Show(result.message, MessageStyle::IconError); return;
    }
    // Reached only after a written export, since the other outcomes have returned.
    if (!result.manualAccounts.Empty()) Show(result.manualAccounts.Text(), MessageStyle::Ok);
}

bool ImportDATEV(const DatevTransfer& transfer)
{
    if (!theGlobal.IsOpen()) return false;
    std::string path;
    if (!g_dialogs->ChooseDatevFile(path)) return false;
    // The import reports through this callback, so its messages all carry the information icon.
    return RunDatevImport(path, [](const std::string& text) { Show(text, MessageStyle::IconInformation); },
                          transfer);
}

void ExportDatenBetriebspruefung(std::time_t now)
{
    if (!theGlobal.IsOpen()) return;
    std::string text;
    if (!g_dialogs->ChooseYear(theGlobal.m_Buchungszeitraum.m_Jahre, text)) return;
    // The year is free text from the dialog, so it is parsed before anything is written.
    int year = 0;
    if (!ParseTaxAuditYear(text, year)) {
        Show("Bitte wählen Sie ein gültiges Ausgabejahr aus."_cp1252, MessageStyle::IconWarning);
        return;
    }
    const TaxAuditResult result = WriteTaxAuditExport(zlv::fileSystemName(theGlobal.m_FirmenPath), year, now);
    Show(result.message, result.ok ? MessageStyle::IconInformation : MessageStyle::IconError);
}

} // namespace zelvaro::exchange
