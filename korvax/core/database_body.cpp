#include "korvax/core/database_body.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvax/base/base_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/database_file_format.h"
#include "korvax/core/database_view_stream.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/environment.h"
#include "korvax/print/print_setup_list.h"
#include "korvax/settings/filter_list.h"
#include "korvax/settings/list_sort_settings.h"

namespace korvax {

namespace {

// The fewest bytes one stored entry of each table takes.
constexpr int64_t kMinimumCategory = 4 + 4 + 4 + 4 + 1 + 4 + 4;
constexpr int64_t kMinimumRecordData = 4 + 4 + 4 + 4 + 16 + 16 + 1 + 4 + 4;
constexpr int64_t kMinimumEntry = 4 + 4 + 4 + 4 + 1 + 4 + 2 + 12;
constexpr int16_t kEntryFormWord = 3;

// A count in front of stored items: never negative, and every counted item
// needs at least `minimum` of the bytes the body has left. The items are
// allocated one by one as they are read.
int32_t ReadStatedCount(TBodyReadStream& stream, int64_t minimum)
{
    const int32_t count = ReadInt32(stream);
    if (count < 0 || int64_t(count) * minimum > stream.StatedRemaining())
        stream.FailRead();
    return count;
}

// Writes a count placeholder; gives its position.
int64_t BeginCount(TBaseFile& stream)
{
    const int64_t at = stream.Position();
    WriteInt32(0, stream);
    return at;
}

void EndCount(TBaseFile& stream, int64_t at, int32_t count)
{
    const int64_t end = stream.Position();
    stream.Seek(at);
    WriteInt32(count, stream);
    stream.Seek(end);
}

// The stored form of one record is put together here and reaches the stream
// in one write: a body holds millions of values, and a stream call for each
// value and each length cost more than copying the bytes. Room is made for
// the most a record can take before it is put together (Begin), so putting
// checks nothing.
class RecordBytes {
public:
    void Begin(size_t most)
    {
        if (most > room_.size())
            room_.resize(std::max(most, room_.size() * 2));
        at_ = room_.data();
    }
    template <class T>
    void Put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(at_, &value, sizeof value);
        at_ += sizeof value;
    }
    void PutTime(const zlv::SYSTEMTIME& time)
    {
        for (uint16_t part : {time.wYear, time.wMonth, time.wDayOfWeek, time.wDay, time.wHour, time.wMinute,
                              time.wSecond, time.wMilliseconds})
            Put(part);
    }
    // As WriteString: the length, then the text up to its first zero byte.
    void PutString(std::string_view text)
    {
        const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
        const size_t length = zero ? size_t(static_cast<const char*>(zero) - text.data()) : text.size();
        Put(int32_t(length));
        std::memcpy(at_, text.data(), length);
        at_ += length;
    }
    size_t Size() const { return size_t(at_ - room_.data()); }
    void Patch(size_t at, int32_t value) { std::memcpy(room_.data() + at, &value, sizeof value); }
    void WriteTo(TBaseFile& stream) const { stream.Write(room_.data(), int64_t(Size())); }

private:
    std::vector<char> room_;
    char* at_ = nullptr;
};

// The most bytes a record's stored form takes: its fixed part, and a length
// and the bytes of every text.
size_t MostStoredBytes(const TDBRecordData& data)
{
    const size_t values = data.values.BlockSize();
    return kMinimumRecordData + 1 + 4 + data.identifier.size() + data.title.size() + values;
}

void WriteRecordData(TDBRecordData& data, TBaseFile& stream, RecordBytes& bytes)
{
    bytes.Begin(MostStoredBytes(data));
    bytes.Put(kRecordDataMagic);
    bytes.Put(uint8_t(kRecordDataFormVersion));
    const size_t sizeAt = bytes.Size();
    bytes.Put(int32_t(0));
    bytes.Put(int32_t(data.dataKey));
    bytes.Put(int32_t(data.referenceCount));
    bytes.PutTime(data.changeTime);
    bytes.PutTime(data.creationTime);
    bytes.Put(uint8_t(data.changed ? 1 : 0));
    bytes.PutString(data.identifier);
    bytes.PutString(data.title);
    const int32_t count = data.values.Size();
    bytes.Put(count);
    for (int32_t i = 0; i < count; ++i)
        bytes.PutString(*data.values.Get(i));
    data.storedSize = int32_t(bytes.Size() - sizeAt);
    data.storedFormVersion = kRecordDataFormVersion;
    bytes.Patch(sizeAt, data.storedSize);
    bytes.WriteTo(stream);
}

// Room reused by every record of a body while its values are read.
struct ValueScratch {
    std::vector<uint32_t> ends;
    std::string bytes;
};

// The stored values of a record straight into its value list. A value is
// read up to its first zero byte, as every stored text; a long one piece by
// piece, so that a stated length costs only the bytes really there.
void ReadValues(TValueList& values, TBodyReadStream& stream, ValueScratch& scratch)
{
    constexpr int32_t kPiece = 1 << 16;
    const int32_t count = ReadStatedCount(stream, 4);
    scratch.ends.clear();
    scratch.bytes.clear();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = ReadInt32(stream);
        if (length < 0 || length > stream.StatedRemaining())
            stream.FailRead();
        const size_t at = scratch.bytes.size();
        for (int32_t left = length; left > 0;) {
            const int32_t piece = std::min(left, kPiece);
            const size_t end = scratch.bytes.size();
            scratch.bytes.resize(end + size_t(piece));
            stream.Read(scratch.bytes.data() + end, piece);
            left -= piece;
        }
        const char* zero = static_cast<const char*>(std::memchr(scratch.bytes.data() + at, 0, size_t(length)));
        if (zero)
            scratch.bytes.resize(size_t(zero - scratch.bytes.data()));
        scratch.ends.push_back(uint32_t(scratch.bytes.size()));
    }
    values.Assign(scratch.ends, scratch.bytes);
}

