/*
 * Checks the list helpers, which take a widget pointer and work on list boxes, combo boxes and
 * tree views alike where the operation makes sense. Item text passes through them as Windows-1252
 * bytes, and each item's number is kept under Qt::UserRole. The fixtures fill a widget with known
 * rows, then a test calls a helper and compares texts, data and selection with what is expected.
 * Much of the checking concerns what happens to the selection, since the outcome differs between
 * widget kinds and between single and several selection.
 */
#include "korvax/ui/list_helpers.h"

#include "widget_test.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>

namespace korvax {
namespace {

using test::WidgetTest;

// Reads until GetListItemText refuses an index, so it ends by itself at the end of the list and on
// an empty list returns nothing.
std::vector<std::string> Texts(QListWidget& list)
{
    std::vector<std::string> texts;
    std::string text;
    for (int i = 0; GetListItemText(&list, i, text); ++i) texts.push_back(text);
    return texts;
}

// Reads the role directly instead of through a helper, so that a moved or renamed item can be
// shown to have kept its number.
std::vector<ItemData> Data(QListWidget& list)
{
    std::vector<ItemData> data;
    for (int i = 0; i < list.count(); ++i) data.push_back(static_cast<ItemData>(list.item(i)->data(Qt::UserRole).toLongLong()));
    return data;
}

class ListBox : public WidgetTest {
protected:
    // Gives rows a, b, c, d with data 10 to 13. Nothing is selected afterwards; several tests
    // start from that state.
    void SetUp() override
    {
        WidgetTest::SetUp();
        for (int i = 0; i < 4; ++i) AddListItemWithData(&list, std::string(1, static_cast<char>('a' + i)), 10 + i);
    }
    QListWidget list;
};

TEST_F(ListBox, ItemsCarryTextAndDataIn1252)
{
    // The byte \xDF becomes "ß" in the widget and comes back as the same byte. Data may be
    // negative. The new row is index 4, behind the four of the fixture.
    AddListItemWithData(&list, "Stra\xDF" "e", -7);
    AddListItemWithData(nullptr, "ignored", 1);
    std::string text;
    ASSERT_TRUE(GetListItemText(&list, 4, text));
    EXPECT_EQ(text, "Stra\xDF" "e");
    EXPECT_EQ(list.item(4)->text(), QString::fromUtf8("Straße"));
    EXPECT_EQ(FindItemByData(&list, -7), 4);
    EXPECT_EQ(FindItemByData(&list, 99), -1);
    // An index outside the list gives false and also empties the text, so a caller never keeps the
    // text of an earlier call.
    EXPECT_FALSE(GetListItemText(&list, 5, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(GetListItemText(&list, -1, text));
    EXPECT_FALSE(GetSelListItemText(&list, text));
    list.setCurrentRow(2);
    EXPECT_TRUE(GetSelListItemText(&list, text));
    EXPECT_EQ(text, "c");
}

TEST_F(ListBox, SelectItemByDataSelectsOrClears)
{
    int index = -5;
    EXPECT_TRUE(SelectItemByData(&list, 12, &index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(SelectedListIndex(&list), 2);
    // Data that is not found clears the selection and sets the index to -1, rather than leaving
    // row 2 chosen.
    EXPECT_FALSE(SelectItemByData(&list, 99, &index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(SelectedListIndex(&list), -1);
    // A widget that is no list is answered with "not found". The index pointer may be null when
    // the caller doesn't need the position.
    QLabel other;
    EXPECT_EQ(FindItemByData(&other, 12), -1);
    EXPECT_FALSE(SelectItemByData(&other, 12, nullptr));
}

TEST_F(ListBox, SetListItemTextKeepsDataAndSelectsTheItem)
{
    // The spy counts currentRowChanged. Changing a text selects the row, but must not look to
    // listeners like a choice made by the user.
    QSignalSpy changes(&list, &QListWidget::currentRowChanged);
    // An index of -1 stands for the current item, so the same call fails here and succeeds below
    // once row 1 is selected.
    EXPECT_FALSE(SetListItemText(&list, "x", -1));  // no current item
    EXPECT_TRUE(SetListItemText(&list, "B2", 1));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "B2", "c", "d"}));
    EXPECT_EQ(Data(list), (std::vector<ItemData>{10, 11, 12, 13}));
    EXPECT_EQ(SelectedListIndex(&list), 1);
    EXPECT_TRUE(SetListItemText(&list, "B3", -1));  // the selected item now
    EXPECT_EQ(Texts(list)[1], "B3");
    EXPECT_EQ(Data(list)[1], 11);
    EXPECT_EQ(changes.count(), 0);  // no change signal, as with a list box
}

TEST_F(ListBox, SetListItemTextWithTheSameTextChangesNothing)
{
    // An equal text counts as success but ends before the row is selected, so the selection is
    // still -1. A caller can't rely on the call to select the item.
    EXPECT_TRUE(SetListItemText(&list, "c", 2));
    EXPECT_EQ(SelectedListIndex(&list), -1);
    // Case counts: "C" is a new text.
    EXPECT_TRUE(SetListItemText(&list, "C", 2));
    EXPECT_EQ(Texts(list)[2], "C");
    // With four rows the valid indexes are 0 to 3, and -1 for the current item; 4 and -2 are
    // refused.
    EXPECT_FALSE(SetListItemText(&list, "x", 4));
    EXPECT_FALSE(SetListItemText(&list, "x", -2));
}

TEST_F(ListBox, SetListItemTextMultiLeavesTheItemUnselected)
{
    list.setCurrentRow(3);
    // Here -1 finds row 3 as the current item, and the row loses its selection, unlike with
    // SetListItemText.
    EXPECT_TRUE(SetListItemTextMulti(&list, "D2", -1));
    EXPECT_EQ(Texts(list)[3], "D2");
    EXPECT_FALSE(list.item(3)->isSelected());
}

TEST_F(ListBox, MovesTheCurrentItemWithItsData)
{
    int from = -1, to = -1;
    list.setCurrentRow(0);
    // The first item can't go up and the last can't go down; both calls give false and leave the
    // order as it was.
    EXPECT_FALSE(ListBoxMoveUp(&list, from, to));
    list.setCurrentRow(3);
    EXPECT_FALSE(ListBoxMoveDown(&list, from, to));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d"}));

    list.setCurrentRow(2);
    // "c" goes from 2 to 1 and takes its data 12 along; the selection follows it, so repeated
    // calls keep moving the same item.
    EXPECT_TRUE(ListBoxMoveUp(&list, from, to));
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "b", "d"}));
    EXPECT_EQ(Data(list), (std::vector<ItemData>{10, 12, 11, 13}));
    EXPECT_EQ(SelectedListIndex(&list), 1);

    // Two steps carry "c" from 1 over 2 to 3, and the step up brings it back to 2, restoring the
    // order a, b, c, d.
    EXPECT_TRUE(ListMoveSelDown(&list, from, to));
    EXPECT_TRUE(ListMoveSelDown(&list, from, to));
    EXPECT_EQ(to, 3);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_EQ(SelectedListIndex(&list), 3);
    EXPECT_TRUE(ListMoveSelUp(&list, from, to));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d"}));

    // Qt keeps the current row when the selection is cleared. In single selection the helpers go
    // by the selection, so this counts as having no current item.
    list.clearSelection();
    EXPECT_FALSE(ListBoxMoveDown(&list, from, to));  // no current item
}

TEST_F(ListBox, SeveralSelectionMovesTheCaret)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // NoUpdate places the caret on "b" without selecting it, so caret and selection differ: row 1
    // has the caret, row 3 is selected. The move has to follow the caret, taking "b" to 2.
    list.setCurrentRow(1, QItemSelectionModel::NoUpdate);
    list.item(3)->setSelected(true);
    int from = -1, to = -1;
    EXPECT_TRUE(ListBoxMoveDown(&list, from, to));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "b", "d"}));
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_TRUE(list.item(3)->isSelected());  // other selections stay
    // With several selection, -1 means the caret's row too. That row gets the new text but is not
    // selected, in contrast to single selection.
    EXPECT_TRUE(SetListItemText(&list, "B", -1));
    EXPECT_EQ(Texts(list)[2], "B");
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_FALSE(list.item(2)->isSelected());
}

