/*
 * Shows the engine's folders and entries as a tree and lets the user open, rename, move and delete
 * them. The engine holds the data and the open state of each folder; the model loads child lists
 * on demand and caches them until the next Reset. The view works with entry ids and turns them
 * into model indexes when needed, because a refill makes the old indexes invalid. Fill has to come
 * first; adding, moving and deleting go to the engine and then through Refill, while a rename only
 * refreshes its row.
 */
#include "zelvaro/widgets/tree_list.h"

#include "platform/cp1252_literal.h"
#include "platform/ui_services.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/control_rules.h"
#include "zelvaro/widgets/engine_text.h"
#include "zelvaro/widgets/list_editors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace zelvaro {

using controls::FromEngine;

namespace {

CKorvaxApi& Api() { return theKorvaxApi; }

// Stores an id in a model index. The step through uint32_t keeps a negative id from being
// sign-extended to 64 bits; IdOf makes the same steps backwards.
quintptr Handle(int32_t id) { return static_cast<quintptr>(static_cast<uint32_t>(id)); }

} // namespace

// --- TreeListModel -------------------------------------------------------------

int32_t TreeListModel::IdOf(const QModelIndex& index)
{
    // -1 stands for "no entry" throughout the tree code, so callers can pass on the result of
    // indexAt without testing it first.
    return index.isValid() ? static_cast<int32_t>(static_cast<uint32_t>(index.internalId())) : -1;
}

void TreeListModel::Reset(KORVAX_DB db, int32_t viewIndex, int32_t kind)
{
    // The caches have to change between begin and end: views drop their indexes on a reset and
    // then ask again, and must not meet rows of the former database.
    beginResetModel();
    db_ = db;
    view_ = viewIndex;
    kind_ = kind;
    children_.clear();
    parentOf_.clear();
    rowOf_.clear();
    endResetModel();
}

// Loads the children of one id at the first request and answers from the cache afterwards. It also
// fills rowOf_ and parentOf_, on which RowOf and parent() depend. Changes in the engine stay
// unseen until Reset.
const std::vector<int32_t>& TreeListModel::Children(int32_t id) const
{
    auto found = children_.find(id);
    if (found != children_.end()) return found->second;
    // The slot is created before the engine is asked, so a failed call is remembered as an empty
    // list and not repeated at every repaint.
    std::vector<int32_t>& list = children_[id];
    // A view of entries only is a flat list below the root.
    if (!db_ || !Api().IsBound() || (kind_ == 2 && id != kTreeRootId)) return list;
    int32_t count = 0;
    int32_t* ids = nullptr;
    // For kind 2 the recursive argument is 1, which brings the entries of all levels into the one
    // list below the root.
    if (Api().GetCategoryChildList(db_, id, view_, 0, kind_ == 2 ? 1 : 0, 0, &count, &ids, kind_, nullptr, 0) == 1 &&
        ids) {
        for (int32_t i = 0; i < count; ++i) {
            if (ids[i] == -1) continue;
            // The row is the list's present size, not i, because skipped ids leave no gap: {5, -1,
            // 8} puts 5 in row 0 and 8 in row 1.
            rowOf_[ids[i]] = static_cast<int>(list.size());
            parentOf_[ids[i]] = id;
            list.push_back(ids[i]);
        }
    }
    // The array belongs to the engine and goes back to it even if the call did not return 1.
    if (ids) Api().GetCategoryDeleteChildList(ids);
    return list;
}

int TreeListModel::RowOf(int32_t id) const
{
    if (id == kTreeRootId) return 0;
    const auto found = rowOf_.find(id);
    return found == rowOf_.end() ? -1 : found->second;
}

QModelIndex TreeListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0) return {};
    // The invisible top level has a single row, the root entry, and none at all without a
    // database.
    if (!parent.isValid()) return (row == 0 && db_) ? createIndex(0, 0, Handle(kTreeRootId)) : QModelIndex();
    const auto& list = Children(IdOf(parent));
    if (row >= static_cast<int>(list.size())) return {};
    return createIndex(row, 0, Handle(list[static_cast<size_t>(row)]));
}