// The record data behind a magic that was read already; the older form has
// no version byte and no identifier.
std::unique_ptr<TDBRecordData> ReadRecordData(int32_t magic, TBodyReadStream& stream, ValueScratch& scratch)
{
    auto data = std::make_unique<TDBRecordData>();
    const bool current = magic == kRecordDataMagic;
    data->storedFormVersion = current ? ReadValue<uint8_t>(stream) : 0;
    data->storedSize = ReadInt32(stream);
    data->dataKey = ReadInt32(stream);
    data->referenceCount = ReadInt32(stream);
    data->changeTime = ReadTime(stream);
    data->creationTime = ReadTime(stream);
    if (!current) {
        ReadInt32(stream);
        ReadInt32(stream);
    }
    data->changed = ReadValue<uint8_t>(stream) != 0;
    if (current)
        ReadString(data->identifier, stream);
    else
        data->identifier = NewGuidText();
    ReadString(data->title, stream);
    ReadValues(data->values, stream, scratch);
    return data;
}

} // namespace

// --- Writing --------------------------------------------------------------------

void TDBBody::Write(TDBManager& db, TBaseFile& stream)
{
    WriteInt32(db.counters_.categoryKey, stream);
    WriteInt32(db.counters_.dataKey, stream);
    WriteInt32(db.counters_.entryId, stream);

    WriteValue<int16_t>(stream, int16_t(db.fields_.size()));
    for (auto& field : db.fields_)
        field->Write(stream);

    // A database that never held a list view, sort setting or named filter
    // writes the empty blocks.
    TDatabaseBlocks& blocks = db.blocks;
    if (db.listAndSortSettings_)
        db.listAndSortSettings_->WriteBlock(stream);
    else
        TListAndSortDisplayFieldInfoMananger().WriteBlock(stream);

    WritePrintSetupList(stream, blocks.defaultPrintSetup, blocks.printSetups);

    if (db.filterList_)
        db.filterList_->Write(stream);
    else
        TDBFilterList().Write(stream);

    blocks.settings.Save(stream);

    int64_t at = BeginCount(stream);
    int32_t written = 0;
    for (TDBCategoryDef* def : db.categories_.All()) {
        WriteInt32(kFileMagic, stream);
        WriteInt32(def->key, stream);
        WriteInt32(def->parentKey, stream);
        WriteInt32(def->storedValue, stream);
        WriteValue<uint8_t>(stream, def->expanded ? 1 : 0);
        WriteString(def->name, stream);
        WriteString(def->fallbackName, stream);
        ++written;
    }
    EndCount(stream, at, written);

    at = BeginCount(stream);
    written = 0;
    RecordBytes bytes;
    for (TDBRecordData* data : db.recordData_.All()) {
        if (data->temporary)
            continue;
        WriteRecordData(*data, stream, bytes);
        ++written;
    }
    EndCount(stream, at, written);

    at = BeginCount(stream);
    written = 0;
    for (TDBCategoryData* entry : db.entries_.All()) {
        if (entry->temporary)
            continue;
        bytes.Begin(4 * 8 + 1 + 2);
        bytes.Put(kFileMagic);
        bytes.Put(int32_t(entry->id));
        bytes.Put(int32_t(entry->categoryKey));
        bytes.Put(int32_t(entry->dataKey));
        bytes.Put(uint8_t(entry->isCategory ? 1 : 0));
        bytes.Put(int32_t(entry->siblingPosition));
        bytes.Put(int16_t(kEntryFormWord));
        for (int32_t value : entry->userData)
            bytes.Put(value);
        bytes.WriteTo(stream);
        ++written;
    }
    EndCount(stream, at, written);

    WriteInt32(kFileMagic, stream);
}

