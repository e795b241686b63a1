#include "korvax/exchange/exchange_file.h"

#include "korvax/core/db_manager.h"
#include "korvax/core/environment.h"
#include "korvax/core/field_info.h"
#include "korvax/core/node_tree.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace korvax {

namespace {

// A piece handed to the sink once the bytes collected reach this size.
constexpr size_t kExportPieceBytes = size_t(1) << 20;

// A number's display form: the stored form with the regional decimal
// separator (what CreateDisplayString makes of a number), written as an
// exchange string without building it first.
void PutNumberShown(std::string& out, std::string_view stored, char decimalSeparator)
{
    stored = stored.substr(0, stored.find('\0'));
    PutExchangeInt32(out, static_cast<int32_t>(stored.size()));
    const size_t at = out.size();
    out.append(stored);
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] == '.')
            out[i] = decimalSeparator;
}

// The export's bytes into out; with a sink, out is handed over and emptied
// whenever it has grown to a piece (and at the end), else it is the whole file.
bool WriteExport(TDBManager& db, const std::vector<int32_t>& ids, bool categories, std::string& out,
                 const std::function<bool(std::string_view)>* sink)
{
    // Levels count from the top: running numbers and depths first.
    db.DefaultView().RenumberAll();
    std::vector<TDBCategoryData*> entries;
    if (!ids.empty()) {
        for (int32_t id : ids)
            if (TDBCategoryData* entry = id >= 0 ? db.GetEntry(id) : nullptr)
                entries.push_back(entry);
    } else {
        db.CollectChildren(db.DefaultView().root, entries, kKindAll, true, false, nullptr, false);
    }

    // Each entry's path from the top level down to itself (with categories).
    std::vector<std::vector<const TDBCategoryData*>> paths(categories ? entries.size() : 0);
    size_t deepest = 1;
    for (size_t i = 0; i < paths.size(); ++i) {
        for (const TDBNode* node = db.FindNode(entries[i], 0); node && node->parent; node = node->parent)
            if (const TDBCategoryData* step = db.GetEntry(node->id))
                paths[i].push_back(step);
        if (paths[i].empty())
            paths[i].push_back(entries[i]);
        std::reverse(paths[i].begin(), paths[i].end());
        deepest = std::max(deepest, paths[i].size());
    }

    // The column count is an int16: very deep trees lose their deepest levels.
    const size_t room = static_cast<size_t>(INT16_MAX) - std::min<size_t>(INT16_MAX, db.FieldCount() + 2);
    deepest = std::max<size_t>(1, std::min(deepest, room));
    std::vector<ExportColumn> columns;
    if (categories) {
        for (size_t level = 0; level < deepest; ++level) {
            const std::string name = "CATEGORY_" + std::to_string(level + 1);
            columns.push_back({name, name, 12, 1});
        }
        columns.push_back({kIdColumnName, kIdColumnName, 4, 1});
        columns.push_back({kInfoColumnName, kInfoColumnName, 4, 1});
    }
    const size_t firstField = columns.size();
    std::vector<TDBFieldInfo*> fields;
    for (int32_t f = 0; f < db.FieldCount(); ++f) {
        TDBFieldInfo* field = db.Field(f);
        fields.push_back(field);
        const int16_t sqlType = field->typeInfo.sqlType != 0 ? field->typeInfo.sqlType : field->typeInfo.ToSqlType();
        columns.push_back({field->name, field->caption.empty() ? field->name : field->caption, sqlType, 1});
    }

    // Each entry's values, found once (GetValue's two lookups per value).
    std::vector<const TDBRecordData*> data(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        data[i] = db.GetRecordData(entries[i]->dataKey);
    const auto valueOf = [&](size_t entry, const TDBFieldInfo& field) {
        return data[entry] ? data[entry]->Value(field.valuePosition) : std::nullopt;
    };

    // Widths first: the column list comes before the rows. The texts'
    // lengths also size the output once.
    size_t textBytes = 0;
    const auto widen = [&](size_t column, size_t length) {
        columns[column].width = std::max(columns[column].width, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        for (size_t level = 0; categories && level < std::min(paths[i].size(), deepest); ++level) {
            const char* text = db.GetEntryName(paths[i][level]->id, false);
            widen(level, text ? std::strlen(text) : 0);
        }
        for (size_t f = 0; f < fields.size(); ++f) {
            const size_t length = valueOf(i, *fields[f]).value_or(std::string_view()).size();
            widen(firstField + f, length);
            textBytes += 2 * length + 8;
        }
    }

    const size_t wholeSize = textBytes + entries.size() * (categories ? 16 * (deepest + 2) : 0) + 64 * columns.size();
    out.clear();
    out.reserve(sink ? std::min(wholeSize, 2 * kExportPieceBytes) : wholeSize);
    PutExchangeInt32(out, static_cast<int32_t>(entries.size()));
    PutExchangeInt16(out, static_cast<int16_t>(columns.size()));
    for (const ExportColumn& column : columns) {
        PutExchangeString(out, column.name);
        PutExchangeString(out, column.caption);
        PutExchangeInt16(out, column.sqlType);
        PutExchangeInt32(out, column.width);
    }
    // A missing value is written as the normalisation of the empty text.
    std::vector<std::string> emptyStored(fields.size());
    for (size_t f = 0; f < fields.size(); ++f) {
        std::string input;
        fields[f]->typeInfo.Normalize(input, emptyStored[f], false, nullptr);
    }
    const char decimalSeparator = RegionalCharacters().decimalSeparator;
    std::string shown;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (sink && out.size() >= kExportPieceBytes) {
            if (!(*sink)(out))
                return false;
            out.clear();
        }
        const TDBCategoryData& entry = *entries[i];
        if (categories) {
            for (size_t level = 0; level < deepest; ++level) {
                const char* text = level < paths[i].size() ? db.GetEntryName(paths[i][level]->id, false) : "";
                PutExchangeString(out, text ? text : "");
                PutExchangeString(out, text ? text : "");
            }
            const std::string id = std::to_string(entry.id);
            PutExchangeString(out, id);
            PutExchangeString(out, id);
            const std::string infoText = std::to_string(EntryInfo(db, entry, paths[i].size()));
            PutExchangeString(out, infoText);
            PutExchangeString(out, infoText);
        }
        for (size_t f = 0; f < fields.size(); ++f) {
            TDBFieldInfo* field = fields[f];
            // Stored values are in the stored form already; a text shows as
            // it is stored.
            const std::optional<std::string_view> value = valueOf(i, *field);
            const std::string_view stored = value ? *value : std::string_view(emptyStored[f]);
            PutExchangeString(out, stored);
            if (field->Type() == kTypeText) {
                PutExchangeString(out, stored);
                continue;
            }
            if (field->Type() == kTypeNumber) {
                PutNumberShown(out, stored, decimalSeparator);
                continue;
            }
            TDataTypeInfo::CreateDisplayString(field, std::string(stored), shown, true, false, &db);
            PutExchangeString(out, shown);
        }
    }
    if (sink && !out.empty() && !(*sink)(out))
        return false;
    return true;
}

} // namespace