// Needs no engine call: an index for a child is only made after Children has loaded its parent's
// list, and that has recorded the parent in parentOf_.
QModelIndex TreeListModel::parent(const QModelIndex& child) const
{
    const int32_t id = IdOf(child);
    if (!child.isValid() || id == kTreeRootId) return {};
    const auto found = parentOf_.find(id);
    if (found == parentOf_.end()) return {};
    const int32_t parentId = found->second;
    const int row = RowOf(parentId);
    return row < 0 ? QModelIndex() : createIndex(row, 0, Handle(parentId));
}

int TreeListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return db_ ? 1 : 0;
    return static_cast<int>(Children(IdOf(parent)).size());
}

int TreeListModel::columnCount(const QModelIndex&) const { return 1; }

bool TreeListModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid()) return db_ != nullptr;
    return HasChildren(IdOf(parent));
}

// Finds an entry that may not have been loaded yet. For entry 9 in folder 4 below the root the
// chain is {9, 4}; read backwards, it loads the root's children to find 4, then those of 4 to find
// 9. The result is invalid if a link is not in the view.
QModelIndex TreeListModel::IndexOf(int32_t id) const
{
    if (id == kTreeRootId) return index(0, 0);
    // The chain of parents from the engine, loaded from the top down.
    std::vector<int32_t> chain{id};
    for (int32_t p = GetParentId(id); p != -1 && p != kTreeRootId; p = GetParentId(p)) {
        chain.push_back(p);
        // Ends the climb if the parents reported by the engine form a loop.
        if (chain.size() > 10000) return {};
    }
    QModelIndex at = index(0, 0);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto& list = Children(IdOf(at));
        const auto found = std::find(list.begin(), list.end(), *it);
        if (found == list.end()) return {};
        at = index(static_cast<int>(found - list.begin()), 0, at);
    }
    return at;
}

bool TreeListModel::IsCategory(int32_t id) const
{
    if (id == kTreeRootId) return true;
    CategoryInfo info = EmptyCategoryInfo();
    int32_t isCategory = 0;
    info.viewIndex = view_;
    info.isCategory = &isCategory;
    return db_ && Api().GetCategoryInfo(db_, id, &info) == 1 && isCategory != 0;
}

// Answers from the state stored in the engine for this view, not from what the widget shows. Plain
// entries and failed queries count as closed.
bool TreeListModel::IsOpen(int32_t id) const
{
    if (kind_ == 2) return id == kTreeRootId;
    CategoryInfo info = EmptyCategoryInfo();
    int32_t isCategory = 0, expanded = 0;
    info.viewIndex = view_;
    info.isCategory = &isCategory;
    info.expanded = &expanded;
    if (!db_ || Api().GetCategoryInfo(db_, id, &info) != 1) return false;
    return isCategory != 0 && expanded != 0;
}

bool TreeListModel::HasChildren(int32_t id) const
{
    if (kind_ == 2) return id == kTreeRootId;
    return !Children(id).empty();
}

// The engine reports -1 for an entry at the top, which becomes kTreeRootId here. A result of -1
// therefore means the root itself or a failed query, and loops over parents have to stop at both
// values.
int32_t TreeListModel::GetParentId(int32_t id) const
{
    if (id == kTreeRootId) return -1;
    CategoryInfo info = EmptyCategoryInfo();
    int32_t parent = -1;
    info.parent = &parent;
    if (!db_ || Api().GetCategoryInfo(db_, id, &info) != 1) return -1;
    return parent == -1 ? kTreeRootId : parent;
}

std::string TreeListModel::Name(int32_t id) const
{
    if (id == kTreeRootId) return "Kategorien";
    std::vector<char> name(1024, '\0');
    CategoryInfo info = EmptyCategoryInfo();
    info.name = name.data();
    info.nameSize = static_cast<int32_t>(name.size());
    if (!db_ || Api().GetCategoryInfo(db_, id, &info) != 1) return {};
    return std::string(name.data());
}

// The root's state is not stored, as Fill opens it each time.
void TreeListModel::SetOpen(int32_t id, bool open) const
{
    if (!db_ || id == kTreeRootId) return;
    const int32_t expanded = open ? 1 : 0;
    Api().SetCategoryInfo(db_, id, nullptr, &expanded, nullptr, nullptr, 0, nullptr, 0, view_);
}

// Refreshes one row without a reset, so selection, scroll position and open folders survive.
void TreeListModel::EntryChanged(int32_t id)
{
    const QModelIndex at = IndexOf(id);
    if (at.isValid()) emit dataChanged(at, at);
}

