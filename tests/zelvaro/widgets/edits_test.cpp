// The number and date edits, the data combo box, the two buttons and the
// tool pane as widgets: what typing, focus loss and clicks do.
#include "engine_tables.h"

#include "platform/regional.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/db_combo.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/widgets/period_rules.h"
#include "zelvaro/widgets/tool_pane.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

using namespace zelvaro;

namespace zlvtest {
namespace {

class EditsTest : public EngineTableTest {
protected:
    void SetUp() override
    {
        EngineTableTest::SetUp();
        zlv::setRegionalSettings(&german);
    }
    void TearDown() override
    {
        // The settings are installed by pointer to a member of this fixture, so they are withdrawn
        // before the fixture is destroyed.
        zlv::setRegionalSettings(nullptr);
        EngineTableTest::TearDown();
    }
    zlv::RegionalSettings german;
};

TEST_F(EditsTest, NumberEditTyping)
{
    const struct {
        int decimals;
        bool minus;
        bool emptyAllowed;
        const char* typed;
        const char* shown;       // after typing
        const char* afterFocus;  // once the focus left
    } cases[] = {
        {2, true, false, "12,5", "12,5", "12,50"},
        {2, true, false, "-3.256", "-3.256", "-3,26"},
        {0, true, false, "7,5", "75", "75"},              // no separator without decimals
        {0, true, false, "7.6", "7.6", "8"},              // "." is rounded into the format
        {2, false, false, "-42", "42", "42,00"},          // no minus
        {2, true, false, "1!\"#$%&'(2", "12", "12,00"},   // "!" to "(" are no number characters
        {2, true, false, "abc", "", "0,00"},
        {2, true, true, "", "", ""},                      // empty stays empty when allowed
    };
    QWidget window;
    auto* edit = new CIntegerEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    // Focus moves only within the active window; without this the setFocus calls would not trigger
    // the focus loss under test.
    QApplication::setActiveWindow(&window);
    QWidget* next = nullptr;
    int focusLosses = 0;
    edit->onFocusLost = [&](QWidget* w, CIntegerEdit*) {
        next = w;
        ++focusLosses;
    };
    for (const auto& c : cases) {
        // The rules are set before typing because they decide, key by key, which characters get
        // in.
        edit->m_nDecimals = c.decimals;
        edit->m_bMinusAllowed = c.minus;
        edit->m_bEmptyAllowed = c.emptyAllowed;
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.typed;
        // Leaving the edit puts the number into its format: "-3.256" with two decimals becomes
        // "-3,26", and a text left empty by refused letters becomes "0,00" unless empty is
        // allowed.
        other->setFocus();
        EXPECT_EQ(edit->text().toStdString(), c.afterFocus) << c.typed;
    }
    EXPECT_EQ(focusLosses, static_cast<int>(std::size(cases)));
    EXPECT_EQ(next, other);

    // Keys are no characters: Insert, the arrows and Delete keep working
    // while "-" is refused.
    edit->m_bMinusAllowed = false;
    edit->m_nDecimals = 0;
    edit->setText("123");
    edit->setFocus();
    // From the end of "123", Left puts the cursor before the 3, Insert changes no text, Delete
    // removes the 3 and the minus is refused, which leaves "12".
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Insert);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), "12");
    // Pasted text passes the same rule.
    edit->selectAll();
    // The "x" makes the whole insertion fail: neither the 9 gets in nor is the selected text lost.
    edit->insert("9x");
    EXPECT_EQ(edit->text(), "12");
}

