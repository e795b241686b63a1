#pragma once
// A combo box whose entries are the records of an engine table, shown by one
// field; every entry carries its record id and the owner works with ids.
// With auto-completion on, typed text is completed from the entries and the
// focus loss reports the matching record.

#include "korvax/korvax.h"

#include <QComboBox>

#include <cstdint>
#include <functional>
#include <string>

namespace zelvaro {

class CDBComboBox : public QComboBox {
public:
    explicit CDBComboBox(QWidget* parent = nullptr);

    // The records below `id` (-2 or any negative id: the whole table; a
    // record id: that record, selected), shown by `displayField`, with an
    // empty entry (id -1) first when asked.
    void Fill(KORVAX_DB table, int32_t displayField, bool emptyEntry, int32_t id, const char* filter);
    // As Fill, keeping the present entries and adding no empty entry.
    void AppendRecords(KORVAX_DB table, int32_t displayField, int32_t id, const char* filter);
    void Refill();
    // Selects the record's entry (added when missing and the record has a
    // display text); the entry's index or -1.
    int SelectRecord(int32_t id);
    int32_t SelectedRecord() const;
    int32_t RecordAt(int index) const;
    // A field of the selected record (null for no value when allowed).
    const char* GetSelectedFieldText(int32_t field, bool raw, bool nullAllowed) const;
    const char* GetEntryFieldText(int index, int32_t field, bool raw, bool nullAllowed) const;

    KORVAX_DB Table() const { return table_; }
    int32_t DisplayField() const { return field_; }

    bool m_bAutoComplete = false;
    // Owner messages: the selection changed (record id or -1); the focus
    // left an auto-completed text (the matching record or -1, followed by a
    // selection message with the same id).
    std::function<void(int32_t id, CDBComboBox* box)> onSelectionChanged;
    std::function<void(int32_t id, CDBComboBox* box)> onAutoCompleted;

    // The auto-completion of one edit change (the signal handler calls it).
    void OnEditUpdate(const QString& typed);
    void OnKillFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void AddRecords(int32_t id, const char* filter);
    std::vector<std::string> EntryTexts() const;

    KORVAX_DB table_ = nullptr;
    int32_t field_ = -1;
    int32_t id_ = -2;
    std::string filter_;
    bool emptyEntry_ = false;
    bool completeNow_ = true;
    bool completing_ = false;
    std::string lastFocusText_;
};

} // namespace zelvaro
