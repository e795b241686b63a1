#include "korvax/query/database_binding.h"

#include "korvax/core/frame.h"
#include "korvax/core/number_text.h"
#include "korvax/core/value_operations.h"
#include "korvax/korvax.h"
#include "korvax/query/hooks.h"
#include "korvax/query/query_cache.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace korvax::query {

int32_t TDBManagerQueryDatabase::fieldCount() const { return db_.FieldCount(); }

std::string TDBManagerQueryDatabase::fieldName(int32_t field) const
{
    const TDBFieldInfo* info = db_.Field(field);
    return info ? info->name : std::string();
}

int32_t TDBManagerQueryDatabase::findField(std::string_view name) const
{
    int32_t index = -1;
    return db_.FindField(std::string(name), &index) ? index : -1;
}

int TDBManagerQueryDatabase::fieldType(int32_t field) const
{
    const TDBFieldInfo* info = db_.Field(field);
    return info ? static_cast<int>(info->Type()) : static_cast<int>(kFieldText);
}

int32_t TDBManagerQueryDatabase::currentEntryId() const { return db_.CurrentEntry(); }

std::optional<std::string_view> TDBManagerQueryDatabase::getValue(int32_t entry, int32_t field) const
{
    const TDBFieldInfo* info = db_.Field(field);
    return info ? db_.GetValue(entry, *info) : std::nullopt;
}

bool TDBManagerQueryDatabase::entryValues(int32_t entry, const TValueList*& values) const
{
    // The same lookups as GetValue, once for all fields of the entry.
    values = nullptr;
    const TDBCategoryData* found = entry >= 0 ? db_.GetEntry(entry) : nullptr;
    if (const TDBRecordData* data = found ? db_.GetRecordData(found->dataKey) : nullptr)
        values = &data->values;
    return true;
}

int32_t TDBManagerQueryDatabase::valueSlot(int32_t field) const
{
    const TDBFieldInfo* info = db_.Field(field);
    return info ? info->valuePosition : -1;
}

namespace {

// The columns of the last list of entries filters ran over, the last used
// at the back. A few at most: each holds a value of every entry.
struct TFilterColumns : TDBDerivedCache {
    static constexpr size_t kMaxColumns = 4;
    struct Column {
        int32_t field = -1;
        bool keys = false;
        int16_t type = 0;
        int32_t slot = -1;
        QX_Database::FieldColumn values;
        std::vector<char> arena; // the texts' copies
    };
    uint64_t changeCount = 0;
    std::vector<int32_t> entries;
    std::vector<std::unique_ptr<Column>> columns;
};

} // namespace

const QX_Database::FieldColumn* TDBManagerQueryDatabase::fieldColumn(std::span<const int32_t> entries, int32_t field,
                                                                     bool keys) const
{
    const TDBFieldInfo* info = db_.Field(field);
    // A host's own comparison is set without a change of data: its keys
    // are made per run.
    if (!info || info->valuePosition < 0 || (keys && info->compareFunc))
        return nullptr;
    auto* kept = dynamic_cast<TFilterColumns*>(db_.filterColumns.get());
    if (!kept) {
        auto made = std::make_unique<TFilterColumns>();
        kept = made.get();
        db_.filterColumns = std::move(made);
    }
    if (kept->changeCount != db_.ChangeCount() || !std::ranges::equal(kept->entries, entries)) {
        // The first run over a list after a change reads entry by entry;
        // columns are made from the second run on, so that a list filtered
        // once after each change costs no more than it did.
        kept->columns.clear();
        kept->entries.assign(entries.begin(), entries.end());
        kept->changeCount = db_.ChangeCount();
        return nullptr;
    }
    auto& columns = kept->columns;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        const TFilterColumns::Column& column = **it;
        if (column.field == field && column.keys == keys && column.type == info->Type() &&
            column.slot == info->valuePosition) {
            std::rotate(it, it + 1, columns.end());
            return &columns.back()->values;
        }
    }
    // The least recently used goes; a program asks for fewer than this many
    // columns, so none of those it holds.
    if (columns.size() >= TFilterColumns::kMaxColumns)
        columns.erase(columns.begin());
    auto column = std::make_unique<TFilterColumns::Column>();
    column->field = field;
    column->keys = keys;
    column->type = info->Type();
    column->slot = info->valuePosition;
    if (keys)
        column->values.keys.resize(entries.size());
    else
        column->values.texts.resize(entries.size());
    // In batches: the lookups of entryValues first, the values after, so
    // that the loads of a batch overlap.
    constexpr size_t kBatch = 64;
    const TValueList* lists[kBatch];
    for (size_t start = 0; start < entries.size(); start += kBatch) {
        const size_t count = std::min(kBatch, entries.size() - start);
        for (size_t i = 0; i < count; ++i) {
            const int32_t id = entries[start + i];
            const TDBCategoryData* found = id >= 0 ? db_.GetEntry(id) : nullptr;
            const TDBRecordData* data = found ? db_.GetRecordData(found->dataKey) : nullptr;
            lists[i] = data ? &data->values : nullptr;
            if (lists[i])
                lists[i]->PrefetchBlock();
        }
        for (size_t i = 0; i < count; ++i) {
            const std::string_view text =
                lists[i] ? lists[i]->Get(info->valuePosition).value_or(std::string_view()) : std::string_view();
            if (!keys) {
                column->values.texts[start + i] = text;
                continue;
            }
            // What dateSortKey gives for the plain form, kept as the whole
            // number it is below 10^18.
            long double key = 0;
            int64_t& out = column->values.keys[start + i];
            out = QX_Database::FieldColumn::kNoKey;
            if (PlainDateSortForm(text, info->Type(), key) && key > -1e18L && key < 1e18L &&
                key == static_cast<long double>(static_cast<int64_t>(key)))
                out = static_cast<int64_t>(key);
        }
    }
    if (!keys) {
        // The texts side by side in list order, so that a run reads them
        // as it reads the list.
        size_t bytes = 0;
        for (const std::string_view text : column->values.texts)
            bytes += text.size();
        column->arena.resize(bytes);
        char* at = column->arena.data();
        for (std::string_view& text : column->values.texts) {
            if (!text.empty())
                std::memcpy(at, text.data(), text.size());
            text = std::string_view(at, text.size());
            at += text.size();
        }
    }
    columns.push_back(std::move(column));
    return &columns.back()->values;
}