TEST_F(EditsTest, DateEditCompletesAtFocusLoss)
{
    std::time_t reference = 0;
    // A fixed reference day makes the completed dates independent of today.
    zlv::MakeLocalDate(17, 9, 2007, reference);
    QWidget window;
    auto* edit = new CDBDateEdit(&window);
    auto* other = new QLineEdit(&window);
    edit->reference = [reference] { return reference; };
    window.show();
    QApplication::setActiveWindow(&window);
    // Missing parts come from the reference, 17.09.2007: "5" takes its month and year, "0102" only
    // its year, and an empty text the whole date. What is no real date, such as 31.2.2007, stays
    // as typed, while 29.2.2008 passes because of the leap year.
    const struct {
        const char* typed;
        const char* completed;
    } cases[] = {{"0102", "01.02.2007"},     {"010206", "01.02.2006"},   {"01022006", "01.02.2006"},
                 {"1.2.06", "01.02.2006"},   {"31.2.2007", "31.2.2007"},  {"29.2.2008", "29.02.2008"},
                 {"0.0.0", "0.0.0"},         {"", "17.09.2007"},          {"5", "05.09.2007"},
                 {"ab5", "05.09.2007"}};
    for (const auto& c : cases) {
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        other->setFocus();
        EXPECT_EQ(edit->text().toStdString(), c.completed) << c.typed;
    }
    // Without a reference of its own the edit takes the earlier of the last
    // receipt date and the end of the tool pane's period.
    CDateSelection saved = theGlobal.m_Buchungszeitraum;
    // The last receipt date, 3.4.2006, is earlier than the period's end, so "5" becomes
    // 05.04.2006; the other date would have given 05.12.2008.
    zlv::MakeLocalDate(31, 12, 2008, theGlobal.m_Buchungszeitraum.m_Ende);
    zlv::MakeLocalDate(3, 4, 2006, theGlobal.m_Buchungszeitraum.m_LetztesDatum);
    CDBDateEdit plain;
    plain.setText("5");
    // Called directly, since this edit is never shown and so has no focus to lose.
    plain.Complete();
    EXPECT_EQ(plain.text(), "05.04.2006");
    // The period is global and shared with other tests, so it is put back.
    theGlobal.m_Buchungszeitraum = saved;
}

TEST_F(EditsTest, ComboBoxListsRecordsByIdAndCompletes)
{
    KORVAX_DB db = MakeTable("texte.dbd", {{"TEXT", KORVAX_FIELD_TEXT}});
    // A category without records, for a fill that finds nothing.
    const int32_t folder = theKorvaxApi.AddCategory(db, -2, "Leer");
    const int32_t miete = Record(db, -2, {{0, "Miete"}});
    const int32_t material = Record(db, -2, {{0, "Material"}});
    const int32_t porto = Record(db, -2, {{0, "Porto"}});

    CDBComboBox box;
    // The third argument asks for an empty entry, which carries the id -1 and is all that remains
    // for an empty category.
    box.Fill(db, 0, true, folder, nullptr);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.RecordAt(0), -1);
    box.Fill(db, 0, true, -2, nullptr);
    // Three records and the empty entry; the category itself is not listed.
    EXPECT_EQ(box.count(), 4);
    box.Fill(db, 0, true, porto, nullptr);
    EXPECT_EQ(box.count(), 2);
    // Filling from a single record selects it, ahead of the empty entry.
    EXPECT_EQ(box.SelectedRecord(), porto);
    // Asking for -1 returns -1 and adds no entry.
    EXPECT_EQ(box.SelectRecord(-1), -1);
    EXPECT_EQ(box.count(), 2);
    // The result is the entry's index: two entries existed, so the added one is number 2.
    EXPECT_EQ(box.SelectRecord(miete), 2);   // added, since it has a text
    EXPECT_STREQ(box.GetSelectedFieldText(0, false, false), "Miete");

    // Auto-completion: the tail after the typed letters is highlighted.
    QWidget window;
    auto* combo = new CDBComboBox(&window);
    auto* other = new QLineEdit(&window);
    // A combo box has a line edit only once it is editable, and the completion and the calls below
    // work on that.
    combo->setEditable(true);
    combo->m_bAutoComplete = true;
    combo->Fill(db, 0, false, -2, nullptr);
    std::vector<std::pair<char, int32_t>> messages;
    // Both callbacks write to one log, so their order is checked as well as their ids.
    combo->onAutoCompleted = [&](int32_t id, CDBComboBox*) { messages.emplace_back('C', id); };
    combo->onSelectionChanged = [&](int32_t id, CDBComboBox*) { messages.emplace_back('S', id); };
    window.show();
    QApplication::setActiveWindow(&window);
    combo->setFocus();
    combo->lineEdit()->clear();
    QTest::keyClicks(combo, "ma");
    // The typed "ma" takes on the spelling of the record found, which is why "Ma" with a capital
    // remains below.
    EXPECT_EQ(combo->currentText(), "Material");
    EXPECT_EQ(combo->lineEdit()->selectedText(), "terial");
    QTest::keyClick(combo, Qt::Key_Backspace);
    // Backspace removes only the highlighted tail, and the box does not complete again at once, or
    // the tail could never be deleted.
    EXPECT_EQ(combo->currentText(), "Ma");
    // Drops what was reported while typing, so that the log holds just the messages that follow.
    messages.clear();
    QTest::keyClicks(combo, "x");
    other->setFocus();
    // "Max" matches no record, so leaving reports -1, the completion first and the selection
    // second.
    EXPECT_EQ(messages, (std::vector<std::pair<char, int32_t>>{{'C', -1}, {'S', -1}}));
    // Leaving again without a change reports nothing.
    messages.clear();
    combo->setFocus();
    other->setFocus();
    EXPECT_TRUE(messages.empty());
    combo->setFocus();
    // The text is set without key strokes, so the match with "Porto" is found on leaving,
    // regardless of case.
    combo->lineEdit()->setText("porto");
    other->setFocus();
    EXPECT_EQ(messages, (std::vector<std::pair<char, int32_t>>{{'C', porto}, {'S', porto}}));
    (void)material;
}

