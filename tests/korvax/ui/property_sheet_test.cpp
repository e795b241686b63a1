/*
 * Drives the Qt sheet with simulated clicks and keys and checks that its tabs and buttons agree
 * with the rules object behind Rules(). Pages are plain labels named after their titles, so a test
 * can find a page's widget through findChild. Tests that need the sheet's result queue their input
 * on a timer and then call Execute, which does not return until the sheet closes. The others show
 * the sheet, let pending events run and then act on it directly.
 */
#include "korvax/ui/property_sheet.h"

#include "korvax/ui/parent_window.h"
#include "widget_test.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace korvax {
namespace {

using test::WidgetTest;

// A page whose widget is a label; the sheet's own rules are tested headless.
class LabelPage : public SheetPage {
public:
    // The counter is optional and belongs to the test, so it must outlive the page.
    LabelPage(std::string title, int* widgetsMade = nullptr) : title_(std::move(title)), widgetsMade_(widgetsMade) {}
    std::string Title() const override { return title_; }
    bool KillActive() override { return mayLeave; }
    QWidget* CreatePageWidget(QWidget* parent) override
    {
        if (widgetsMade_) ++*widgetsMade_;
        auto* label = new QLabel(QString::fromStdString("Seite " + title_), parent);
        // The object name is what the tests search for; the visible text carries a prefix and
        // would not match the title.
        label->setObjectName(QString::fromStdString(title_));
        return label;
    }
    bool mayLeave = true;

private:
    std::string title_;
    int* widgetsMade_;
};

class Sheet : public WidgetTest {
protected:
    static QTabWidget* Tabs(TExPropertySheet& sheet) { return sheet.findChild<QTabWidget*>(); }
    // Finds a button by object name, so "ok", "cancel" and "help" must stay the names the sheet
    // gives. An unknown name yields null, which the callers would dereference.
    static QPushButton* Button(TExPropertySheet& sheet, const char* name)
    {
        return sheet.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QStringList TabTexts(TExPropertySheet& sheet)
    {
        QStringList texts;
        for (int i = 0; i < Tabs(sheet)->count(); ++i) texts << Tabs(sheet)->tabText(i);
        return texts;
    }
    // Runs the sheet and presses the named button, or Esc for null.
    static int RunAndPress(TExPropertySheet& sheet, const char* button)
    {
        // Queued before Execute because that call blocks; the timer fires once the sheet's event
        // loop runs. With the sheet as context, the callback is dropped if the sheet is destroyed
        // first.
        QTimer::singleShot(0, &sheet, [&sheet, button] {
            if (button)
                QTest::mouseClick(Button(sheet, button), Qt::LeftButton);
            else
                QTest::keyClick(&sheet, Qt::Key_Escape);
        });
        return sheet.Execute();
    }
};

TEST_F(Sheet, OkGivesOneCancelAndEscGiveTwo)
{
    const char* presses[] = {"ok", "cancel", nullptr};
    // Matches presses by position: ok gives 1, cancel gives 2, and the null entry, Esc, also gives
    // 2. Each turn uses a new sheet.
    const int results[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
        TExPropertySheet sheet(nullptr, "Datenfelder bearbeiten", false);
        sheet.Rules().AddPage(std::make_unique<LabelPage>("Datenfelder"));
        EXPECT_EQ(RunAndPress(sheet, presses[i]), results[i]) << i;
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Datenfelder bearbeiten"));
        EXPECT_FALSE(sheet.windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_EQ(Button(sheet, "ok")->text(), QStringLiteral("OK"));
        EXPECT_EQ(Button(sheet, "cancel")->text(), QStringLiteral("Abbrechen"));
    }
}

TEST_F(Sheet, ARefusingPageKeepsTheSheetOpen)
{
    TExPropertySheet sheet(nullptr, "x", false);
    auto page = std::make_unique<LabelPage>("a");
    LabelPage* raw = page.get();
    raw->mayLeave = false;
    sheet.Rules().AddPage(std::move(page));
    // Capturing by reference is fine here, since Execute keeps this scope alive until the callback
    // has run. The first click must leave the sheet open, or the second could not produce the
    // result 1.
    QTimer::singleShot(0, &sheet, [&] {
        QTest::mouseClick(Button(sheet, "ok"), Qt::LeftButton);
        EXPECT_TRUE(sheet.isVisible());
        raw->mayLeave = true;
        QTest::mouseClick(Button(sheet, "ok"), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.Execute(), 1);
}

TEST_F(Sheet, WithoutCancelOkSitsWhereCancelWould)
{
    TExPropertySheet normal(nullptr, "x", false);
    TExPropertySheet noCancel(nullptr, "x", true);
    for (TExPropertySheet* sheet : {&normal, &noCancel}) {
        sheet->Rules().AddPage(std::make_unique<LabelPage>("a"));
        sheet->show();
        // Both sheets get the same size, otherwise the button positions below could not be
        // compared.
        sheet->resize(500, 300);
    }
    QApplication::processEvents();
    EXPECT_FALSE(Button(noCancel, "cancel")->isVisible());
    EXPECT_TRUE(Button(normal, "cancel")->isVisible());
    EXPECT_EQ(Button(noCancel, "ok")->geometry(), Button(normal, "cancel")->geometry());
    // Guards the comparison above: it would prove nothing if ok and cancel shared one place in the
    // normal sheet.
    EXPECT_NE(Button(normal, "ok")->geometry(), Button(normal, "cancel")->geometry());
}

TEST_F(Sheet, CentresOnTheScreenAndOpensOnTheStartPage)
{
    QWidget owner;
    // A small owner in the corner makes centring on the owner give a different position from
    // centring on the screen.
    owner.setGeometry(0, 0, 120, 80);
    // Declared before the sheet because both pages hold its address.
    int made = 0;
    TExPropertySheet sheet(&owner, "x", false, 1);
    sheet.Rules().AddPage(std::make_unique<LabelPage>("Anzeige", &made));
    sheet.Rules().AddPage(std::make_unique<LabelPage>("Sortierung", &made));
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(Tabs(sheet)->currentIndex(), 1);
    EXPECT_EQ(made, 1);  // a page's widget is made when it is first shown
    const QRect screen = sheet.screen()->geometry();
    const QSize size = sheet.frameGeometry().size();
    // The frame is centred, title bar included, on the full screen and not on the area left free
    // by task bars. A frame 500 wide on a screen 1920 wide at x 0 starts at (1920 - 500) / 2 =
    // 710.
    EXPECT_EQ(sheet.frameGeometry().topLeft(),
              QPoint(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2));
    EXPECT_EQ(sheet.parentWidget(), &owner);
}

TEST_F(Sheet, ChoosingATabAsksThePageShownSoFar)
{
    TExPropertySheet sheet(nullptr, "x", false);
    auto first = std::make_unique<LabelPage>("a");
    LabelPage* a = first.get();
    sheet.Rules().AddPage(std::move(first));
    sheet.Rules().AddPage(std::make_unique<LabelPage>("b"));
    sheet.show();
    QApplication::processEvents();
    a->mayLeave = false;
    // The tab widget switches by itself first, so a refusal means the sheet has to put the tab
    // back to 0 to keep it in step with the rules.
    Tabs(sheet)->setCurrentIndex(1);
    EXPECT_EQ(Tabs(sheet)->currentIndex(), 0);
    EXPECT_EQ(sheet.Rules().CurrentPage(), 0);
    a->mayLeave = true;
    Tabs(sheet)->setCurrentIndex(1);
    EXPECT_EQ(sheet.Rules().CurrentPage(), 1);
    // findChild looks at descendants and not at the widget itself, so the page's label has to sit
    // inside the tab's widget.
    EXPECT_NE(Tabs(sheet)->currentWidget()->findChild<QLabel*>(QStringLiteral("b")), nullptr);
}

TEST_F(Sheet, TabsFollowPagesAddedAndRemovedWhileItRuns)
{
    TExPropertySheet sheet(nullptr, "Einstellungen", true);
    PropertySheetRules& rules = sheet.Rules();
    // The title holds ü as the single byte FC, while the expected tab text is built from UTF-8, so
    // the sheet must not read titles as UTF-8.
    rules.AddPage(std::make_unique<LabelPage>("Verf\xFCgbare Einstellungen"));
    rules.AddPage(std::make_unique<LabelPage>("alt"));
    sheet.show();
    QApplication::processEvents();
    // What the named-settings page does when another entry is chosen.
    while (rules.PageCount() > 1) rules.RemovePage(1);
    rules.AddPage(std::make_unique<LabelPage>("Spalten"));
    rules.AddPage(std::make_unique<LabelPage>("Sortierung"));
    EXPECT_EQ(TabTexts(sheet), (QStringList{QString::fromUtf8("Verfügbare Einstellungen"), QStringLiteral("Spalten"),
                                            QStringLiteral("Sortierung")}));
    EXPECT_EQ(Tabs(sheet)->currentIndex(), 0);
    Tabs(sheet)->setCurrentIndex(2);
    EXPECT_EQ(rules.CurrentPage(), 2);
    rules.RemovePage(2);
    // The removed page was the last one, so the choice falls back from 2 to 1. That page had not
    // been shown before, and its label must exist now.
    EXPECT_EQ(Tabs(sheet)->currentIndex(), 1);
    EXPECT_NE(Tabs(sheet)->currentWidget()->findChild<QLabel*>(QStringLiteral("Spalten")), nullptr);
}

TEST_F(Sheet, CancelToCloseTurnsOkIntoClose)
{
    TExPropertySheet sheet(nullptr, "x", false);
    sheet.Rules().AddPage(std::make_unique<LabelPage>("a"));
    sheet.Rules().CancelToClose();
    // Checked before the sheet is shown, so the buttons have to follow the rules at once and not
    // only on opening.
    EXPECT_FALSE(Button(sheet, "cancel")->isEnabled());
    EXPECT_EQ(Button(sheet, "ok")->text(), QString::fromUtf8("Schließen"));
    EXPECT_EQ(RunAndPress(sheet, "ok"), 1);
}

TEST_F(Sheet, TheHostsPageGoesBehindTheSheetsOwn)
{
    // Start page 1 lies beyond the sheet's single own page; it becomes valid once the host's page
    // is placed behind it.
    TExPropertySheet sheet(nullptr, "Druckeinstellungen", true, 1);
    sheet.Rules().AddPage(std::make_unique<LabelPage>("Ausgabefelder"));
    auto* host = new QLabel(QStringLiteral("vom Programm"));
    // The window title of the host's widget supplies the text of its tab.
    host->setWindowTitle(QStringLiteral("Extras"));
    sheet.SetHostPage(host);
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(TabTexts(sheet), (QStringList{QStringLiteral("Ausgabefelder"), QStringLiteral("Extras")}));
    EXPECT_EQ(Tabs(sheet)->currentIndex(), 1);
    EXPECT_TRUE(host->isVisible());
}

TEST_F(Sheet, HelpButtonWorksForPagesWithHelp)
{
    struct HelpPage : LabelPage {
        HelpPage() : LabelPage("a") {}
        bool HasHelp() const override { return true; }
        void Help() override { ++asked; }
        // Counts the calls, so the test can tell that one click asks the page exactly once.
        int asked = 0;
    };
    TExPropertySheet sheet(nullptr, "x", false);
    auto page = std::make_unique<HelpPage>();
    HelpPage* raw = page.get();
    sheet.Rules().AddPage(std::move(page));
    sheet.Rules().AddPage(std::make_unique<LabelPage>("b"));
    sheet.show();
    QApplication::processEvents();
    QPushButton* help = Button(sheet, "help");
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->text(), QStringLiteral("Hilfe"));
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(raw->asked, 1);
    Tabs(sheet)->setCurrentIndex(1);
    // The button is shown when some page has help but is enabled by the current page, so moving to
    // b disables it.
    EXPECT_FALSE(help->isEnabled());
}

} // namespace
} // namespace korvax
