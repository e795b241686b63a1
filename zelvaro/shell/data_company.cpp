/*
 * Carries out the shell's company commands on the shared object theGlobal and on free functions of
 * the data, booking, report and exchange layers. Opening a company hands prompts_ down, so the
 * company layer can ask back through the shell's dialogs while it runs. Report and exchange
 * commands install their dialogs first and then start the run, which asks through them.
 * SettingsFromRecord and SettingsToRecord translate between the record's text fields and
 * CompanySettings, for the wizard as well as for reading and writing the settings.
 */
#include "zelvaro/shell/data_company.h"

#include <ctime>

#include "platform/profile_store.h"
#include "zelvaro/bookings/assets/afa_bookings.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/reports/exchange/booking_transfer.h"
#include "zelvaro/reports/exchange/datev_commands.h"
#include "zelvaro/reports/exchange/booking_exchange.h"
#include "zelvaro/reports/report_print.h"
#include "zelvaro/reports/ustva_run.h"
#include "zelvaro/reports/exchange/adviser_exchange.h"
#include "zelvaro/shell/adviser_dialogs.h"
#include "zelvaro/shell/company_dialogs.h"
#include "zelvaro/shell/exchange_dialogs.h"
#include "zelvaro/shell/transfer_dialogs.h"
#include "zelvaro/forms/reports/report_dialogs.h"
#include "zelvaro/forms/reports/ustva_dialogs.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/bookings/master_lists_logic.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/shell/zelvaro_view.h"

#include <QApplication>

#include <cstdlib>

