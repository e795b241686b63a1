// The data list on real engine tables: which rows a fill lists, column
// widths, sorting by a header click, in-place editing of yes/no, link and
// text cells, and reading only the rows on screen.
#include "engine_tables.h"

#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/list_editors.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <algorithm>

using namespace zelvaro;

namespace zlvtest {
namespace {

// The numbers serve both as field indexes in the engine table and as column indexes in the list.
// They follow the order in which SetUp adds the fields: three by MakeTable, then the link field as
// index 3.
enum Field { kName = 0, kAmount = 1, kActive = 2, kRate = 3 };

class DataListTest : public EngineTableTest {
protected:
    void SetUp() override
    {
        // The base comes first because it makes the temporary folder that MakeTable writes into.
        EngineTableTest::SetUp();
        // The link's target table is filled and saved before the second table gets a link field
        // that names its file.
        rates = MakeTable("saetze.dbd", {{"SATZ", KORVAX_FIELD_TEXT}});
        r7 = Record(rates, -2, {{0, "7 %"}});
        r19 = Record(rates, -2, {{0, "19 %"}});
        ASSERT_EQ(theKorvaxApi.Save(rates, nullptr), 1);
        db = MakeTable("konten.dbd",
                       {{"NAME", KORVAX_FIELD_TEXT}, {"BETRAG", KORVAX_FIELD_NUMBER}, {"AKTIV", KORVAX_FIELD_YESNO}});
        ASSERT_EQ(AddLinkField(db, "SATZ", "saetze.dbd", "SATZ"), kRate);
        // The three records lie on three levels: Anton at the top (-2), Berta in "Oben", Caesar in
        // "Unten" below it. Berta's yes/no field stays unset, and only Caesar has a link, stored
        // as the target record's id in text form.
        const int32_t top = theKorvaxApi.AddCategory(db, -2, "Oben");
        const int32_t sub = theKorvaxApi.AddCategory(db, top, "Unten");
        first = Record(db, -2, {{kName, "Anton"}, {kAmount, "1"}, {kActive, "0"}});
        second = Record(db, top, {{kName, "Berta"}, {kAmount, "2"}});
        third = Record(db, sub, {{kName, "Caesar"}, {kAmount, "3"}, {kRate, std::to_string(r7)}});
        // Comes after the last field, since the new setting takes in the fields the table has at
        // that moment. This is where the four columns expected below come from.
        MakeListView(db, "Konten#2");
    }

