// The dialogs of the DATEV export and the tax-audit export, offscreen: the
// year dialog, the DATEV sheet's checks and what it writes back, and the
// exchange commands' states.
#include "shell_fakes.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/shell/commands.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/shell/exchange_dialogs.h"
#include "zelvaro/widgets/period_dialogs.h"
#include "zelvaro/shell/settings_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace zelvaro {
namespace {

// Checks the exchange dialogs and command states on plain objects built inside each test, with a
// scripted interface catching the messages. The DATEV sheet works on the settings and period it is
// given: a refused accept must leave the settings alone, and a successful one writes to both.
// Command states depend only on the context passed in.
TEST(ExchangeDialogs, YearDialogOffersTheBookingYearsAndPresetsNone)
{
    // The years are passed out of order to show that the list sorts them, 2023 first and 2025
    // last. Typing 2022 afterwards shows that a year outside the list is accepted as text.
    CJahresAuswahl dialog({2025, 2023, 2024});
    ASSERT_EQ(dialog.Combo()->count(), 3);
    EXPECT_EQ(dialog.Combo()->itemText(0), QStringLiteral("2023"));
    EXPECT_EQ(dialog.Combo()->itemText(2), QStringLiteral("2025"));
    EXPECT_TRUE(dialog.Combo()->isEditable());
    EXPECT_TRUE(dialog.Combo()->currentText().isEmpty());
    dialog.Combo()->setEditText(QStringLiteral("2022"));
    dialog.accept();
    EXPECT_EQ(dialog.text, "2022");
}

TEST(ExchangeDialogs, DatevSheetChecksAndWritesBack)
{
    test::ScriptedUi ui;
    CEinstellungen settings;
    settings[35] = "0012345";
    settings[36] = "Berater";
    settings[37] = "7";
    settings[38] = "XY";
    settings[39] = "1";
    settings[40] = "3";
    CDateSelection period;
    // The sheet writes into these two objects on accept, so they must outlive it.
    CDatevExportSheet sheet(settings, 0, period);
    EXPECT_EQ(sheet.Tabs()->count(), 2);
    EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("DATEV-Einstellungen"));
    EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("Auswertungszeitraum festlegen"));
    // Numbers are shown through their integer value.
    EXPECT_EQ(sheet.Datev()->Edit(1003)->text(), QStringLiteral("12345"));

    // A value outside its range keeps the sheet open on its page and
    // changes nothing.
    sheet.Tabs()->setCurrentIndex(1);
    sheet.Datev()->Edit(1005)->setText(QStringLiteral("100000"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
    EXPECT_EQ(ui.LastText(), "Geben Sie eine ganze Zahl zwischen 1 und 99999 ein.");
    EXPECT_EQ(settings[37], "7");

    // Numbers are written back through their integer value, so "042" is stored as "42" and the
    // untouched "0012345" as "12345". The umlaut in the name is stored as a single byte.
    sheet.Datev()->Edit(1005)->setText(QStringLiteral("042"));
    sheet.Datev()->Edit(1004)->setText(QStringLiteral("M\u00FCller"));
    sheet.Period()->Radio(PeriodChoice::Range)->setChecked(true);
    sheet.Period()->From()->setText(QStringLiteral("01.03.2024"));
    sheet.Period()->To()->setText(QStringLiteral("31.03.2024"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(settings[35], "12345");
    EXPECT_EQ(settings[36], "M\xFCller");
    EXPECT_EQ(settings[37], "42");
    // The start and end are read only after ComputeRange has worked them out from the selection
    // the sheet wrote.
    period.ComputeRange();
    EXPECT_EQ(zlv::FormatDateDMY(period.m_Start), "01.03.2024");
    EXPECT_EQ(zlv::FormatDateDMY(period.m_Ende), "31.03.2024");
}

TEST(ExchangeDialogs, CommandsNeedACompanyAndTheExchange)
{
    CommandContext context;
    for (int id : {cmd::ImportDatev, cmd::DatevExportJournal, cmd::DatevExportStapel, cmd::DatevExportBeide,
                   cmd::DatenBetriebspruefung}) {
        // Each command is tried with only a company, with both conditions, and with only the
        // exchange. Just the middle case may enable it, so neither condition is enough alone.
        context.companyOpen = true;
        context.exchangeBuilt = false;
        EXPECT_FALSE(StateOfCommand(id, context).enabled) << id;
        context.exchangeBuilt = true;
        EXPECT_TRUE(StateOfCommand(id, context).enabled) << id;
        context.companyOpen = false;
        EXPECT_FALSE(StateOfCommand(id, context).enabled) << id;
    }
}

} // namespace
} // namespace zelvaro
