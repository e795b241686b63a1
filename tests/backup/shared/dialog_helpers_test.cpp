// The progress bar's texts, widths and repaints, the folder dialog's start
// folder, and the file lists of the shell operation.
#include "backup/shared/dir_dialog.h"
#include "backup/shared/progress_text.h"
#include "backup/shared/shell_file_op.h"
#include "backup/shared/text_progress_ctrl.h"
#include "platform/test_folder.h"
#include "backup/test_application.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

using namespace backup;

namespace {

using backup_test::App;

// Counts the paints, so a test sees when the control redraws.
class CountingBar : public CTextProgressCtrl {
public:
    // Tests compare this with an earlier value, because showing or resizing the widget brings a
    // number of paints that the platform decides.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CTextProgressCtrl::paintEvent(event);
    }
};

} // namespace

TEST(TextProgress, TextsAndWidths)
{
    // A text of its own wins over the percentage, while the width still follows the position.
    // Fractions are cut off: 2 of 3 gives 200 / 3 = 66 percent, and 57 of 100 on 300 pixels gives
    // 171. Position 5 in the range 10 to 20 lies 5 below the start, hence -50% and -150 pixels.
    const struct {
        std::string own;
        int position, lower, upper;
        std::string text;
        int width;   // of a 300-pixel bar
    } cases[] = {
        {"", 0, 0, 0, "", 0},            // an empty range draws nothing
        {"", 1, 0, 3, "33%", 100},
        {"", 2, 0, 3, "66%", 200},
        {"", 3, 0, 3, "100%", 300},
        {"", 0, 0, 100, "0%", 0},
        {"", 57, 0, 100, "57%", 171},
        {"", 150, 0, 100, "150%", 450},  // not clamped
        {"", 5, 10, 20, "-50%", -150},
        {"Komprimiere...", 57, 0, 100, "Komprimiere...", 171},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressBarText(c.own, c.position, c.lower, c.upper), c.text) << c.position << "/" << c.upper;
        EXPECT_EQ(ProgressBarWidth(300, c.position, c.lower, c.upper), c.width) << c.position << "/" << c.upper;
    }
}

// What counts is the width in pixels, not the position. On 300 pixels, 10 of 300 and 101 of 3000
// both make 10 pixels, and so do 102 and 105; 110 of 3000 makes 11 and is the first to repaint.
TEST(TextProgress, RedrawsOnlyWhenTheBarOrTheTextChanges)
{
    App();
    CountingBar bar;
    bar.resize(300, 20);
    bar.show();
    // Delivers the paint that comes from showing the window now, so that it is not counted later
    // as an answer to SetPos.
    QApplication::processEvents();
    bar.SetRange(0, 300);
    EXPECT_EQ(bar.SetPos(10), 0);
    const int afterFirst = bar.paints;
    EXPECT_GE(afterFirst, 1);
    bar.SetRange(0, 3000);
    EXPECT_EQ(bar.SetPos(101), 10);   // 10 pixels wide, as before
    EXPECT_EQ(bar.paints, afterFirst);
    // StepIt, OffsetPos and SetPos return the position they leave, not the new one: StepIt goes
    // from 101 to 102, OffsetPos from 102 to 105.
    EXPECT_EQ(bar.StepIt(), 101);
    EXPECT_EQ(bar.OffsetPos(3), 102);
    EXPECT_EQ(bar.paints, afterFirst) << "still 10 pixels";
    EXPECT_EQ(bar.SetPos(110), 105);
    // No events are processed between SetPos and this check, so the control has to repaint at
    // once; a paint that is only queued would not be counted yet.
    EXPECT_EQ(bar.paints, afterFirst + 1);
    bar.resize(300, 21);
    QApplication::processEvents();
    const int afterResize = bar.paints;
    bar.SetPos(110);
    EXPECT_EQ(bar.paints, afterResize + 1) << "after a resize the next position always redraws";

    const int beforeText = bar.paints;
    bar.SetWindowText("Komprimiere... ");
    bar.SetWindowText("Komprimiere... ");
    EXPECT_EQ(bar.paints, beforeText + 1) << "the same text twice repaints once";
    EXPECT_EQ(bar.GetWindowText(), "Komprimiere... ");
    EXPECT_EQ(bar.SetStep(5), 1);
}

// Half full: the text is drawn in the window colour over the bar and in the
// highlight colour over the rest.
TEST(TextProgress, TextChangesColourWhereTheBarEnds)
{
    App();
    CTextProgressCtrl bar;
    bar.resize(200, 40);
    QFont font = bar.font();
    font.setPixelSize(30);
    bar.setFont(font);
    bar.SetWindowText("MMMMMMMM");
    bar.SetBarColour(Qt::blue);
    bar.SetBackgroundColour(Qt::white);
    bar.SetTextColour(Qt::red);
    bar.SetTextOnBarColour(Qt::green);
    // No range is set, so the control's default range must put 50 at the middle: the bar ends at x
    // = 100 of 200, where the loop below divides left from right.
    bar.SetPos(50);
    const QImage image = bar.grab().toImage();
    bool greenOnLeft = false, redOnRight = false, redOnLeft = false, greenOnRight = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The thresholds accept only nearly pure colours, which leaves out blended pixels at
            // the edges of letters. White has full red and full green, so it matches neither test.
            const bool green = c.green() > 200 && c.red() < 60, red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
            (x < 100 ? greenOnLeft : greenOnRight) |= green;
            (x < 100 ? redOnLeft : redOnRight) |= red;
        }
    EXPECT_TRUE(greenOnLeft);
    EXPECT_TRUE(redOnRight);
    EXPECT_FALSE(redOnLeft);
    EXPECT_FALSE(greenOnRight);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(197, 2), QColor(Qt::white));
}

