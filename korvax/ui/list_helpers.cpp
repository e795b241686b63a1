/*
 * Reads, finds, selects, renames and moves rows in list boxes, combo boxes and tree views. Rows
 * carry a number under Qt::UserRole, by which they can be found whatever their text. Adding,
 * renaming, moving and selecting run with the control's signals blocked, so the caller must do
 * itself whatever a selection handler would have done. Two notions of position run through the
 * code: the caret, which is the current row, and the selection marks. They can differ in lists
 * that allow several selections, and the function chosen decides which one counts.
 */
#include "korvax/ui/list_helpers.h"

#include "korvax/ui/qt_text.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace korvax {

namespace {

QVariant DataValue(ItemData data) { return QVariant::fromValue<qlonglong>(data); }
// A row without stored data reads as 0, so a search for 0 finds such rows too.
ItemData DataOf(const QVariant& value) { return static_cast<ItemData>(value.toLongLong()); }

bool AllowsSeveral(const QAbstractItemView* view)
{
    return view->selectionMode() == QAbstractItemView::MultiSelection
        || view->selectionMode() == QAbstractItemView::ExtendedSelection;
}

// Makes the row the only selected one (nothing selected for -1).
void SelectRow(QListWidget* list, int row)
{
    if (row < 0) {
        // Only the marks go; the caret stays on its row.
        list->clearSelection();
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// The caret of a several-selection list, the selection otherwise.
void MarkRow(QListWidget* list, int row)
{
    if (AllowsSeveral(list))
        list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    else
        SelectRow(list, row);
}

QListWidgetItem* NewItem(const QString& text, ItemData data)
{
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, DataValue(data));
    return item;
}

bool ReplaceItemText(QListWidget* list, const std::string& text, int index, bool unselect)
{
    if (index < 0 || index >= list->count()) return false;
    const QString newText = ToQString(text);
    // An unchanged text counts as success and leaves caret and marks alone, even when unselect is
    // set.
    if (list->item(index)->text() == newText) return true;
    const QSignalBlocker blocker(list);
    // The item is taken out and put back, as a list box replaces an item text,
    // so it loses its selection mark and then gets the caret or selection.
    QListWidgetItem* item = list->takeItem(index);
    item->setText(newText);
    // takeItem handed the item to this function and insertItem gives it back to the list. Its data
    // travels with it.
    list->insertItem(index, item);
    MarkRow(list, index);
    // Needed for single-selection lists, where MarkRow has just selected the row.
    if (unselect) item->setSelected(false);
    return true;
}

// Swaps the item at index with its neighbour above (up) or below by taking
// out the neighbour and putting it back on the other side.
bool MoveItem(QListWidget* list, int index, bool up, int& oldIndex, int& newIndex)
{
    // Also catches the -1 that the callers pass on when no row is marked.
    if (index < 0 || index >= list->count()) return false;
    const int target = up ? index - 1 : index + 1;
    if (target < 0 || target >= list->count()) return false;
    const QSignalBlocker blocker(list);
    // Taking the neighbour spares the moved row, which keeps its mark. Moving c up in a, b, c:
    // index is 2 and target 1; b comes out, leaving a, c, and goes back in at 2, giving a, c, b.
    // Row c now stands at target.
    QListWidgetItem* neighbour = list->takeItem(target);
    list->insertItem(index, neighbour);
    // The caret follows the moved row without changing the marks.
    list->setCurrentRow(target, QItemSelectionModel::NoUpdate);
    // Both indexes are written only on success; after false they hold what the caller put there.
    oldIndex = index;
    newIndex = target;
    return true;
}

} // namespace

int SelectedListIndex(const QListWidget* list)
{
    // With several rows selected, the topmost one counts.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) return row;
    return -1;
}

int CurrentListIndex(const QListWidget* list)
{
    // In a several-selection list this can be a row that isn't selected.
    return AllowsSeveral(list) ? list->currentRow() : SelectedListIndex(list);
}

void AddListItemWithData(QWidget* list, const std::string& text, ItemData data)
{
    if (auto* listBox = qobject_cast<QListWidget*>(list)) {
        const QSignalBlocker blocker(listBox);
        listBox->addItem(NewItem(ToQString(text), data));
    } else if (auto* combo = qobject_cast<QComboBox*>(list)) {
        const QSignalBlocker blocker(combo);
        combo->addItem(ToQString(text), DataValue(data));
    }
}

bool GetListItemText(QWidget* list, int index, std::string& text)
{
    // On failure the caller is left with an empty text, not an old one.
    text.clear();
    if (auto* listBox = qobject_cast<QListWidget*>(list)) {
        if (index < 0 || index >= listBox->count()) return false;
        text = FromQString(listBox->item(index)->text());
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        if (index < 0 || index >= combo->count()) return false;
        text = FromQString(combo->itemText(index));
        return true;
    }
    return false;
}

bool GetSelListItemText(QWidget* list, std::string& text)
{
    // Stays -1 for other kinds of control, which GetListItemText then refuses.
    int index = -1;
    if (auto* listBox = qobject_cast<QListWidget*>(list)) index = SelectedListIndex(listBox);
    else if (auto* combo = qobject_cast<QComboBox*>(list)) index = combo->currentIndex();
    return GetListItemText(list, index, text);
}

ItemData GetListViewItemData(QTreeWidget* listView, int index)
{
    // A bad index gives 0, which can't be told apart from a stored 0.
    if (!listView || index < 0 || index >= listView->topLevelItemCount()) return 0;
    return DataOf(listView->topLevelItem(index)->data(0, Qt::UserRole));
}

int FindItemByData(QWidget* control, ItemData data)
{
    // The first match from the top wins when data occurs twice. In a tree view only top-level rows
    // are searched.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        for (int row = 0; row < combo->count(); ++row)
            if (DataOf(combo->itemData(row)) == data) return row;
    } else if (auto* listBox = qobject_cast<QListWidget*>(control)) {
        for (int row = 0; row < listBox->count(); ++row)
            if (DataOf(listBox->item(row)->data(Qt::UserRole)) == data) return row;
    } else if (auto* listView = qobject_cast<QTreeWidget*>(control)) {
        for (int row = 0; row < listView->topLevelItemCount(); ++row)
            if (GetListViewItemData(listView, row) == data) return row;
    }
    return -1;
}

