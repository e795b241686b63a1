#pragma once
// One open database: its data fields, its entries in three tables, the
// record data with every value, the views, and the counters that hand out
// ids and keys. The address of the object is the handle of every export.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvax/core/change_count.h"
#include "korvax/core/database_blocks.h"
#include "korvax/crypto/secure_wipe.h"
#include "korvax/core/entries.h"
#include "korvax/core/entry_filter.h"
#include "korvax/core/field_info.h"
#include "korvax/core/node_tree.h"
#include "korvax/core/owning_table.h"
#include "korvax/korvax.h"
#include "platform/win_time.h"

namespace korvax {

// Notification switched on and a host callback set (notification.cpp).
extern bool g_notificationArmed;

class TIdentityTable;
struct TLinkChainMemo;
class TDBFilterList;
class TListAndSortDisplayFieldInfoMananger;
struct TListAndSortDisplayFieldInfoData;
class TDBManager;

// The database's named filters and its list views and sort settings
// (korvax/settings), each made empty on first use.
TDBFilterList& FilterListOf(TDBManager& db);
TListAndSortDisplayFieldInfoMananger& ListAndSortSettingsOf(TDBManager& db);

// What the file's header says of the database (database_file_format.h):
// taken from the file by a load, brought up to date by every save. The
// header's reserved word is not kept: a save writes 0.
struct TDBFileState {
    int16_t version = 14;
    bool compressed = false;
    bool encrypted = false;
    int32_t storedSize = 0;   // the body as stored (packed, enciphered)
    int32_t bodySize = 0;     // the plain body
    std::string identifier;
    bool rootExpanded = false;   // the default view's root as last saved or loaded
};

// The next key or id each table hands out: never one that is taken.
struct TDBCounters {
    int32_t categoryKey = 0;
    int32_t dataKey = 0;
    int32_t entryId = 0;
};

// The SQL table (or text source) a database was imported from and stays
// linked to (set by the import; korvax/exchange writes through and back).
struct TSqlLink {
    uint32_t connection = 0;   // 0: not linked to an SQL table
    bool mySql = false;
    std::string databaseName{};
    std::string tableName{};
    std::string keyColumn{};
    std::string sourceName{};     // the import's source (a definition), empty when none
    bool textSource = false;      // the source is a text file, written back at close
    bool hasIdColumn = false;     // the table has BALTRUNE_ID / BALTRUNE_INFO
    bool hasInfoColumn = false;
    int32_t categoryColumnCount = 0;
};

class TDBManager {
public:
    explicit TDBManager(int32_t sizeClass);
    ~TDBManager();
    TDBManager(const TDBManager&) = delete;
    TDBManager& operator=(const TDBManager&) = delete;

    // Bucket request of the three tables for a size class.
    static int32_t HashSizeForClass(int32_t sizeClass);

    // --- State kept with the database (file format, identity) -------------
    int32_t sizeClass;
    // Attached to fileName: stays so while the file cannot be held open (a
    // save whose reopen failed), so that every later save tries again.
    bool fileAttached = false;
    std::string backupName;
    std::string temporaryName;
    // The attached file as this database last read or wrote it (path,
    // device, inode, size, change time; database_attach.cpp), "" when not
    // known: an unmodified database whose file still matches needs no save.
    std::string knownFileStamp;
    // What the filtered child lists keep for the next call (views layer).
    std::unique_ptr<TDBDerivedCache> childListCache;
    // The values and date keys filters read, for the last list of entries
    // they ran over (query layer).
    std::unique_ptr<TDBDerivedCache> filterColumns;
    // The chain each link field resolved to when last followed, by field
    // index (links.cpp); empty slots for fields never followed.
    std::vector<std::unique_ptr<TLinkChainMemo>> linkChains;

