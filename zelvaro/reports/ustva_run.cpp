#include "zelvaro/reports/ustva_run.h"

#include "platform/profile_store.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/elster/module_calls.h"
#include "zelvaro/elster/offline_module.h"

namespace zelvaro::reports {

namespace {

// Tax office fields of the settings record.
enum { FINANZAMT_NAME = 17, FINANZAMT_STRASSE = 18, FINANZAMT_ORT = 20, FINANZAMT_BUNDESLAND = 21,
       FINANZAMT_NUMMER = 25, FINANZAMT_STEUERNUMMER = 26 };

UStVADialogs defaultDialogs;
UStVADialogs* installedDialogs = &defaultDialogs;

// The choice of the last run, for every company of this program run.
UStVAChoice& Remembered()
{
    static UStVAChoice choice{1, 0, 0, {}};
    return choice;
}

void Message(const std::string& text)
{
    ShowMessageBox(nullptr, text.c_str(), "Zelvaro", MessageStyle::IconError);
}

} // namespace

bool UStVADialogs::ChoosePeriod(UStVAChoice&) { return false; }
void UStVADialogs::RunSendDialog(SendDialogLogic&) {}
void UStVADialogs::ClosePreviewWindow() {}
bool UStVADialogs::ConfirmConnection() { return false; }

void InstallUStVADialogs(UStVADialogs* dialogs) { installedDialogs = dialogs ? dialogs : &defaultDialogs; }

void ResetUStVAChoice() { Remembered() = UStVAChoice{1, 0, 0, {}}; }

UStVAProgram::UStVAProgram(std::string folder, std::string dataSetFolder)
    : data(std::move(dataSetFolder)), sender(data), programFolder(std::move(folder))
{
    sender.programFolder = programFolder;
    sender.confirmConnection = [] { return installedDialogs->ConfirmConnection(); };
}

std::string UStVAOutboxFolder() { return SystemPath(theGlobal.m_FirmenPath + "ELSTER-Ausgang"); }

bool RunUStVA(int variant, UStVAProgram& program)
{
    // The profile's test mode is read and then not used: every run works
    // with test mode off.
    bool testMode = zlv::ProfileStore().readInt("Data", "ElsterTestmode", 0) != 0;
    testMode = false;

    CSendData run(program.data);
    run.programFolder = program.programFolder;
    run.confirmConnection = program.sender.confirmConnection;
    CEinstellungen& settings = theGlobal.m_Einstellungen;
    settings.Read(theGlobal.m_dbEinstellungen);

    UStVAChoice choice = Remembered();
    choice.year = std::to_string(settings.GetWirtschaftsjahr());
    if (!installedDialogs->ChoosePeriod(choice)) return false;
    Remembered().kind = choice.kind;
    Remembered().month = choice.month;
    Remembered().quarter = choice.quarter;

    UStVAPeriod period;
    std::string message;
    if (!UStVAPeriodOf(choice, period, message)) {
        Message(message);
        return false;
    }
    BerechneUStVAKennzahlen(period.from, period.to, variant);
    const KennzahlWerte values = BuildKennzahlWerte(g_EAListe);

    UStVAAngaben texts;
    texts.firma = settings[CEinstellungen::NAME] + settings[CEinstellungen::NAME2];
    texts.strasse = settings[CEinstellungen::STRASSE];
    texts.plzOrt = settings[CEinstellungen::PLZ] + " " + settings[CEinstellungen::ORT];
    texts.telefon = settings[CEinstellungen::TELEFON];
    texts.steuernummer = settings[FINANZAMT_STEUERNUMMER];
    texts.finanzamtName = settings[FINANZAMT_NAME];
    texts.finanzamtStrasse = settings[FINANZAMT_STRASSE];
    texts.finanzamtOrt = settings[FINANZAMT_ORT];
    texts.bundesland = settings[FINANZAMT_BUNDESLAND];
    texts.finanzamtNummer = settings[FINANZAMT_NUMMER];
    texts.ersterMonat = std::to_string(period.firstMonth);
    texts.letzterMonat = std::to_string(period.lastMonth);
    texts.jahr = period.year;
    if (!program.data.Prepare(testMode, texts, values)) {
        Message("Fehler beim Auswerten der Daten.");
        return false;
    }
    WriteUStVAText(SystemPath(theGlobal.m_FirmenPath + "UStVA.txt"), values);

    // The offline module keeps what it "sends" with the company.
    if (auto* offline = dynamic_cast<elster::OfflineModule*>(&elster::InstalledModule()))
        offline->SetOutboxFolder(UStVAOutboxFolder());
    if (!run.InitTelemodul(testMode)) {
        Message("Fehler beim Initialisieren der UStVA-Daten.");
        return false;
    }
    SendDialogLogic logic(program.sender, program.data, elster::InstalledModule().Transmits());
    installedDialogs->RunSendDialog(logic);
    installedDialogs->ClosePreviewWindow();
    return true;
}

} // namespace zelvaro::reports
