/*
 * Shows records of an engine table as rows and lets the user sort, select and edit them in place.
 * The model holds record ids and column descriptions but no cell contents: a cell is read from the
 * engine when it is painted. Fill asks the engine for the columns and ids, hands them to the model
 * with Reset and then reports the selection. A double click toggles a yes/no value or opens an
 * editor over the cell, whose result comes back through OnEndLabelEdit, is written to the engine
 * and repaints the row. filling_ holds back selection reports while the rows are being replaced.
 */
#include "zelvaro/widgets/data_list.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/control_rules.h"
#include "zelvaro/widgets/engine_text.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace zelvaro {

using controls::FromEngine;

namespace {

CKorvaxApi& Api() { return theKorvaxApi; }

// The ids of a child list, freed at once.
bool ChildList(KORVAX_DB table, int32_t id, int32_t recursive, int32_t kind, const char* filter,
               std::vector<int32_t>& out)
{
    int32_t count = 0;
    int32_t* ids = nullptr;
    if (Api().GetCategoryChildList(table, id, 0, 0, recursive, 0, &count, &ids, kind, filter, 0) != 1) {
        // The engine may have handed out a list even though the call failed, and it is given back
        // on this path too.
        if (ids) Api().GetCategoryDeleteChildList(ids);
        return false;
    }
    if (ids) {
        // A negative count is taken as 0, since it would put the end of the range before its
        // start. Success without a list leaves out untouched.
        out.assign(ids, ids + std::max(count, 0));
        Api().GetCategoryDeleteChildList(ids);
    }
    return true;
}

} // namespace

// --- DataListModel -------------------------------------------------------------

int DataListModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, and Qt expects 0 children below a valid index.
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int DataListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Reads from the engine at each call and copies the text at once, so no engine pointer is kept.
// Indexes out of range give an empty text without a read.
std::string DataListModel::CellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    const DataListColumn& c = columns_[static_cast<size_t>(column)];
    const int32_t id = ids_[static_cast<size_t>(row)];
    ++cellReads;
    if (c.runningNumber) {
        // A record whose status field reads 1 shows the word in place of its number. Otherwise the
        // number is the row's position, so it stays with the place and not with the record when
        // the list is sorted.
        if (statusField >= 0) {
            const char* raw = Api().GetData(table_, statusField, id, 1, 0);
            if (raw && std::atoi(raw) == 1) return "Unvollständig!"_cp1252;
        }
        return std::to_string(row + 1);
    }
    const char* text = Api().GetData(table_, c.fieldIndex, id, 0, 1);
    return text ? std::string(text) : std::string();
}