// --- Reading --------------------------------------------------------------------

bool TDBBody::Read(TDBManager& db, std::string_view body, int16_t version)
{
    TByteViewStream stream(body);
    return Read(db, stream, version);
}

bool TDBBody::Read(TDBManager& db, TBodyReadStream& stream, int16_t version)
{
    try {
        if (!ReadBlocks(db, stream, version) || !ReadTables(db, stream))
            return false;
        if (ReadInt32(stream) != kFileMagic)
            return false;
    } catch (...) {
        return false;
    }
    return true;
}

bool TDBBody::ReadBlocks(TDBManager& db, TBodyReadStream& stream, int16_t version)
{
    if (version >= 2) {
        db.counters_.categoryKey = ReadInt32(stream);
        db.counters_.dataKey = ReadInt32(stream);
        db.counters_.entryId = ReadInt32(stream);
    }
    const int16_t fieldCount = ReadValue<int16_t>(stream);
    if (fieldCount < 0)
        return false;
    for (int16_t i = 0; i < fieldCount; ++i) {
        auto field = std::make_unique<TDBFieldInfo>();
        if (!field->Read(stream))
            return false;
        db.fields_.push_back(std::move(field));
    }
    if (!RepairFieldPositions(db))
        return false;

    // Each block is read into a new object that replaces the database's
    // only when all of it was read.
    TDatabaseBlocks& blocks = db.blocks;
    auto listAndSort = std::make_shared<TListAndSortDisplayFieldInfoMananger>();
    if (!listAndSort->ReadBlock(stream))
        return false;
    db.listAndSortSettings_ = std::move(listAndSort);

    if (version >= 4)
        ReadString(blocks.defaultPrintSetup, stream);
    if (version >= 3)
        ReadPrintSetups(stream, blocks.printSetups, stream.StatedRemaining());
    if (version >= 5) {
        auto filters = std::make_shared<TDBFilterList>();
        filters->Read(stream);
        db.filterList_ = std::move(filters);
    }
    return blocks.settings.Load(stream, version);
}

