/*
 * Loads engine records into a combo box and turns the user's choice or typed text back into record
 * ids. Each load remembers its table, field, id and filter, which Refill repeats and the later
 * text lookups use. Loading and selecting from code run with signals blocked, so they send the
 * owner no message. Typing goes through keyPressEvent to OnEditUpdate, which completes silently;
 * leaving the box goes through OnKillFocus, which reports the match.
 */
#include "zelvaro/widgets/db_combo.h"

#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/control_rules.h"
#include "zelvaro/widgets/engine_text.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace zelvaro {

using controls::FromEngine;
using controls::ToEngine;

namespace {
CKorvaxApi& Api() { return theKorvaxApi; }
QVariant IdData(int32_t id) { return QVariant::fromValue<int>(id); }
} // namespace

CDBComboBox::CDBComboBox(QWidget* parent) : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        // Auto-completion moves the index on nearly every keystroke; completing_ holds those moves
        // back, and OnKillFocus reports the final one.
        if (!completing_ && onSelectionChanged) onSelectionChanged(SelectedRecord(), this);
    });
}

void CDBComboBox::Fill(KORVAX_DB table, int32_t displayField, bool emptyEntry, int32_t id, const char* filter)
{
    table_ = table;
    field_ = displayField;
    filter_ = filter ? filter : "";
    emptyEntry_ = emptyEntry;
    // Clearing the box and adding the first entry can both change the current index, which would
    // reach the owner as a selection.
    const QSignalBlocker block(this);
    clear();
    if (isEditable()) lineEdit()->clear();
    if (emptyEntry) addItem(QString(), IdData(-1));
    AddRecords(id, filter);
}

void CDBComboBox::AppendRecords(KORVAX_DB table, int32_t displayField, int32_t id, const char* filter)
{
    // These members are overwritten here too, so a later Refill clears the box and loads only the
    // range appended last, with the empty entry as the last Fill set it.
    table_ = table;
    field_ = displayField;
    filter_ = filter ? filter : "";
    const QSignalBlocker block(this);
    if (isEditable()) lineEdit()->clear();
    AddRecords(id, filter);
}

void CDBComboBox::Refill() { Fill(table_, field_, emptyEntry_, id_, filter_.empty() ? nullptr : filter_.c_str()); }

void CDBComboBox::AddRecords(int32_t id, const char* filter)
{
    // Every negative id becomes -2 before it is kept, so Refill asks for the whole table again.
    if (id < 0) id = -2;
    id_ = id;
    if (!Api().IsBound() || !table_) return;
    int32_t count = 0;
    int32_t* ids = nullptr;
    if (Api().GetCategoryChildList(table_, id, 0, 0, 1, 0, &count, &ids, 2, filter && *filter ? filter : nullptr, 0) ==
            1 &&
        ids) {
        for (int32_t i = 0; i < count; ++i) {
            const char* text = Api().GetData(table_, field_, ids[i], 0, 1);
            addItem(FromEngine(text ? text : ""), IdData(ids[i]));
        }
    }
    // The id list belongs to the engine and goes back whenever a pointer came, even if the call
    // did not return 1.
    if (ids) Api().GetCategoryDeleteChildList(ids);
    CategoryInfo info = EmptyCategoryInfo();
    // Starts as 1 so that only an explicit 0 from the engine makes `id` count as a single record
    // and selects it.
    int32_t isCategory = 1;
    info.isCategory = &isCategory;
    if (Api().GetCategoryInfo(table_, id, &info) == 1 && isCategory == 0) SelectRecord(id);
}

int CDBComboBox::SelectRecord(int32_t id)
{
    const QSignalBlocker block(this);
    // Deselecting first means a record that is neither listed nor has a text leaves nothing
    // selected, and the result is -1.
    setCurrentIndex(-1);
    // No record: the selection is cleared (the empty entry is no record).
    if (id < 0) return -1;
    int index = findData(IdData(id));
    if (index < 0 && id >= 0 && table_ && Api().IsBound()) {
        const char* text = Api().GetData(table_, field_, id, 0, 0);
        if (text && *text) {
            addItem(FromEngine(text), IdData(id));
            // addItem appends, so with five entries present the new one gets index 5, which is
            // count() - 1 afterwards.
            index = count() - 1;
        }
    }
    setCurrentIndex(index);
    return currentIndex();
}