QVariant DataListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const DataListColumn& c = columns_[static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // A yes/no cell shows its check box only.
        if (c.fieldType == 2 && !c.runningNumber) return {};
        return FromEngine(CellText(index.row(), index.column()));
    case Qt::CheckStateRole:
        if (c.fieldType == 2 && !c.runningNumber) {
            ++cellReads;
            const char* raw = Api().GetData(table_, c.fieldIndex, ids_[static_cast<size_t>(index.row())], 1, 0);
            return (raw && std::atoi(raw) != 0) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole: {
        // Running numbers stand at the right whatever the column says; other columns take 1 as
        // right, 2 as centred and the rest as left.
        const int align = c.runningNumber ? 1 : c.alignment;
        const Qt::Alignment h = align == 1 ? Qt::AlignRight : (align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DataListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return FromEngine(columns_[static_cast<size_t>(section)].caption);
    return {};
}

void DataListModel::Reset(KORVAX_DB table, std::vector<DataListColumn> columns, std::vector<int32_t> ids)
{
    // The vectors are swapped between the two calls because attached views drop their old indexes
    // and selection there; a change outside them would leave views with stale rows.
    beginResetModel();
    table_ = table;
    columns_ = std::move(columns);
    ids_ = std::move(ids);
    endResetModel();
}

void DataListModel::AppendRow(int32_t id)
{
    const int row = rowCount();
    // Qt wants the coming row announced before ids_ grows. The record goes to the end, whatever
    // order the list is sorted in.
    beginInsertRows({}, row, row);
    ids_.push_back(id);
    endInsertRows();
}

void DataListModel::RemoveRowAt(int row)
{
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    ids_.erase(ids_.begin() + row);
    endRemoveRows();
}

void DataListModel::SortRows(int fieldIndex, bool ascending)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList old = persistentIndexList();
    // The old order is kept because the persistent indexes still carry the row numbers from before
    // the sort.
    std::vector<int32_t> before = ids_;
    KORVAX_DB table = table_;
    std::stable_sort(ids_.begin(), ids_.end(), [&](int32_t a, int32_t b) {
        int32_t result = 0;
        // The direction is passed to the engine and the result is not reversed here, so rows that
        // compare equal keep their order in both directions. A failed comparison counts as equal
        // as well.
        if (Api().KORVAX_Compare(table, a, b, fieldIndex, 0, ascending ? 0 : 1, &result) != 1) return false;
        return result < 0;
    });
    // Persistent indexes (the selection) follow their records.
    QModelIndexList moved;
    // If record 7 was selected in row 0 and now stands in row 3, its index is moved to row 3, so
    // the user's selection does not slip to another record.
    for (const QModelIndex& index : old) {
        const int32_t id = before[static_cast<size_t>(index.row())];
        const auto at = std::find(ids_.begin(), ids_.end(), id);
        moved.push_back(this->index(static_cast<int>(at - ids_.begin()), index.column()));
    }
    changePersistentIndexList(old, moved);
    emit layoutChanged();
}

void DataListModel::RowChanged(int row)
{
    // Without columns there is no last cell to name in the signal, so the method stops here.
    if (row < 0 || row >= rowCount() || columnCount() == 0) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// --- CDBBaseList -----------------------------------------------------------------

CDBBaseList::CDBBaseList(KORVAX_DB table, const DBListOptions* options, QWidget* parent)
    : QTableView(parent), m_Table(table), model_(new DataListModel(this))
{
    if (options) m_Options = *options;
    // setModel gives the view a new selection model, so the selection connections below have to be
    // made after it.
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // The user may drag a column down to 30 pixels, below the 60 that ClampColumnWidth applies
    // when Fill sets the widths anew.
    horizontalHeader()->setMinimumSectionSize(controls::kMinColumnWidth / 2);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { NotifySelection(); });
    // A click that changes both the selection and the current row reports twice, so
    // onSelectionChanged has to cope with the same id coming again.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { NotifySelection(); });
    ApplyOptions();
}

CDBBaseList::~CDBBaseList()
{
    // An open editor is ended while the model and the table are still there, because its result is
    // stored through OnEndLabelEdit of the list that opened it.
    if (CListEditor::Current()) EndCurrentEditor();
    if (Api().IsBound()) {
        if (m_Options.deleteEmptyRecords) DeleteEmptyRecords();
        StoreColumnWidths();
    }
}

void CDBBaseList::ApplyOptions()
{
    const DBListOptions& o = m_Options;
    setSelectionMode(o.multipleSelection ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setShowGrid(o.gridLines);
    horizontalHeader()->setSectionsClickable(o.sortHeader);
    horizontalHeader()->setSortIndicatorShown(o.sortHeader);
    horizontalHeader()->setVisible(o.headerShown);
    setAlternatingRowColors(o.alternateBackgroundOn);
    // Starts from the present palette, so a colour whose option is off keeps its present value and
    // is not set back to a default.
    QPalette p = palette();
    if (o.alternateBackgroundOn) p.setColor(QPalette::AlternateBase, o.alternateBackground);
    if (o.customBackground && o.background.isValid()) p.setColor(QPalette::Base, o.background);
    if (o.customText && o.text.isValid()) p.setColor(QPalette::Text, o.text);
    if (o.customSelectionBackground && o.selectionBackground.isValid())
        p.setColor(QPalette::Highlight, o.selectionBackground);
    // Has to follow the lines above: setting Base or Highlight there changes the inactive group as
    // well. Giving the inactive highlight the base colour makes the selection blend into the
    // background.
    if (!o.showSelectionAlways)
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
    setPalette(p);
    if (o.ownFont) setFont(o.normalFont);
}

int32_t CDBBaseList::FirstSelectedId() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    // selectedRows does not promise rows from top to bottom, so the smallest row number is
    // searched for.
    int first = rows.front().row();
    for (const QModelIndex& i : rows) first = std::min(first, i.row());
    return model_->IdAt(first);
}

void CDBBaseList::NotifySelection()
{
    if (filling_) return;
    if (onSelectionChanged) onSelectionChanged(FirstSelectedId(), this);
}

// The order matters: an open editor is ended first, the old widths are noted before the reset, the
// table is sorted before the ids are fetched, and the selection is reported last. With
// singleRecord and an id of 0 or more the list shows just that record; otherwise id is the
// starting point for the child list.
void CDBBaseList::Fill(const char* sortName, const char* viewName, int32_t id, bool rebuildColumns,
                       bool singleRecord, const char* filter)
{
    if (filling_) return;
    // Done before filling_ is set, so that the edited value is stored against the old rows and a
    // selection change it causes is still reported.
    if (CListEditor::Current()) EndCurrentEditor();
    filling_ = true;
    // Clears the flag on leaving the function, an exception included. The paths below also clear
    // it by hand, because NotifySelection would otherwise return without reporting.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{filling_};

    sortName_ = sortName ? sortName : "";
    viewName_ = viewName ? viewName : "";
    filter_ = filter ? filter : "";
    KORVAX_DB table = Api().IsBound() ? m_Table : nullptr;
    model_->statusField = m_StatusField;

    // The user's widths stay when the columns are kept.
    std::vector<int> oldWidths;
    for (int c = 0; c < model_->columnCount(); ++c) oldWidths.push_back(columnWidth(c));

    const int n = table ? Api().KORVAX_GetListDisplayFieldSize(table, viewName) : -1;
    if (table && sortName) Api().KORVAX_Sort(table, sortName);
    // No engine, an unknown view or a view without fields ends here with an empty list, and the
    // owner still hears that nothing is selected.
    if (n <= 0) {
        model_->Reset(table, {}, {});
        filling_ = false;
        NotifySelection();
        return;
    }

    std::vector<DataListColumn> columns;
    for (int j = 0; j < n; ++j) {
        ListDisplayFieldInfo info{};
        info.width = 100;
        info.fieldIndex = -1;
        // A column the engine does not deliver is left out.
        if (Api().KORVAX_GetListDisplayFieldInfo(table, viewName, j, &info) != 1) continue;
        FieldDesc desc = DefaultFieldDesc();
        desc.type = 0;
        desc.runningNumber = 0;
        if (Api().GetFieldInfo(table, info.fieldIndex, &desc, nullptr) != 1) {
            // The description is set back in full, since a failed call may have filled part of it;
            // the column then counts as an ordinary text column.
            desc = DefaultFieldDesc();
            desc.type = 0;
            desc.runningNumber = 0;
        }
        DataListColumn column;
        column.fieldIndex = info.fieldIndex;
        column.fieldType = desc.type;
        column.runningNumber = desc.runningNumber != 0;
        column.readOnly = info.readOnly != 0;
        // An alignment above 2 falls back to 0, left.
        column.alignment = info.alignment <= 2 ? info.alignment : 0;
        column.width = controls::ClampColumnWidth(info.width);
        column.caption = info.caption ? info.caption : "";
        columns.push_back(std::move(column));
    }

    std::vector<int32_t> ids;
    if (singleRecord && id >= 0) {
        ids.push_back(id);
    } else {
        std::vector<int32_t> children;
        // The engine lists records only (kind 2), so no row is a category;
        // the list takes the ids as they come, without a question per row.
        if (ChildList(table, id, 1, 2, filter_.empty() ? nullptr : filter_.c_str(), children)) ids = std::move(children);
    }
    // Every category of a table lies below a category at its top level (a
    // record holds no children), so the table's own answer tells whether
    // there are top-level categories without a list of them.
    const bool hasCategories = Api().KORVAX_HasCategories(table) == 1;

    setUpdatesEnabled(false);
    model_->Reset(table, std::move(columns), std::move(ids));
    const auto& cols = model_->Columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        // Widths are matched by position, so they are kept only when the number of columns is the
        // same. At the first fill there are no old widths, and the stored ones are used.
        const bool keep = !rebuildColumns && oldWidths.size() == cols.size();
        setColumnWidth(c, keep ? oldWidths[static_cast<size_t>(c)] : cols[static_cast<size_t>(c)].width);
    }
    if (singleRecord && id >= 0 && model_->rowCount() > 0) {
        // The selection signals raised here are swallowed by filling_; the call at the end reports
        // the result once.
        selectRow(0);
        setCurrentIndex(model_->index(0, 0));
    }

    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    if (!(singleRecord && id >= 0)) {
        // Ascending is assumed unless the engine says otherwise.
        int32_t field = -1, direction = 1;
        if (!sortName_.empty() && Api().KORVAX_GetListSortTopInfo(table, sortName_.c_str(), &field, &direction) > 0) {
            for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
                if (cols[static_cast<size_t>(c)].fieldIndex != field) continue;
                horizontalHeader()->setSortIndicator(c, direction ? Qt::AscendingOrder : Qt::DescendingOrder);
                // Without categories the ids stay in the order the engine delivered, and just the
                // header arrow is set.
                if (hasCategories) {
                    sortColumn_ = c;
                    model_->Columns()[static_cast<size_t>(c)].ascending = direction != 0;
                    model_->SortRows(field, direction != 0);
                }
                break;
            }
        }
    }
    setUpdatesEnabled(true);
    filling_ = false;
    NotifySelection();
}