EntryPaths DefaultViewPaths(TDBManager& db)
{
    EntryPaths tree;
    db.DefaultView().RenumberAll();
    db.CollectChildren(db.DefaultView().root, tree.entries, kKindAll, true, false, nullptr, false);
    tree.paths.resize(tree.entries.size());
    for (size_t i = 0; i < tree.entries.size(); ++i) {
        std::vector<int32_t>& path = tree.paths[i];
        for (const TDBNode* node = db.FindNode(tree.entries[i], 0); node && node->parent; node = node->parent)
            path.push_back(node->id);
        if (path.empty())
            path.push_back(tree.entries[i]->id);
        std::reverse(path.begin(), path.end());
        tree.deepest = std::max(tree.deepest, path.size() - 1);
    }
    return tree;
}

int32_t EntryInfo(TDBManager& db, const TDBCategoryData& entry, size_t pathLength)
{
    // 33, one more for a category, bit 8 for an expanded category, the path
    // length in bits 16-31.
    int32_t info = 33 + (entry.isCategory ? 1 : 0);
    if (entry.isCategory)
        if (const TDBCategoryDef* def = db.GetCategoryDef(entry.categoryKey); def && def->expanded)
            info |= 1 << 8;
    info |= static_cast<int32_t>(static_cast<uint32_t>(std::min<size_t>(pathLength, 0xFFFF)) << 16);
    return info;
}

std::string WriteExportExchangeBytes(TDBManager& db, const std::vector<int32_t>& ids, bool categories)
{
    std::string out;
    WriteExport(db, ids, categories, out, nullptr);
    return out;
}

bool WriteExportExchange(TDBManager& db, const std::vector<int32_t>& ids, bool categories,
                         const std::function<bool(std::string_view)>& sink)
{
    std::string piece;
    return WriteExport(db, ids, categories, piece, &sink);
}

ExportExchangeFile BuildExportExchangeFile(TDBManager& db, const std::vector<int32_t>& ids, bool categories)
{
    ExportExchangeFile file;
    ReadExportExchangeFile(WriteExportExchangeBytes(db, ids, categories), file);
    return file;
}

} // namespace korvax
