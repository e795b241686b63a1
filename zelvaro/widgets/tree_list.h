#pragma once
// One view of an engine table as a tree: the root "Kategorien", its folders
// (categories) and, by the view's kind, its entries (records). The control
// keeps no tree of its own: children, names and which folders are open are
// asked of the engine, and opening or closing a folder writes its open flag
// into the engine's view, so a refill shows the same folders open again.
// Folders are renamed in place (the program's built-in folders keep their
// names), moved by drag and drop and deleted after the delete questions and
// the owner's consent.

#include "korvax/korvax.h"

#include <QAbstractItemModel>
#include <QTimer>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvaro {

inline constexpr int32_t kTreeRootId = -2;

class TreeListModel : public QAbstractItemModel {
public:
    explicit TreeListModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Forgets every cached child list and shows the table anew.
    void Reset(KORVAX_DB db, int32_t viewIndex, int32_t kind);
    static int32_t IdOf(const QModelIndex& index);
    QModelIndex IndexOf(int32_t id) const;

    // The engine's answers for one entry in this view.
    bool IsCategory(int32_t id) const;
    bool IsOpen(int32_t id) const;
    bool HasChildren(int32_t id) const;
    int32_t GetParentId(int32_t id) const;
    std::string Name(int32_t id) const;
    // The open flag in the engine's view.
    void SetOpen(int32_t id, bool open) const;
    void EntryChanged(int32_t id);

    bool showDataField = false;
    int32_t dataField = -1;

private:
    const std::vector<int32_t>& Children(int32_t id) const;
    int RowOf(int32_t id) const;

    KORVAX_DB db_ = nullptr;
    int32_t view_ = 0;
    int32_t kind_ = 3;
    mutable std::unordered_map<int32_t, std::vector<int32_t>> children_;
    mutable std::unordered_map<int32_t, int32_t> parentOf_;
    mutable std::unordered_map<int32_t, int> rowOf_;
};

class CTreeListCtrl : public QTreeView {
public:
    explicit CTreeListCtrl(QWidget* parent = nullptr);
    ~CTreeListCtrl() override;

    // Shows a view of the table: kind 1 folders only, 2 entries only, 3 both.
    void Fill(KORVAX_DB db, const char* viewName, int32_t kind);
    void Refill();

    bool GetSelectedRecord(int32_t& id) const;
    bool IsCategory(int32_t id) const { return model_->IsCategory(id); }
    bool IsCollapsed(int32_t id) const;
    bool HasChildren(int32_t id) const { return model_->HasChildren(id); }
    int32_t GetParentId(int32_t id) const { return model_->GetParentId(id); }
    // Opens every closed folder above the entry and selects it.
    QModelIndex EnsureRecordVisible(int32_t id);
    bool Expand(int32_t id);
    bool Collapse(int32_t id);
    // A new folder below a parent (-2: the root); its id or -1.
    int32_t AddCategory(int32_t parentId, const std::string& name);
    // An entry an owner added below a parent is shown.
    void InsertChildRow(int32_t parentId, int32_t newId);

    // Renaming in place of the selected row; null when refused.
    class CListEditCtrl* EditSelectedLabel();
    // Stores a new name; false when the engine refused.
    virtual bool RenameEntry(int32_t id, const std::string& name);
    // Moves an entry onto a target as a drop there does (into a folder, or
    // beside the target with Control or onto an entry); false when nothing
    // was moved.
    bool DropEntry(int32_t sourceId, int32_t targetId, bool controlKey);
    // Deletes after the questions and the owner's consent; false when
    // nothing was deleted.
    bool DeleteRecord(int32_t id);
    // The delete questions: flags 1, 2, 4 or 0 to keep everything.
    virtual int ConfirmDelete(int32_t id);
    virtual bool IsEditLocked() const { return false; }
    virtual bool CanExpandAllByKey(int32_t, const QModelIndex&) { return true; }
    // Numeric-pad "*": every folder below the selected one opens.
    void ExpandAllBelow(int32_t id);

    KORVAX_DB Database() const { return db_; }
    int32_t ViewIndex() const { return view_; }
    TreeListModel* Model() const { return model_; }

    bool m_bShowDataField = false;
    int32_t m_nDataField = -1;
    bool m_bReadOnly = false;

    // Owner messages: the selected entry (-1 none); the delete request with
    // its flags, whose non-zero answer lets the deletion go on (no answer:
    // nothing is deleted).
    std::function<void(int32_t id, CTreeListCtrl* tree)> onSelectionChanged;
    std::function<int(int flags, int32_t id)> onDeleteRequest;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void RestoreOpenFolders(const QModelIndex& parent);
    void NotifySelection();
    void EndDrag();
    void OnDragTimer();
    int32_t SelectedId() const;

    TreeListModel* model_;
    KORVAX_DB db_ = nullptr;
    std::string viewName_;
    int32_t kind_ = 3;
    int32_t view_ = 0;
    bool filling_ = false;
    // Drag and drop.
    QPoint pressPos_;
    int32_t dragSource_ = -1;
    QPersistentModelIndex dropTarget_;
    bool dragging_ = false;
    QTimer dragTimer_;
};

} // namespace zelvaro