bool TDBBody::ReadTables(TDBManager& db, TBodyReadStream& stream)
{
    // Each table is read whole and then inserted from its last entry to its
    // first: the hash map puts the newest entry first in its bucket, so the
    // table walks in the order it was stored and is written back unchanged.
    int32_t count = ReadStatedCount(stream, kMinimumCategory);
    std::vector<std::unique_ptr<TDBCategoryDef>> defs;
    for (int32_t i = 0; i < count; ++i) {
        if (ReadInt32(stream) != kFileMagic)
            return false;
        auto def = std::make_unique<TDBCategoryDef>();
        def->key = ReadInt32(stream);
        def->parentKey = ReadInt32(stream);
        def->storedValue = ReadInt32(stream);
        def->expanded = ReadValue<uint8_t>(stream) != 0;
        ReadString(def->name, stream);
        ReadString(def->fallbackName, stream);
        defs.push_back(std::move(def));
    }
    for (auto it = defs.rbegin(); it != defs.rend(); ++it) {
        const int32_t key = (*it)->key;
        if (!db.categories_.Insert(key, std::move(*it)))
            return false;   // a key stored twice
    }

    count = ReadStatedCount(stream, kMinimumRecordData);
    std::vector<std::unique_ptr<TDBRecordData>> records;
    ValueScratch scratch;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t magic = ReadInt32(stream);
        if (magic != kRecordDataMagic && magic != kFileMagic)
            return false;
        records.push_back(ReadRecordData(magic, stream, scratch));
    }
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (db.recordData_.Find((*it)->dataKey))
            return false;
        db.FitValues(std::move(*it));
    }

    count = ReadStatedCount(stream, kMinimumEntry);
    std::vector<std::unique_ptr<TDBCategoryData>> entries;
    for (int32_t i = 0; i < count; ++i) {
        if (ReadInt32(stream) != kFileMagic)
            return false;
        auto entry = std::make_unique<TDBCategoryData>();
        entry->id = ReadInt32(stream);
        entry->categoryKey = ReadInt32(stream);
        entry->dataKey = ReadInt32(stream);
        entry->isCategory = ReadValue<uint8_t>(stream) != 0;
        entry->siblingPosition = ReadInt32(stream);
        ReadValue<int16_t>(stream);
        for (int32_t& value : entry->userData)
            value = ReadInt32(stream);
        if (entry->id < 0)
            return false;   // an id no export could ever reach
        entries.push_back(std::move(entry));
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const int32_t id = (*it)->id;
        if (!db.entries_.Insert(id, std::move(*it)))
            return false;
    }
    return true;
}

bool TDBBody::RepairFieldPositions(TDBManager& db)
{
    const int32_t n = int32_t(db.fields_.size());
    std::vector<bool> free(size_t(n), true);
    for (auto& field : db.fields_)
        if (field->valuePosition >= 0 && field->valuePosition < n)
            free[size_t(field->valuePosition)] = false;
    for (auto& field : db.fields_) {
        if (field->valuePosition < n)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "Correcting Invalid FieldPos: %d", field->valuePosition);
        Trace(text);
        const auto slot = std::find(free.begin(), free.end(), true);
        if (slot == free.end()) {
            Trace("No Correction");
            continue;
        }
        const int16_t position = int16_t(slot - free.begin());
        std::snprintf(text, sizeof text, "OK:%d-->%d", field->valuePosition, position);
        Trace(text);
        field->valuePosition = position;
        *slot = false;
    }
    // Positions that still lie outside the values, or that two fields share,
    // would mix up or lose values: such a file is refused.
    std::vector<bool> used(size_t(n), false);
    for (auto& field : db.fields_) {
        if (field->valuePosition < 0 || field->valuePosition >= n || used[size_t(field->valuePosition)])
            return false;
        used[size_t(field->valuePosition)] = true;
    }
    return true;
}

void TDBBody::FitSiblingPositions(TDBManager& db, const std::vector<TDBCategoryData*>& all)
{
    // A position is a slot among the parent's children, and the views make
    // room for every slot up to it. A position beyond the number of
    // children the parent has in the file (only a damaged file holds one)
    // places the entry behind its siblings instead of allocating the gap.
    constexpr int32_t kRoot = INT32_MIN;
    auto parentOf = [&](const TDBCategoryData* entry) {
        int32_t key = entry->categoryKey;
        if (entry->isCategory) {
            const TDBCategoryDef* def = db.GetCategoryDef(key);
            key = def ? def->parentKey : kRoot;
        }
        return db.GetCategoryDef(key) ? key : kRoot;
    };
    std::unordered_map<int32_t, int32_t> children;
    for (const TDBCategoryData* entry : all)
        ++children[parentOf(entry)];
    for (TDBCategoryData* entry : all)
        if (entry->siblingPosition > children[parentOf(entry)])
            entry->siblingPosition = -1;
}

