#pragma once
// The program's generic list: the records of one engine table, one row per
// record and one column per column of a named list display setting stored
// in the table. Rows hold only record ids; every cell text is asked of the
// engine when the view draws it, so a list of 100,000 bookings reads only
// the visible rows. A header click sorts and stores the first sort key in
// the table; the column widths go back into the table when the list goes.
// A double click edits the cell in place (yes/no toggled, link fields by a
// drop-down of the linked records, any other field in a one-line edit).

#include "korvax/korvax.h"
#include "zelvaro/widgets/list_editors.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvaro {

// Display options; owners change single options before the first fill.
struct DBListOptions {
    QColor background;                       // invalid: the system's window colour
    QColor text;                             // invalid: the system's text colour
    QColor selectionBackground;              // invalid: the system's highlight
    QColor alternateBackground{224, 224, 224};
    QColor alternateText{0, 0, 0};
    QFont normalFont;
    QFont boldFont;
    bool customBackground = false;
    bool customText = false;
    bool customSelectionBackground = false;
    bool alternateBackgroundOn = true;
    bool alternateTextOn = true;
    bool ownFont = false;
    bool boldSelection = false;
    bool inPlaceEditing = true;
    bool gridLines = true;
    bool multipleSelection = false;
    bool checkBoxes = false;
    bool showSelectionAlways = true;
    bool sortHeader = true;
    bool headerShown = true;
    bool deleteEmptyRecords = false;
    bool sortedChoices = true;
};

// One column of the list, as the engine's list display setting gives it.
struct DataListColumn {
    int fieldIndex = -1;
    int fieldType = 0;          // FieldDesc type: 0 text, 1 number, 2 yes/no, 4/5/6 time, 7 link
    bool runningNumber = false; // shows the row number
    bool readOnly = false;
    bool ascending = true;      // direction of the next sort
    int alignment = 0;          // 0 left, 1 right, 2 centred
    int width = 100;            // stored width, clamped to 60..600
    std::string caption;        // Windows-1252
};

// The rows (record ids) and columns of one list; cell texts come from the
// engine on demand.
class DataListModel : public QAbstractTableModel {
public:
    explicit DataListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Reset(KORVAX_DB table, std::vector<DataListColumn> columns, std::vector<int32_t> ids);
    KORVAX_DB Table() const { return table_; }
    const std::vector<int32_t>& Ids() const { return ids_; }
    const std::vector<DataListColumn>& Columns() const { return columns_; }
    std::vector<DataListColumn>& Columns() { return columns_; }
    int32_t IdAt(int row) const { return row >= 0 && row < static_cast<int>(ids_.size()) ? ids_[row] : -1; }
    void AppendRow(int32_t id);
    void RemoveRowAt(int row);
    // Orders the rows by the engine's compare of one field.
    void SortRows(int fieldIndex, bool ascending);
    void RowChanged(int row);
    // The engine's text of one cell (display form), as the list shows it.
    std::string CellText(int row, int column) const;

    int statusField = -1;
    // Cells read so far (tests and the benchmark watch that only visible
    // rows are read).
    mutable long long cellReads = 0;

private:
    KORVAX_DB table_ = nullptr;
    std::vector<DataListColumn> columns_;
    std::vector<int32_t> ids_;
};

class CDBBaseList : public QTableView {
public:
    // A plain function that may refuse editing a cell: (list, record id,
    // field index) -> false cancels the edit.
    using EditCheckProc = bool (*)(CDBBaseList* list, int32_t id, int32_t fieldIndex);

    explicit CDBBaseList(KORVAX_DB table = nullptr, const DBListOptions* options = nullptr, QWidget* parent = nullptr);
    ~CDBBaseList() override;

    // Refills the list from the table: the records below the category `id`
    // (-2: the whole table; with `singleRecord` the record `id` alone), in
    // the columns of the list display setting `viewName`, after sorting by
    // `sortName`. Without `rebuildColumns` the user's column widths stay.
    void Fill(const char* sortName, const char* viewName, int32_t id, bool rebuildColumns, bool singleRecord,
              const char* filter);
    bool GetSelectedRecord(int32_t& id) const;
    int FindRecordRow(int32_t id) const;
    // Adds a row for a record (made first with -1) at the end; the record id
    // or a negative value when the engine refused to make the record.
    int32_t AddRecordRow(int32_t categoryId, int32_t recordId, bool select, const char* initialValue = nullptr,
                         int32_t fieldIndex = -1);
    // The row goes only once the engine deleted the record.
    bool DeleteRecordRow(int32_t id);
    void DeleteSelectedRecords();
    void ReloadTable();
    void SaveTable();
    // Writes the present column widths into the list display setting (also
    // done when the list goes).
    void StoreColumnWidths();

    // Sorting by a column as a header click does.
    void OnColumnClick(int column);
    // The double click on a cell (tests call it with a row and column).
    void OnDoubleClickCell(int row, int column);
    // Ends the open in-place editor, storing its value as Return would.
    static void EndCurrentEditor();

    DataListModel* Model() const { return model_; }
    int SortColumn() const { return sortColumn_; }
    const std::string& ViewName() const { return viewName_; }
    const std::string& SortName() const { return sortName_; }

    // Public as the owners use them.
    KORVAX_DB m_Table = nullptr;
    DBListOptions m_Options;
    int m_StatusField = -1;
    bool m_EmptyChoice = false;
    bool m_ChoiceCache = false;
    std::vector<int32_t> m_ChoiceIds;
    std::vector<std::string> m_ChoiceTexts;
    EditCheckProc m_EditCheck = nullptr;

    // Owner messages: selection changed and after every fill (first selected
    // record id or -1); double click (the same id).
    std::function<void(int32_t id, CDBBaseList* list)> onSelectionChanged;
    std::function<void(int32_t id, CDBBaseList* list)> onDoubleClick;
    // A cell edited in place was stored (record id and field index).
    std::function<void(int32_t id, int32_t fieldIndex, CDBBaseList* list)> onCellChanged;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void ApplyOptions();
    int32_t FirstSelectedId() const;
    void NotifySelection();
    CListEditCtrl* EditCell(int row, int column);
    CComboInListView* EditLinkCell(int row, int column);
    void OnEndLabelEdit(const ListEditResult& result);
    QRect EditorRect(int row, int column, bool dropDown);
    void DeleteEmptyRecords();

    DataListModel* model_;
    bool filling_ = false;
    bool applied_ = false;
    std::string sortName_, viewName_, filter_;
    int sortColumn_ = 0;
    FieldDesc editField_{};
};

} // namespace zelvaro
