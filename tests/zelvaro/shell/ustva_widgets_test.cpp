// The windows of the advance VAT return, offscreen: the period dialog, the
// send dialog over a scripted module with its watch timer driven tick by
// tick, and the offline module's preview window.
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "zelvaro/elster/fake_module.h"
#include "zelvaro/elster/module_calls.h"
#include "zelvaro/elster/offline_module.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/forms/reports/ustva_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace zelvaro {
namespace {

// The binary's environment (widgets_test.cpp) made the application.
void App() { ASSERT_NE(qApp, nullptr); }

// Records each message box text and answers Ok at once, so a dialog that reports something inside
// exec() does not block the test.
class Quiet : public zlv::HeadlessUiServices {
public:
    std::vector<std::string> shown;
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                  void*) override
    {
        shown.emplace_back(text);
        return zlv::MessageAnswer::Ok;
    }
};

TEST(UStVAWindows, PeriodDialogShowsAndReadsTheChoice)
{
    App();
    CZeitBereichDialog dialog;
    // Read back below as kind, month, quarter and year. Month and quarter count from 0: month 4 is
    // "Mai" and quarter 2 is the third entry of its box.
    dialog.choice = {1, 4, 2, "2024"};
    // exec() blocks, so the checks are queued first and run inside its event loop, when the dialog
    // has already filled its controls from choice.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.QuarterButton()->isChecked());
        EXPECT_EQ(dialog.QuarterBox()->currentIndex(), 2);
        EXPECT_EQ(dialog.MonthBox()->currentText(), ToQ("Mai"));
        EXPECT_EQ(dialog.YearEdit()->text(), QStringLiteral("2024"));
        dialog.MonthButton()->setChecked(true);
        dialog.MonthBox()->setCurrentIndex(1);
        dialog.YearEdit()->setText(QStringLiteral("2025"));
        dialog.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice.kind, 0);
    EXPECT_EQ(dialog.choice.month, 1);
    // Switching to a month leaves the quarter as it came in: only the kind, the month and the year
    // were touched.
    EXPECT_EQ(dialog.choice.quarter, 2);
    EXPECT_EQ(dialog.choice.year, "2025");
}

class SendDialogTest : public testing::Test {
protected:
    // The services and the module are installed before any object that may call them is built, and
    // the sender comes last because it is built from *data.
    void SetUp() override
    {
        App();
        zlv::installUiServices(&ui);
        elster::InstallModule(&fake);
        folder = zlv::makeTempFolder("zlv-senddlg-");
        fake.texts["ConvertTaxNumber"] = "1112034567890";
        data = std::make_unique<reports::COrgData>(folder + "set");
        reports::UStVAAngaben t;
        t.firma = "Muster GmbH";
        t.plzOrt = "12345 Berlin";
        t.steuernummer = "12/345/67890";
        t.finanzamtNummer = "1112";
        // First and last month are the same, so the return covers month 3 alone.
        t.ersterMonat = t.letzterMonat = "3";
        t.jahr = "2024";
        // A fatal failure here ends SetUp with sender still empty. Googletest then skips the test
        // body but still runs TearDown, where resetting an empty pointer does no harm.
        ASSERT_TRUE(data->Prepare(false, t, {{"83"}, {"0,00"}}));
        sender = std::make_unique<reports::CSendData>(*data);
        // The module's preview: a window of the module's title.
        elster::OfflineModule::InstallPreview(nullptr);
    }
    // Undoes SetUp backwards: the sender goes before the data it was built from, the installed
    // pointers are cleared before the members ui and fake die, and the folder is removed once data
    // no longer uses it.
    void TearDown() override
    {
        sender.reset();
        data.reset();
        elster::InstallModule(nullptr);
        zlv::installUiServices(nullptr);
        zlv::removeTree(folder);
    }
    Quiet ui;
    zlvtest::FakeTransferModule fake;
    std::string folder;
    std::unique_ptr<reports::COrgData> data;
    std::unique_ptr<reports::CSendData> sender;
};