QVariant TreeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int32_t id = IdOf(index);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (id == kTreeRootId) return QStringLiteral("Kategorien");
        // Folders keep their name even when a data field is shown; only entries switch to the
        // field's text.
        if (showDataField && dataField != -1 && !IsCategory(id)) {
            const char* text = Api().GetData(db_, dataField, id, 0, 1);
            return FromEngine(text ? text : "");
        }
        return FromEngine(Name(id));
    }
    if (role == Qt::DecorationRole) {
        QStyle* style = QApplication::style();
        if (id == kTreeRootId) return style->standardIcon(QStyle::SP_DriveHDIcon);
        if (!IsCategory(id)) return style->standardIcon(QStyle::SP_FileIcon);
        return style->standardIcon(IsOpen(id) && HasChildren(id) ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    }
    return {};
}

// --- CTreeListCtrl -----------------------------------------------------------------

CTreeListCtrl::CTreeListCtrl(QWidget* parent) : QTreeView(parent), model_(new TreeListModel(this))
{
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    setFrameShape(QFrame::StyledPanel);
    dragTimer_.setInterval(300);
    connect(&dragTimer_, &QTimer::timeout, this, [this] { OnDragTimer(); });
    // The user's opening and closing is written to the engine at once, which lets a later Fill
    // restore it. While Fill itself opens folders, filling_ blocks this, since it would only write
    // back what was just read.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!filling_) model_->SetOpen(TreeListModel::IdOf(index), true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!filling_) model_->SetOpen(TreeListModel::IdOf(index), false);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { NotifySelection(); });
}

CTreeListCtrl::~CTreeListCtrl() = default;

// Loads a view from nothing: opens the root and the stored folders, then selects the root. An
// unbound engine is treated like a missing database and gives an empty tree.
void CTreeListCtrl::Fill(KORVAX_DB db, const char* viewName, int32_t kind)
{
    filling_ = true;
    db_ = Api().IsBound() ? db : nullptr;
    kind_ = kind;
    viewName_ = viewName ? viewName : "";
    view_ = db_ ? Api().KORVAX_CreateView(db_, viewName_.c_str(), kind) : 0;
    if (view_ < 0) view_ = 0;
    model_->showDataField = m_bShowDataField;
    model_->dataField = m_nDataField;
    model_->Reset(db_, view_, kind);
    if (db_) {
        const QModelIndex root = model_->index(0, 0);
        expand(root);
        RestoreOpenFolders(root);
        // Cleared before the root is selected, so that selection is reported at once. With the
        // call at the end the owner can hear of the same id more than once per fill.
        filling_ = false;
        setCurrentIndex(root);
        selectionModel()->select(root, QItemSelectionModel::ClearAndSelect);
    }
    filling_ = false;
    NotifySelection();
}

void CTreeListCtrl::Refill()
{
    const int32_t selected = SelectedId();
    const int scroll = verticalScrollBar()->value();
    Fill(db_, viewName_.c_str(), kind_);
    if (selected != -1 && selected != kTreeRootId) {
        const QModelIndex at = model_->IndexOf(selected);
        // An entry inside a closed folder is not selected again; the root then stays selected and
        // the folder stays closed.
        if (at.isValid() && (!at.parent().isValid() || isExpanded(at.parent()))) setCurrentIndex(at);
    }
    // Comes last because making an entry current may scroll the view.
    verticalScrollBar()->setValue(scroll);
}

void CTreeListCtrl::RestoreOpenFolders(const QModelIndex& parent)
{
    // Every folder the engine keeps open in this view opens again; one
    // marked open without children is closed in the engine.
    const int rows = model_->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = model_->index(r, 0, parent);
        const int32_t id = TreeListModel::IdOf(child);
        // The descent stops at a closed folder, so open folders further down are not restored
        // until the next fill that finds it open.
        if (!model_->IsOpen(id)) continue;
        if (!model_->HasChildren(id)) {
            model_->SetOpen(id, false);
            continue;
        }
        expand(child);
        RestoreOpenFolders(child);
    }
}

int32_t CTreeListCtrl::SelectedId() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : TreeListModel::IdOf(rows.front());
}

void CTreeListCtrl::NotifySelection()
{
    if (filling_) return;
    if (onSelectionChanged) onSelectionChanged(SelectedId(), this);
}

bool CTreeListCtrl::GetSelectedRecord(int32_t& id) const
{
    if (selectionModel()->selectedRows().isEmpty()) return false;
    id = SelectedId();
    return true;
}

