#pragma once
// The two in-place cell editors laid over one cell of a list: a one-line
// edit and a drop-down list for link fields. Each ends itself on Return,
// Escape or loss of the focus (the drop-down also when its list closes),
// reports the result to the list's end handler and then deletes itself.
// At most one editor exists at a time; CListEditor::Current() names it, so
// a list can end it when the user clicks outside the list's cells.

#include "korvax/korvax.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <string>

namespace zelvaro {

// What an editor reports when it ends: the row and column it edited, the
// text (none when cancelled with Escape) and, for the drop-down list, the
// item data of the chosen entry.
struct ListEditResult {
    int row = -1;
    int column = -1;
    std::optional<std::string> text;   // Windows-1252
    long long itemData = -1;
};
using ListEditEndHandler = std::function<void(const ListEditResult&)>;

class CListEditor {
public:
    CListEditor();
    virtual ~CListEditor();
    CListEditor(const CListEditor&) = delete;
    CListEditor& operator=(const CListEditor&) = delete;
    // Ends editing and reports to the list; may run more than once.
    virtual void EndEdit() = 0;
    // The editor that is open now, or none.
    static CListEditor* Current();

protected:
    static void ClearCurrent(CListEditor* editor);
};

class CListEditCtrl : public QLineEdit, public CListEditor {
public:
    // The edit shows the text (1252), takes the focus and puts the caret at
    // the start; `field` may be null and is only kept.
    CListEditCtrl(int row, int column, const std::string& text, const FieldDesc* field, QWidget* list,
                  ListEditEndHandler onEnd);
    void EndEdit() override;
    bool Cancelled() const { return cancelled_; }
    const FieldDesc* Field() const { return field_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void GrowToText();

    const FieldDesc* field_;
    int row_, column_;
    bool cancelled_ = false;
    bool ended_ = false;
    QWidget* list_;
    ListEditEndHandler onEnd_;
};

class CComboInListView : public QComboBox, public CListEditor {
public:
    // `field` describes the edited field (type 7: a link; the entries'
    // item data are the linked records' ids).
    CComboInListView(int row, int column, const FieldDesc& field, QWidget* list, ListEditEndHandler onEnd);
    void EndEdit() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FieldDesc field_;
    int row_, column_;
    bool cancelled_ = false;
    bool closing_ = false;
    ListEditEndHandler onEnd_;
};

} // namespace zelvaro
