/*
 * Builds the parts of an open database and answers lookups in them. An entry header leads by its
 * category key to a category definition and by its data key to record data, where a field finds
 * its value by value position, not by its index in the field list. A new entry therefore needs its
 * definition or data first, then its header, and last its place in the views. The caches for
 * reading and searching hold raw pointers and count only while the change count they were stamped
 * with still stands.
 */
#include "korvax/core/db_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "korvax/core/environment.h"
#include "korvax/core/identity_table.h"
#include "korvax/core/links.h"
#include "korvax/settings/filter_list.h"
#include "korvax/settings/list_sort_settings.h"
#include "platform/text.h"

namespace korvax {

namespace {

// Bytes a new record keeps free per field for the values it is about to get.
constexpr size_t kNewRecordRoomPerValue = 16;

// The header that stands for the root (-2); it has no place in the entry
// table and is never saved.
TDBCategoryData& RootHeader()
{
    // Built on the first call and shared by every database in the process, so nothing of a single
    // database may be written into it. Its id is -1, not -2: FindNode knows it by its category
    // key.
    static TDBCategoryData root = [] {
        TDBCategoryData header;
        header.id = -1;
        header.categoryKey = kIdRoot;
        header.dataKey = -1;
        header.isCategory = true;
        return header;
    }();
    return root;
}

} // namespace

int32_t TDBManager::HashSizeForClass(int32_t sizeClass)
{
    // Class 1 and any unknown class share the default of 3331.
    switch (sizeClass) {
    case 0: return 63;
    case 2: return 65929;
    case 3: return 250799;
    default: return 3331;
    }
}

TDBManager::TDBManager(int32_t sizeClassArg)
    : sizeClass(sizeClassArg),
      categories_(HashSizeForClass(sizeClassArg)),
      recordData_(HashSizeForClass(sizeClassArg)),
      entries_(HashSizeForClass(sizeClassArg))
{
    // Steady milliseconds, so a change of the wall clock can't disturb later comparisons with this
    // time.
    lastFileTimeCheck_ = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
    fileState_.identifier = NewGuidText();
    // DefaultView takes the front of the list without a check, so one view must exist from the
    // start.
    views_.push_back(std::make_unique<TDBNodeManagerItem>());
}

// Defined here because the header only declares some types its unique_ptr members own, and
// deleting them needs the full types.
TDBManager::~TDBManager() = default;

void TDBManager::ClearIdentityTable()
{
    // The table object itself stays, only its content goes; a database that never made one has
    // nothing to do.
    if (identityTable_)
        identityTable_->Clear();
}

// --- Data fields --------------------------------------------------------------

TDBFieldInfo* TDBManager::FindField(const std::string& name, int32_t* index) const
{
    // On a miss the caller's index is left as it was, so only the returned pointer tells whether
    // it holds.
    for (int32_t i = 0; i < FieldCount(); ++i) {
        if (zlv::equalsNoCase(fields_[static_cast<size_t>(i)]->name, name)) {
            if (index)
                *index = i;
            return fields_[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

int32_t TDBManager::FindFieldPos(const char* name, bool byPosition,
                                 const std::vector<std::string>* values) const
{
    if (!name)
        return -1;
    const std::string_view wanted(name);
    for (int32_t i = 0; i < FieldCount(); ++i) {
        const TDBFieldInfo& field = *fields_[static_cast<size_t>(i)];
        // Names of another length differ without a look at their letters.
        if (field.name.size() != wanted.size() || !zlv::equalsNoCase(field.name, wanted))
            continue;
        if (!byPosition)
            return i;
        // With values given, a field whose position lies outside them is passed over: position 5
        // with three values lets the loop go on to a later field of the same name. Without values
        // the position is returned unchecked.
        if (!values || (field.valuePosition >= 0
                        && field.valuePosition < static_cast<int32_t>(values->size())))
            return field.valuePosition;
    }
    return -1;
}

int32_t TDBManager::FindFieldIndexBySerial(int32_t serial) const
{
    for (int32_t i = 0; i < FieldCount(); ++i)
        if (fields_[static_cast<size_t>(i)]->serial == serial)
            return i;
    return -1;
}

TDBFieldInfo* TDBManager::FindFieldBySerial(int32_t serial) const
{
    // An unknown serial gives index -1, which Field turns into nullptr.
    return Field(FindFieldIndexBySerial(serial));
}

TDBFieldInfo* TDBManager::AddFieldToRecords(const TDBFieldInfo& field, int32_t index)
{
    // The values below are drawn from the copy, not from the caller's field, so a counting field
    // enters the list with its counter already past the numbers given out.
    auto copy = std::make_unique<TDBFieldInfo>(field);
    int32_t largest = -1;
    for (TDBRecordData* data : recordData_.All())
        largest = std::max(largest, AppendFieldValue(*data, *copy) - 1);
    // Must be worked out before the insertion, while FieldCount is still the old count. With three
    // fields and three values per record, appending gives four values and so position 3; without
    // any records the old count gives the same 3. The index plays no part in it.
    copy->valuePosition = static_cast<int16_t>(largest >= 0 ? largest : FieldCount());
    TDBFieldInfo* inserted = copy.get();
    if (index < 0 || index >= FieldCount())
        fields_.push_back(std::move(copy));
    else
        fields_.insert(fields_.begin() + index, std::move(copy));
    return inserted;
}

bool TDBManager::RemoveField(int16_t index)
{
    if (index < 0 || index >= FieldCount())
        return false;
    // Read before the erase, which destroys the field.
    const int32_t position = fields_[static_cast<size_t>(index)]->valuePosition;
    fields_.erase(fields_.begin() + index);
    for (TDBRecordData* data : recordData_.All()) {
        if (fields_.empty())
            data->values.Clear();
        else
            data->values.Erase(position);
    }
    // The values behind the removed one moved down by one, so their fields must follow: removing
    // position 1 of 0, 1, 2 leaves 0 and 1.
    for (auto& field : fields_)
        if (field->valuePosition >= position)
            --field->valuePosition;
    return true;
}

void TDBManager::MoveField(int32_t from, int32_t to)
{
    if (from < 0 || from >= FieldCount() || to < 0 || to >= FieldCount() || from == to)
        return;
    // Only the order of the list changes. Value positions travel with their fields, so no record
    // is touched, and pointers to fields stay good. The target index counts after the removal:
    // moving 0 to 2 in A, B, C gives B, C, A.
    auto field = std::move(fields_[static_cast<size_t>(from)]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + to, std::move(field));
}

// --- Entries ------------------------------------------------------------------

TDBCategoryData* TDBManager::GetSpecialEntry(int32_t id)
{
    return id == kIdRoot ? &RootHeader() : nullptr;
}

int32_t TDBManager::ResolvePositionId(int32_t id)
{
    TDBNode& root = DefaultView().root;
    switch (id) {
    case kIdCurrent:
        return currentEntry_;
    case kIdFirst: {
        // The first slot can be empty; then there is no first entry, and later slots are not
        // tried.
        TDBNode* first = root.ChildCount() > 0 ? root.children[0] : nullptr;
        return first ? first->id : kIdNone;
    }
    case kIdLast: {
        TDBNode* node = root.LastChild();
        if (!node)
            return kIdNone;
        // The last entry in tree order is the deepest one along the last children, not the last
        // child of the root.
        while (node->HasChildren())
            node = node->LastChild();
        return node->id;
    }
    case kIdFirstSibling: {
        TDBNode* node = FindNode(GetEntry(currentEntry_), 0);
        if (!node || !node->parent || node->parent->ChildCount() == 0 || !node->parent->children[0])
            return kIdNone;
        return node->parent->children[0]->id;
    }
    case kIdNext:
    case kIdPrevious: {
        // Peeks like a seek of one step in tree order with wrapping.
        const int32_t delta = id == kIdNext ? 1 : -1;
        // Without an entry to step from, next begins at the first entry and previous at the last.
        // The call comes back into this function once, with an id that needs no further stepping.
        if (currentEntry_ < 0)
            return ResolveId(delta > 0 ? kIdFirst : kIdLast);
        return StepSibling(currentEntry_, delta, true, true);
    }
    default:
        // An id below kIdPrevious has no meaning here; any other without a case of its own comes
        // back unchanged.
        return id < kIdPrevious ? kIdNone : id;
    }
}

TDBCategoryData* TDBManager::NewEntry(int32_t categoryKey, int32_t dataKey, bool isCategory,
                                      int32_t siblingPosition, int32_t wantedId)
{
    int32_t id = wantedId;
    // With the counter at 10, a free wanted id 25 is used and the counter goes to 26; a free id 4
    // is used and the counter stays at 10. A negative or taken id gets 10, and the counter goes to
    // 11.
    if (id < 0 || entries_.Find(id))
        id = counters_.entryId;
    auto entry = std::make_unique<TDBCategoryData>();
    entry->id = id;
    entry->categoryKey = categoryKey;
    entry->dataKey = dataKey;
    entry->isCategory = isCategory;
    entry->siblingPosition = siblingPosition;
    // Taken before the table becomes the owner. The header is in no view yet; InsertIntoViews
    // places it.
    TDBCategoryData* header = entry.get();
    entries_.Insert(id, std::move(entry));
    KeepEntryIdsAbove(id);
    return header;
}

int32_t TDBManager::AppendFieldValue(TDBRecordData& data, TDBFieldInfo& field)
{
    // For a counting field each call uses up a number, so call this once per value really stored.
    // The new value stands at the returned count less one.
    data.values.Append(field.typeInfo.NextInitialValue());
    return data.values.Size();
}

void TDBManager::FitValues(std::unique_ptr<TDBRecordData> data)
{
    if (data->values.Size() > FieldCount())
        data->values.Resize(FieldCount());
    for (int32_t i = data->values.Size(); i < FieldCount(); ++i)
        AppendFieldValue(*data, *fields_[static_cast<size_t>(i)]);
    // Read before the move, after which data no longer points to the record.
    const int32_t key = data->dataKey;
    recordData_.Insert(key, std::move(data));
}

TDBRecordData* TDBManager::NewRecordData(const std::string& title)
{
    auto data = std::make_unique<TDBRecordData>();
    data->dataKey = counters_.dataKey++;
    data->title = title;
    // One reading of the clock for both stamps, so a new record shows the same creation and change
    // time.
    data->creationTime = data->changeTime = StampTime();
    data->identifier = NewGuidText();
    // The initial values go into one block built once: set one by one, each
    // would move every value behind it.
    const size_t count = fields_.size();
    // Views into each field's own initial value, which stays until the
    // field's next one; on the stack for as many fields as a database
    // mostly has.
    constexpr size_t kViewsOnStack = 64;
    std::string_view onStack[kViewsOnStack];
    std::vector<std::string_view> onHeap(count > kViewsOnStack ? count : 0);
    const std::span<std::string_view> initial =
        count > kViewsOnStack ? std::span<std::string_view>(onHeap) : std::span<std::string_view>(onStack, count);
    for (auto& field : fields_) {
        // A field without an initial value mostly keeps the empty value it has.
        TDataTypeInfo& type = field->typeInfo;
        // A counting field is never skipped, even with an empty initial value, because its next
        // number has to be drawn.
        if (!type.counting && type.initialValue.empty() && type.KeepsEmptyInputEmpty())
            continue;
        // Up to a zero byte, as every stored value.
        const std::string_view value = type.NextInitialValue().data();
        const auto position = static_cast<size_t>(field->valuePosition);
        // A negative value position turns into a huge size_t above and fails this check, so
        // nothing is written outside the views.
        if (!value.empty() && position < count)
            initial[position] = value;
    }
    // A new record is mostly filled value by value right away; room for a
    // short value per field saves growing the block again and again.
    data->values.Fill(initial, kNewRecordRoomPerValue * count);
    // The pointer is given away in the next step, so the record is found again by its key.
    const int32_t key = data->dataKey;
    FitValues(std::move(data));
    return recordData_.Find(key);
}

TDBCategoryDef* TDBManager::NewCategoryDef(int32_t parentKey, const std::string& name)
{
    auto def = std::make_unique<TDBCategoryDef>();
    // Both names start out equal; GetEntryName turns to the fallback once the name itself is
    // empty. The parent key is stored without a check that it exists.
    def->key = counters_.categoryKey++;
    def->parentKey = parentKey;
    def->name = name;
    def->fallbackName = name;
    const int32_t key = def->key;
    categories_.Insert(key, std::move(def));
    return categories_.Find(key);
}

void TDBManager::DiscardRecordData(int32_t key)
{
    recordData_.Take(key);
}

void TDBManager::DiscardEntry(int32_t id)
{
    // Neither reference counts nor nodes are looked at, unlike in DeleteEntry: this is for an
    // entry that is in no view and whose data no other entry shares. A category's definition stays
    // in its table.
    std::unique_ptr<TDBCategoryData> entry = entries_.Take(id);
    if (entry && entry->dataKey >= 0)
        DiscardRecordData(entry->dataKey);
}

const char* TDBManager::GetEntryName(int32_t id, bool strict) const
{
    const TDBCategoryData* entry = GetEntry(id);
    // The root has no name of its own and ends as a missing entry does. An empty title that exists
    // is returned as "" even when strict. The pointer leads into the stored text and ends with it.
    if (entry && id != kIdRoot) {
        if (entry->isCategory) {
            if (const TDBCategoryDef* def = GetCategoryDef(entry->categoryKey))
                return def->name.empty() ? def->fallbackName.c_str() : def->name.c_str();
        } else if (const TDBRecordData* data = GetRecordData(entry->dataKey)) {
            return data->title.c_str();
        }
    }
    return strict ? nullptr : "";
}

const char* TDBManager::GetEntryText(const TDBCategoryData* entry) const
{
    if (!entry)
        return nullptr;
    if (entry->isCategory) {
        const TDBCategoryDef* def = GetCategoryDef(entry->categoryKey);
        // The fallback name even where the category has another name, unlike GetEntryName.
        return def ? def->fallbackName.c_str() : nullptr;
    }
    const TDBRecordData* data = GetRecordData(entry->dataKey);
    return data ? data->title.c_str() : nullptr;
}

int32_t TDBManager::GetOwnerCategory(int32_t id, int32_t* isCategory)
{
    const TDBCategoryData* entry = GetEntry(id);
    if (isCategory)
        *isCategory = !entry || entry->isCategory ? 1 : 0;
    // FindNode gives nullptr for a null entry, so the check after it also covers the entry, which
    // is read without another test below.
    const TDBNode* node = FindNode(entry, 0);
    if (!node)
        return kIdNone;
    if (entry->isCategory)
        return id;
    return node->parent ? node->parent->id : kIdNone;
}

// --- Values -------------------------------------------------------------------

void TDBManager::KeepListForReading(std::vector<int32_t> ids, std::vector<const TValueList*> values)
{
    // The old list goes in any case, so lists that are empty or differ in length leave none kept.
    readAhead_ = {};
    if (ids.empty() || ids.size() != values.size())
        return;
    readAhead_.changeCount = ChangeCount();
    readAhead_.ids = std::move(ids);
    readAhead_.values = std::move(values);
}

const TValueList* TDBManager::ReadAheadValues(int32_t id) const
{
    TListReadAhead& list = readAhead_;
    if (list.ids.empty())
        return nullptr;
    // Any change may have freed or moved the value lists, so the pointers are dropped without
    // being read.
    if (list.changeCount != ChangeCount()) {
        list = {};
        return nullptr;
    }
    size_t at = list.at;
    // Only the current entry and the next one match. With at on 3, entry 3 answers again for its
    // next field and entry 4 moves at forward; any other id gives nullptr and leaves at in place.
    if (list.ids[at] != id) {
        if (at + 1 >= list.ids.size() || list.ids[at + 1] != id)
            return nullptr;
        list.at = ++at;
        // Two steps ahead: a value list itself, then (once that is in) its
        // block.
        constexpr size_t kFar = 16, kNear = 8;
        // Moving to 10 loads list 26 and the block of list 18, whose list itself was asked for at
        // 2. These are hints only: the results don't depend on them.
        if (at + kFar < list.values.size() && list.values[at + kFar])
            __builtin_prefetch(list.values[at + kFar]);
        if (at + kNear < list.values.size() && list.values[at + kNear])
            list.values[at + kNear]->PrefetchBlock();
    }
    return list.values[at];
}

std::optional<std::string_view> TDBManager::GetValue(int32_t id, const TDBFieldInfo& field) const
{
    // A null here only means that the list can't answer, so the search goes on through the two
    // tables.
    if (const TValueList* values = ReadAheadValues(id))
        return values->Get(field.valuePosition);
    const TDBCategoryData* entry = id >= 0 ? GetEntry(id) : nullptr;
    if (!entry)
        return std::nullopt;
    const TDBRecordData* data = GetRecordData(entry->dataKey);
    return data ? data->Value(field.valuePosition) : std::nullopt;
}

const char* TDBManager::GetDisplayValue(int32_t id, const TDBFieldInfo* field, bool strict,
                                        std::string& out, bool yesNoAsText, bool convertFirst)
{
    const std::optional<std::string_view> value = field ? GetValue(id, *field) : std::nullopt;
    // A missing field, entry or value ends here; a stored empty value goes on to be formatted. The
    // result points into out and lasts as long as its text.
    if (!value) {
        out.clear();
        return strict ? nullptr : out.c_str();
    }
    TDataTypeInfo::CreateDisplayString(field, std::string(*value), out, yesNoAsText, convertFirst, this);
    return out.c_str();
}

void TDBManager::KeepValueLookupPastKept(int32_t changedPosition)
{
    // Only the changed position loses its index. The new stamp keeps FindByValue from clearing the
    // others, so the caller must be sure that nothing else changed.
    valueLookup_.byPosition.erase(changedPosition);
    valueLookup_.changeCount = ChangeCount();
}

namespace {

void CollectPreOrder(TDBNode& node, std::vector<int32_t>& ids)
{
    WalkBelow(node, [&](TDBNode& child) {
        ids.push_back(child.id);
        return true;
    });
}

} // namespace

int32_t TDBManager::FindByValue(int32_t fieldIndex, const char* text, bool storedForm,
                                bool includeCategories, int32_t skipId)
{
    TDBFieldInfo* field = Field(fieldIndex);
    if (!field)
        return -2;
    if (!text)
        return -3;
    std::string wanted = text;
    if (!storedForm) {
        std::string input = wanted;
        // The text is brought to stored form once, so that it can be compared with the stored
        // values directly.
        field->typeInfo.Normalize(input, wanted, false, nullptr);
    }
    std::vector<int32_t> ids;
    if (!storedForm) {
        // Stored values compare byte for byte here (compareText is 0 only
        // for equal bytes), so a search repeated without a change in between
        // is answered from the values kept by text.
        if (valueLookup_.changeCount != ChangeCount()) {
            valueLookup_.byPosition.clear();
            valueLookup_.searches = 0;
            valueLookup_.changeCount = ChangeCount();
        }
        // The first search after a change walks the tree, since an index would cost more than it
        // saves; the second builds one. Searches in different fields count together, so the second
        // may be for another field and builds that field's index.
        if (++valueLookup_.searches >= 2) {
            auto [index, made] = valueLookup_.byPosition.try_emplace(field->valuePosition);
            if (made) {
                CollectPreOrder(DefaultView().root, ids);
                for (int32_t id : ids) {
                    const TDBCategoryData* entry = GetEntry(id);
                    // Temporary entries never match and are left out. Categories and the skipped
                    // id depend on the single search, so they are indexed here and sorted out when
                    // the index is read.
                    if (!entry || entry->temporary)
                        continue;
                    if (const std::optional<std::string_view> value = GetValue(id, *field))
                        index->second[std::string(*value)].push_back(entry);
                }
            }
            const auto found = index->second.find(wanted);
            // The entries were added in pre-order, so the first that fits is the one the walk
            // would have found.
            if (found != index->second.end())
                for (const TDBCategoryData* entry : found->second)
                    if (entry->id != skipId && (!entry->isCategory || includeCategories))
                        return entry->id;
            return -1;
        }
    }
    CollectPreOrder(DefaultView().root, ids);
    for (int32_t id : ids) {
        const TDBCategoryData* entry = GetEntry(id);
        if (!entry || id == skipId || entry->temporary || (entry->isCategory && !includeCategories))
            continue;
        const std::optional<std::string_view> value = GetValue(id, *field);
        if (!value)
            continue;
        std::string compared(*value);
        // With storedForm the text is taken as given and each stored value is normalized before
        // the comparison, so the index of raw values can't serve it.
        if (storedForm) {
            std::string input = compared;
            field->typeInfo.Normalize(input, compared, false, nullptr);
        }
        if (zlv::compareText(compared, wanted) == 0)
            return id;
    }
    return -1;
}

// --- Views --------------------------------------------------------------------

TDBNode* TDBManager::FindNode(const TDBCategoryData* entry, int32_t viewIndex)
{
    if (!entry || viewIndex < 0 || viewIndex >= static_cast<int32_t>(views_.size()))
        return nullptr;
    TDBNodeManagerItem& view = *views_[static_cast<size_t>(viewIndex)];
    if (entry->isCategory && entry->categoryKey == kIdRoot)
        return &view.root;
    // In the default view the entry holds its node itself. Other views are searched by category
    // key, and a record is then looked for among its category's children, which takes longer the
    // more there are.
    if (viewIndex == 0)
        return entry->node;
    const auto found = view.searchTree.find(entry->categoryKey);
    if (found == view.searchTree.end())
        return nullptr;
    if (entry->isCategory)
        return found->second;
    // Slots of nodes taken out can be empty until the view is settled.
    for (TDBNode* child : found->second->children)
        if (child && child->id == entry->id)
            return child;
    return nullptr;
}

void TDBManager::InsertIntoViews(std::vector<TDBCategoryData*>& pending, bool renumber)
{
    for (size_t i = 0; i < views_.size(); ++i) {
        // Every view takes its own copy of the batch; the last one takes it.
        std::vector<TDBCategoryData*> batch;
        // Only the last view may take the caller's list itself; an earlier swap would leave the
        // following views nothing to insert.
        if (i + 1 == views_.size())
            batch.swap(pending);
        else
            batch = pending;
        views_[i]->InsertEntries(batch, *this, renumber, static_cast<int32_t>(i));
    }
    pending.clear();
}

int32_t TDBManager::StepSibling(int32_t id, int32_t delta, bool wrap, bool tree)
{
    TDBNode* node = FindNode(GetEntry(id), 0);
    if (!node)
        return kIdNone;
    // Widened first because the lowest int32_t has no positive counterpart. A delta of 0 gives the
    // entry itself, and stepping off the end gives kIdNone.
    for (int32_t step = 0; node && step < std::abs(static_cast<int64_t>(delta)); ++step)
        node = delta > 0 ? node->NextNode(tree, wrap) : node->PreviousNode(tree, wrap);
    return node ? node->id : kIdNone;
}

TDBFilterList& FilterListOf(TDBManager& db)
{
    // Clear keeps the filters, so they outlast an emptying of the database.
    if (!db.filterList_)
        db.filterList_ = std::make_shared<TDBFilterList>();
    return *db.filterList_;
}

TListAndSortDisplayFieldInfoMananger& ListAndSortSettingsOf(TDBManager& db)
{
    // Clear without keepStructure drops this object, so a reference must not be held across it;
    // the next call makes an empty one.
    if (!db.listAndSortSettings_)
        db.listAndSortSettings_ = std::make_shared<TListAndSortDisplayFieldInfoMananger>();
    return *db.listAndSortSettings_;
}

} // namespace korvax