// Follows the engine's state, so a plain entry counts as collapsed too.
bool CTreeListCtrl::IsCollapsed(int32_t id) const { return !model_->IsOpen(id); }

// Also selects the entry. The folders opened on the way are stored as open in the engine through
// the expanded signal.
QModelIndex CTreeListCtrl::EnsureRecordVisible(int32_t id)
{
    const QModelIndex at = model_->IndexOf(id);
    if (!at.isValid()) return at;
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent()) expand(p);
    setCurrentIndex(at);
    scrollTo(at);
    return at;
}

bool CTreeListCtrl::Expand(int32_t id)
{
    const QModelIndex at = model_->IndexOf(id);
    if (!at.isValid() || !model_->HasChildren(id) || isExpanded(at)) return false;
    expand(at);
    return true;
}

bool CTreeListCtrl::Collapse(int32_t id)
{
    const QModelIndex at = model_->IndexOf(id);
    if (!at.isValid() || !model_->HasChildren(id) || !isExpanded(at)) return false;
    collapse(at);
    return true;
}

void CTreeListCtrl::ExpandAllBelow(int32_t id)
{
    const QModelIndex at = model_->IndexOf(id);
    if (!at.isValid() || !CanExpandAllByKey(id, at)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    expandRecursively(at);
    QApplication::restoreOverrideCursor();
}

int32_t CTreeListCtrl::AddCategory(int32_t parentId, const std::string& name)
{
    if (!db_) return -1;
    const int32_t id = Api().AddCategory(db_, parentId, name.c_str());
    if (id < 0) return -1;
    InsertChildRow(parentId, id);
    return id;
}

// Rebuilds the tree rather than inserting a row, so the new entry stands where the engine sorts
// it. It is selected only if its parent is open; a closed parent stays closed.
void CTreeListCtrl::InsertChildRow(int32_t parentId, int32_t newId)
{
    Refill();
    const QModelIndex parent = model_->IndexOf(parentId);
    if (parent.isValid() && isExpanded(parent)) EnsureRecordVisible(newId);
}

// Returns null if nothing may be edited; keyPressEvent then hands the key on to QTreeView.
CListEditCtrl* CTreeListCtrl::EditSelectedLabel()
{
    if (m_bReadOnly || IsEditLocked()) return nullptr;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return nullptr;
    const QModelIndex at = rows.front();
    const int32_t id = TreeListModel::IdOf(at);
    const std::string text = controls::ToEngine(model_->data(at, Qt::DisplayRole).toString());
    if (controls::IsBuiltInFolderName(text)) return nullptr;
    scrollTo(at);
    QRect rect = visualRect(at);
    rect.setRight(std::min(rect.right(), viewport()->rect().right()));
    // The callback keeps the id and not the index, because the tree may be refilled while the
    // editor is open. A result without text leaves the name alone.
    auto* edit = new CListEditCtrl(0, 0, text, nullptr, viewport(), [this, id](const ListEditResult& r) {
        if (r.text && id != -1) RenameEntry(id, *r.text);
        setFocus();
    });
    edit->setGeometry(rect);
    edit->show();
    edit->setFocus();
    return edit;
}

bool CTreeListCtrl::RenameEntry(int32_t id, const std::string& name)
{
    if (!db_) return false;
    if (Api().SetCategoryInfo(db_, id, name.c_str(), nullptr, nullptr, nullptr, 0, nullptr, 0, 0) != 1) return false;
    model_->EntryChanged(id);
    return true;
}

bool CTreeListCtrl::DropEntry(int32_t sourceId, int32_t targetId, bool controlKey)
{
    if (!db_ || m_bReadOnly || sourceId == -1 || sourceId == kTreeRootId || targetId == -1 || targetId == sourceId)
        return false;
    // Dropping an entry on the folder it already lies in is no move.
    if (model_->GetParentId(sourceId) == targetId) return false;
    const int32_t mode = static_cast<int32_t>(controls::PlacementForDrop(model_->IsCategory(targetId), controlKey));
    int32_t parent = targetId;
    int32_t position = -1;
    // The engine refuses a target in the source's own subtree.
    if (Api().SetCategoryInfo(db_, sourceId, nullptr, nullptr, &parent, nullptr, mode, &position, 1, 0) != 1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Repeats the call above with 0 instead of 1 as the next to last argument; only this result
    // counts as the move. The tree is refilled either way, so it shows what the engine holds.
    const bool moved =
        Api().SetCategoryInfo(db_, sourceId, nullptr, nullptr, &parent, nullptr, mode, &position, 0, 0) == 1;
    Refill();
    if (moved) EnsureRecordVisible(sourceId);
    QApplication::restoreOverrideCursor();
    return moved;
}

// Collects the user's answers as flags for DeleteRecord; 0 means delete nothing. Cancel at any
// later question drops the whole request, while "Nein" there only leaves out that one flag.
int CTreeListCtrl::ConfirmDelete(int32_t id)
{
    if (id == kTreeRootId || !db_) return 0;
    // Every question here deletes data: "Nein" is the default.
    auto ask = [this](const std::string& text, zlv::MessageButtons buttons) {
        return zlv::ui().question(text, controls::kDeleteCaption, zlv::MessageIcon::Question, buttons,
                                  zlv::MessageAnswer::No, this);
    };
    const bool folder = model_->IsCategory(id);
    const std::string name = controls::ToEngine(model_->data(model_->IndexOf(id), Qt::DisplayRole).toString());
    if (ask(controls::DeleteEntryQuestion(folder, name), zlv::MessageButtons::YesNo) != zlv::MessageAnswer::Yes)
        return 0;
    int flags = controls::kDeleteEntry;
    // Fetches the list of ids only for its length and hands it back; a failed query counts as 0,
    // and its question is then skipped.
    auto count = [&](int32_t kind, bool recursive) {
        int32_t n = 0;
        int32_t* ids = nullptr;
        const bool ok =
            Api().GetCategoryChildList(db_, id, view_, 0, recursive ? 1 : 0, 0, &n, &ids, kind, nullptr, 0) == 1;
        if (ids) Api().GetCategoryDeleteChildList(ids);
        return ok ? n : 0;
    };
    const int folders = count(1, true);
    if (folders > 0) {
        const auto answer = ask(controls::DeleteSubFoldersQuestion(folders), zlv::MessageButtons::YesNoCancel);
        if (answer == zlv::MessageAnswer::Cancel) return 0;
        if (answer == zlv::MessageAnswer::Yes) flags |= controls::kDeleteSubFolders;
    }
    // Entries in subfolders count only if the subfolders are to go. With 2 entries in the folder
    // and 3 below, the question names 5 after "Ja" and 2 after "Nein".
    const int entries = count(2, (flags & controls::kDeleteSubFolders) != 0);
    if (entries > 0) {
        const auto answer = ask(controls::DeleteEntriesQuestion(entries), zlv::MessageButtons::YesNoCancel);
        if (answer == zlv::MessageAnswer::Cancel) return 0;
        if (answer == zlv::MessageAnswer::Yes) flags |= controls::kDeleteEntries;
    }
    return flags;
}

// The order matters: the entry is brought into view, the user confirms, the owner agrees through
// onDeleteRequest, and only then does the engine delete. Without a handler, or if it returns 0,
// nothing is deleted.
bool CTreeListCtrl::DeleteRecord(int32_t id)
{
    if (m_bReadOnly || id == kTreeRootId || id == -1 || !db_) return false;
    EnsureRecordVisible(id);
    const int flags = ConfirmDelete(id);
    if (flags == 0) return false;
    if (!onDeleteRequest || onDeleteRequest(flags, id) == 0) return false;
    // Read now, because the engine can no longer name the parent of a deleted entry.
    const int32_t parent = model_->GetParentId(id);
    const bool deleted = Api().DeleteRecord(db_, id, flags, 1, nullptr, 1) == 1;
    // Rows go only with the entry: the tree is shown as the engine has it.
    Refill();
    if (deleted) {
        EnsureRecordVisible(parent);
    } else {
        zlv::ui().messageBox("Der Eintrag konnte nicht gelöscht werden."_cp1252, controls::kDeleteCaption,
                             zlv::MessageIcon::Warning, zlv::MessageButtons::Ok, this);
    }
    return deleted;
}

void CTreeListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int32_t id = SelectedId();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Escape during a drag is taken before the other keys, whatever is selected.
    if (dragging_ && event->key() == Qt::Key_Escape) {
        EndDrag();
        return;
    }
    if (id != -1) {
        switch (event->key()) {
        case Qt::Key_Delete:
            DeleteRecord(id);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            if (EditSelectedLabel()) return;
            break;
        case Qt::Key_Plus:
            // Only plus and minus on the keypad are handled here; those of the main keyboard go to
            // QTreeView.
            if (keypad) {
                Expand(id);
                return;
            }
            break;
        case Qt::Key_Minus:
            if (keypad) {
                Collapse(id);
                return;
            }
            break;
        case Qt::Key_Asterisk:
            ExpandAllBelow(id);
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void CTreeListCtrl::mousePressEvent(QMouseEvent* event)
{
    pressPos_ = event->position().toPoint();
    dragSource_ = -1;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex at = indexAt(pressPos_);
        if (at.isValid()) dragSource_ = TreeListModel::IdOf(at);
    }
    QTreeView::mousePressEvent(event);
}

void CTreeListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // Each movement stops the timer, so scrolling and opening start only after the mouse has
    // rested for 300 ms.
    dragTimer_.stop();
    const QPoint pos = event->position().toPoint();
    if (!dragging_) {
        // A drag begins once the horizontal and vertical distance together reach the system's
        // limit: with a limit of 10, going from (50, 50) to (56, 54) is enough. The root cannot be
        // dragged.
        if ((event->buttons() & Qt::LeftButton) && !m_bReadOnly && dragSource_ != -1 && dragSource_ != kTreeRootId &&
            (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            grabMouse(Qt::DragMoveCursor);
        } else {
            QTreeView::mouseMoveEvent(event);
            return;
        }
    }
    // An exact comparison: a released left button or a second pressed button cancels the drag
    // without a drop.
    if (event->buttons() != Qt::LeftButton) {
        EndDrag();
        return;
    }
    dropTarget_ = indexAt(pos);
    viewport()->update();
    const int h = fontMetrics().height();
    const int32_t target = TreeListModel::IdOf(dropTarget_);
    // The timer is needed in two cases: within one text line of the upper or lower edge, to
    // scroll, and over a closed folder with children, to open it.
    if (pos.y() <= h || pos.y() >= viewport()->height() - h ||
        (dropTarget_.isValid() && model_->HasChildren(target) && !isExpanded(dropTarget_)))
        dragTimer_.start();
}

// The timer repeats, so at an edge the tree scrolls one step per tick until the bar no longer
// moves. Away from the edges it opens the folder under the mouse once and stops. The position is
// read from the cursor, as no mouse event comes while it rests.
void CTreeListCtrl::OnDragTimer()
{
    if (!dragging_) {
        dragTimer_.stop();
        return;
    }
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    const int h = fontMetrics().height();
    QScrollBar* bar = verticalScrollBar();
    if (pos.y() <= h || pos.y() >= viewport()->height() - h) {
        const int before = bar->value();
        bar->setValue(before + (pos.y() <= h ? -bar->singleStep() : bar->singleStep()));
        if (bar->value() == before) dragTimer_.stop();
        return;
    }
    dropTarget_ = indexAt(pos);
    if (dropTarget_.isValid() && model_->HasChildren(TreeListModel::IdOf(dropTarget_)) && !isExpanded(dropTarget_))
        expand(dropTarget_);
    dragTimer_.stop();
    viewport()->update();
}

void CTreeListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    const int32_t source = dragSource_;
    const int32_t target = TreeListModel::IdOf(indexAt(event->position().toPoint()));
    // Ends the drag before the drop: DropEntry refills the tree, and the mouse grab and the mark
    // have to be gone by then.
    EndDrag();
    if (target != -1) DropEntry(source, target, event->modifiers() & Qt::ControlModifier);
}

void CTreeListCtrl::EndDrag()
{
    dragTimer_.stop();
    // Released only if the drag had taken the mouse, which happens together with setting
    // dragging_.
    if (dragging_) releaseMouse();
    dragging_ = false;
    dropTarget_ = QPersistentModelIndex();
    viewport()->update();
}

void CTreeListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The mark is painted before the row, so that icon and text are drawn on top of the
    // translucent colour.
    if (dragging_ && dropTarget_.isValid() && QModelIndex(dropTarget_) == index) {
        QColor mark = palette().color(QPalette::Highlight);
        mark.setAlpha(90);
        painter->fillRect(option.rect, mark);
    }
    QTreeView::drawRow(painter, option, index);
}

} // namespace zelvaro