bool CDBBaseList::GetSelectedRecord(int32_t& id) const
{
    const int32_t selected = FirstSelectedId();
    // The second test tells an empty selection from a selected row whose id is itself -1. On
    // false, id is left as the caller had it.
    if (selected == -1 && selectionModel()->selectedRows().isEmpty()) return false;
    id = selected;
    return true;
}

int CDBBaseList::FindRecordRow(int32_t id) const
{
    const auto& ids = model_->Ids();
    const auto at = std::find(ids.begin(), ids.end(), id);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
}

int32_t CDBBaseList::AddRecordRow(int32_t categoryId, int32_t recordId, bool select, const char* initialValue,
                                  int32_t fieldIndex)
{
    // The id -1 asks for a new record, and a negative answer from the engine goes back to the
    // caller without a row being added. Another id is taken as an existing record and is appended
    // without a check whether it is already listed.
    if (recordId == -1) {
        recordId = Api().AddRecord(m_Table, categoryId, nullptr, 0, initialValue, fieldIndex, 1, nullptr);
        if (recordId < 0) return recordId;
    }
    model_->AppendRow(recordId);
    if (select) {
        const int row = model_->rowCount() - 1;
        selectRow(row);
        setCurrentIndex(model_->index(row, 0));
        scrollTo(model_->index(row, 0));
    }
    return recordId;
}

