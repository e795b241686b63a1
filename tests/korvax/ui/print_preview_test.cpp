// The print preview: its scroller and page placement headless, and the
// window offscreen over a print run of a small table (buttons by flags,
// zoom box, keys, status text, landscape, printing to a PDF file).

#include "korvax/ui/print_preview.h"
#include "korvax/ui/print_preview_window.h"

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/print/layout/print_run.h"
#include "platform/temp_files.h"
#include "scripted_ui.h"
#include "widget_test.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QProcess>
#include <QTest>
#include <QScrollBar>
#include <QAbstractScrollArea>

#include <gtest/gtest.h>

namespace korvax {
namespace {

using Event = TProfiScroller::ScrollEvent;

// A scroller on a window that counts its repaints.
struct CountingScroller {
    // The callbacks capture this, so the struct must stay where it was built; a copy would go on
    // writing to the original's members. They are installed in the constructor's body, when the
    // counters below already have their start values.
    CountingScroller() : scroller(1, 1, 0, 0)
    {
        scroller.WindowState().repaint = [this] { ++repaints; };
        // The conditional picks the member to write to: a single callback serves both bars and
        // tells them apart by its first argument.
        scroller.WindowState().barRange = [this](bool horizontal, int32_t maximum) {
            (horizontal ? xBarMax : yBarMax) = maximum;
        };
        scroller.WindowState().barPosition = [this](bool horizontal, int32_t position) {
            (horizontal ? xBar : yBar) = position;
        };
    }
    TProfiScroller scroller;
    int repaints = 0;
    // The maxima start at -1, which no test sets as a range, so a different value shows that the
    // scroller did report to the bar.
    int32_t xBarMax = -1, yBarMax = -1, xBar = 0, yBar = 0;
};

// A bar can run no further than 32767, so a longer range is divided by a factor and positions are
// converted both ways. Here 65534 / 32767 gives 2: position 2000 puts the bar at 1000, and the bar
// at 32767 means position 65534.
TEST(PreviewScroller, LargeRangesAreScaledOntoTheBar)
{
    CountingScroller c;
    TProfiScroller& s = c.scroller;
    // The two axes are scaled separately: the x range of 100 fits the bar and keeps the factor 1.
    s.SetRange(100, 65534);
    EXPECT_DOUBLE_EQ(s.YScale(), 2.0);
    EXPECT_DOUBLE_EQ(s.XScale(), 1.0);
    EXPECT_EQ(c.yBarMax, 32767);
    EXPECT_EQ(c.xBarMax, 100);
    s.ScrollTo(0, 2000);
    EXPECT_EQ(c.yBar, 1000);
    s.VScroll(Event::ThumbTrack, 32767);   // the thumb dragged to the end
    EXPECT_EQ(s.yPos, 65534);

    // A range of exactly 32767 keeps the factor 1.
    s.SetRange(0, 32767);
    EXPECT_DOUBLE_EQ(s.YScale(), 1.0);
    EXPECT_EQ(c.yBarMax, 32767);
}

// The order of steps matters here, since the later checks start from the position that the earlier
// ones leave behind.
TEST(PreviewScroller, PositionsAreClampedAndAStandstillDoesNotRepaint)
{
    CountingScroller c;
    TProfiScroller& s = c.scroller;
    s.SetRange(50, 80);
    // Beyond the range of 50 by 80 the position stops at the end, below zero it stops at 0. The
    // last row leaves the scroller at (50, 80), where the standstill checks below need it.
    const struct {
        int32_t x, y, wantX, wantY;
    } cases[] = {{10, 20, 10, 20}, {500, 900, 50, 80}, {-5, -1, 0, 0}, {50, 80, 50, 80}};
    for (const auto& t : cases) {
        s.ScrollTo(t.x, t.y);
        EXPECT_EQ(s.xPos, t.wantX);
        EXPECT_EQ(s.yPos, t.wantY);
    }
    const int before = c.repaints;
    s.ScrollTo(50, 80);
    s.ScrollTo(99, 99);   // clamped to where it is
    EXPECT_EQ(c.repaints, before);

    // Bar events: line and page steps, top and bottom, unknown events.
    s.yLine = 3;
    s.yPage = 10;
    // The starting point for the events. Each one moves on from the last: 40 - 3 = 37, + 3 = 40, -
    // 10 = 30, + 10 = 40, then top, bottom, and EndScroll, which must leave 80 as it is although
    // the position passed with it is 0.
    s.ScrollTo(0, 40);
    const struct {
        Event event;
        int32_t want;
    } events[] = {{Event::LineUp, 37}, {Event::LineDown, 40}, {Event::PageUp, 30}, {Event::PageDown, 40},
                  {Event::Top, 0},     {Event::Bottom, 80},   {Event::EndScroll, 80}};
    for (const auto& t : events) {
        s.VScroll(t.event, 0);
        EXPECT_EQ(s.yPos, t.want);
    }
    // No window: nothing scrolls.
    s.WindowState().hasWindow = false;
    s.ScrollTo(0, 0);
    EXPECT_EQ(s.yPos, 80);
}

// The step depends on how far the point lies outside the 200 x 100 client. The table fits one line
// of 2 for every full ten pixels, with at least one line and at most one page of 20: 35 above
// gives 3 x 2 = 6, 60 to the right gives 6 x 2 = 12, 5 below still gives 2, and 900 above stops at
// 20. A point exactly on the edge at x = 0 already scrolls by one line.
TEST(PreviewScroller, AutoScrollOutsideTheClient)
{
    CountingScroller c;
    TProfiScroller& s = c.scroller;
    s.WindowState().clientWidth = 200;
    s.WindowState().clientHeight = 100;
    // Large enough that a step of up to 20 from the middle at 500 is not cut off by either end.
    s.SetRange(1000, 1000);
    s.xLine = s.yLine = 2;
    s.xPage = s.yPage = 20;
    s.ScrollTo(500, 500);
    const struct {
        int32_t cx, cy, dx, dy;
    } cases[] = {{100, 50, 0, 0},    {100, -35, 0, -6},  {100, -900, 0, -20}, {100, 105, 0, 2},
                 {-50, 50, -10, 0}, {0, 50, -2, 0},      {260, 50, 12, 0},    {2000, 50, 20, 0}};
    for (const auto& t : cases) {
        // Back to the middle for every case, so that the differences below are the step of this
        // case alone.
        s.ScrollTo(500, 500);
        s.AutoScroll(t.cx, t.cy);
        EXPECT_EQ(s.xPos - 500, t.dx) << t.cx << "," << t.cy;
        EXPECT_EQ(s.yPos - 500, t.dy) << t.cx << "," << t.cy;
    }
}

// Zoom levels are addressed by their index in a table of twelve, from 2.5% at 0 through 100% at 8
// to 250% at 11. KeyDown returns the new index, or -1 when the key changes no zoom because the end
// is reached. The second argument stands for Ctrl and makes no difference to the zoom keys.
TEST(PreviewPagesTest, ZoomTableAndZoomKeysStopAtTheEnds)
{
    const auto& table = PreviewPages::ZoomTable();
    ASSERT_EQ(table.size(), 12u);
    EXPECT_STREQ(table[0].text, "2.5%");
    EXPECT_STREQ(table[8].text, "100%");
    EXPECT_FLOAT_EQ(table[11].factor, 2.5f);
    PreviewPages p;
    p.SetClientSize(3000, 2000);
    p.SetPages(2100, 2970, 3);
    p.SetZoom(0);
    EXPECT_EQ(p.KeyDown(PreviewPages::Key::ZoomOut, false), -1);
    EXPECT_EQ(p.KeyDown(PreviewPages::Key::ZoomIn, false), 1);
    p.SetZoom(11);
    EXPECT_EQ(p.KeyDown(PreviewPages::Key::ZoomIn, true), -1);
    EXPECT_EQ(p.KeyDown(PreviewPages::Key::ZoomOut, true), 10);
    // An index outside the table is ignored and the zoom stays at 11, the last one set. The -1
    // that KeyDown returns can therefore not damage the zoom if it is passed on.
    p.SetZoom(-1);   // nothing
    EXPECT_EQ(p.ZoomIndex(), 11);
}

// In page mode the vertical range counts screens instead of pixels: five pages, one to a screen,
// give positions 0 to 4. One line step therefore turns a whole page.
TEST(PreviewPagesTest, PageModeStepsAScreenOfPages)
{
    // One A4 page fits a 2400 x 3200 client at 100 %: one page per screen.
    PreviewPages p;
    p.SetClientSize(2400, 3200);
    p.SetPages(2100, 2970, 5);
    p.SetZoom(8);
    EXPECT_TRUE(p.PageMode());
    EXPECT_EQ(p.Scroller().yRange, 4);
    std::vector<PreviewPages::PlacedPage> placed;
    // Places the pages for the current zoom and position. The tests lay out again after each
    // scroll before they read the placed pages, the first page or the status text.
    p.LayoutPages(&placed);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(p.StatusText(), "Seite 1 von 5");
    // Narrower than the client: centred.
    EXPECT_DOUBLE_EQ(placed[0].x, (2400 - 2100) / 2.0);
    p.Scroller().VScroll(Event::LineDown, 0);
    p.LayoutPages(&placed);
    EXPECT_EQ(placed[0].number, 2);
    EXPECT_EQ(p.StatusText(), "Seite 2 von 5");

    // At 25 % four pages stand side by side, and more rows fit.
    p.SetZoom(5);
    p.LayoutPages(&placed);
    EXPECT_TRUE(p.PageMode());
    EXPECT_EQ(placed.front().number, 1);   // the screen that holds page 2
    EXPECT_EQ(placed.size(), 5u);
}

// When the zoom makes a page larger than the client, the view changes from page steps to scrolling
// by pixels. The page in front must survive that change, although the meaning of the vertical
// position is different afterwards.
TEST(PreviewPagesTest, ContinuousModeKeepsTheFirstPageAndScalesHugeRanges)
{
    PreviewPages p;
    p.SetClientSize(2400, 3200);
    p.SetPages(2100, 2970, 5);
    p.SetZoom(8);
    p.Scroller().VScroll(Event::LineDown, 0);
    p.Scroller().VScroll(Event::LineDown, 0);   // page 3 first
    // The list of placed pages may be left out with null when just the position and first page are
    // wanted.
    p.LayoutPages(nullptr);
    ASSERT_EQ(p.FirstPage(), 3);
    // Here a page measures 5250 x 7425 against a client of 2400 x 3200, so both directions need a
    // bar.
    p.SetZoom(11);   // 250 %: a page is taller and wider than the client
    EXPECT_FALSE(p.PageMode());
    std::vector<PreviewPages::PlacedPage> placed;
    const auto layout = p.LayoutPages(&placed);
    EXPECT_TRUE(layout.horizontalScroll);
    EXPECT_TRUE(layout.verticalScroll);
    EXPECT_EQ(p.FirstPage(), 3);
    EXPECT_EQ(placed.front().number, 3);
    EXPECT_GT(p.Scroller().xRange, 0);
    // Home and End along x, Ctrl along y.
    p.KeyDown(PreviewPages::Key::End, false);
    EXPECT_EQ(p.Scroller().xPos, p.Scroller().xRange);
    // With Ctrl the key acts on the vertical axis, so the end is the last of the five pages.
    p.KeyDown(PreviewPages::Key::End, true);
    p.LayoutPages(nullptr);
    EXPECT_EQ(p.FirstPage(), 5);
    p.KeyDown(PreviewPages::Key::Home, true);
    p.LayoutPages(nullptr);
    EXPECT_EQ(p.FirstPage(), 1);

    // Thousands of pages: the bar runs to 32767 and its end shows the last page.
    PreviewPages many;
    // The client is only 1000 high, less than one page of 2970, so the pages scroll continuously.
    // 5000 pages make a range of well over 14 million, far more than the bar can express.
    many.SetClientSize(2400, 1000);
    many.SetPages(2100, 2970, 5000);
    many.SetZoom(8);
    EXPECT_GT(many.Scroller().yRange, 32767);
    EXPECT_EQ(many.Scroller().BarMaximum(false), 32767);
    // The bar's end has to be scaled back to the full range. Taken as a plain position, 32767
    // would show about the twelfth page instead of the last.
    many.Scroller().VScroll(Event::ThumbTrack, 32767);
    many.LayoutPages(nullptr);
    EXPECT_EQ(many.FirstPage(), 5000);
}

// The window over a print run of a table of 150 rows.
class PrintPreviewWindow : public test::WidgetTest {
protected:
    // The order is fixed: field, records, set-up, then PreparePrintData, all before a test builds
    // its PrintRun on the database.
    void SetUp() override
    {
        WidgetTest::SetUp();
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        FieldDesc desc{};
        desc.maxLength = -1;
        desc.allowEmpty = desc.allowDuplicates = 1;
        desc.name = "Text";
        desc.caption = "Buchungstext";
        KORVAX_AddField(handle, &desc, -1, 1);
        for (int i = 1; i <= 150; ++i) {
            const int32_t id = KORVAX_AddRecord(handle, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            // The ids are kept in row order, so ids[0] belongs to "Zeile 1". The PDF test picks
            // its rows through them.
            ids.push_back(id);
            const std::string text = "Zeile " + std::to_string(i);
            KORVAX_SetData(handle, 0, text.c_str(), id, 0, nullptr, nullptr);
        }
        TPrintItem item;
        // Ties the print column to the database field by name, so it must match the name the field
        // was added with.
        item.FieldName = "Text";
        item.ColumnTitle = "Buchungstext";
        setup.Items.push_back(item);
        setup.Name = "Liste";
        db().PreparePrintData(nullptr);
        // The preview printer is shared by all tests here, and the landscape test turns it. Each
        // test therefore starts again from portrait.
        PreviewPrinter().setPageOrientation(QPageLayout::Portrait);
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        WidgetTest::TearDown();
    }
    TDBManager& db() { return *reinterpret_cast<TDBManager*>(handle); }

    KORVAX_DB handle = nullptr;
    // Tests change this set-up before they build their PrintRun from it.
    TPrintData setup;
    std::vector<int32_t> ids;
};

TEST_F(PrintPreviewWindow, ButtonsByFlagsAndTheFirstPages)
{
    // The same window with and without the flag: button403 exists only with flags 1, the other
    // three buttons with both.
    for (const int flags : {0, 1}) {
        PrintRun run(db(), setup, nullptr, 0, nullptr, -1, flags);
        TQRXPreviewWindow window(run);
        // A failed set-up returns false, and then there would be no print-out for the checks
        // below.
        ASSERT_TRUE(window.SetupWindow());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Druckvoransicht"));
        for (const char* id : {"button400", "button401", "button402"})
            EXPECT_NE(window.findChild<QAction*>(id), nullptr) << id;
        EXPECT_EQ(window.findChild<QAction*>("button403") != nullptr, flags == 1);
        ASSERT_EQ(window.ZoomBox()->count(), 12);
        EXPECT_EQ(window.ZoomBox()->currentText(), QStringLiteral("100%"));
        const int32_t pages = run.PrintOut()->PageCount();
        // 150 rows do not fit on two pages. The exact number depends on fonts and metrics, so it
        // is read from the run and not written down.
        EXPECT_GE(pages, 3);
        EXPECT_EQ(window.StatusText(), QStringLiteral("Seite 1 von %1").arg(pages));
        // Without a callback the date button does nothing.
        window.CmDateRange();
        EXPECT_EQ(run.PrintOut()->PageCount(), pages);
    }
}

TEST_F(PrintPreviewWindow, KeysAndZoomBoxScrollThePages)
{
    PrintRun run(db(), setup, nullptr, 0, nullptr, -1, 0);
    TQRXPreviewWindow window(run);
    window.resize(1000, 800);
    ASSERT_TRUE(window.SetupWindow());
    window.resize(1000, 800);
    window.show();
    // Delivers the pending show and resize events, so that the pages are placed for the real
    // client size before the zoom is tested.
    QApplication::processEvents();
    // 10 %: every page fits; numeric-pad - down to 2.5 % and no further.
    window.SelectZoom(3);
    EXPECT_TRUE(window.Pages().PageMode());
    // Three steps lead from index 3 to 0; the other two presses must have no effect.
    for (int i = 0; i < 5; ++i) window.KeyDown(Qt::Key_Minus, false);
    EXPECT_EQ(window.ZoomBox()->currentText(), QStringLiteral("2.5%"));
    window.SelectZoom(11);
    window.KeyDown(Qt::Key_Plus, false);
    EXPECT_EQ(window.ZoomBox()->currentText(), QStringLiteral("250%"));
    EXPECT_FALSE(window.Pages().PageMode());
    // Ctrl+End shows the last page; the vertical bar follows.
    window.KeyDown(Qt::Key_End, true);
    const int32_t pages = run.PrintOut()->PageCount();
    // arg replaces both occurrences of %1, so the same number stands as current and as last page.
    EXPECT_EQ(window.StatusText(), QStringLiteral("Seite %1 von %1").arg(pages));
    QScrollBar* bar = window.Client()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    // A key while the zoom box has the focus still scrolls the pages.
    window.ZoomBox()->setFocus();
    // Sent straight to the zoom box, which could use Home for its own list. The pages must scroll
    // to the start and the zoom text must still read 250%, so the window has to take the key
    // before the box does.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    QApplication::sendEvent(window.ZoomBox(), &home);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Seite 1 von %1").arg(pages));
    EXPECT_EQ(window.ZoomBox()->currentText(), QStringLiteral("250%"));
    // The page area paints without complaint at the zoom.
    EXPECT_FALSE(window.grab().isNull());
}

TEST_F(PrintPreviewWindow, CtrlPPrintsTheShownReport)
{
    PrintRun run(db(), setup, nullptr, 0, nullptr, -1, 0);
    TQRXPreviewWindow window(run);
    ASSERT_TRUE(window.SetupWindow());
    window.show();
    QApplication::setActiveWindow(&window);
    // A keyboard shortcut acts only in the active window, so the test waits for activation before
    // it sends Ctrl+P.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Printing starts by asking where to (the printer's dialog, or without a
    // printer the PDF file); no answer prints nothing.
    auto asked = std::make_shared<bool>(false);
    test::OnModal<QDialog>([asked](QDialog* dialog) {
        *asked = true;
        dialog->reject();
    });
    // Returns only after the dialog has been closed by the handler, so the flag is already decided
    // on the next line.
    QTest::keyClick(window.Client(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(*asked);
}

TEST_F(PrintPreviewWindow, LandscapeTurnsThePrinter)
{
    // The set-up alone asks for landscape. SetupWindow must pass it on to the printer, and the
    // print-out must then be measured on the turned page.
    setup.Landscape = 1;
    PrintRun run(db(), setup, nullptr, 0, nullptr, -1, 0);
    TQRXPreviewWindow window(run);
    ASSERT_TRUE(window.SetupWindow());
    EXPECT_EQ(PreviewPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(run.PrintOut()->PageWidth(), run.PrintOut()->PageHeight());
}

TEST_F(PrintPreviewWindow, AnUnknownPrintTypeEndsWithAMessage)
{
    // Catches the message in place of a message box, which would otherwise wait for a user.
    test::ScriptedUi ui;
    setup.PrintType = 4;
    PrintRun run(db(), setup, nullptr, 0, nullptr, -1, 0);
    TQRXPreviewWindow window(run);
    // The failure is reported by the return value as well as the message, so that a caller can
    // avoid showing an empty preview.
    EXPECT_FALSE(window.SetupWindow());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Druckart 4"), std::string::npos);
}

TEST_F(PrintPreviewWindow, TheSettingsSheetTalksToTheHostAndRebuilds)
{
    // The callback lambda captures nothing, so whatever it shares with the test must be static.
    // The list is cleared below because static contents would survive a repeated run.
    static std::vector<int32_t> codes;
    static QWidget* hostPage;
    codes.clear();
    hostPage = new QWidget;
    hostPage->setWindowTitle(QStringLiteral("Bericht"));
    PrintCallback callback = [](PrintRequest* request, int32_t code) -> int32_t {
        codes.push_back(code);
        // The host adds its own page by filling in the request when the settings are about to
        // open. Later would be too late for the sheet to show it.
        if (code == KORVAX_PRINT_SETTINGS_OPENING) request->extraPage = hostPage;
        return 1;
    };
    setup.Title1Template = "Vorher";
    PrintRun run(db(), setup, callback, 0, nullptr, -1, 0);
    TQRXPreviewWindow window(run);
    ASSERT_TRUE(window.SetupWindow());
    // Setting up the window has already asked the host once to prepare the print; code 1 is that
    // request.
    EXPECT_EQ(codes, std::vector<int32_t>{1});
    QStringList tabs;
    int shown = -1;
    test::OnModal<QDialog>([&](QDialog* sheet) {
        auto* tabWidget = sheet->findChild<QTabWidget*>();
        for (int i = 0; i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
        shown = tabWidget->currentIndex();
        EXPECT_FALSE(sheet->findChild<QPushButton*>("cancel")->isVisible());
        // Moves to the page set-up tab before its title edit is changed, as a user would have to.
        tabWidget->setCurrentIndex(1);
        sheet->findChild<QLineEdit*>("title1")->setText(QStringLiteral("Nachher"));
        sheet->findChild<QPushButton*>("ok")->click();
    });
    window.CmSettings();
    EXPECT_EQ(tabs, (QStringList{"Ausgabefelder", "Seite einrichten", "Bericht"}));
    EXPECT_EQ(shown, 2);   // the host's page first
    // After the 1 from the set-up come 0 as the settings open, 1 again as the new print-out is
    // prepared, and finally 2. A host that prepares data on 1 is therefore called once for every
    // rebuild.
    EXPECT_EQ(codes, (std::vector<int32_t>{1, 0, 1, 2}));
    EXPECT_EQ(run.Setup().Title1Template, "Nachher");
    EXPECT_EQ(run.PrintOut()->Setup().Title1Template, "Nachher");   // the new print-out
    EXPECT_EQ(window.StatusText().left(8), QStringLiteral("Seite 1 "));
}

TEST_F(PrintPreviewWindow, PrintWithoutPrinterWritesTheShownPagesToAPdf)
{
    // With a printer installed, Print would ask for the printer instead of a file name, and no PDF
    // would be written.
    if (!PreviewPrinterIsPdf()) GTEST_SKIP() << "a printer is installed";
    const std::string folder = zlv::makeTempFolder("zlv-preview-");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "liste.pdf";
    // The host returns a list of three ids; Print prints those only.
    static std::vector<int32_t> three;
    three = {ids[2], ids[0], ids[1]};
    PrintCallback callback = [](PrintRequest* request, int32_t code) -> int32_t {
        // Return 0 for every other code leaves the request untouched.
        if (code != KORVAX_PRINT_PREPARE) return 0;
        request->idCount = 3;
        request->ids = three.data();
        return 1;
    };
    PrintRun run(db(), setup, callback, 0, nullptr, -1, 0);
    TQRXPreviewWindow window(run);
    ASSERT_TRUE(window.SetupWindow());
    EXPECT_EQ(run.PrintOut()->Entries().size(), 3u);
    // Created after the window is set up, so the count below covers only the messages of printing.
    test::ScriptedUi ui;
    test::OnModal<QFileDialog>([&](QFileDialog* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QString::fromStdString(path));
        // QFileDialog declares accept as protected, while it is public in QDialog. The cast makes
        // the call possible, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    window.CmPrint();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("kein Drucker"), std::string::npos) << ui.messages[0];
    QProcess text;
    // Needs the pdftotext program on the path; the "-" sends the text to standard output.
    text.start("pdftotext", {QString::fromStdString(path), "-"});
    // Waits up to a minute. It also fails if the program could not be started.
    ASSERT_TRUE(text.waitForFinished(60000));
    const std::string printed = text.readAllStandardOutput().toStdString();
    EXPECT_NE(printed.find("Zeile 3"), std::string::npos);
    // The search text is also the start of "Zeile 40" to "Zeile 49", so none of those rows may
    // appear either.
    EXPECT_EQ(printed.find("Zeile 4"), std::string::npos);
    zlv::removeTree(folder);
}

} // namespace
} // namespace korvax
