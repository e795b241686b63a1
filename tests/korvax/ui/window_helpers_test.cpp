/*
 * Checks the window helpers against real offscreen widgets: text and numbers moved in and out of
 * controls, text shortened to a label's width, windows centred, font records filled and the owner
 * window for dialogs tracked. Tests that touch widgets run on WidgetTest, which makes the one
 * QApplication and sets German regional settings before each test, so numbers use a decimal comma.
 * The parent window is state shared by the whole process, which is why pushes and pops are checked
 * in strict sequence. Pixel widths and screen values are measured at run time, as they depend on
 * the font and the platform.
 */
#include "korvax/ui/window_helpers.h"

#include "korvax/ui/parent_window.h"
#include "widget_test.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace korvax {
namespace {

using test::WidgetTest;

TEST_F(WidgetTest, WindowTextIn1252)
{
    QLineEdit edit;
    QLabel label;
    QComboBox combo;
    combo.setEditable(true);
    QWidget window;
    for (QWidget* w : std::initializer_list<QWidget*>{&edit, &label, &combo, &window}) {
        // The literal is split after \xDF because a hex escape takes as many hex digits as follow,
        // and the e would become part of it. In code page 1252 the byte 0x80 is the euro sign.
        SetWindowTextStr("Gr\xF6\xDF" "e \x80", w);  // Größe €
        std::string text;
        GetWindowTextStr(text, w);
        EXPECT_EQ(text, "Gr\xF6\xDF" "e \x80") << w->metaObject()->className();
    }
    EXPECT_EQ(edit.text(), QString::fromUtf8("Größe €"));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Größe €"));
    // Starts non-empty to show that a null window clears the string instead of leaving it alone.
    std::string text = "old";
    GetWindowTextStr(text, nullptr);
    EXPECT_EQ(text, "");
}

TEST_F(WidgetTest, WindowNumbers)
{
    QLineEdit edit;
    SetWindowNumber(1234.5L, 2, &edit);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,50"));
    EXPECT_DOUBLE_EQ(static_cast<double>(GetWindowNumber(2, &edit)), 1234.5);
    // Decimals beyond the requested two are dropped from the value read, though the text in the
    // edit still holds them.
    edit.setText(QStringLiteral("3,14159"));
    EXPECT_DOUBLE_EQ(static_cast<double>(GetWindowNumber(2, &edit)), 3.14);
    edit.clear();
    EXPECT_EQ(GetWindowNumber(2, &edit), 0);
    // Only the first 127 characters are read.
    edit.setText(QString(126, QLatin1Char(' ')) + QStringLiteral("12345"));
    EXPECT_EQ(GetWindowNumber(0, &edit), 1);
}

class FitText : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        label.setContentsMargins(0, 0, 0, 0);
    }
    // Measures with the label's own font, so the sizes set below match what the label can show
    // whatever font is installed.
    int Width(const std::string& text) const { return label.fontMetrics().horizontalAdvance(QString::fromStdString(text)); }
    QLabel label;
};

TEST_F(FitText, AFittingTextStaysWhole)
{
    label.resize(Width("kurz") + 5, 20);
    EXPECT_EQ(FitWindowText(&label, "kurz", true), "kurz");
    EXPECT_EQ(label.text(), QStringLiteral("kurz"));
}

TEST_F(FitText, ALongTextKeepsItsLongestFittingTail)
{
    const std::string path = "/home/anna/daten/firma/buchhaltung/2026/journal.dbd";
    // Exactly wide enough for the dots and this tail, so a fit with no pixel to spare must still
    // count as fitting.
    label.resize(Width("...") + Width("/2026/journal.dbd"), 20);
    EXPECT_EQ(FitWindowText(&label, path, false), ".../2026/journal.dbd");
    EXPECT_TRUE(label.text().isEmpty());  // not set
    // One character less room and the tail loses its first character.
    label.resize(label.width() - 1, 20);
    EXPECT_EQ(FitWindowText(&label, path, true), "...2026/journal.dbd");
    EXPECT_EQ(label.text(), QStringLiteral("...2026/journal.dbd"));
}

TEST_F(FitText, NotEvenOneCharacterFits)
{
    // With room for the dots alone there is no tail to keep. The whole text then comes back behind
    // the dots, wider than the label, rather than bare dots.
    label.resize(Width("..."), 20);
    EXPECT_EQ(FitWindowText(&label, "Journal", true), "...Journal");
    EXPECT_EQ(label.text(), QStringLiteral("...Journal"));
    // Without a label there is no width to fit to, so the text comes back unchanged and without
    // dots.
    EXPECT_EQ(FitWindowText(nullptr, "Journal", true), "Journal");
    EXPECT_EQ(FitWindowText(&label, "", true), "");
    EXPECT_TRUE(label.text().isEmpty());
}

TEST_F(WidgetTest, CenterWindowTruncatesHalves)
{
    QWidget other;
    // Odd sizes make the halves uneven: x is 100 + (301 - 200) / 2 = 150 and y is 40 + (101 - 50)
    // / 2 = 65.
    other.setGeometry(100, 40, 301, 101);
    QWidget window;
    window.resize(200, 50);
    CenterWindow(&window, &other);
    EXPECT_EQ(window.pos(), QPoint(150, 65));
    EXPECT_EQ(window.size(), QSize(200, 50));

    // A window wider than the other: -201 / 2 is -100, not -101.
    QWidget wide;
    wide.resize(301, 101);
    // The height truncates the same way: (100 - 101) / 2 is 0, so y stays 0 instead of becoming
    // -1.
    other.setGeometry(0, 0, 100, 100);
    CenterWindow(&wide, &other);
    EXPECT_EQ(wide.pos(), QPoint(-100, 0));
}