bool CDBBaseList::DeleteRecordRow(int32_t id)
{
    // A record that is not in the list is not deleted, and the row goes only after the engine has
    // confirmed, so a refused deletion leaves the list as it was.
    const int row = FindRecordRow(id);
    if (row < 0) return false;
    if (Api().DeleteRecord(m_Table, id, 6, 1, nullptr, 1) != 1) return false;
    model_->RemoveRowAt(row);
    return true;
}

void CDBBaseList::DeleteSelectedRecords()
{
    // The ids are collected first because a deletion moves the rows below it: once row 2 is gone,
    // the old row 3 is row 2.
    std::vector<int32_t> ids;
    for (const QModelIndex& index : selectionModel()->selectedRows()) ids.push_back(model_->IdAt(index.row()));
    for (int32_t id : ids) DeleteRecordRow(id);
}

void CDBBaseList::ReloadTable()
{
    // Loads the table in the engine but leaves the list's ids alone; Fill is what fetches them
    // again.
    if (Api().IsBound() && m_Table) Api().KORVAX_Load(m_Table, nullptr, 1);
}

void CDBBaseList::SaveTable() { Api().Save(m_Table, nullptr); }

void CDBBaseList::StoreColumnWidths()
{
    // Before the first Fill the view name is empty and there is nothing to store.
    if (!Api().IsBound() || !model_->Table() || viewName_.empty()) return;
    for (int c = 0; c < model_->columnCount(); ++c)
        Api().KORVAX_SetListDisplayFieldInfoColWidth(model_->Table(), viewName_.c_str(), c, columnWidth(c));
}

void CDBBaseList::DeleteEmptyRecords()
{
    for (int32_t id : model_->Ids()) {
        // Preset to 1, so a record is deleted only if the engine itself reports 0. The model's
        // rows are not touched, which keeps the loop over its ids valid.
        int32_t changed = 1;
        if (Api().GetInternalData(model_->Table(), id, nullptr, nullptr, &changed, nullptr) == 1 && changed == 0)
            Api().DeleteRecord(model_->Table(), id, 6, 1, nullptr, 1);
    }
}