    // Filled from an import definition (".imp") rather than read from a .dbd
    // file: it is never saved, and stays so for its life.
    bool IsImportDefinition() const { return importDefinition_; }
    void MarkImportDefinition() { importDefinition_ = true; }
    // The last-write time of the file as a read-only or definition database
    // read it, and when an open of its name last compared it with the file
    // (steady milliseconds; database_open.cpp reads a rewritten file again).
    const zlv::FILETIME& FileTimeAsRead() const { return fileTimeAsRead_; }
    void NoteFileTimeAsRead(const zlv::FILETIME& time) { fileTimeAsRead_ = time; }
    uint64_t LastFileTimeCheck() const { return lastFileTimeCheck_; }
    void NoteFileTimeCheck(uint64_t now) { lastFileTimeCheck_ = now; }
    // Being destroyed: an open of its name (also a link's) gives nothing.
    bool IsClosing() const { return closing_; }
    void MarkClosing()
    {
        closing_ = true;
        ++g_poolGeneration;
    }
    // A close saves a modified database unless its changes were written to
    // the recovery file at the end of the process.
    bool SavesOnClose() const { return savesOnClose_; }
    void SkipSaveOnClose() { savesOnClose_ = false; }

    // Changed since it was loaded or saved: every change marks it, a save or
    // a load clears it.
    bool IsModified() const { return modified_; }
    void MarkModified()
    {
        modified_ = true;
        formChanged_ = true;
        NoteDataChange();
        // Also when another database's export made the change.
        ++ownChanges_;
    }
    // Marked modified, as the exports promise, by a change that gave the
    // database what it already had.
    void MarkModifiedAsItWas() { modified_ = true; }
    // False while only such changes marked it since it was read or saved:
    // then the file still holds the database as it stands.
    bool FileFormChanged() const { return formChanged_; }
    // Moves with every change of this database's data (change_count.h).
    uint64_t ChangeCount() const { return ownChanges_ + g_unattributedChanges; }
    // Changes counted for this database alone while its export runs.
    uint64_t* OwnChangeCount() { return &ownChanges_; }
    void ClearModified() { modified_ = formChanged_ = false; }
    // Opened (or fallen back to) read-only: nothing is saved.
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The entry the host's record cursor stands on (an id or kIdNone).
    int32_t CurrentEntry() const { return currentEntry_; }
    void SetCurrentEntry(int32_t id) { currentEntry_ = id; }
    // The password the file is enciphered with, "" for none; the old one is
    // wiped whenever it is replaced or cleared.
    const SecretText& Password() const { return password_; }
    void SetPassword(std::string_view password) { password_ = password; }
    void ClearPassword() { password_.Clear(); }
    // A password and compression chosen by the user: the file is enciphered
    // exactly when there is a password. Marks the database modified; the
    // protection it already had changes nothing the file holds.
    void SetProtection(std::string_view password, bool compress)
    {
        const bool same = password_ == password && fileState_.encrypted == !password.empty()
                          && fileState_.compressed == compress;
        password_ = password;
        fileState_.encrypted = !password_.empty();
        fileState_.compressed = compress;
        if (same)
            MarkModifiedAsItWas();
        else
            MarkModified();
    }
    // The file the database belongs to (engine form), "" for none.
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
    // The header's state (version, flags, sizes, identifier, the root's
    // folder state); a load sets it whole, a save brings it up to date.
    const TDBFileState& FileState() const { return fileState_; }
    void SetFileState(const TDBFileState& state) { fileState_ = state; }
    // A save: the version and root state it writes; once written, whether it
    // was enciphered and the sizes. Changed in place: a state replaced whole
    // would give the long-lived identifier text a block taken amid the save's
    // large buffers, which leaves the heap fragmented for the host.
    void NoteSaving(int16_t version, bool rootExpanded)
    {
        fileState_.version = version;
        fileState_.rootExpanded = rootExpanded;
    }
    void NoteSaved(bool encrypted, int32_t bodySize, int32_t storedSize)
    {
        fileState_.encrypted = encrypted;
        fileState_.bodySize = bodySize;
        fileState_.storedSize = storedSize;
    }
    // The default view's root folder opened or closed by the host.
    void SetRootExpanded(bool expanded) { fileState_.rootExpanded = expanded; }
    // The counters the tables hand out keys and ids from.
    const TDBCounters& Counters() const { return counters_; }
    void SetCounters(const TDBCounters& counters) { counters_ = counters; }
    // An id that came from outside (a stored entry, an import) is never
    // handed out again.
    void KeepEntryIdsAbove(int32_t id) { counters_.entryId = std::max(counters_.entryId, id + 1); }