// A miss has different effects by control: a tree view keeps its selection and *index is not
// written, while a combo box or list box loses its selection and *index becomes -1.
bool SelectItemByData(QWidget* control, ItemData data, int* index)
{
    if (auto* listView = qobject_cast<QTreeWidget*>(control)) {
        const QSignalBlocker blocker(listView);
        const bool single = !AllowsSeveral(listView);
        // The item that is already focused (several-selection) or selected
        // (single selection) and has the data stays as it is.
        QTreeWidgetItem* marked = nullptr;
        if (single) {
            const QList<QTreeWidgetItem*> selected = listView->selectedItems();
            if (!selected.isEmpty()) marked = selected.first();
        } else {
            marked = listView->currentItem();
        }
        QTreeWidgetItem* found = nullptr;
        // Checked before the search so that duplicates don't make the selection jump. With data 7,
        // 9, 7 and the last row marked, asking for 7 keeps row 2; the search alone would go to row
        // 0.
        if (marked && DataOf(marked->data(0, Qt::UserRole)) == data) {
            found = marked;
        } else {
            const int row = FindItemByData(listView, data);
            if (row < 0) return false;
            found = listView->topLevelItem(row);
            if (single) {
                listView->setCurrentItem(found, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            } else {
                for (int i = 0; i < listView->topLevelItemCount(); ++i) {
                    if (listView->topLevelItem(i)->isSelected()) {
                        listView->topLevelItem(i)->setSelected(false);
                        break;
                    }
                }
                // NoUpdate moves just the caret, so the row is selected separately.
                listView->setCurrentItem(found, 0, QItemSelectionModel::NoUpdate);
                found->setSelected(true);
            }
        }
        listView->scrollToItem(found);
        if (index) *index = listView->indexOfTopLevelItem(found);
        return true;
    }
    const int row = FindItemByData(control, data);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(row);
    } else if (auto* listBox = qobject_cast<QListWidget*>(control)) {
        const QSignalBlocker blocker(listBox);
        SelectRow(listBox, row);
    }
    if (index) *index = row;
    return row >= 0;
}