void CDBBaseList::OnColumnClick(int column)
{
    // The direction is found by comparing the first two rows, so a shorter list has nothing to go
    // by.
    if (model_->rowCount() < 2 || column < 0 || column >= model_->columnCount()) return;
    sortColumn_ = column;
    DataListColumn& c = model_->Columns()[static_cast<size_t>(column)];
    int32_t result = 0;
    const bool worked =
        Api().KORVAX_Compare(model_->Table(), model_->IdAt(0), model_->IdAt(1), c.fieldIndex, 0, 0, &result) == 1;
    // Example: the first two rows run up, the result is negative, so the list is sorted down and 0
    // is stored as direction.
    c.ascending = controls::AscendingAfterCompare(result, worked, c.ascending);
    model_->SortRows(c.fieldIndex, c.ascending);
    horizontalHeader()->setSortIndicator(column, c.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    Api().KORVAX_SetListSortTopInfo(model_->Table(), sortName_.c_str(), c.fieldIndex, c.ascending ? 1 : 0, 0);
    // Flipped for the next click, where the flag decides if the first two rows compare equal;
    // repeated clicks then still alternate.
    c.ascending = !c.ascending;
}

void CDBBaseList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        OnDoubleClickCell(index.row(), index.column());
        return;
    }
    // A double click beside the cells is reported as well, with the selection as it stands, or -1
    // for none.
    if (onDoubleClick) onDoubleClick(FirstSelectedId(), this);
}

void CDBBaseList::OnDoubleClickCell(int row, int column)
{
    // A row that is already selected is left alone, so a multiple selection survives the double
    // click. The id reported is then the topmost selected one.
    if (row >= 0 && row < model_->rowCount() && !selectionModel()->isRowSelected(row, {})) selectRow(row);
    const auto& cols = model_->Columns();
    if (m_Options.inPlaceEditing && row >= 0 && row < model_->rowCount() && column >= 0 &&
        column < static_cast<int>(cols.size()) && !cols[static_cast<size_t>(column)].readOnly) {
        const DataListColumn& c = cols[static_cast<size_t>(column)];
        const int32_t id = model_->IdAt(row);
        // The owner can refuse editing for a single cell; the double click is reported all the
        // same.
        if (m_EditCheck && !m_EditCheck(this, id, c.fieldIndex)) {
            if (onDoubleClick) onDoubleClick(FirstSelectedId(), this);
            return;
        }
        // Type 2 is toggled at once without an editor, type 7 is a link and gets a choice box, and
        // other types get a text field. onDoubleClick follows in each case, even with an editor
        // just opened.
        if (c.fieldType == 2) {
            const std::string value = controls::ToggledYesNo(Api().GetData(model_->Table(), c.fieldIndex, id, 1, 0));
            char errorText[261] = {};
            Api().SetData(model_->Table(), c.fieldIndex, value.c_str(), id, 0, errorText, nullptr);
            // Repainted whatever SetData answered, so the box shows the value the engine holds.
            model_->RowChanged(row);
        } else if (c.fieldType == 7) {
            EditLinkCell(row, column);
        } else {
            EditCell(row, column);
        }
    }
    if (onDoubleClick) onDoubleClick(FirstSelectedId(), this);
}

// Scrolls the cell into view and gives its place in viewport coordinates. Call it before creating
// the editor, because scrolling runs scrollContentsBy, which ends an open one. A choice box
// reaches to the right edge of the viewport; a text field is as wide as its column, cut off at
// that edge.
QRect CDBBaseList::EditorRect(int row, int column, bool dropDown)
{
    const QModelIndex index = model_->index(row, column);
    scrollTo(index);
    QRect cell = visualRect(index);
    const QRect client = viewport()->rect();
    if (cell.left() < client.left() || cell.left() > client.right()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
        cell = visualRect(index);
    }
    if (dropDown)
        cell.setRight(client.right());
    else
        cell.setRight(std::min(cell.left() + columnWidth(column), client.right()));
    return cell;
}

