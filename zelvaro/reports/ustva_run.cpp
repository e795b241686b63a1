/*
 * Takes one return from the choice of a period to the send dialog. The bookings of the period
 * become Kennzahl lines in the global g_EAListe, then a value list, then the data set held by the
 * UStVAProgram; a step that fails or is cancelled ends the run before the send dialog. User
 * interaction goes through one installed dialogs object, which can be exchanged at any time
 * between runs. The last period choice is kept in a function static and so outlives both the run
 * and the open company.
 */
#include "zelvaro/reports/ustva_run.h"

#include "platform/profile_store.h"
#include "zelvaro/base/number_text.h"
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
// Never null, as InstallUStVADialogs puts the default back for a null pointer; callers use it
// without a test.
UStVADialogs* installedDialogs = &defaultDialogs;

// The choice of the last run, for every company of this program run.
UStVAChoice& Remembered()
{
    // A quarter, with January and the first quarter preset, so both indexes are valid from the
    // start, unlike the -1 defaults of UStVAChoice.
    static UStVAChoice choice{1, 0, 0, {}};
    return choice;
}

// The tool pane's month or quarter (and its year) is the period the user
// is looking at; with neither the choice of the last run stays.
void StartFromToolPane(UStVAChoice& choice, const CDateSelection& pane)
{
    // A month wins over a quarter. Pane month 5 gives month index 4 and quarter index (5 - 1) / 3
    // = 1, the quarter that contains it.
    if (pane.m_Monat >= 1 && pane.m_Monat <= 12) {
        choice.kind = 0;
        choice.month = pane.m_Monat - 1;
        choice.quarter = (pane.m_Monat - 1) / 3;
    } else if (pane.m_Quartal >= 1 && pane.m_Quartal <= 4) {
        choice.kind = 1;
        choice.quarter = pane.m_Quartal - 1;
    } else {
        return;
    }
    // Without a year in the pane, the fiscal year that RunUStVA put in before stays.
    if (pane.m_Jahr > 0) choice.year = std::to_string(pane.m_Jahr);
}

// The company's name lines as one name: "Muster GmbH" and "Inh. A. Muster"
// become "Muster GmbH Inh. A. Muster".
std::string CompanyName(const CEinstellungen& settings)
{
    const std::string first = TrimChar(settings[CEinstellungen::NAME], 0, ' ');
    const std::string second = TrimChar(settings[CEinstellungen::NAME2], 0, ' ');
    // With one line empty the sum is just the other one, without a stray blank.
    if (first.empty() || second.empty()) return first + second;
    return first + " " + second;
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

// The object is not owned: it must outlive its use here, or be replaced by null first.
void InstallUStVADialogs(UStVADialogs* dialogs) { installedDialogs = dialogs ? dialogs : &defaultDialogs; }

void ResetUStVAChoice() { Remembered() = UStVAChoice{1, 0, 0, {}}; }

UStVAProgram::UStVAProgram(std::string folder, std::string dataSetFolder)
    : data(std::move(dataSetFolder)), sender(data), programFolder(std::move(folder))
{
    sender.programFolder = programFolder;
    // The pointer is read when the question comes up, so dialogs installed after this constructor
    // are used too.
    sender.confirmConnection = [] { return installedDialogs->ConfirmConnection(); };
}

std::string UStVAOutboxFolder() { return SystemPath(theGlobal.m_FirmenPath + "ELSTER-Ausgang"); }

bool RunUStVA(int variant, UStVAProgram& program)
{
    // The profile's test mode is read and then not used: every run works
    // with test mode off.
    bool testMode = zlv::ProfileStore().readInt("Data", "ElsterTestmode", 0) != 0;
    testMode = false;

    // A sender for this run's module start only. The send dialog gets program.sender, and both
    // work on the same program.data.
    CSendData run(program.data);
    run.programFolder = program.programFolder;
    run.confirmConnection = program.sender.confirmConnection;
    CEinstellungen& settings = theGlobal.m_Einstellungen;
    settings.Read(theGlobal.m_dbEinstellungen);

    UStVAChoice choice = Remembered();
    // The year is set from the settings on each run, before the tool pane may override it.
    choice.year = std::to_string(settings.GetWirtschaftsjahr());
    StartFromToolPane(choice, theGlobal.m_Buchungszeitraum);
    if (!installedDialogs->ChoosePeriod(choice)) return false;
    // Stored only after the dialog is confirmed, so cancelling keeps the earlier choice. The year
    // is left out because each run sets it anew.
    Remembered().kind = choice.kind;
    Remembered().month = choice.month;
    Remembered().quarter = choice.quarter;

    UStVAPeriod period;
    std::string message;
    if (!UStVAPeriodOf(choice, period, message)) {
        Message(message);
        return false;
    }
    // The result arrives in g_EAListe, which the next line reads, so nothing that refills that
    // list may come between them.
    BerechneUStVAKennzahlen(period.from, period.to, variant);
    const KennzahlWerte values = BuildKennzahlWerte(g_EAListe);

    UStVAAngaben texts;
    texts.firma = CompanyName(settings);
    texts.strasse = settings[CEinstellungen::STRASSE];
    // Exactly one blank: SplitPostcode skips a single character between postcode and town.
    texts.plzOrt = settings[CEinstellungen::PLZ] + " " + settings[CEinstellungen::ORT];
    texts.telefon = settings[CEinstellungen::TELEFON];
    texts.steuernummer = settings[FINANZAMT_STEUERNUMMER];
    texts.finanzamtName = settings[FINANZAMT_NAME];
    texts.finanzamtStrasse = settings[FINANZAMT_STRASSE];
    texts.finanzamtOrt = settings[FINANZAMT_ORT];
    texts.bundesland = settings[FINANZAMT_BUNDESLAND];
    texts.finanzamtNummer = settings[FINANZAMT_NUMMER];
    // Plain numbers without a leading zero; "4" and "6" become the period code "42" in the data
    // set.
    texts.ersterMonat = std::to_string(period.firstMonth);
    texts.letzterMonat = std::to_string(period.lastMonth);
    texts.jahr = period.year;
    // Prepare shows the particular reason itself; the message here follows as the general one.
    if (!program.data.Prepare(testMode, texts, values)) {
        Message("Fehler beim Auswerten der Daten.");
        return false;
    }
    // The dump's result is not looked at, so the return goes on without the text file.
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
    // True says that the send dialog was run, not that anything was sent.
    return true;
}

} // namespace zelvaro::reports