TEST_F(SendDialogTest, EnableRulesAndTheWatchTimer)
{
    // The false here and in the dialog's constructor selects the test transmission, seen in the
    // button's caption "SENDETEST"; the next test passes true and gets "versenden".
    reports::SendDialogLogic logic(*sender, *data, false);
    CTmezbDlg dialog(logic, false);
    dialog.show();
    EXPECT_EQ(dialog.SendButton()->text(), QStringLiteral("2. USt-VA SENDETEST"));
    EXPECT_FALSE(dialog.SendButton()->isEnabled());
    EXPECT_FALSE(dialog.Timer().isActive());

    dialog.OnVorschau();
    EXPECT_TRUE(dialog.SendButton()->isEnabled());
    EXPECT_TRUE(dialog.Timer().isActive());
    EXPECT_EQ(dialog.Timer().interval(), 100);

    // The module opens its window: the dialog takes it over and hides.
    QWidget preview;
    preview.setWindowTitle(ToQ(reports::kModulePreviewTitle));
    preview.show();
    // The test calls the timer's slot itself instead of waiting 100 ms. The module's window is
    // found by its title and renamed, which is how the takeover shows from outside.
    dialog.OnTimer();
    EXPECT_EQ(preview.windowTitle(), ToQ(reports::kSendPreviewTitle));
    EXPECT_FALSE(dialog.isVisible());
    // Pressing the preview button again while it is open calls nothing.
    preview.setWindowTitle(ToQ(reports::kModulePreviewTitle));
    fake.calls.clear();
    dialog.OnVorschau();
    EXPECT_TRUE(fake.calls.empty());
    preview.close();
    // This tick finds the preview closed, so the dialog comes back and the timer has nothing left
    // to watch.
    dialog.OnTimer();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Timer().isActive());

    // A check box wants a new preview.
    dialog.CheckBox(102)->setChecked(true);
    EXPECT_FALSE(dialog.SendButton()->isEnabled());
    EXPECT_EQ(fake.calls.back(), "Check");

    // Escape leaves the dialog open.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so visibility can be tested right away. A
    // plain QDialog would reject itself on Escape.
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SendDialogTest, RefusedCheckBoxClosesTheDialog)
{
    reports::SendDialogLogic logic(*sender, *data, true);
    CTmezbDlg dialog(logic, true);
    EXPECT_EQ(dialog.SendButton()->text(), QStringLiteral("2. USt-VA versenden"));
    // Any result other than the fake's usual one has to be set before the box is ticked, since the
    // tick is what triggers "Check".
    fake.results["Check"] = 5;
    // Nothing in the test calls reject(): exec() returns only because the dialog closes itself
    // after the refused check.
    QTimer::singleShot(0, &dialog, [&] { dialog.CheckBox(103)->setChecked(true); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(ui.shown.back(), "Unbekannter Fehler Sendemodul wird abgebrochen.");
}

TEST(UStVAWindows, PreviewShowsTheFigures)
{
    App();
    elster::DataSetContents c;
    c.companyName = "Muster GmbH";
    c.elsterNumber = "1112034567890";
    c.periodCode = "41";
    c.year = "24";
    c.created = "20240410";
    // Five entries give four rows, as "09" gets none. The others keep their order and are
    // formatted by their key: 81 "1234" becomes "1.234", 66 "-1250" becomes "-12,50", 10 "1"
    // becomes "ja" and 83 "23446" becomes "234,46".
    c.entries = {{"09", "00000*Zelvaro"}, {"81", "1234"}, {"66", "-1250"}, {"10", "1"}, {"83", "23446"}};
    UStVAPreviewWindow window(c);
    // The window lives on the stack, so close() must not delete it; with the attribute set, Qt
    // would free memory it does not own.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    EXPECT_EQ(FindTopLevelWindow(ToQ(elster::kPreviewTitle)), &window);
    auto* table = window.findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("1.234"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("-12,50"));
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("ja"));
    EXPECT_EQ(table->item(3, 2)->text(), QStringLiteral("234,46"));
    window.close();
    // The window object still exists here, so the lookup must pass over closed windows and not
    // just compare titles.
    EXPECT_EQ(FindTopLevelWindow(ToQ(elster::kPreviewTitle)), nullptr);
}

} // namespace
} // namespace zelvaro
