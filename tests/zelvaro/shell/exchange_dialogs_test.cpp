// The dialogs of the DATEV export and the tax-audit export, offscreen: the
// year dialog, the DATEV sheet's checks and what it writes back, and the
// exchange commands' states.
#include "shell_fakes.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/shell/commands.h"
#include "zelvaro/shell/controls/edits.h"
#include "zelvaro/shell/exchange_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace zelvaro {
namespace {

TEST(ExchangeDialogs, DatevFieldRanges)
{
    const struct {
        int field;
        const char* text;
        const char* problem;
    } cases[] = {
        {35, "1", ""},
        {35, "9999999", ""},
        {35, "0", "Geben Sie eine ganze Zahl zwischen 1 und 9999999 ein."},
        {35, "10000000", "Geben Sie eine ganze Zahl zwischen 1 und 9999999 ein."},
        {35, "", "Geben Sie eine ganze Zahl zwischen 1 und 9999999 ein."},
        {35, "-5", "Geben Sie eine ganze Zahl zwischen 1 und 9999999 ein."},
        {35, " 12 ", ""},
        {37, "99999", ""},
        {37, "100000", "Geben Sie eine ganze Zahl zwischen 1 und 99999 ein."},
        {39, "999", ""},
        {39, "1000", "Geben Sie eine ganze Zahl zwischen 1 und 999 ein."},
        {40, "999999", ""},
        {40, "1234567890123", "Geben Sie eine ganze Zahl zwischen 1 und 999999 ein."},
        {36, "Steuerber", ""},
        {36, "Steuerbera", "Geben Sie nicht mehr als 9 Zeichen ein."},
        {38, "", ""},
        {38, "XYZ", "Geben Sie nicht mehr als 2 Zeichen ein."},
    };
    for (const auto& c : cases) EXPECT_EQ(DatevFieldProblem(c.field, c.text), c.problem) << c.field << " " << c.text;
}

TEST(ExchangeDialogs, YearDialogOffersTheBookingYearsAndPresetsNone)
{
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
    period.m_Jahr = 2024;
    period.m_ShowAll = false;
    CDatevExportSheet sheet(settings, period);
    EXPECT_EQ(sheet.Edit(35)->text(), QStringLiteral("12345"));
    EXPECT_EQ(sheet.From()->text(), QStringLiteral("01.01.2024"));
    EXPECT_EQ(sheet.To()->text(), QStringLiteral("31.12.2024"));

    // A value outside its range keeps the sheet open and changes nothing.
    sheet.Edit(37)->setText(QStringLiteral("100000"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(ui.LastText(), "Geben Sie eine ganze Zahl zwischen 1 und 99999 ein.");
    EXPECT_EQ(settings[37], "7");

    sheet.Edit(37)->setText(QStringLiteral("042"));
    sheet.Edit(36)->setText(QStringLiteral("M\u00FCller"));
    sheet.From()->setText(QStringLiteral("01.03.2024"));
    sheet.To()->setText(QStringLiteral("31.03.2024"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(settings[35], "12345");
    EXPECT_EQ(settings[36], "M\xFCller");
    EXPECT_EQ(settings[37], "42");
    period.ComputeRange();
    EXPECT_EQ(zlv::FormatDateDMY(period.m_Start), "01.03.2024");
    EXPECT_EQ(zlv::FormatDateDMY(period.m_Ende), "31.03.2024");
}

TEST(ExchangeDialogs, CommandsNeedACompanyAndTheExchange)
{
    CommandContext context;
    for (int id : {cmd::ImportDatev, cmd::DatevExportJournal, cmd::DatevExportStapel, cmd::DatevExportBeide,
                   cmd::DatenBetriebspruefung}) {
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