TEST_F(WidgetTest, CenterWindowOnTheScreen)
{
    QWidget window;
    window.resize(200, 100);
    CenterWindow(&window, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.pos(), QPoint(screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2));
}

TEST(MulDiv, RoundsHalfAwayFromZero)
{
    // 960 / 72 is 13.33 and gives 13, 864 / 72 is exactly 12, and 9 / 2 is 4.5 and gives 5. The
    // negative products mirror this, and a zero divisor yields -1.
    EXPECT_EQ(MulDiv(10, 96, 72), 13);
    EXPECT_EQ(MulDiv(9, 96, 72), 12);
    EXPECT_EQ(MulDiv(3, 3, 2), 5);
    EXPECT_EQ(MulDiv(-3, 3, 2), -5);
    EXPECT_EQ(MulDiv(3, -3, 2), -5);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(2000000000, 2, 4), 1000000000);  // no overflow in between
}

TEST_F(WidgetTest, InitFontRecord)
{
    TFontRecord record;
    // Set to non-default values first, to prove that InitFontRecord resets a used record and
    // doesn't just fill in gaps.
    record.Color = 0xFF;
    record.LogFont.lfWeight = 700;
    InitFontRecord(record, 10, false, nullptr);
    EXPECT_EQ(record.Flags, 0x10103u);
    EXPECT_EQ(record.Color, 0u);
    EXPECT_EQ(record.FontType, 0x6000);
    // The point size is stored in tenths. The height is negative and in pixels: at 96 pixels per
    // inch, 10 points give -13.
    EXPECT_EQ(record.PointSize, 100);
    EXPECT_EQ(record.SizeMin, 0);
    EXPECT_EQ(record.SizeMax, 0);
    EXPECT_EQ(record.DC, nullptr);
    EXPECT_EQ(record.Style, nullptr);
    EXPECT_EQ(record.LogFont.lfHeight, -MulDiv(10, ScreenPixelsPerInchY(), 72));
    EXPECT_EQ(record.LogFont.lfWeight, 0);
    EXPECT_EQ(record.LogFont.lfOutPrecision, 11);
    EXPECT_EQ(record.LogFont.lfQuality, 6);
    EXPECT_EQ(FaceName(record.LogFont), "Arial");

    InitFontRecord(record, 12, true, "Courier New");
    // The true argument adds the bit 0x20000 to the flags; the rest stays as before.
    EXPECT_EQ(record.Flags, 0x30103u);
    EXPECT_EQ(FaceName(record.LogFont), "Courier New");
    // The face name field holds 32 characters including the terminator, so 40 are cut to 31.
    const std::string longName(40, 'F');
    InitFontRecord(record, 12, true, longName.c_str());
    EXPECT_EQ(FaceName(record.LogFont), std::string(31, 'F'));
}

TEST_F(WidgetTest, PushedWindowOwnsTheDialogsUntilPopped)
{
    QWidget host;
    QWidget child(&host);
    EXPECT_EQ(CurrentParentWindow(), nullptr);
    ParentWindowWrapper* wrapper = PushParentWindow(&child);
    EXPECT_EQ(CurrentParentWindow(), &host);  // the top-level window of the handle
    // An explicit window wins as the owner; the pushed one is used when none is given.
    EXPECT_EQ(DialogOwner(nullptr), &host);
    EXPECT_EQ(DialogOwner(&child), &child);
    PopParentWindow(wrapper);
    EXPECT_EQ(CurrentParentWindow(), nullptr);
}

TEST_F(WidgetTest, PushesDoNotNest)
{
    QWidget first;
    QWidget second;
    ParentWindowWrapper* a = PushParentWindow(&first);
    // This push remembers first as the window to return to, replacing what the push before it had
    // remembered. Both pops therefore bring back first, and the state from before the first push
    // is lost.
    ParentWindowWrapper* b = PushParentWindow(&second);
    EXPECT_EQ(CurrentParentWindow(), &second);
    PopParentWindow(b);
    EXPECT_EQ(CurrentParentWindow(), &first);
    PopParentWindow(a);  // the remembered window was overwritten by the second push
    EXPECT_EQ(CurrentParentWindow(), &first);
    PopParentWindow(nullptr);
    EXPECT_EQ(CurrentParentWindow(), &first);
    ParentWindowWrapper* none = PushParentWindow(nullptr);
    PopParentWindow(none);
    PopParentWindow(nullptr);
}

TEST_F(WidgetTest, AClosedOrStaleWindowIsNoOwner)
{
    auto* host = new QWidget;
    // Keeps the address past the delete, so the calls below get a handle with no widget behind it.
    // It must be recognised as dead without being dereferenced.
    void* stale = host;
    ParentWindowWrapper* wrapper = PushParentWindow(host);
    delete host;  // the host closes its window while it is the owner
    EXPECT_EQ(CurrentParentWindow(), nullptr);
    PopParentWindow(wrapper);
    EXPECT_EQ(WidgetFromHandle(stale), nullptr);
    EXPECT_EQ(GetTopLevelWindow(stale), QApplication::activeWindow());
    PopParentWindow(PushParentWindow(stale));
}

} // namespace
} // namespace korvax