    // --- Link to an SQL table or text source ---------------------------------
    const TSqlLink& SqlLink() const { return sqlLink_; }
    // The link an import made; a closed source is written back again.
    void LinkSqlTable(TSqlLink link)
    {
        sqlLink_ = std::move(link);
        sqlSourceClosed_ = false;
    }
    // A new link lets the old connection go first; the old source is no
    // longer written back.
    void UnlinkSqlTable()
    {
        SqlReleaseConnection();
        sqlLink_.textSource = false;
        sqlLink_.categoryColumnCount = 0;
    }
    // Changes the linked table's columns made.
    void RenameSqlKeyColumn(std::string name) { sqlLink_.keyColumn = std::move(name); }
    void NoteSqlIdColumn() { sqlLink_.hasIdColumn = true; }
    void NoteSqlInfoColumn() { sqlLink_.hasInfoColumn = true; }
    void SetSqlCategoryColumnCount(int32_t count) { sqlLink_.categoryColumnCount = count; }

    // --- Data fields --------------------------------------------------------
    int32_t FieldCount() const { return static_cast<int32_t>(fields_.size()); }
    TDBFieldInfo* Field(int32_t index) const
    {
        return index < 0 || index >= FieldCount() ? nullptr : fields_[static_cast<size_t>(index)].get();
    }
    // First field whose name equals the name without regard to case.
    TDBFieldInfo* FindField(const std::string& name, int32_t* index = nullptr) const;
    // Index of a field by name, or with byPosition its value position (inside
    // values when given, else the search goes on); -1 for none or NULL.
    int32_t FindFieldPos(const char* name, bool byPosition,
                         const std::vector<std::string>* values = nullptr) const;
    int32_t FindFieldIndexBySerial(int32_t serial) const;
    TDBFieldInfo* FindFieldBySerial(int32_t serial) const;
    // Gives every record data its value of the new field and inserts a copy
    // of the field at the index (-1 at the end); gives the inserted copy.
    TDBFieldInfo* AddFieldToRecords(const TDBFieldInfo& field, int32_t index);
    // Removes a field with its value in every record data.
    bool RemoveField(int16_t index);
    // Moves a field to another index, the others keeping their order.
    void MoveField(int32_t from, int32_t to);

    // --- Entries ------------------------------------------------------------
    // The id a special id stands for.
    int32_t ResolveId(int32_t id) { return id >= 0 ? id : ResolvePositionId(id); }
    // Header of an entry; the shared root header for -2; nullptr otherwise.
    TDBCategoryData* GetEntry(int32_t id) const { return id >= 0 ? entries_.Find(id) : GetSpecialEntry(id); }
    TDBCategoryDef* GetCategoryDef(int32_t key) const { return categories_.Find(key); }
    TDBRecordData* GetRecordData(int32_t key) const { return recordData_.Find(key); }
    // New header registered under the wanted id (-1 or taken: the next id).
    TDBCategoryData* NewEntry(int32_t categoryKey, int32_t dataKey, bool isCategory,
                              int32_t siblingPosition, int32_t wantedId);
    // New record data with the initial values, registered in its table.
    TDBRecordData* NewRecordData(const std::string& title);
    // The local time for the stamps of new and changed records.
    zlv::SYSTEMTIME StampTime() { return stampClock_.Now(); }
    void StampTimeInto(zlv::SYSTEMTIME& time) { stampClock_.NowInto(time); }
    // New category definition with the next key, registered.
    TDBCategoryDef* NewCategoryDef(int32_t parentKey, const std::string& name);
    // Drops a header and releases its record data (a failed add).
    void DiscardEntry(int32_t id);
    void DiscardRecordData(int32_t key);
    // One value for a field appended to a record data: the next counter
    // number or the initial value in stored form. Gives the value count.
    int32_t AppendFieldValue(TDBRecordData& data, TDBFieldInfo& field);
    // Cuts or fills the values to the field count and registers the data.
    void FitValues(std::unique_ptr<TDBRecordData> data);
    // A category's name (its fallback name when empty) or a record's title;
    // nullptr when strict and something is missing, else "".
    const char* GetEntryName(int32_t id, bool strict) const;
    // A category's fallback name or a record's title; nullptr when the
    // header or its data is missing.
    const char* GetEntryText(const TDBCategoryData* entry) const;
    // The category standing for an entry in the default view: a category
    // itself, for a record its parent node's id (-2 at the top level); -1
    // without a node. isCategory is 1 for a category and for a missing entry.
    int32_t GetOwnerCategory(int32_t id, int32_t* isCategory);
    static TDBNode* ParentNode(const TDBNode* node) { return node ? node->parent : nullptr; }
    bool HasCategoryData() const { return categories_.Count() > 0; }
    // Frees one category definition; false when the key is absent.
    bool RemoveCategoryData(int32_t key) { return categories_.Take(key) != nullptr; }
    int32_t CategoryCount() const { return categories_.Count(); }
    int32_t EntryCount() const { return entries_.Count(); }
    int32_t RecordDataCount() const { return recordData_.Count(); }
    // Every record data in the table's walking order.
    std::vector<TDBRecordData*> AllRecordData() const { return recordData_.All(); }
    // Every entry header in the table's walking order.
    std::vector<TDBCategoryData*> AllEntries() const { return entries_.All(); }
    // Buckets of each of the three tables (all three have the same count).
    int32_t TableBucketCount() const { return entries_.BucketCount(); }