bool TDBManagerQueryDatabase::entryName(int32_t entry, std::string& name) const
{
    const TDBCategoryData* found = db_.GetEntry(entry);
    if (!found)
        return false;
    // A category's fallback name or a record's title first; the name only
    // when that text is missing.
    const char* text = db_.GetEntryText(found);
    if (!text)
        text = db_.GetEntryName(entry, false);
    name = text ? text : "";
    return true;
}

bool TDBManagerQueryDatabase::setData(int32_t entry, int32_t field, std::string_view text)
{
    // The engine's own write: no export frame, so the last error code stays.
    const std::string value(text);
    int32_t id = entry;
    return SetValue(db_, field, value.c_str(), id, true, nullptr, nullptr) == kErrorNone;
}

long double TDBManagerQueryDatabase::dateSortKey(int32_t field, std::string_view text, bool normalizeFirst) const
{
    long double key = 0;
    const TDBFieldInfo* info = db_.Field(field);
    // Filters read dates of every candidate; the plain stored form is read
    // here without the general comparison's copies.
    if (!normalizeFirst && info && !info->compareFunc && PlainDateSortForm(text, info->Type(), key))
        return key;
    TDataTypeInfo::Compare(db_.Field(field), std::string(text), std::string(), normalizeFirst, false,
                           !normalizeFirst, &key, &db_);
    return key;
}

std::string TDBManagerQueryDatabase::normalize(int32_t field, std::string_view text) const
{
    const TDBFieldInfo* info = db_.Field(field);
    std::string input(text);
    if (!info)
        return input;
    std::string output;
    info->typeInfo.Normalize(input, output, false, nullptr);
    return output;
}

std::string TDBManagerQueryDatabase::displayText(int32_t field, std::string_view stored) const
{
    std::string output;
    TDataTypeInfo::CreateDisplayString(db_.Field(field), std::string(stored), output, false, false, &db_);
    return output;
}

std::vector<int32_t> TDBManagerQueryDatabase::collectEntries() const
{
    // Depth first through the default view, whatever is expanded; the root
    // itself is not listed.
    std::vector<int32_t> ids;
    std::vector<const TDBNode*> pending;
    const TDBNode& root = db_.DefaultView().root;
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it)
        if (*it)
            pending.push_back(*it);
    while (!pending.empty()) {
        const TDBNode* node = pending.back();
        pending.pop_back();
        if (!node->removed)
            ids.push_back(node->id);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            if (*it)
                pending.push_back(*it);
    }
    return ids;
}

namespace {
NamedFilterTextSource g_namedFilterText = nullptr;
}

bool TDBManagerQueryDatabase::namedFilterText(std::string_view name, std::string& text) const
{
    text.clear();
    return g_namedFilterText && g_namedFilterText(db_, name, text);
}

bool TDBManagerQueryDatabase::calculationScript(std::string_view name, std::string& script) const
{
    // Among the settings visible under the filter the last option call left.
    const TCalcContainer& list = db_.blocks.settings.Calc;
    const TCalcData* entry = list.Entry(list.FindByName(std::string(name).c_str()));
    if (!entry)
        return false;
    script = entry->Script;
    return true;
}

void TDBManagerQueryDatabase::mapPath(std::string& path) const
{
    KORVAX_PathMapper mapper = Settings().pathMapper;
    if (!mapper)
        return;
    // The mapper rewrites a path of at most 259 characters in place; longer
    // names are not handed over (and count as missing files later).
    constexpr size_t kMaxPath = 259;
    if (path.size() > kMaxPath || path.find('\0') != std::string::npos)
        return;
    char buffer[1024] = {};
    std::memcpy(buffer, path.data(), path.size());
    mapper(buffer);
    path.assign(buffer, strnlen(buffer, kMaxPath + 1));
}

std::string TDBManagerQueryDatabase::applicationTitle() const { return Settings().applicationTitle; }

bool QX_SelectByFilter(TDBManager& db, std::string_view filter, const std::vector<int32_t>& candidates,
                       std::vector<int32_t>& selected, const char** error)
{
    selected.clear();
    if (error)
        *error = nullptr;
    if (filter.find_first_not_of(' ') == std::string_view::npos) {
        selected = candidates;
        return true;
    }
    TDBManagerQueryDatabase binding(db);
    QX_QueryCache runtime(binding, filter, false);
    runtime.SelectEntries(candidates, selected);
    if (runtime.firstError()) {
        if (error)
            *error = runtime.firstError();
        selected.clear();
        return false;
    }
    return true;
}

} // namespace korvax::query

void korvax::SetNamedFilterTextSource(NamedFilterTextSource source) { query::g_namedFilterText = source; }