    std::vector<int32_t> Shown(const CDBBaseList& list) { return list.Model()->Ids(); }
    // The rows in any order (the engine's order of a recursive list).
    std::vector<int32_t> ShownSorted(const CDBBaseList& list)
    {
        // Sorting by id gives the order of creation, so expectations can name first, second, third
        // whatever order the engine walks the categories in.
        std::vector<int32_t> ids = list.Model()->Ids();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<std::string> Names(const CDBBaseList& list)
    {
        std::vector<std::string> names;
        for (int r = 0; r < list.model()->rowCount(); ++r) names.push_back(list.Model()->CellText(r, kName));
        return names;
    }

    // The handles are closed by the base fixture, which keeps its own list of opened tables; tests
    // only borrow them.
    KORVAX_DB db = nullptr, rates = nullptr;
    int32_t r7 = -1, r19 = -1, first = -1, second = -1, third = -1;
};

TEST_F(DataListTest, FillListsRecordsOfEveryLevelWithoutCategoryRows)
{
    CDBBaseList list(db);
    // -7 is neither a record id nor the -1 for "nothing selected", so a later -1 proves that the
    // callback really ran.
    int32_t reported = -7;
    int reports = 0;
    list.onSelectionChanged = [&](int32_t id, CDBBaseList*) {
        reported = id;
        ++reports;
    };
    // The arguments used here: no sort setting, the view setting, -2 for the whole table, true to
    // rebuild the columns, false to select nothing, and no filter.
    list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
    EXPECT_EQ(ShownSorted(list), (std::vector<int32_t>{first, second, third}));
    EXPECT_EQ(list.model()->columnCount(), 4);
    EXPECT_EQ(reported, -1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(list.Model()->CellText(list.FindRecordRow(third), kName), "Caesar");
    // The cell holds the id of a record in the other table but shows that record's text.
    EXPECT_EQ(list.Model()->CellText(list.FindRecordRow(third), kRate), "7 %");

    // A single record, selected, reported.
    list.Fill(nullptr, "Konten#2", second, false, true, nullptr);
    // A record id in place of -2 lists just that row, and the fifth argument selects it.
    EXPECT_EQ(Shown(list), std::vector<int32_t>{second});
    EXPECT_EQ(reported, second);
    int32_t selected = -1;
    EXPECT_TRUE(list.GetSelectedRecord(selected));
    EXPECT_EQ(selected, second);

    // A filter, and a setting the table does not hold: empty, reported as -1.
    list.Fill(nullptr, "Konten#2", -2, false, false, "\\eval{BETRAG|>|1}");
    // BETRAG is 1, 2 and 3, so "greater than 1" drops Anton and keeps the records in both category
    // levels.
    EXPECT_EQ(ShownSorted(list), (std::vector<int32_t>{second, third}));
    list.Fill(nullptr, "Gibt es nicht", -2, true, false, nullptr);
    EXPECT_TRUE(Shown(list).empty());
    // An unknown setting leaves no columns either, although the table itself still has records and
    // the previous fill had four columns.
    EXPECT_EQ(list.model()->columnCount(), 0);
    EXPECT_EQ(reported, -1);
}

TEST_F(DataListTest, ColumnWidthsAreClampedAndStoredInTheTable)
{
    // Shown widths stay within 60 to 600: 1000 comes down to 600, 10 goes up to 60, and 250 passes
    // unchanged. Each turn uses a new list, so the width is read from the table when the columns
    // are built.
    for (const auto& [stored, shown] : std::vector<std::pair<int, int>>{{1000, 600}, {10, 60}, {250, 250}}) {
        ASSERT_EQ(theKorvaxApi.KORVAX_SetListDisplayFieldInfoColWidth(db, "Konten#2", 0, stored), 1);
        CDBBaseList list(db);
        list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
        EXPECT_EQ(list.columnWidth(0), shown) << stored;
    }
    {
        // The block destroys the list before the width is read back, so the check holds whether
        // the list writes it at once or only on its way out.
        CDBBaseList list(db);
        list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
        // 480 lies inside the permitted range, so clamping cannot disturb the comparison.
        list.setColumnWidth(1, 480);
        // Kept by a fill without rebuilding.
        list.Fill(nullptr, "Konten#2", -2, false, false, nullptr);
        EXPECT_EQ(list.columnWidth(1), 480);
    }
    ListDisplayFieldInfo info{};
    ASSERT_EQ(theKorvaxApi.KORVAX_GetListDisplayFieldInfo(db, "Konten#2", 1, &info), 1);
    EXPECT_EQ(info.width, 480);
}

TEST_F(DataListTest, HeaderClickSortsAgainstThePresentOrderAndStoresTheFirstKey)
{
    CDBBaseList list(db);
    list.Fill("Konten#1", "Konten#2", -2, true, false, nullptr);
    const std::vector<std::string> up{"Anton", "Berta", "Caesar"}, down{"Caesar", "Berta", "Anton"};
    // Whatever order the engine listed: rows running up sort down, rows
    // running down sort up, and the key is stored with the direction.
    const bool wasUp = Names(list).front() < Names(list).back();
    int32_t field = -1, direction = -1;
    // Two clicks lead back to the starting direction. If the rows start as Anton to Caesar, the
    // first click gives Caesar to Anton with direction 0, the second Anton to Caesar with
    // direction 1.
    for (int click = 0; click < 2; ++click) {
        const bool up_now = Names(list).front() < Names(list).back();
        list.OnColumnClick(kName);
        EXPECT_EQ(Names(list), up_now ? down : up) << click;
        ASSERT_EQ(theKorvaxApi.KORVAX_GetListSortTopInfo(db, "Konten#1", &field, &direction), 1);
        EXPECT_EQ(field, kName);
        EXPECT_EQ(direction, up_now ? 0 : 1);
    }
    // The expected order is the starting direction, not the starting list itself: the engine's
    // first order need only be judged by its two end rows.
    EXPECT_EQ(Names(list), wasUp ? up : down);
    // Another column becomes the first key.
    list.OnColumnClick(kAmount);
    ASSERT_EQ(theKorvaxApi.KORVAX_GetListSortTopInfo(db, "Konten#1", &field, &direction), 1);
    EXPECT_EQ(field, kAmount);

    // One row: no sort, no key.
    CDBBaseList single(db);
    // "Konten#3" is a sort setting nothing has written to yet, so the negative result below shows
    // that the click stored nothing.
    single.Fill("Konten#3", "Konten#2", first, true, true, nullptr);
    single.OnColumnClick(kName);
    EXPECT_LT(theKorvaxApi.KORVAX_GetListSortTopInfo(db, "Konten#3", &field, &direction), 0);
}

TEST_F(DataListTest, FillSortsByTheStoredKeyOnlyInATableWithCategories)
{
    // With categories the engine's walk runs category by category; the list
    // sorts every level together by the stored first key.
    ASSERT_EQ(theKorvaxApi.KORVAX_SetListSortTopInfo(db, "Konten#1", kName, 1, 0), 1);
    CDBBaseList list(db);
    list.Fill("Konten#1", "Konten#2", -2, true, false, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Anton", "Berta", "Caesar"}));
    EXPECT_EQ(list.SortColumn(), kName);
    // The key is changed behind the list's back, and the next fill picks it up even without
    // rebuilding the columns. Direction 0 is descending, so amounts 3, 2, 1 give Caesar, Berta,
    // Anton.
    ASSERT_EQ(theKorvaxApi.KORVAX_SetListSortTopInfo(db, "Konten#1", kAmount, 0, 0), 1);
    list.Fill("Konten#1", "Konten#2", -2, false, false, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Caesar", "Berta", "Anton"}));
    EXPECT_EQ(list.SortColumn(), kAmount);
    EXPECT_EQ(list.horizontalHeader()->sortIndicatorSection(), kAmount);

    // Without categories the rows keep the engine's order (sorted by the
    // engine itself); the arrow shows the key, the list's sort column stays.
    KORVAX_DB flat = MakeTable("flach.dbd", {{"NAME", KORVAX_FIELD_TEXT}, {"BETRAG", KORVAX_FIELD_NUMBER}});
    // All three records go to the top level, and no category is ever added to this table.
    for (const char* name : {"Emil", "Dora", "Fritz"}) Record(flat, -2, {{kName, name}});
    MakeListView(flat, "Konten#2");
    ASSERT_EQ(theKorvaxApi.KORVAX_SetListSortTopInfo(flat, "Konten#1", kAmount, 0, 0), 1);
    CDBBaseList plain(flat);
    plain.Fill("Konten#1", "Konten#2", -2, true, false, nullptr);
    EXPECT_EQ(plain.model()->rowCount(), 3);
    // The sort column is still 0 from construction while the arrow stands on column 1, so the two
    // must not be taken for the same value. The row order is left unchecked here.
    EXPECT_EQ(plain.SortColumn(), 0);
    EXPECT_EQ(plain.horizontalHeader()->sortIndicatorSection(), kAmount);
}

TEST_F(DataListTest, DoubleClickTogglesYesNoAndTellsTheOwner)
{
    CDBBaseList list(db);
    int doubleClicks = 0;
    // Counts every double click the owner hears of, including those that toggle a value and those
    // that are refused.
    list.onDoubleClick = [&](int32_t, CDBBaseList*) { ++doubleClicks; };
    list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
    const int rowFirst = list.FindRecordRow(first), rowSecond = list.FindRecordRow(second);
    // 0 -> 1 -> 0; an empty value counts as 0.
    list.OnDoubleClickCell(rowFirst, kActive);
    EXPECT_EQ(Value(db, kActive, first), "1");
    list.OnDoubleClickCell(rowFirst, kActive);
    EXPECT_EQ(Value(db, kActive, first), "0");
    list.OnDoubleClickCell(rowSecond, kActive);
    EXPECT_EQ(Value(db, kActive, second), "1");
    // The value appears as a check state and the display role is empty, so the cell draws a box
    // and no "1" beside it.
    EXPECT_EQ(list.model()->data(list.model()->index(rowSecond, kActive), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(list.model()->data(list.model()->index(rowSecond, kActive), Qt::DisplayRole).isValid());
    EXPECT_EQ(doubleClicks, 3);

    // In-place editing off, or a refusing check: nothing edited, one message each.
    list.m_Options.inPlaceEditing = false;
    list.OnDoubleClickCell(rowSecond, kActive);
    EXPECT_EQ(Value(db, kActive, second), "1");
    list.m_Options.inPlaceEditing = true;
    list.m_EditCheck = [](CDBBaseList*, int32_t, int32_t) { return false; };
    list.OnDoubleClickCell(rowSecond, kActive);
    EXPECT_EQ(Value(db, kActive, second), "1");
    EXPECT_EQ(CListEditor::Current(), nullptr);
    // Three toggles and two refused attempts make five.
    EXPECT_EQ(doubleClicks, 5);
}

TEST_F(DataListTest, LinkCellStoresTheChosenRecordId)
{
    CDBBaseList list(db);
    list.resize(600, 300);
    list.show();
    list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
    const int row = list.FindRecordRow(third);
    list.OnDoubleClickCell(row, kRate);
    // The cast gives null both when no editor is open and when it is of another kind, so one
    // assertion covers both.
    auto* combo = dynamic_cast<CComboInListView*>(CListEditor::Current());
    ASSERT_NE(combo, nullptr);
    // One entry for each record of the target table, 7 % and 19 %, and none for "no link" by
    // default.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentData().toLongLong(), r7);
    // Entries are found by record id, wrapped as long long to match the type they are read back
    // as.
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<long long>(r19)));
    combo->EndEdit();
    EXPECT_EQ(Value(db, kRate, third), std::to_string(r19));
    EXPECT_EQ(list.Model()->CellText(row, kRate), "19 %");
    // Without a running event loop, deferred deletes have to be sent by hand. The old combo
    // pointer must not be used after this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // With the empty choice the empty entry stores -1 (no link).
    list.m_EmptyChoice = true;
    list.OnDoubleClickCell(row, kRate);
    combo = dynamic_cast<CComboInListView*>(CListEditor::Current());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<long long>(-1)));
    combo->EndEdit();
    // Checks only that the old link is gone, not which text the engine returns for a link of -1.
    EXPECT_NE(Value(db, kRate, third), std::to_string(r19));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Escape in the drop-down stores nothing.
    list.OnDoubleClickCell(list.FindRecordRow(first), kRate);
    combo = dynamic_cast<CComboInListView*>(CListEditor::Current());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<long long>(r7)));
    // The choice was already changed to r7, so an empty value afterwards proves that Escape
    // discarded it.
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(Value(db, kRate, first), "");
}

TEST_F(DataListTest, TextCellEscapeKeepsTheValueReturnStoresIt)
{
    CDBBaseList list(db);
    list.resize(600, 300);
    list.show();
    list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
    list.OnDoubleClickCell(list.FindRecordRow(second), kName);
    auto* edit = dynamic_cast<CListEditCtrl*>(CListEditor::Current());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Berta");
    edit->setText("Bruno");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(Value(db, kName, second), "Berta");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    list.OnDoubleClickCell(list.FindRecordRow(second), kName);
    edit = dynamic_cast<CListEditCtrl*>(CListEditor::Current());
    ASSERT_NE(edit, nullptr);
    edit->setText("Bruno");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Value(db, kName, second), "Bruno");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Scrolling with an editor open stores its text first.
    list.OnDoubleClickCell(list.FindRecordRow(first), kName);
    edit = dynamic_cast<CListEditCtrl*>(CListEditor::Current());
    ASSERT_NE(edit, nullptr);
    edit->setText("Anna");
    // No scrolling takes place here: the static call ends whichever editor is open, without
    // needing the list it belongs to.
    CDBBaseList::EndCurrentEditor();
    EXPECT_EQ(Value(db, kName, first), "Anna");
}

TEST_F(DataListTest, RowsGoOnlyWhenTheEngineDeletedTheRecord)
{
    CDBBaseList list(db);
    list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
    EXPECT_TRUE(list.DeleteRecordRow(second));
    EXPECT_EQ(ShownSorted(list), (std::vector<int32_t>{first, third}));
    // The record is already gone, so the second attempt fails and leaves the remaining rows alone.
    EXPECT_FALSE(list.DeleteRecordRow(second));
    // Gives the new record's id, or a negative number on failure. The row goes to the end of the
    // list and the text into the named field.
    const int32_t added = list.AddRecordRow(-2, -1, true, "Dora", kName);
    ASSERT_GE(added, 0);
    EXPECT_EQ(Shown(list).back(), added);
    EXPECT_EQ(Value(db, kName, added), "Dora");
}

TEST_F(DataListTest, OnlyTheRowsOnScreenAreRead)
{
    // Together with the three records from SetUp this makes 3003 rows.
    for (int i = 0; i < 3000; ++i) Record(db, -2, {{kName, "Zeile " + std::to_string(i)}});
    CDBBaseList list(db);
    list.resize(500, 300);
    list.show();
    list.Fill(nullptr, "Konten#2", -2, true, false, nullptr);
    // Painting is what reads the cells, so pending events must run before the counter is looked
    // at.
    QApplication::processEvents();
    EXPECT_EQ(list.model()->rowCount(), 3003);
    EXPECT_GT(list.Model()->cellReads, 0);
    // Four columns times 60 rows, a generous bound for a list 300 pixels high; reading everything
    // would take 3003 times 4, or 12012 reads.
    EXPECT_LT(list.Model()->cellReads, 4 * 60);
    list.scrollToBottom();
    QApplication::processEvents();
    // The counter is not reset, so the doubled bound covers both screens, the top and the bottom
    // one.
    EXPECT_LT(list.Model()->cellReads, 4 * 120);
}

} // namespace
} // namespace zlvtest