    // --- Values -------------------------------------------------------------
    // The stored value of a field in an entry; nothing when missing. Valid
    // until the entry's values change.
    std::optional<std::string_view> GetValue(int32_t id, const TDBFieldInfo& field) const;
    // The entries of the last filtered child list with their value lists,
    // kept until any data changes: reading the listed entries in list order
    // (as the reports do, field by field) finds each entry's values without
    // the two lookups, while the values of entries a little further on are
    // loaded ahead.
    void KeepListForReading(std::vector<int32_t> ids, std::vector<const TValueList*> values);
    // The display form into out; nullptr (strict) or "" when nothing to show.
    const char* GetDisplayValue(int32_t id, const TDBFieldInfo* field, bool strict, std::string& out,
                                bool yesNoAsText, bool convertFirst);
    // First entry in tree order holding the text in a field: its id, -1 when
    // none, -2 for a bad field index, -3 for a NULL text.
    int32_t FindByValue(int32_t fieldIndex, const char* text, bool storedForm,
                        bool includeCategories, int32_t skipId);
    // One value of a kept entry changed, at the value position, and nothing
    // else since the change count was `before`: the values FindByValue keeps
    // by text of every other position still hold.
    void KeepValueLookupPast(uint64_t before, int32_t changedPosition)
    {
        if (valueLookup_.changeCount == before)
            KeepValueLookupPastKept(changedPosition);
    }
    // The same for what the filtered child lists keep (TDBDerivedCache):
    // called right after a change of that kind when nothing else changed
    // since the count was `before`.
    void KeepListsPastLayout(uint64_t before)
    {
        if (childListCache)
            childListCache->KeepPastLayout(before, ChangeCount());
    }
    void KeepListsPastValue(uint64_t before, int32_t id, int32_t position)
    {
        if (childListCache)
            childListCache->KeepPastValue(before, ChangeCount(), id, position);
    }
    void KeepListsPastRemoval(uint64_t before, int32_t id)
    {
        if (childListCache)
            childListCache->KeepPastRemoval(before, ChangeCount(), id);
    }
    void KeepListsPastNewRecord(uint64_t before, const TDBCategoryData& entry)
    {
        if (childListCache)
            childListCache->KeepPastNewRecord(before, ChangeCount(), entry);
    }

    // --- Views --------------------------------------------------------------
    TDBNodeManagerItem& DefaultView() { return *views_.front(); }
    // Node of an entry in a view, nullptr when none.
    TDBNode* FindNode(const TDBCategoryData* entry, int32_t viewIndex);
    // Places new entries into every view; the list is emptied. With
    // renumber the running numbers follow at once; without, the caller
    // tidies the views afterwards.
    void InsertIntoViews(std::vector<TDBCategoryData*>& pending, bool renumber = false);
    // The entry reached after abs(delta) steps in the default view.
    int32_t StepSibling(int32_t id, int32_t delta, bool wrap, bool tree);