TEST_F(EditsTest, ButtonsReportTheirCommands)
{
    CCoolBtn cool;
    cool.Create("Datumsbereich", 10008);
    std::vector<int> clicks, commands;
    cool.onClicked = [&](int id) { clicks.push_back(id); };
    cool.onCommand = [&](int id) { commands.push_back(id); };
    cool.AddMenuItem(1, "Eins", kMenuChecked);
    // The separator takes position 1 among the menu's actions, so "Zwei" is found at position 2
    // below.
    cool.AddMenuItem(-1, "", kMenuSeparator);
    cool.AddMenuItem(2, "Zwei", 0);
    EXPECT_TRUE(cool.IsChecked(1));
    EXPECT_EQ(cool.CheckMenuItem(1, false), 1);
    // An id the menu does not hold gives -1.
    EXPECT_EQ(cool.CheckMenuItem(99, true), -1);
    cool.Menu()->actions().at(2)->trigger();
    EXPECT_EQ(commands, std::vector<int>{2});
    // Menu items report through onCommand with their own id; only the button itself reports
    // through onClicked.
    EXPECT_TRUE(clicks.empty());
    cool.click();
    EXPECT_EQ(clicks, std::vector<int>{10008});

    // A double click on a shaded button runs its command once.
    CxShadeButton shade("Journal");
    shade.resize(58, 24);
    // The size is set beforehand, and the finished face has exactly that size. Both buttons get
    // the same numbers, so any difference between their faces comes from the texture.
    shade.CreateShadeBitmaps(8, 8, 10, 0, 0);
    CxShadeButton other("Stapel");
    other.resize(58, 24);
    other.CreateShadeBitmaps(8, 8, 10, 0, 0);
    EXPECT_EQ(shade.NormalFace().size(), QSize(58, 24));
    EXPECT_NE(shade.NormalFace(), other.NormalFace());   // textures differ
    int shadeClicks = 0;
    QObject::connect(&shade, &QPushButton::clicked, [&] { ++shadeClicks; });
    shade.show();
    const QPointF at(10, 10);
    auto send = [&](QEvent::Type type) {
        // On release the button is no longer among those held down, so the last state differs from
        // the other events.
        QMouseEvent event(type, at, shade.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&shade, &event);
    };
    // Qt delivers a double click as press, release, double click, release. A plain button treats
    // the third event as another press and would count two clicks.
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(shadeClicks, 1);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(shadeClicks, 1);
}

