#pragma once
// Item text and item data of the engine's lists: a list box is a
// QListWidget, a combo box a QComboBox, a list view (rows with columns) a
// QTreeWidget without root decoration. Item data is an integer kept as the
// Qt::UserRole value of the item (of its first column in a list view).
//
// The current item of a list box is its caret (current row) when the list
// allows several selected items, and its selected item otherwise.
//
// Like the list controls they stand for, the helpers change the lists without
// sending the widgets' change signals; a dialog reacts to the user only.

#include <cstdint>
#include <string>

class QListWidget;
class QTreeWidget;
class QWidget;

namespace korvax {

using ItemData = intptr_t;

// "list" arguments take a QListWidget or a QComboBox.
void AddListItemWithData(QWidget* list, const std::string& text, ItemData data);
bool GetListItemText(QWidget* list, int index, std::string& text);
bool GetSelListItemText(QWidget* list, std::string& text);

// 0 for an index outside the list view.
ItemData GetListViewItemData(QTreeWidget* listView, int index);

// List box, combo box or list view: the first item with the data, or -1 (-1
// as well for any other control).
int FindItemByData(QWidget* control, ItemData data);
// Selects the item with the data (a list or combo box selects nothing when
// none has it); index out gets its index. True when found.
bool SelectItemByData(QWidget* control, ItemData data, int* index);

// Replaces the text of item index (-1: the current item), keeping its data,
// and puts the caret (several-selection list) or the selection on it. An
// item that already has the text is left alone. False for no such item.
bool SetListItemText(QListWidget* list, const std::string& text, int index);
// As SetListItemText with -1 meaning the selected item; the item ends up not
// selected.
bool SetListItemTextMulti(QListWidget* list, const std::string& text, int index);

// Move the current item (ListBox...) or the selected item (ListMoveSel...)
// one place up or down with its data; false at the top or bottom or without
// such an item. The caret follows the item.
bool ListBoxMoveUp(QListWidget* list, int& oldIndex, int& newIndex);
bool ListBoxMoveDown(QListWidget* list, int& oldIndex, int& newIndex);
bool ListMoveSelUp(QListWidget* list, int& oldIndex, int& newIndex);
bool ListMoveSelDown(QListWidget* list, int& oldIndex, int& newIndex);

// Moves item index (-1: the current item) of the source into the target,
// right behind the target's current item (at the end without one), with the
// given data; the source selects the same place again (the one before when
// the last item went) and the new item becomes the target's selected item.
bool MoveListItemTo(QListWidget* source, QListWidget* target, int index, ItemData data, std::string& text);

// Lets the list scroll sideways as far as its widest item text plus margin.
void SetListHorizontalExtent(QListWidget* list, int margin);

// The current and the selected item of a list box (-1 for none).
int CurrentListIndex(const QListWidget* list);
int SelectedListIndex(const QListWidget* list);

} // namespace korvax