    // --- Category tree, views, deleting and moving -------------------------
    // (db_views.cpp, db_delete.cpp, db_move.cpp)
    int32_t ViewCount() const { return static_cast<int32_t>(views_.size()); }
    // nullptr for an index outside the view list.
    TDBNodeManagerItem* View(int32_t index) const;
    // The work of KORVAX_CreateView: the index of the view.
    int32_t CreateView(const char* name, int32_t kind);
    // Appends the entries below a node in pre-order (see TEntryFilter).
    void CollectChildren(TDBNode& node, std::vector<TDBCategoryData*>& list, int32_t kind, bool recursive,
                         bool onlyExpanded, TEntryFilter* filter, bool includeSelf);
    // The same walk giving the entries' ids, taken from the nodes: without a
    // filter an entry itself is read only while it may be temporary.
    void CollectChildIds(TDBNode& node, std::vector<int32_t>& ids, int32_t kind, bool recursive,
                         bool onlyExpanded, TEntryFilter* filter, bool includeSelf);
    // Every entry of the default view in tree order.
    void CollectAll(std::vector<TDBCategoryData*>& list);
    // Takes a node out of its parent's list; with renumber the running
    // numbers follow. The node keeps its fields; the caller clears its parent.
    bool RemoveNode(TDBNode& node, bool renumber);
    // Empty slots dropped below a node; the default view's slots become the
    // entries' stored positions.
    void PurgeDeletedNodes(TDBNode& node, bool storePositions);
    // Compaction, full renumbering and depths of every view.
    void TidyViews();
    // The tidying pass waits for the next settling (SettleViews): records
    // deleted one after another with the tidy flag then cost one pass over
    // the views together, not one pass each. Nothing reads what the pass
    // brings up to date (stored positions, running numbers, depths) without
    // settling first.
    void TidyViewsLater() { tidyPending_ = true; }
    bool TidyPending() const { return tidyPending_; }
    // The views are known tidy while the change count stays where the last
    // tidying pass left it, or moves only past changes that keep the views
    // tidy but for what the next settling does anyway (nodes taken out,
    // their numbers) and the stored positions noted below. The tidying pass
    // of SettleViews then touches only what those changes touched.
    bool ViewsTidyAt(uint64_t count) const { return tidyKnown_ && tidyCount_ == count; }
    // Only values were set, or records deleted with the tidy flag, since
    // the count was `before`.
    void KeepViewsTidyPast(uint64_t before)
    {
        if (ViewsTidyAt(before))
            tidyCount_ = ChangeCount();
    }
    // A record was placed as the last child of its list (KORVAX_AddRecord)
    // since the count was `before`: its stored position waits.
    void KeepViewsTidyPastNewRecord(uint64_t before, const TDBCategoryData& entry);
    // The entry's node in each view (nullptr where it has none), also for
    // records at the top level of a named view.
    std::vector<TDBNode*> NodesInViews(const TDBCategoryData& entry);
    // Takes the nodes out of their parents; true when the default view's
    // node was in the tree.
    bool DetachFromViews(const std::vector<TDBNode*>& nodes, bool renumber);
    // Places the nodes below the parent's node in each view; the slot in the
    // default view, -1 when it gave none.
    int32_t AttachInViews(int32_t parentId, const std::vector<TDBNode*>& nodes, int32_t position,
                          bool renumber);
    // Running numbers and depths from the entry's node in every view.
    void RenumberInViews(int32_t id);
    // Puts an entry under the category with the key: a category's definition
    // takes the new parent key, a record and its nodes the new category key.
    void SetParentKey(TDBCategoryData& entry, int32_t parentKey, const std::vector<TDBNode*>& nodes);
    // The walk of KORVAX_BuildCategoryTree below a node.
    void WalkCategoryTree(TDBNode& start, intptr_t parentHandle, NodeCallback callback, intptr_t userValue,
                          int32_t kind);
    // A category's name (and with bothTexts its fallback name) or a
    // record's title; false when the stored data is missing.
    bool SetEntryName(int32_t id, const char* text, bool bothTexts);
    // Re-places a default-view node (KORVAX_SetCategoryInfo): 1 done (or
    // allowed when testing), 0 no entry, -2 target of type 1 is a record,
    // -3 target is the node or below it, -5 no parent, -6 not in its
    // parent's list, -7 not placed and put back.
    int32_t MoveNode(TDBNode& node, TDBNode* target, int32_t moveType, int32_t& position, bool testOnly);
    // Lowers the reference count of a record data; gives it, or nullptr.
    TDBRecordData* UnrefRecordData(int32_t key);
    void FreeRecordData(int32_t key, bool onlyIfUnreferenced);
    // Deletes one entry: SQL row first (false when that fails, nothing else
    // done), record data, category definition, header. Raises kind 4. Its
    // nodes are marked removed and noted in touched for TakeOutRemoved.
    bool DeleteEntry(int32_t id, void* messageWindow, bool& structureChanged, std::vector<TDBNode*>& touched);
    // The touched nodes leave the sibling links at once; their slots, and
    // the renumbering of every view, follow in SettleViews.
    void TakeOutRemoved(std::vector<TDBNode*>& touched);
    // Brings every view up to date after deletes; every look at the
    // database through the pool (FindDatabase) does this first.
    void SettleViews()
    {
        // Only deletes leave views to settle (TakeOutRemoved).
        if (settlePending_ || tidyPending_)
            SettlePendingViews();
    }
    // Empties the database (keepStructure: the data fields stay).
    void Clear(bool keepStructure, bool sql);
    // Kind 3 carries the delete mode, which the host may change; false when
    // the host vetoes.
    bool NotifyDeleting(int32_t id, int32_t& deleteMode);
    bool SqlDeleteRecord(void* window, TDBCategoryData& entry);