int32_t CDBComboBox::RecordAt(int index) const
{
    // The empty entry carries -1 as well, so callers cannot tell it from an index out of range.
    return index >= 0 && index < count() ? itemData(index).toInt() : -1;
}

int32_t CDBComboBox::SelectedRecord() const { return RecordAt(currentIndex()); }

const char* CDBComboBox::GetEntryFieldText(int index, int32_t field, bool raw, bool nullAllowed) const
{
    const char* text = Api().GetData(table_, field, index < 0 ? -1 : RecordAt(index), raw ? 1 : 0, 0);
    if (!text && !nullAllowed) return "";
    return text;
}

const char* CDBComboBox::GetSelectedFieldText(int32_t field, bool raw, bool nullAllowed) const
{
    return GetEntryFieldText(currentIndex(), field, raw, nullAllowed);
}

std::vector<std::string> CDBComboBox::EntryTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count()));
    // Text i belongs to entry i; both searches return a position that is used directly as a combo
    // index.
    for (int i = 0; i < count(); ++i) texts.push_back(ToEngine(itemText(i)));
    return texts;
}

void CDBComboBox::keyPressEvent(QKeyEvent* event)
{
    // The combo box's own inline completer would complete a second time.
    if (isEditable() && lineEdit()->completer()) lineEdit()->setCompleter(nullptr);
    if (m_bAutoComplete)
        completeNow_ = event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace;
    // Compared after the base class has handled the key, so cursor keys and others that leave the
    // text alone start no completion.
    const QString oldText = isEditable() ? lineEdit()->text() : QString();
    QComboBox::keyPressEvent(event);
    if (m_bAutoComplete && isEditable() && lineEdit()->text() != oldText && completeNow_) {
        OnEditUpdate(lineEdit()->text());
    }
}

void CDBComboBox::OnEditUpdate(const QString& typed)
{
    if (!m_bAutoComplete || !completeNow_ || !isEditable() || completing_) return;
    QLineEdit* edit = lineEdit();
    const int length = typed.size();
    // Read before setCurrentIndex, which replaces the text and moves the cursor.
    const int selectionEnd = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    const int found = controls::FindEntryWithPrefix(EntryTexts(), ToEngine(typed));
    if (found < 0) return;
    completing_ = true;
    setCurrentIndex(found);
    completing_ = false;
    if (selectionEnd >= length)
        edit->setSelection(edit->text().size(), length - edit->text().size());
    else
        edit->setCursorPosition(selectionEnd);
}

void CDBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the drop-down list also takes the focus, but the user has not left the box then.
    if (event->reason() != Qt::PopupFocusReason) OnKillFocus();
}

void CDBComboBox::OnKillFocus()
{
    if (!m_bAutoComplete) return;
    const std::string text = ToEngine(currentText());
    // A text already handled at the previous focus loss is not reported again.
    if (text == lastFocusText_) return;
    lastFocusText_ = text;
    int index = currentIndex();
    // The index can still point to an entry whose text was typed over. If the text matches apart
    // from case, the index stays, which keeps the chosen record among entries with equal texts.
    if (index >= 0 && !zlv::equalsNoCase(ToEngine(itemText(index)), text)) index = -1;
    if (index < 0) {
        index = controls::FindEntryExact(EntryTexts(), text);
        if (index >= 0) {
            completing_ = true;
            setCurrentIndex(index);
            completing_ = false;
        }
    }
    const int32_t id = RecordAt(index);
    if (onAutoCompleted) onAutoCompleted(id, this);
    if (onSelectionChanged) onSelectionChanged(id, this);
}

} // namespace zelvaro