TEST_F(ListBox, MoveListItemToGoesBehindTheTargetsCurrentItem)
{
    QListWidget target;
    AddListItemWithData(&target, "x", 1);
    AddListItemWithData(&target, "y", 2);
    target.setCurrentRow(0);
    std::string text;
    // The item gets the data passed in, 77, not its old 11. It lands behind the target's current
    // row 0, so at 1, and the source selects row 1 again, which is now "c".
    EXPECT_TRUE(MoveListItemTo(&list, &target, 1, 77, text));
    EXPECT_EQ(text, "b");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(SelectedListIndex(&list), 1);
    EXPECT_EQ(Texts(target), (std::vector<std::string>{"x", "b", "y"}));
    EXPECT_EQ(Data(target), (std::vector<ItemData>{1, 77, 2}));
    EXPECT_EQ(SelectedListIndex(&target), 1);

    // The last item: the source selects the one before; a target without a
    // current item takes it at the end.
    target.clearSelection();
    EXPECT_TRUE(MoveListItemTo(&list, &target, 2, 5, text));
    EXPECT_EQ(text, "d");
    EXPECT_EQ(SelectedListIndex(&list), 1);
    EXPECT_EQ(Texts(target), (std::vector<std::string>{"x", "b", "y", "d"}));
    EXPECT_EQ(SelectedListIndex(&target), 3);

    // Indexes outside the source are refused, and -1 for the current item fails when the source
    // has none.
    EXPECT_FALSE(MoveListItemTo(&list, &target, -2, 0, text));
    EXPECT_FALSE(MoveListItemTo(&list, &target, 9, 0, text));
    list.clearSelection();
    EXPECT_FALSE(MoveListItemTo(&list, &target, -1, 0, text));
}