    // Every view built again from the entries' stored positions (after a
    // sort, korvax/views/sorting.h).
    void RebuildViews();

    // --- Print marks (korvax/print/layout/print_marks.cpp) -----------------
    // The mark of every entry header.
    void SetAllMarks(uint8_t value);
    // Clears every mark, marks the records of the default view that pass the
    // filter (null or empty: all) and fills running numbers and totals.
    void PreparePrintData(const char* filter);
    // The marked records of the default view in tree order; gives their number.
    int32_t CollectMarkedRecords(std::vector<TDBCategoryData*>& list);

    // --- Hooks of later layers ---------------------------------------------
    // Change notification to the host (notification.cpp): the callback's
    // result byte, 1 without a callback; for kinds 1 and 3, 0 is a veto.
    int32_t Notify(int32_t kind, int32_t id, int32_t value1, int32_t value2, int32_t value3);
    // The same with values 2 and 3 at 0; false when the host vetoes. Most
    // hosts set no callback: then nothing but the check is done.
    bool Notify(int32_t kind, int32_t id, int32_t value1)
    {
        return !g_notificationArmed || RaiseNotification(kind, id, value1);
    }
    bool RaiseNotification(int32_t kind, int32_t id, int32_t value1);
    // SQL write-through (sql_write_through.cpp): without a linked SQL table
    // there is nothing to do; with one, the installed write-through does it
    // (hooks.h), and without that every change is refused.
    bool SqlInsertRecord(void* window, TDBCategoryData& entry);
    bool SqlUpdateValue(void* window, std::string_view value, int32_t rowKey, const TDBFieldInfo& field)
    {
        return sqlLink_.connection == 0 || SqlUpdateLinkedValue(window, value, rowKey, field);
    }
    bool SqlAddField(void* window, const TDBFieldInfo& field);
    bool SqlDeleteField(void* window, const TDBFieldInfo& field);
    bool SqlChangeField(void* window, const TDBFieldInfo& field, const TDBFieldInfo& changed);
    // Closing: the text write-back and the tree into the table (once per
    // close), then, after the save, letting the connection go.
    void SqlCloseSource();
    void SqlReleaseConnection();
    // A close that failed: the next close writes the source back again.
    void ReopenSqlSource() { sqlSourceClosed_ = false; }