TEST(DirDialog, InitialSelectionLosesOneTrailingSlash)
{
    // Blanks and tabs at the end go first, then a single slash, so a double slash keeps one. A
    // lone slash stays, since cutting it would leave no folder.
    const struct {
        std::string given, opened;
    } cases[] = {
        {"/home/anna/Daten/", "/home/anna/Daten"},
        {"/home/anna/Daten/  \t", "/home/anna/Daten"},
        {"/home/anna/Daten//", "/home/anna/Daten/"},
        {"/home/anna/Daten", "/home/anna/Daten"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimInitialSelection(c.given), c.opened) << c.given;
}

TEST(ShellFileOp, ListsAreNamesClosedByTwoZeroBytes)
{
    CShellFileOp op;
    op.AddFile(SH_SRC_FILE, "erste.txt");
    op.AddFile(SH_SRC_FILE, "zweite");
    const std::vector<char>& list = op.Buffer(SH_SRC_FILE);
    // 9 + 1 + 6 + 1 + 1 = 18 bytes: each name with its zero, then one more zero to end the list.
    // The length is passed because the literal itself contains zeros.
    EXPECT_EQ(std::string(list.data(), list.size()), std::string("erste.txt\0zweite\0\0", 18));
    EXPECT_TRUE(op.Buffer(SH_DEST_FILE).empty());
    op.ClearList(SH_SRC_FILE);
    EXPECT_TRUE(op.Buffer(SH_SRC_FILE).empty());
    op.Reserve(SH_DEST_FILE, 9);
    EXPECT_EQ(op.Buffer(SH_DEST_FILE).size(), 10u);
}

TEST(ShellFileOp, CopiesMovesAndDeletes)
{
    TestFolder folder;
    folder.write("a", "A");
    // The constructor that takes file names runs the copy itself; the move below depends on the
    // file b it makes.
    EXPECT_EQ(CShellFileOp(nullptr, FO_COPY, folder.file("a"), folder.file("b"), FOF_SILENT, "").GetOperation(),
              FO_COPY);
    CShellFileOp move;
    move.AddFile(SH_SRC_FILE, folder.file("b"));
    move.AddFile(SH_DEST_FILE, folder.file("c"));
    EXPECT_EQ(move.Move(), 0);
    CShellFileOp remove;
    remove.AddFile(SH_SRC_FILE, folder.file("a"));
    EXPECT_EQ(remove.Delete(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("a")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("b")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("c")));
    CShellFileOp missing;
    missing.AddFile(SH_SRC_FILE, folder.file("none"));
    missing.AddFile(SH_DEST_FILE, folder.file("d"));
    EXPECT_NE(missing.Copy(), 0);
}

// The browse window opens on the initial selection without its trailing
// slash, gives the chosen folder without one, and keeps the user below the root.
TEST(DirDialog, OpensOnTheInitialFolderAndGivesTheChoice)
{
    App();
    TestFolder folder;
    std::filesystem::create_directories(folder.file("Daten/Firma"));
    std::filesystem::create_directories(folder.file("Andere"));
    const struct {
        std::string root;
        std::string choose;
        bool taken;
    } cases[] = {
        {"", "Daten/Firma", true},
        {folder.file("Daten/"), "Daten/Firma", true},
        {folder.file("Daten/"), "Andere", false},
    };
    for (const auto& c : cases) {
        CDirDialog dialog;
        dialog.windowCaption = "Bitte w\xC3\xA4hlen Sie das Zielverzeichnis aus...";
        dialog.initialSelection = folder.file("Daten/");
        dialog.root = c.root;
        QString openedOn, caption;
        int shown = 0;
        QTimer timer;
        timer.setInterval(2);
        // DoBrowse blocks while the dialog is open, so the test acts from a timer that fires
        // inside the dialog's event loop. Ticks that find no modal file dialog do nothing.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* browse = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!browse) return;
            if (shown++ == 0) {
                openedOn = browse->directory().absolutePath();
                caption = browse->windowTitle();
                browse->selectFile(QString::fromStdString(folder.file(c.choose)));
                // accept is protected in QFileDialog but public in QDialog; the call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog*>(browse)->accept();
            } else {
                browse->reject();   // asked again after a refused choice
            }
        });
        timer.start();
        EXPECT_EQ(dialog.DoBrowse(nullptr), c.taken) << c.choose;
        EXPECT_EQ(openedOn.toStdString(), folder.file("Daten"));
        EXPECT_EQ(caption.toStdString(), dialog.windowCaption);
        EXPECT_EQ(dialog.selectedPath, c.taken ? folder.file(c.choose) : "");
    }
}