namespace zelvaro {

namespace {

// atoi reports no errors: empty or non-numeric text gives 0, and "2024x" gives 2024.
int Number(const std::string& text) { return std::atoi(text.c_str()); }

} // namespace

CompanySettings SettingsFromRecord(const CEinstellungen& r)
{
    CompanySettings s;
    s.name = r[CEinstellungen::NAME];
    s.name2 = r[CEinstellungen::NAME2];
    s.street = r[CEinstellungen::STRASSE];
    s.postcode = r[CEinstellungen::PLZ];
    s.city = r[CEinstellungen::ORT];
    s.country = r[CEinstellungen::LAND];
    s.phone = r[CEinstellungen::TELEFON];
    s.fax = r[CEinstellungen::FAX];
    s.email = r[CEinstellungen::EMAIL];
    // An empty number field arrives as 0, so a later SettingsToRecord writes "0" where the record
    // held nothing.
    s.businessYear = Number(r[CEinstellungen::WIRTSCHAFTSJAHR]);
    s.chartIndex = Number(r[CEinstellungen::KONTENRAHMEN]);
    s.otherChart = Number(r[CEinstellungen::KONTENRAHMEN_FIRMA]);
    s.templateCompany = r[CEinstellungen::KONTENRAHMEN_FIRMA_NAME];
    // Exactly "1" means true; an empty field counts as false, like "0".
    s.incomeSurplus = r[CEinstellungen::UEBERSCHUSSRECHNUNG] == "1";
    s.program = ProgramSettings::FromRecord(r);
    s.taxOffice = TaxOfficeSettings::FromRecord(r);
    return s;
}

// Overwrites just the fields that CompanySettings covers; whatever else the record holds stays as
// it was.
void SettingsToRecord(const CompanySettings& s, CEinstellungen& r, bool withChart)
{
    r[CEinstellungen::NAME] = s.name;
    r[CEinstellungen::NAME2] = s.name2;
    r[CEinstellungen::STRASSE] = s.street;
    r[CEinstellungen::PLZ] = s.postcode;
    r[CEinstellungen::ORT] = s.city;
    r[CEinstellungen::LAND] = s.country;
    r[CEinstellungen::TELEFON] = s.phone;
    r[CEinstellungen::FAX] = s.fax;
    r[CEinstellungen::EMAIL] = s.email;
    r[CEinstellungen::WIRTSCHAFTSJAHR] = std::to_string(s.businessYear);
    s.program.ToRecord(r);
    s.taxOffice.ToRecord(r);
    // Without withChart the four chart and profit-method fields below keep the record's values,
    // even if s carries different ones.
    if (!withChart) return;
    r[CEinstellungen::KONTENRAHMEN_FIRMA] = std::to_string(s.otherChart);
    r[CEinstellungen::KONTENRAHMEN] = std::to_string(s.chartIndex);
    // Replaces the whole field with a single character, the form that SettingsFromRecord compares
    // with "1".
    r[CEinstellungen::UEBERSCHUSSRECHNUNG].assign(1, s.incomeSurplus ? '1' : '0');
    r[CEinstellungen::KONTENRAHMEN_FIRMA_NAME] = s.templateCompany;
}

// ---------------------------------------------------------------- prompts

bool ShellCompanyPrompts::MainDocumentExists() { return CZelvaroDoc::Current() != nullptr; }

// Runs the chooser modally. The result is false on cancel as well as when GetSelectedCompany finds
// no selection, so chosen may be used only after true.
bool ShellCompanyPrompts::ChooseCompany(const std::string& title, const std::vector<std::string>& exclusions,
                                        const std::string& preselected, bool extraButtons, std::string& chosen)
{
    CFirmenauswahl chooser(companies_, CMainFrame::Current());
    chooser.title = title;
    chooser.exclusions = exclusions;
    chooser.preselected = preselected;
    // One flag switches both the backup and the data folder button; they can't be enabled
    // separately from here.
    chooser.backupEnabled = chooser.dataFolderEnabled = extraButtons;
    chooser.programFolder = programFolder;
    if (chooser.exec() != QDialog::Accepted) return false;
    return chooser.GetSelectedCompany(chosen);
}

// The wizard edits a copy made from the record, so cancelling leaves the record unchanged. The
// copy's name is replaced by commandLineName even when that is empty, which clears a name already
// in the record.
bool ShellCompanyPrompts::RunNewCompanyWizard(CEinstellungen& record, const std::string& commandLineName)
{
    CompanySettings settings = SettingsFromRecord(record);
    settings.name = commandLineName;
    // The namespace must be spelled out: inside this member the plain name would find the member
    // itself, not the free function.
    if (!zelvaro::RunNewCompanyWizard(companies_, settings, CMainFrame::Current())) return false;
    // A new company is the one case here where the chart fields are written too; WriteSettings
    // leaves them out.
    SettingsToRecord(settings, record, true);
    return true;
}

void ShellCompanyPrompts::SetDocumentTitle(const std::string& name)
{
    if (CZelvaroDoc* doc = CZelvaroDoc::Current()) doc->SetCompanyTitle(name);
}

void ShellCompanyPrompts::LockFailed()
{
    // Hands over to the frame's command for opening a company; without a main frame nothing
    // happens.
    if (CMainFrame* frame = CMainFrame::Current()) frame->RunCommand(cmd::FirmaOeffnen);
}

void ShellCompanyPrompts::Message(const std::string& text) { ShowMessage(text); }

void ShellCompanyPrompts::ReceiptNumberWizard()
{
    // Without the dialog a new company still gets its "Kasse" and "Bank".
    if (GetMasterDataDialogs().receiptWizard) GetMasterDataDialogs().receiptWizard(CMainFrame::Current());
    else bookings::CreateReceiptRanges({}, false);
}

// Shows each warning of the run in turn, then tells whether bookings changed. Deletions count as
// well: 0 written and 3 deleted still gives true.
bool ShellCompanyPrompts::RebuildAssetBookings()
{
    const bookings::AssetRunResult run = bookings::RebuildAnlagenBuchungen(std::time(nullptr));
    for (const std::string& warning : run.warnings) ShowMessage(warning);
    return run.bookings > 0 || run.deleted > 0;
}

// ---------------------------------------------------------------- services

DataCompanyServices::DataCompanyServices(zlv::ProfileStore& profile, std::string programFolder)
    : profile_(profile), programFolder_(std::move(programFolder)), prompts_(*this),
      ustva_(std::make_unique<reports::UStVAProgram>(programFolder_))
{
    // The constructor's parameter has been moved from by now, so this line and the initialiser of
    // ustva_ read the member. That relies on programFolder_ being declared before ustva_ in the
    // class.
    prompts_.programFolder = programFolder_;
    // Every booking import (also the DATEV import's) asks through these.
    static QtTransferDialogs transferDialogs;
    // The exchange layer receives a bare pointer, so the object is static and lives until the
    // program ends.
    exchange::InstallTransferDialogs(&transferDialogs);
}

// Defined here because the header only forward-declares UStVAProgram, and the unique_ptr needs the
// complete type to destroy it.
DataCompanyServices::~DataCompanyServices() = default;

void DataCompanyServices::RunUStVA(int variant)
{
    // Does nothing without an open company. The same *ustva_ object serves every run, so what it
    // holds carries over from one call to the next.
    if (!theGlobal.IsOpen()) return;
    InstallUStVAWindows();
    reports::RunUStVA(variant, *ustva_);
}

// Returns an empty string on success, otherwise a text naming what could not be bound. With no
// library path known and a missing export "Abc" that text is "libkorvax.so: Abc".
std::string DataCompanyServices::BindEngine()
{
    theKorvaxApi.Load();
    if (!theKorvaxApi.IsBound()) {
        std::string what = theKorvaxApi.LibraryPath().empty() ? std::string("libkorvax.so") : theKorvaxApi.LibraryPath();
        if (!theKorvaxApi.MissingExport().empty()) what += ": " + theKorvaxApi.MissingExport();
        return what;
    }
    // These calls go through the loaded library, so they must stay behind the IsBound check.
    theKorvaxApi.SetApplicationName("Zelvaro");
    theKorvaxApi.SetNumericTPoints(1, 1);
    theKorvaxApi.SetTryResolveDBReferencesLocal(1);
    return {};
}

void DataCompanyServices::UnbindEngine() { theKorvaxApi.Unload(); }

std::string DataCompanyServices::DataPath() { return GetDataPath(); }

void DataCompanyServices::ClearDataPath() { profile_.writeString("ZLV_MANDANT", "DATAPATH", ""); }

void DataCompanyServices::SetDataPath(const std::string& folder)
{
    profile_.writeString("ZLV_MANDANT", "DATAPATH", folder);
}

std::vector<std::string> DataCompanyServices::ListCompanies(const std::vector<std::string>& exclusions)
{
    std::vector<std::string> names;
    ::ListCompanies(names, exclusions);
    return names;
}

bool DataCompanyServices::IsCompanyLocked(const std::string& name, bool showGenericMessage)
{
    // The leading :: selects the free function; without it the member would call itself endlessly.
    return ::IsCompanyLocked(name, showGenericMessage);
}

void DataCompanyServices::SetCommandLineCompany(const std::string& name, bool unknown)
{
    ::CommandLineCompany = name;
    ::UnknownCommandLineCompany = unknown;
}

bool DataCompanyServices::OpenCompany(const std::string* name, bool chooserAllowed)
{
    // A null name stays a null pointer and so remains distinct from an empty name.
    return theGlobal.OpenCompany(name ? name->c_str() : nullptr, chooserAllowed, prompts_);
}

bool DataCompanyServices::IsOpen() { return theGlobal.IsOpen(); }

std::string DataCompanyServices::CompanyName() { return theGlobal.IsOpen() ? theGlobal.m_FirmenName : std::string{}; }

void DataCompanyServices::PrintReport(int type)
{
    // Created on the first call and then reused. It is installed before each run because
    // PrintBalanceSheet installs an instance of its own.
    static QtReportDialogs dialogs(profile_);
    reports::InstallReportDialogs(&dialogs);
    reports::PrintReport(type);
}

void DataCompanyServices::PrintBalanceSheet(int variant)
{
    static QtReportDialogs dialogs(profile_);
    reports::InstallReportDialogs(&dialogs);
    reports::PrintBalanceSheet(variant);
}

void DataCompanyServices::ExportDatev(int selection)
{
    // The three DATEV and audit commands each keep their own static dialogs object and install it
    // before they start, so none depends on which command ran earlier.
    static QtExchangeDialogs dialogs;
    exchange::InstallExchangeDialogs(&dialogs);
    exchange::ExportDATEV(selection);
}

void DataCompanyServices::ImportDatev()
{
    static QtExchangeDialogs dialogs;
    exchange::InstallExchangeDialogs(&dialogs);
    // The transfer completes the raw records in the batch (amounts count as
    // gross amounts).
    exchange::ImportDATEV([](const std::vector<int32_t>& ids) { exchange::TransferImportedBookings(ids, true); });
    // Refreshes the years and the first and last date of the shared booking period, since imported
    // bookings can lie outside the old range. This also runs when the import brought nothing in.
    CDateSelection& period = theGlobal.m_Buchungszeitraum;
    GetBuchungsjahre(2, period.m_Jahre, period.m_ErstesDatum, period.m_LetztesDatum, true);
}

void DataCompanyServices::ExportTaxAudit()
{
    static QtExchangeDialogs dialogs;
    exchange::InstallExchangeDialogs(&dialogs);
    exchange::ExportDatenBetriebspruefung(std::time(nullptr));
}

bool DataCompanyServices::IsIncomeSurplus() { return theGlobal.m_Einstellungen.IsUeberschussrechnung(); }

bool DataCompanyServices::StapelMode() { return theGlobal.m_StapelModus; }
void DataCompanyServices::SetStapelMode(bool stapel) { ::SetStapelModus(stapel); }
int DataCompanyServices::BucheStapel() { return theGlobal.BucheStapel(); }
int DataCompanyServices::DeleteStapel() { return theGlobal.DeleteStapel(); }

// Callers have to expect nullptr while no company is open.
KORVAX_DB DataCompanyServices::AccountsTable() { return IsOpen() ? theGlobal.GetKontenDB() : nullptr; }

// The merge library asks for the source or target in its own dialogs.
void DataCompanyServices::ImportBookings() { exchange::ImportBuchungen(); }

void DataCompanyServices::ExportBookings(int selection) { exchange::ExportBuchungen(selection); }

void DataCompanyServices::ImportStartupBookings()
{
    // With no company open the name is kept, so a call after a later opening can still import the
    // file.
    if (::CommandLineCompany.empty() || !theGlobal.IsOpen()) return;
    // Looked at once per program start.
    const std::string name = ::CommandLineCompany;
    ::CommandLineCompany.clear();
    // The name is already cleared at this point, so a file that can't be read isn't tried again by
    // the next call.
    const StartupImportResult read = ReadStartupBookingFile(name);
    if (read.ok && !read.ids.empty())
        exchange::ImportBuchungen(static_cast<int32_t>(read.ids.size()), read.ids.data());
}

void DataCompanyServices::AdviserExchange(bool send)
{
    // The prompts take a reference to the frame, so without a frame the exchange is skipped
    // silently.
    CMainFrame* frame = CMainFrame::Current();
    if (!frame) return;
    QtAdviserPrompts prompts(*frame);
    if (send) exchange::SendToAdviser(prompts);
    else exchange::ReceiveFromAdviser(prompts);
}

// An empty list means success. On failure it has exactly one entry, so callers should test the
// list and not the text; CloseCompany follows the same rule.
std::vector<std::string> DataCompanyServices::SaveAll()
{
    std::string failed;
    if (theGlobal.SaveAll(&failed)) return {};
    return {failed};
}

std::vector<std::string> DataCompanyServices::CloseCompany()
{
    std::string failed;
    if (theGlobal.CloseCompany(&failed)) return {};
    return {failed};
}

bool DataCompanyServices::DeleteCompanyFolder(const std::string& name) { return ::DeleteCompany(name); }

CompanySettings DataCompanyServices::ReadSettings()
{
    // Reads into the shared record first, so values changed only in memory are replaced by those
    // of the table.
    theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
    return SettingsFromRecord(theGlobal.m_Einstellungen);
}

bool DataCompanyServices::WriteSettings(const CompanySettings& settings)
{
    // Checked before the shared record is touched, so a refusal changes nothing.
    if (!theGlobal.m_dbEinstellungen) return false;
    // Chart, "Anderer" and the profit method stay as the company was made.
    SettingsToRecord(settings, theGlobal.m_Einstellungen, false);
    // The shared record was the base for the changes, so fields the settings don't cover are
    // written back with their present values.
    theGlobal.m_Einstellungen.Write(theGlobal.m_dbEinstellungen);
    return true;
}

// Drops the changed flag; the warnings are still shown by the prompts.
void DataCompanyServices::RebuildAssetBookings() { prompts_.RebuildAssetBookings(); }

void DataCompanyServices::ConfigurePassword(void* owner) { theGlobal.ConfigurePasswordAndCompression(owner); }

} // namespace zelvaro