    // --- Identity table, named filters, list view and sort settings ---------
    // The identity table is absent until IdentityTableOf makes it
    // (identity_table.h); emptied with the database and by the host.
    const TIdentityTable* IdentityTable() const { return identityTable_.get(); }
    void ClearIdentityTable();
    // The named filters and the list view and sort settings: absent until a
    // file holds them or a caller asks (FilterListOf, ListAndSortSettingsOf
    // make them); only those two and the body reader set them.
    const TDBFilterList* StoredFilters() const { return filterList_.get(); }
    const TListAndSortDisplayFieldInfoMananger* StoredListAndSortSettings() const
    {
        return listAndSortSettings_.get();
    }

    // --- The database file (database_*.cpp) ----------------------------------
    TDatabaseBlocks blocks;

private:
    // FindByValue's second search without a change in between keeps the
    // stored values of the searched field by text, each with the entries
    // that hold it in pre-order; dropped at the next change.
    struct TValueLookup {
        uint64_t changeCount = 0;
        int32_t searches = 0;
        std::map<int32_t, std::unordered_map<std::string, std::vector<const TDBCategoryData*>>> byPosition;
    };
    TValueLookup valueLookup_;
    struct TListReadAhead {
        uint64_t changeCount = 0;
        std::vector<int32_t> ids;
        std::vector<const TValueList*> values;
        size_t at = 0;   // the entry read last
    };
    // The values of the entry when it is the list's entry read last or the
    // one after it; null otherwise.
    const TValueList* ReadAheadValues(int32_t id) const;
    mutable TListReadAhead readAhead_;
    bool importDefinition_ = false;
    zlv::FILETIME fileTimeAsRead_;
    uint64_t lastFileTimeCheck_;
    bool closing_ = false;
    // Views made again or taken from elsewhere are of unknown state,
    // whichever database their changes counted for.
    void ForgetViewsTidy()
    {
        tidyKnown_ = false;
        stalePositions_.clear();
    }
    bool tidyPending_ = false;
    bool tidyKnown_ = false;
    uint64_t tidyCount_ = 0;
    // Default-view lists whose stored positions may be stale from the slot on.
    std::unordered_map<TDBNode*, int32_t> stalePositions_;
    bool settlePending_ = false;   // a view may wait for SettleViews
    bool savesOnClose_ = true;
    bool modified_ = false;
    bool formChanged_ = false;
    uint64_t ownChanges_ = 0;
    bool readOnly_ = false;
    int32_t currentEntry_ = kIdRoot;
    SecretText password_;
    std::string fileName_;
    TDBFileState fileState_;
    TDBCounters counters_;
    TSqlLink sqlLink_;
    bool sqlSourceClosed_ = false;
    // shared_ptr keeps the settings' types out of this header.
    std::shared_ptr<TDBFilterList> filterList_;
    std::shared_ptr<TListAndSortDisplayFieldInfoMananger> listAndSortSettings_;
    std::unique_ptr<TIdentityTable> identityTable_;
    // The body reader and writer fill and walk the tables directly.
    friend class TDBBody;
    friend TDBFilterList& FilterListOf(TDBManager& db);
    friend TListAndSortDisplayFieldInfoMananger& ListAndSortSettingsOf(TDBManager& db);
    friend TIdentityTable& IdentityTableOf(TDBManager& db);

    // ResolveId for the ids with fixed meanings (below 0).
    int32_t ResolvePositionId(int32_t id);
    // GetEntry for an id below 0: the root header for -2, else nothing.
    static TDBCategoryData* GetSpecialEntry(int32_t id);
    // KeepValueLookupPast once the lookup is known to be of `before`.
    void KeepValueLookupPastKept(int32_t changedPosition);
    // SqlUpdateValue for a database linked to an SQL table.
    bool SqlUpdateLinkedValue(void* window, std::string_view value, int32_t rowKey, const TDBFieldInfo& field);
    // SettleViews' work once a delete left some.
    void SettlePendingViews();

    std::vector<std::unique_ptr<TDBFieldInfo>> fields_;
    OwningTable<TDBCategoryDef> categories_;
    OwningTable<TDBRecordData> recordData_;
    OwningTable<TDBCategoryData> entries_;
    std::vector<std::unique_ptr<TDBNodeManagerItem>> views_;
    zlv::LocalClock stampClock_;
};

} // namespace korvax