bool SetListItemText(QListWidget* list, const std::string& text, int index)
{
    if (!list) return false;
    // Here -1 means the caret row, or the selected row in a single-selection list. If there is
    // none, -1 is passed on and refused.
    return ReplaceItemText(list, text, index == -1 ? CurrentListIndex(list) : index, false);
}

bool SetListItemTextMulti(QListWidget* list, const std::string& text, int index)
{
    if (!list) return false;
    // Works on the topmost selected row and leaves it unselected, so repeated calls with -1 can
    // work through a selection as long as each text differs.
    return ReplaceItemText(list, text, index == -1 ? SelectedListIndex(list) : index, true);
}

bool ListBoxMoveUp(QListWidget* list, int& oldIndex, int& newIndex)
{
    return list && MoveItem(list, CurrentListIndex(list), true, oldIndex, newIndex);
}

bool ListBoxMoveDown(QListWidget* list, int& oldIndex, int& newIndex)
{
    return list && MoveItem(list, CurrentListIndex(list), false, oldIndex, newIndex);
}

bool ListMoveSelUp(QListWidget* list, int& oldIndex, int& newIndex)
{
    // Unlike ListBoxMoveUp, this goes by the topmost selected row even where the caret is
    // elsewhere.
    return list && MoveItem(list, SelectedListIndex(list), true, oldIndex, newIndex);
}

bool ListMoveSelDown(QListWidget* list, int& oldIndex, int& newIndex)
{
    return list && MoveItem(list, SelectedListIndex(list), false, oldIndex, newIndex);
}

bool MoveListItemTo(QListWidget* source, QListWidget* target, int index, ItemData data, std::string& text)
{
    if (!source || !target) return false;
    if (index == -1) index = CurrentListIndex(source);
    if (index < 0 || index >= source->count()) return false;
    const QSignalBlocker sourceBlocker(source);
    const QSignalBlocker targetBlocker(target);
    // Read before the row is deleted, since both the new row and the caller need it.
    text = FromQString(source->item(index)->text());
    delete source->takeItem(index);
    // The next row takes over the selection, or the new last one: removing row 2 of three leaves
    // two rows, and min(2, 1) selects row 1.
    if (source->count() > 0) SelectRow(source, std::min(index, source->count() - 1));

    const int current = CurrentListIndex(target);
    // The new row goes below the current one, or to the end if there is none: with three rows,
    // current 0 gives 1 and no current row gives 3.
    const int at = current < 0 || current >= target->count() ? target->count() : current + 1;
    // The row carries the data passed in, not what the source row held.
    target->insertItem(at, NewItem(ToQString(text), data));
    SelectRow(target, at);
    return true;
}

void SetListHorizontalExtent(QListWidget* list, int margin)
{
    if (!list) return;
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int row = 0; row < list->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(list->item(row)->text()));
    // The view scrolls as far as its widest item, so every item is given the
    // wanted width.
    const int extent = widest + margin;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // The old hint is dropped first; otherwise sizeHintForRow would return the height set by
        // an earlier call instead of measuring the row afresh.
        item->setSizeHint(QSize(-1, -1));
        item->setSizeHint(QSize(extent, list->sizeHintForRow(row)));
    }
}

} // namespace korvax
