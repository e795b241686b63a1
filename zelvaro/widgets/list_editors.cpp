/*
 * Runs the two cell editors from creation to their single report. Return, Escape and focus loss
 * lead to EndEdit, which gives up the current-editor slot, hides the widget, schedules its
 * deletion and calls the list's handler. Since hiding a focused widget can itself cause a focus
 * loss, EndEdit may be entered again while it runs; a flag in each class makes the second call
 * harmless.
 */
#include "zelvaro/widgets/list_editors.h"

#include "zelvaro/widgets/engine_text.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>

namespace zelvaro {

using controls::FromEngine;
using controls::ToEngine;

namespace {
CListEditor* g_current = nullptr;
} // namespace

// The newest editor takes the slot without ending the one before it.
CListEditor::CListEditor() { g_current = this; }

CListEditor::~CListEditor() { ClearCurrent(this); }

CListEditor* CListEditor::Current() { return g_current; }

void CListEditor::ClearCurrent(CListEditor* editor)
{
    // The comparison protects a newer editor: an older one that ends late must not clear the slot
    // it no longer holds.
    if (g_current == editor) g_current = nullptr;
}

// --- CListEditCtrl -----------------------------------------------------------

CListEditCtrl::CListEditCtrl(int row, int column, const std::string& text, const FieldDesc* field, QWidget* list,
                             ListEditEndHandler onEnd)
    : QLineEdit(list), field_(field), row_(row), column_(column), list_(list), onEnd_(std::move(onEnd))
{
    setFont(list->font());
    setText(FromEngine(text));
    setCursorPosition(0);
    deselect();
}

void CListEditCtrl::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape end here, never reaching the dialog around the list.
    if (event->key() == Qt::Key_Escape) {
        // Must be set before EndEdit, which reads it to leave the text out.
        cancelled_ = true;
        EndEdit();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EndEdit();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Measured after the base class has handled the key, so the new character counts.
    GrowToText();
}

void CListEditCtrl::GrowToText()
{
    // Wider text widens the edit to the right, never past the list's edge.
    const int wanted = QFontMetrics(font()).horizontalAdvance(text()) + 5;
    if (wanted <= width() || !parentWidget()) return;
    // With the edit at x 40, a wanted width of 200 and the list's edge at 149, the edit becomes
    // 109 wide. It never shrinks.
    const int right = std::min(x() + wanted, parentWidget()->rect().right());
    if (right - x() > width()) resize(right - x(), height());
}

void CListEditCtrl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    EndEdit();
}

void CListEditCtrl::EndEdit()
{
    ClearCurrent(this);
    if (ended_) return;
    // Set before hide(), whose focus loss would otherwise report a second time.
    ended_ = true;
    ListEditResult result;
    result.row = row_;
    result.column = column_;
    // After Escape the text stays unset, which differs from an edit the user emptied.
    if (!cancelled_) result.text = ToEngine(text());
    // The handler may refill the list; this edit goes once control returns
    // to the event loop.
    hide();
    // Deletion has to wait because this runs inside the widget's own event handlers, and the
    // handler below is still a member.
    deleteLater();
    if (onEnd_) onEnd_(result);
}

// --- CComboInListView ----------------------------------------------------------

CComboInListView::CComboInListView(int row, int column, const FieldDesc& field, QWidget* list,
                                   ListEditEndHandler onEnd)
    : QComboBox(list), field_(field), row_(row), column_(column), onEnd_(std::move(onEnd))
{
    setFont(list->font());
    setEditable(false);
}

void CComboInListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelled_ = true;
        EndEdit();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EndEdit();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CComboInListView::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The drop-down list takes the focus while it is open; that is no end.
    if (event->reason() != Qt::PopupFocusReason) EndEdit();
}

void CComboInListView::hidePopup()
{
    // The list closes first, since EndEdit then hides the combo box itself.
    QComboBox::hidePopup();
    EndEdit();
}

void CComboInListView::EndEdit()
{
    ClearCurrent(this);
    if (closing_) return;
    // Guards against re-entry from hide(), as ended_ does in the line edit.
    closing_ = true;
    const int index = currentIndex();
    const long long data = index >= 0 ? itemData(index).toLongLong() : -1;
    hide();
    deleteLater();
    // Nothing is reported without a chosen entry.
    if (index < 0) return;
    ListEditResult result;
    result.row = row_;
    result.column = column_;
    result.itemData = data;
    // A cancelled edit still reports its item data, just without text.
    if (!cancelled_) {
        // A link field reports the record's id, not its label: an entry "Bank" with data 42 gives
        // "42", for other types "Bank".
        if (field_.type == 7)
            result.text = std::to_string(data);
        else
            result.text = ToEngine(itemText(index));
    }
    if (onEnd_) onEnd_(result);
}

} // namespace zelvaro