TEST_F(EditsTest, ToolPanePeriodCommands)
{
    CDateSelection saved = theGlobal.m_Buchungszeitraum;
    CDateSelection& s = theGlobal.m_Buchungszeitraum;
    // Starts from a default period, so that "Alle Buchungen" is expected whatever earlier tests
    // left behind.
    s = CDateSelection();
    s.m_Jahre = {2006, 2007};
    CToolDialog pane;
    int periodChanges = 0, tableChanges = 0;
    std::vector<int> reports;
    // The callbacks are set before Initialize, so a report made during it would show up in the
    // counts below.
    pane.onPeriodChanged = [&] { ++periodChanges; };
    pane.onAccountsTableChanged = [&] { ++tableChanges; };
    pane.onReport = [&](int id) { reports.push_back(id); };
    ASSERT_TRUE(pane.Initialize());
    EXPECT_EQ(pane.PeriodButton()->text(), "Alle Buchungen");
    EXPECT_EQ(pane.BookingModeButton()->text(), theGlobal.m_StapelModus ? "Buchen im Stapel" : "Buchen im Journal");
    EXPECT_EQ(pane.ReportButton(3)->text(), "E\xC3\x9CR");

    // A quarter while everything is shown takes the highest year.
    pane.OnPeriodCommand(controls::kPeriodQuarterFirst + 1);
    // Quarter commands count from the first one, so + 1 is the second quarter; 2007 is the higher
    // of the two years on offer.
    EXPECT_EQ(pane.PeriodButton()->text(), "2. Quartal 2007");
    EXPECT_TRUE(pane.PeriodButton()->IsChecked(controls::kPeriodQuarterFirst + 1));
    EXPECT_TRUE(pane.PeriodButton()->IsChecked(controls::kPeriodYearBase + 2007));
    EXPECT_FALSE(pane.PeriodButton()->IsChecked(controls::kPeriodShowAll));
    // A year keeps the quarter; the same quarter again clears it.
    pane.OnPeriodCommand(controls::kPeriodYearBase + 2006);
    EXPECT_EQ(pane.PeriodButton()->text(), "2. Quartal 2006");
    pane.OnPeriodCommand(controls::kPeriodQuarterFirst + 1);
    // With the quarter cleared the year remains; the pane does not fall back to all bookings.
    EXPECT_EQ(pane.PeriodButton()->text(), "2006");
    // A range typed by the user.
    pane.askDateRange = [](std::time_t& start, std::time_t& end) {
        // Filling in both ends and returning true stands for a user who confirms the question.
        zlv::MakeLocalDate(1, 3, 2006, start);
        zlv::MakeLocalDate(15, 3, 2006, end);
        return true;
    };
    pane.OnPeriodCommand(controls::kPeriodUserRange);
    EXPECT_EQ(pane.PeriodButton()->text(), "01.03.2006-15.03.2006");
    // One report for each of the four commands, and none from Initialize.
    EXPECT_EQ(periodChanges, 4);
    EXPECT_EQ(tableChanges, 0);   // no company: the same (no) accounts table

    // Stored in the profile as slot 1000.
    CDateSelection loaded;
    // The test never saves the period itself, so a successful load shows that the pane did.
    ASSERT_TRUE(loaded.Load(kPeriodSlot));
    EXPECT_TRUE(loaded.m_UserRange);

    pane.ReportButton(0)->click();
    pane.ReportButton(7)->click();
    // Report ids are 10000 plus the button's index.
    EXPECT_EQ(reports, (std::vector<int>{10000, 10007}));
    theGlobal.m_Buchungszeitraum = saved;
}

} // namespace
} // namespace zlvtest