CListEditCtrl* CDBBaseList::EditCell(int row, int column)
{
    const DataListColumn& c = model_->Columns()[static_cast<size_t>(column)];
    // The description is a member because the editor is handed its address and outlives this call.
    // Opening another editor overwrites it.
    editField_ = DefaultFieldDesc();
    if (Api().GetFieldInfo(model_->Table(), c.fieldIndex, &editField_, nullptr) != 1) return nullptr;
    const QRect rect = EditorRect(row, column, false);
    if (!rect.isValid()) return nullptr;
    auto* edit = new CListEditCtrl(row, column, model_->CellText(row, column), &editField_, viewport(),
                                   [this](const ListEditResult& r) { OnEndLabelEdit(r); });
    edit->setGeometry(rect);
    const int align = c.alignment;
    edit->setAlignment((align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                       Qt::AlignVCenter);
    edit->show();
    edit->setFocus();
    return edit;
}

CComboInListView* CDBBaseList::EditLinkCell(int row, int column)
{
    const DataListColumn& c = model_->Columns()[static_cast<size_t>(column)];
    editField_ = DefaultFieldDesc();
    if (Api().GetFieldInfo(model_->Table(), c.fieldIndex, &editField_, nullptr) != 1 || editField_.type != 7)
        return nullptr;
    const int32_t id = model_->IdAt(row);
    const char* raw = Api().GetData(model_->Table(), c.fieldIndex, id, 1, 0);
    const bool hasValue = raw != nullptr;
    const int32_t target = hasValue ? std::atoi(raw) : -1;
    const std::string present = model_->CellText(row, column);

    // Without the cache the choices are fetched anew for each cell. With it the list is used as it
    // is, and the cell's present target is added if it is not among them, so that it can be
    // preselected; it then stays for later cells.
    if (!m_ChoiceCache) {
        m_ChoiceIds.clear();
        m_ChoiceTexts.clear();
        int32_t count = 0;
        char** texts = nullptr;
        int32_t* ids = nullptr;
        if (Api().GetCrossData(model_->Table(), c.fieldIndex, &count, &texts, &ids, nullptr, -2, nullptr, 0) == 1) {
            for (int32_t i = 0; i < count; ++i) {
                m_ChoiceTexts.emplace_back(texts && texts[i] ? texts[i] : "");
                m_ChoiceIds.push_back(ids ? ids[i] : -1);
            }
        }
        // The arrays are given back even when the call failed, provided at least one was
        // delivered.
        if (texts || ids) Api().KORVAX_DeleteGetCrossData(count, texts, ids);
    } else if (target >= 0 && std::find(m_ChoiceIds.begin(), m_ChoiceIds.end(), target) == m_ChoiceIds.end()) {
        m_ChoiceIds.push_back(target);
        m_ChoiceTexts.push_back(present);
    }
    if (m_ChoiceIds.empty()) return nullptr;

    const QRect rect = EditorRect(row, column, true);
    auto* combo = new CComboInListView(row, column, editField_, viewport(),
                                       [this](const ListEditResult& r) { OnEndLabelEdit(r); });
    // A row can be lower than a choice box needs, so the height is raised to the box's own hint.
    combo->setGeometry(rect.left(), rect.top(), rect.width(), std::max(rect.height(), combo->sizeHint().height()));
    if (m_EmptyChoice) combo->addItem(QString(), QVariant::fromValue<long long>(-1));
    for (size_t i = 0; i < m_ChoiceIds.size(); ++i)
        combo->addItem(FromEngine(m_ChoiceTexts[i]), QVariant::fromValue<long long>(m_ChoiceIds[i]));
    // Sorting moves the items, the empty one too, so the present value is looked up afterwards and
    // by its id, not by its position.
    if (m_Options.sortedChoices) combo->model()->sort(0);
    combo->setCurrentIndex(hasValue ? combo->findData(QVariant::fromValue<long long>(target)) : -1);
    combo->show();
    combo->setFocus();
    combo->showPopup();
    return combo;
}

void CDBBaseList::OnEndLabelEdit(const ListEditResult& result)
{
    // A result without text stores nothing. The range is checked because rows or columns may have
    // gone while the editor was open.
    if (!result.text || result.row < 0 || result.column < 0 || result.row >= model_->rowCount() ||
        result.column >= model_->columnCount())
        return;
    const DataListColumn& c = model_->Columns()[static_cast<size_t>(result.column)];
    char errorText[261] = {};
    // The row is repainted and onCellChanged called only if the engine takes the value; the focus
    // returns to the list either way.
    if (Api().SetData(model_->Table(), c.fieldIndex, result.text->c_str(), model_->IdAt(result.row), 1, errorText,
                      nullptr) == 1) {
        model_->RowChanged(result.row);
        if (onCellChanged) onCellChanged(model_->IdAt(result.row), c.fieldIndex, this);
    }
    setFocus();
}

void CDBBaseList::EndCurrentEditor()
{
    if (CListEditor* editor = CListEditor::Current()) editor->EndEdit();
}

void CDBBaseList::mousePressEvent(QMouseEvent* event)
{
    // The editor's value is stored before the click changes the selection, so the owner hears of
    // the new row after the old one is saved.
    if (CListEditor::Current()) EndCurrentEditor();
    QTableView::mousePressEvent(event);
}

void CDBBaseList::scrollContentsBy(int dx, int dy)
{
    // A scroll bar click stores the open editor's value first.
    if (CListEditor::Current()) EndCurrentEditor();
    QTableView::scrollContentsBy(dx, dy);
}

} // namespace zelvaro