std::vector<TDBCategoryData*> TDBBody::PlacementOrder(TDBManager& db)
{
    const std::vector<TDBCategoryData*> all = db.entries_.All();
    FitSiblingPositions(db, all);
    std::unordered_map<int32_t, TDBCategoryData*> categoryByKey;
    for (TDBCategoryData* entry : all)
        if (entry->isCategory)
            categoryByKey.emplace(entry->categoryKey, entry);
    std::vector<TDBCategoryData*> order;
    order.reserve(all.size());
    std::unordered_set<const TDBCategoryData*> seen;
    std::vector<TDBCategoryData*> chain;
    for (TDBCategoryData* entry : all) {
        if (!entry->isCategory)
            continue;
        // Up the parents to the first one already ordered (a cycle ends
        // there too), then down again.
        chain.clear();
        for (TDBCategoryData* at = entry; at && seen.insert(at).second;) {
            chain.push_back(at);
            const TDBCategoryDef* def = db.GetCategoryDef(at->categoryKey);
            const auto parent = def ? categoryByKey.find(def->parentKey) : categoryByKey.end();
            at = parent == categoryByKey.end() ? nullptr : parent->second;
        }
        order.insert(order.end(), chain.rbegin(), chain.rend());
    }
    for (TDBCategoryData* entry : all)
        if (!entry->isCategory)
            order.push_back(entry);
    return order;
}

void TDBBody::PlaceEntries(TDBManager& db)
{
    // Parents that name no category stand at the top level.
    for (TDBCategoryDef* def : db.categories_.All())
        if (def->parentKey != -1 && !db.categories_.Find(def->parentKey))
            def->parentKey = -1;

    // A file without counters (or with counters behind its own keys) would
    // otherwise hand out a key that is taken already.
    for (TDBCategoryDef* def : db.categories_.All())
        db.counters_.categoryKey = std::max(db.counters_.categoryKey, def->key + 1);
    for (TDBRecordData* data : db.recordData_.All())
        db.counters_.dataKey = std::max(db.counters_.dataKey, data->dataKey + 1);
    for (TDBCategoryData* entry : db.entries_.All())
        db.KeepEntryIdsAbove(entry->id);

    for (auto& view : db.views_)
        view->root.expanded = db.fileState_.rootExpanded;
    // Entries go into the views one at a time, categories before records and
    // each category after its parent: the views place a batch by passes
    // over all of it, which a large file must not pay for.
    for (TDBCategoryData* entry : PlacementOrder(db)) {
        std::vector<TDBCategoryData*> one{entry};
        db.InsertIntoViews(one);
    }
    // Stored positions, running numbers and depths as the tree now stands.
    db.TidyViews();

    // Category definitions that no placed category stands for are dropped.
    std::set<int32_t> placed;
    for (TDBCategoryData* entry : db.entries_.All())
        if (entry->isCategory && entry->node)
            placed.insert(entry->categoryKey);
    std::vector<int32_t> unplaced;
    for (TDBCategoryDef* def : db.categories_.All())
        if (!placed.count(def->key))
            unplaced.push_back(def->key);
    for (int32_t key : unplaced)
        db.categories_.Take(key);

    if (!db.GetEntry(db.CurrentEntry()) || (db.CurrentEntry() == kIdRoot && !db.HasCategoryData())) {
        TDBNode* first = db.DefaultView().root.FirstChild();
        db.SetCurrentEntry(first ? first->id : kIdNone);
    }
}

void TDBBody::TakeOver(TDBManager& db, TDBManager& fresh)
{
    std::swap(db.fields_, fresh.fields_);
    db.categories_.Swap(fresh.categories_);
    db.recordData_.Swap(fresh.recordData_);
    db.entries_.Swap(fresh.entries_);
    std::swap(db.views_, fresh.views_);
    db.ForgetViewsTidy();

    db.fileState_ = fresh.fileState_;
    db.counters_ = fresh.counters_;
    db.SetCurrentEntry(fresh.CurrentEntry());

    TDatabaseBlocks& to = db.blocks;
    TDatabaseBlocks& from = fresh.blocks;
    std::swap(db.listAndSortSettings_, fresh.listAndSortSettings_);
    std::swap(db.filterList_, fresh.filterList_);
    std::swap(to.defaultPrintSetup, from.defaultPrintSetup);
    std::swap(to.printSetups, from.printSetups);
    std::swap(to.settings, from.settings);
}

} // namespace korvax
