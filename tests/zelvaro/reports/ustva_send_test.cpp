// The submission: the calls the program makes of the transfer module for
// set-up, preview and send, the send counter, the send dialog's rules over
// an injected timer tick, and the whole run over a company.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "report_fixture.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/elster/fake_module.h"
#include "zelvaro/elster/module_calls.h"
#include "zelvaro/elster/offline_module.h"
#include "zelvaro/reports/ustva_run.h"

namespace zelvaro::reports {
namespace {

using Calls = std::vector<std::string>;

class Messages : public zlv::HeadlessUiServices {
public:
    std::vector<std::string> shown;
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                  void*) override
    {
        shown.emplace_back(text);
        return zlv::MessageAnswer::Ok;
    }
};

UStVAAngaben Texts()
{
    UStVAAngaben t;
    t.firma = "Muster GmbH";
    t.strasse = "Am Markt 1";
    t.plzOrt = "12345 Berlin";
    t.steuernummer = "12/345/67890";
    t.finanzamtNummer = "1112";
    t.ersterMonat = t.letzterMonat = "3";
    t.jahr = "2024";
    return t;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SendTest : public testing::Test {
protected:
    void SetUp() override
    {
        zlv::installUiServices(&ui);
        elster::InstallModule(&fake);
        folder = zlv::makeTempFolder("zlv-send-");
        fake.texts["ConvertTaxNumber"] = "1112034567890";
        zlv::ProfileStore profile;
        profile.deleteValue("STADUEV.UST", "Application");
        profile.deleteValue("Data", "Testmode");
        profile.deleteValue("Data", "ElsterMessage");
        data = std::make_unique<COrgData>(folder + "set");
        ASSERT_TRUE(data->Prepare(false, Texts(), {{"81", "83"}, {"100", "19,00"}}));
        fake.calls.clear();
    }
    void TearDown() override
    {
        data.reset();
        elster::InstallModule(nullptr);
        zlv::installUiServices(nullptr);
        zlv::removeTree(folder);
    }

    Messages ui;
    zlvtest::FakeTransferModule fake;
    std::string folder;
    std::unique_ptr<COrgData> data;
};

TEST_F(SendTest, SetUpPreviewSendAndCounterInOrder)
{
    {
        CSendData sender(*data);
        sender.connected = [] { return true; };
        ASSERT_TRUE(sender.InitTelemodul(false));
        ASSERT_TRUE(sender.Vorschau());
        ASSERT_TRUE(sender.Senden());
    }
    EXPECT_EQ(fake.calls, (Calls{"Init 0 0", "Shutdown", "SetBuffers 30 30", "SetOption 4 1", "SetOption 8 0", "Check",
                                 "Com 8 1", "Com 9 1", "Shutdown"}));
    EXPECT_TRUE(ui.shown.empty());
    // The next data set carries the raised counter.
    EXPECT_EQ(zlv::ProfileStore().readInt("STADUEV.UST", "Application", 1), 2);
    EXPECT_EQ(data->DataSetBytes().substr(262, 4), "0002");

    // Test mode and "ElsterMessage" off change the set-up calls.
    fake.calls.clear();
    zlv::ProfileStore().writeInt("Data", "ElsterMessage", 0);
    CSendData sender(*data);
    EXPECT_TRUE(sender.InitTelemodul(true));
    EXPECT_EQ(fake.calls, (Calls{"Init 1 2", "Shutdown", "SetBuffers 30 30", "SetOption 4 1", "SetOption 8 1", "Check"}));
    EXPECT_EQ(fake.checkedHeader.substr(256, 9), "000000000");   // the data set keeps its own test flag
}

TEST_F(SendTest, FailuresOfTheModule)
{
    CSendData sender(*data);
    sender.programFolder = folder;
    // The set-up failure is told unless the module's log is there; it goes on.
    fake.results["Init"] = 3;
    EXPECT_TRUE(sender.InitTelemodul(false));
    EXPECT_EQ(ui.shown, Calls{"Das \xDC" "berpr\xFC" "fen der Datenbank ist fehlgeschlagen."});
    std::ofstream(folder + "tmcalls.log") << "log";
    ui.shown.clear();
    EXPECT_TRUE(sender.InitTelemodul(false));
    EXPECT_TRUE(ui.shown.empty());

    // A refused check shows the answer and the code's text.
    fake.results["Check"] = 7;
    fake.texts["Check"] = "Kennzahl 81 fehlt in der Anmeldung";
    fake.texts["ErrorText"] = "Fehler 7: Plausibilit\xE4tspr\xFC" "fung";
    EXPECT_FALSE(sender.InitTelemodul(false));
    EXPECT_EQ(ui.shown, (Calls{"Kennzahl 81 fehlt in der Anmeldung", "Fehler 7: Plausibilit\xE4tspr\xFC" "fung"}));

    // Without a connection that the user confirms nothing is sent.
    fake.calls.clear();
    sender.connected = [] { return false; };
    EXPECT_FALSE(sender.Senden());
    EXPECT_EQ(fake.calls, Calls{});
    sender.confirmConnection = [] { return true; };
    fake.results["Com 9"] = 4;
    EXPECT_FALSE(sender.Senden());
    EXPECT_EQ(fake.calls, (Calls{"Com 9 1", "ErrorText 4"}));
    EXPECT_EQ(zlv::ProfileStore().readInt("STADUEV.UST", "Application", 1), 1);
    // A module that does not transmit needs no connection.
    fake.transmits = false;
    fake.results["Com 9"] = 0;
    sender.confirmConnection = [] { return false; };
    EXPECT_TRUE(sender.Senden());
}

TEST_F(SendTest, DialogRulesWithInjectedTicks)
{
    CSendData sender(*data);
    SendDialogLogic logic(sender, *data, true);
    EXPECT_EQ(logic.SendCaption(), "2. USt-VA versenden");
    EXPECT_FALSE(logic.SendEnabled());
    EXPECT_FALSE(logic.TimerRunning());

    // A preview window already open: only a beep.
    EXPECT_TRUE(logic.OnVorschau(true));
    EXPECT_EQ(fake.calls, Calls{});
    EXPECT_FALSE(logic.OnVorschau(false));
    EXPECT_TRUE(logic.SendEnabled());
    EXPECT_TRUE(logic.TimerRunning());

    // The module's window is taken over and the dialog hides while it is open.
    TickAction a = logic.OnTick(kModulePreviewTitle, true);
    EXPECT_TRUE(a.retitle && a.hideDialog && !a.stopTimer);
    a = logic.OnTick(kSendPreviewTitle, false);
    EXPECT_TRUE(!a.retitle && a.hideDialog);
    // Closed: the dialog comes back and the timer stops.
    a = logic.OnTick("", false);
    EXPECT_TRUE(a.showDialog && a.stopTimer);
    EXPECT_FALSE(logic.TimerRunning());

    // A check box needs a new preview; the Kennzahl is set and checked again.
    EXPECT_TRUE(logic.OnCheckBox(102, true));
    EXPECT_FALSE(logic.SendEnabled());
    EXPECT_EQ(data->Kennzahlen().back(), (std::pair<std::string, std::string>{"10", "1"}));
    fake.results["Check"] = 2;
    EXPECT_FALSE(logic.OnCheckBox(104, true));
    EXPECT_EQ(ui.shown.back(), "Unbekannter Fehler Sendemodul wird abgebrochen.");
    fake.results["Check"] = 0;

    // A failed preview still runs the timer, which stops after 100 idle ticks.
    ui.shown.clear();
    fake.results["Com 8"] = 1;
    EXPECT_FALSE(logic.OnVorschau(false));
    EXPECT_EQ(ui.shown.back(), "Vorschau der Steuerdaten gescheitert.");
    EXPECT_FALSE(logic.SendEnabled());
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(logic.OnTick("", true).stopTimer) << i;
    EXPECT_TRUE(logic.OnTick("", true).stopTimer);
    EXPECT_EQ(logic.Ticks(), 0);

    // Sending tells what happened.
    ui.shown.clear();
    sender.connected = [] { return true; };
    logic.OnSenden();
    EXPECT_EQ(ui.shown, Calls{"Ihre USt-VA Daten wurden versandt."});
    fake.results["Com 9"] = 4;
    ui.shown.clear();
    logic.OnSenden();
    EXPECT_EQ(ui.shown.back(), "Senden der Steuerdaten gescheitert.");
}

TEST_F(SendTest, CaptionSaysTestSendWheneverNothingIsTransmitted)
{
    CSendData sender(*data);
    EXPECT_EQ(SendDialogLogic(sender, *data, false).SendCaption(), "2. USt-VA SENDETEST");
    zlv::ProfileStore().writeInt("Data", "Testmode", 1);
    EXPECT_EQ(SendDialogLogic(sender, *data, true).SendCaption(), "2. USt-VA SENDETEST");

    // A module that does not transmit: its answer is shown, not "versandt".
    fake.transmits = false;
    fake.texts["Com 9"] = "Es wurden keine Daten an das Finanzamt \xFC" "bertragen.";
    SendDialogLogic logic(sender, *data, false);
    logic.OnSenden();
    EXPECT_EQ(ui.shown, Calls{"Es wurden keine Daten an das Finanzamt \xFC" "bertragen."});
}

// --- The run over a company ------------------------------------------------------------

class ScriptedDialogs : public UStVADialogs {
public:
    UStVAChoice answer;
    bool ok = true;
    std::vector<UStVAChoice> asked;
    std::function<void(SendDialogLogic&)> send;
    int closed = 0;
    bool ChoosePeriod(UStVAChoice& choice) override
    {
        asked.push_back(choice);
        if (ok) choice = answer;
        return ok;
    }
    void RunSendDialog(SendDialogLogic& logic) override
    {
        if (send) send(logic);
    }
    void ClosePreviewWindow() override { ++closed; }
};

class UStVARunTest : public zlvtest::ReportCompanyTest {
protected:
    void SetUp() override
    {
        zlvtest::ReportCompanyTest::SetUp();
        zlv::installUiServices(&messages);
        InstallUStVADialogs(&dialogs);
        ResetUStVAChoice();
        CEinstellungen& s = theGlobal.m_Einstellungen;
        s[CEinstellungen::NAME] = "Muster GmbH";
        s[CEinstellungen::NAME2] = "Inh. Anna Muster";
        s[CEinstellungen::STRASSE] = "Am Markt 1";
        s[CEinstellungen::PLZ] = "12345";
        s[CEinstellungen::ORT] = "Berlin";
        s[CEinstellungen::WIRTSCHAFTSJAHR] = "2024";
        s[26] = "12/345/67890";
        s[25] = "1112";
        s[17] = "Finanzamt Mitte";
        s.Write(theGlobal.m_dbEinstellungen);
        program = std::make_unique<UStVAProgram>(data, data + "ustva-set");
    }
    void TearDown() override
    {
        program.reset();
        InstallUStVADialogs(nullptr);
        elster::InstallModule(nullptr);
        zlvtest::ReportCompanyTest::TearDown();
    }
    Messages messages;
    ScriptedDialogs dialogs;
    zlvtest::FakeTransferModule fake;
    std::unique_ptr<UStVAProgram> program;
};

TEST_F(UStVARunTest, MonthThroughTheOfflineModule)
{
    Write({"10.3.2024", 1200, 8400, 11900, 19});
    Write({"12.3.2024", 4930, 1200, 5950, 19, true});
    dialogs.answer = {0, 2, 0, "2024"};
    dialogs.send = [this](SendDialogLogic& logic) {
        EXPECT_EQ(logic.SendCaption(), "2. USt-VA SENDETEST");
        logic.OnVorschau(false);   // no preview window installed headless
        EXPECT_EQ(messages.shown.back(), "Vorschau der Steuerdaten gescheitert.");
        logic.OnSenden();
    };
    ASSERT_TRUE(RunUStVA(2, *program));
    // The dialog was preset with the business year and the remembered choice.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].year, "2024");
    EXPECT_EQ(dialogs.asked[0].kind, 1);
    EXPECT_EQ(Read(theGlobal.m_FirmenPath + "UStVA.txt"), "66\t-->\t9,50\r\n81\t-->\t100\r\n83\t-->\t9,50\r\n");
    // "Sent" into the company's outbox, and the user was told so.
    EXPECT_NE(messages.shown.back().find("Es wurden keine Daten an das Finanzamt \xFC" "bertragen"), std::string::npos);
    EXPECT_NE(messages.shown.back().find(zlv::engineName(UStVAOutboxFolder())), std::string::npos);
    EXPECT_EQ(dialogs.closed, 1);

    // The two name lines are one name with a blank between them.
    EXPECT_NE(program->data.DataSetBytes().find("Muster GmbH Inh. Anna Muster"), std::string::npos);

    // The next run starts with this choice.
    dialogs.ok = false;
    EXPECT_FALSE(RunUStVA(2, *program));
    EXPECT_EQ(dialogs.asked[1].kind, 0);
    EXPECT_EQ(dialogs.asked[1].month, 2);
}

TEST_F(UStVARunTest, ThePeriodDialogStartsFromTheToolPanesMonthOrQuarter)
{
    dialogs.ok = false;
    CDateSelection& pane = theGlobal.m_Buchungszeitraum;
    const struct {
        const char* what;
        int year, quarter, month;
        int kind, askedQuarter, askedMonth;
        const char* askedYear;
    } cases[] = {
        {"a month", 2025, -1, 5, 0, 1, 4, "2025"},
        {"a quarter", 2023, 3, -1, 1, 2, -1, "2023"},
        {"a year alone keeps the remembered choice", 2023, -1, -1, 1, 0, -1, "2024"},
        {"all bookings keep it as well", -1, -1, -1, 1, 0, -1, "2024"},
    };
    for (const auto& c : cases) {
        pane.m_Jahr = c.year;
        pane.m_Quartal = c.quarter;
        pane.m_Monat = c.month;
        pane.m_ShowAll = c.year < 0;
        dialogs.asked.clear();
        EXPECT_FALSE(RunUStVA(0, *program));
        ASSERT_EQ(dialogs.asked.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.asked[0].kind, c.kind) << c.what;
        EXPECT_EQ(dialogs.asked[0].quarter, c.askedQuarter) << c.what;
        if (c.kind == 0) {
            EXPECT_EQ(dialogs.asked[0].month, c.askedMonth) << c.what;
        }
        EXPECT_EQ(dialogs.asked[0].year, c.askedYear) << c.what;
    }
}

TEST_F(UStVARunTest, RefusedRunsAndTheCallsOfAQuarter)
{
    // The fixture's fake outlives the program, whose send data shuts the
    // module down when it goes.
    elster::InstallModule(&fake);
    fake.texts["ConvertTaxNumber"] = "1112034567890";
    struct Case {
        UStVAChoice choice;
        const char* message;
    } cases[] = {
        {{0, -1, 0, "2024"}, "Ung\xFCltige Monatsauswahl!"},
        {{2, 0, 0, "2024"}, "Die Umsatzsteuervoranmeldung wird f\xFCr einen Monat oder ein Quartal abgegeben."},
        {{1, 0, 0, "224"}, "Bitte geben Sie das Jahr vierstellig ein, z.B. 2024."},
    };
    for (const Case& c : cases) {
        dialogs.answer = c.choice;
        messages.shown.clear();
        EXPECT_FALSE(RunUStVA(0, *program));
        EXPECT_EQ(messages.shown, Calls{c.message});
    }
    // Nothing reached the module but the end of each run's sender.
    EXPECT_EQ(fake.calls, (Calls{"Shutdown", "Shutdown", "Shutdown"}));

    dialogs.answer = {1, 0, 0, "2024"};
    fake.results["Check"] = 9;
    messages.shown.clear();
    EXPECT_FALSE(RunUStVA(0, *program));
    EXPECT_EQ(messages.shown.back(), "Fehler beim Initialisieren der UStVA-Daten.");
    fake.results["Check"] = 0;
    fake.calls.clear();
    ASSERT_TRUE(RunUStVA(0, *program));
    EXPECT_EQ(fake.calls, (Calls{"ConvertTaxNumber 12/345/67890 1112", "CheckElsterNumber 1112034567890",
                                 "TaxOffice 1112", "Init 0 0", "Shutdown", "SetBuffers 30 30", "SetOption 4 1",
                                 "SetOption 8 0", "Check", "Shutdown"}));
    EXPECT_EQ(fake.checkedHeader.substr(5, 4), "11  ");
    EXPECT_EQ(Read(fake.checkedPath).substr(998 + 24, 4), "2441");

    fake.results["ConvertTaxNumber"] = 1;
    messages.shown.clear();
    EXPECT_FALSE(RunUStVA(0, *program));
    EXPECT_EQ(messages.shown.back(), "Fehler beim Auswerten der Daten.");
}

} // namespace
} // namespace zelvaro::reports