TEST_F(ListBox, HorizontalExtentReachesTheWidestItem)
{
    AddListItemWithData(&list, std::string(80, 'W'), 0);
    list.resize(100, 120);
    list.show();
    // The extent is the widest text plus the 12 passed in. A list only 100 wide forces scrolling,
    // and the events have to be processed before the scroll bar has its range. Its maximum plus
    // the visible width is the full content width.
    SetListHorizontalExtent(&list, 12);
    QApplication::processEvents();
    const int widest = list.fontMetrics().horizontalAdvance(QString(80, QLatin1Char('W')));
    EXPECT_EQ(list.horizontalScrollBar()->maximum() + list.viewport()->width(), widest + 12);
}

TEST_F(WidgetTest, ComboBoxItems)
{
    QComboBox combo;
    AddListItemWithData(&combo, "Text", 0);
    AddListItemWithData(&combo, "Zahl", 1);
    AddListItemWithData(&combo, "Ja/Nein", 2);
    std::string text;
    EXPECT_TRUE(GetListItemText(&combo, 2, text));
    EXPECT_EQ(text, "Ja/Nein");
    int index = -1;
    EXPECT_TRUE(SelectItemByData(&combo, 1, &index));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_TRUE(GetSelListItemText(&combo, text));
    EXPECT_EQ(text, "Zahl");
    // As with a list box, data not found leaves no item chosen.
    EXPECT_FALSE(SelectItemByData(&combo, 9, &index));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(GetSelListItemText(&combo, text));
}

class ListView : public WidgetTest {
protected:
    // Rows 0 to 4 carry data 100 to 104 in column 0. Each item is created with the view as parent,
    // which then owns it.
    void SetUp() override
    {
        WidgetTest::SetUp();
        view.setColumnCount(2);
        view.setRootIsDecorated(false);
        for (int i = 0; i < 5; ++i) {
            auto* item = new QTreeWidgetItem(&view, QStringList{QString::number(i), QStringLiteral("x")});
            item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(100 + i));
        }
    }
    QTreeWidget view;
};

TEST_F(ListView, DataAndSearch)
{
    EXPECT_EQ(GetListViewItemData(&view, 3), 103);
    // A row past the end gives 0, which can't be told from a row whose data is 0.
    EXPECT_EQ(GetListViewItemData(&view, 5), 0);
    EXPECT_EQ(FindItemByData(&view, 104), 4);
    // 5 is neither a row nor any row's data; the search compares data, not positions.
    EXPECT_EQ(FindItemByData(&view, 5), -1);
}

TEST_F(ListView, SingleSelectionMovesTheSelection)
{
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    int index = -1;
    EXPECT_TRUE(SelectItemByData(&view, 102, &index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(SelectItemByData(&view, 104, &index));
    EXPECT_EQ(index, 4);
    ASSERT_EQ(view.selectedItems().size(), 1);
    EXPECT_EQ(view.selectedItems().first(), view.topLevelItem(4));
    // In a tree view a failed search keeps the old selection, here row 4, where list and combo
    // boxes clear theirs.
    EXPECT_FALSE(SelectItemByData(&view, 1, &index));
    EXPECT_EQ(view.selectedItems().first(), view.topLevelItem(4));
}

TEST_F(ListView, SeveralSelectionDropsTheFirstSelectedAndFocusesTheFound)
{
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.topLevelItem(0)->setSelected(true);
    view.topLevelItem(1)->setSelected(true);
    int index = -1;
    // With rows 0 and 1 selected, only the first of them is dropped. Row 3 is added and becomes
    // current, so rows 1 and 3 end up selected.
    EXPECT_TRUE(SelectItemByData(&view, 103, &index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(view.topLevelItem(0)->isSelected());
    EXPECT_TRUE(view.topLevelItem(1)->isSelected());
    EXPECT_TRUE(view.topLevelItem(3)->isSelected());
    EXPECT_EQ(view.currentItem(), view.topLevelItem(3));

    // The focused item has the data already: nothing changes.
    view.topLevelItem(3)->setSelected(false);
    EXPECT_TRUE(SelectItemByData(&view, 103, &index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(view.topLevelItem(3)->isSelected());
    EXPECT_TRUE(view.topLevelItem(1)->isSelected());
}

} // namespace
} // namespace korvax
