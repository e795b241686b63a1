#include "korvax/exchange/exchange_file.h"

#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"
#include "korvax/core/node_tree.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace korvax {

namespace {

// Reads little-endian values from bytes that came from outside: every read
// checks what is left first.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    size_t Remaining() const { return bytes_.size() - at_; }
    bool Int32(int32_t& value) { return Raw(&value, 4); }
    bool Int16(int16_t& value) { return Raw(&value, 2); }
    bool String(std::string& text)
    {
        int32_t length = 0;
        if (!Int32(length) || length < 0 || static_cast<size_t>(length) > Remaining())
            return false;
        // A value never holds a NUL byte: one inside a text is a broken file.
        if (bytes_.substr(at_, static_cast<size_t>(length)).find('\0') != std::string_view::npos)
            return false;
        text.assign(bytes_.substr(at_, static_cast<size_t>(length)));
        at_ += static_cast<size_t>(length);
        return true;
    }

private:
    bool Raw(void* out, size_t size)
    {
        if (Remaining() < size)
            return false;
        std::memcpy(out, bytes_.data() + at_, size);   // the machine is little-endian, as the files
        at_ += size;
        return true;
    }

    std::string_view bytes_;
    size_t at_ = 0;
};

void PutInt32(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void PutInt16(std::string& out, int16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void PutString(std::string& out, std::string_view text)
{
    // Up to the first NUL, as a value never holds one.
    text = text.substr(0, text.find('\0'));
    PutInt32(out, static_cast<int32_t>(text.size()));
    out.append(text);
}

bool Refuse(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool ReadImportExchangeFile(std::string_view bytes, ImportExchangeFile& file, std::string* reason)
{
    file = ImportExchangeFile();
    ByteReader in(bytes);
    int32_t rowCount = 0;
    int16_t columnCount = 0;
    if (!in.Int32(rowCount) || !in.Int32(file.connection) || !in.Int32(file.highestEntryId) ||
        !in.Int32(file.reserved) || !in.Int16(file.mySql) || !in.String(file.databaseName) ||
        !in.String(file.tableName) || !in.String(file.keyColumnName) || !in.Int16(columnCount) ||
        !in.Int16(file.categoryColumnCount) || !in.Int16(file.mode))
        return Refuse(reason, "header cut off");
    if (rowCount < 0 || columnCount < 0)
        return Refuse(reason, "negative count");
    if (file.mode < kImportReplace || file.mode > kImportLinked)
        return Refuse(reason, "unknown import mode");
    if (file.categoryColumnCount < 0 || file.categoryColumnCount > columnCount)
        return Refuse(reason, "category column count out of range");
    // The id counter is raised past it, so it must leave room.
    if (file.highestEntryId < -1 || file.highestEntryId >= INT32_MAX - 1)
        return Refuse(reason, "highest entry id out of range");
    // A column takes at least 8 bytes, a cell at least 4.
    if (static_cast<size_t>(columnCount) * 8 > in.Remaining())
        return Refuse(reason, "column list cut off");
    file.columns.resize(static_cast<size_t>(columnCount));
    for (ImportColumn& column : file.columns)
        if (!in.String(column.name) || !in.Int16(column.sqlType) || !in.Int16(column.decimals))
            return Refuse(reason, "column list cut off");
    const size_t cells = static_cast<size_t>(columnCount) + (file.mode == kImportLinked ? 1 : 0);
    if (cells == 0 && rowCount > 0)
        return Refuse(reason, "rows without columns");
    if (static_cast<uint64_t>(rowCount) * cells * 4 > in.Remaining())
        return Refuse(reason, "rows cut off");
    file.rows.resize(static_cast<size_t>(rowCount));
    for (auto& row : file.rows) {
        row.resize(cells);
        for (std::string& cell : row)
            if (!in.String(cell))
                return Refuse(reason, "rows cut off");
    }
    if (in.Remaining() != 0)
        return Refuse(reason, "bytes after the last row");
    return true;
}

std::string WriteImportExchangeFile(const ImportExchangeFile& file)
{
    std::string out;
    PutInt32(out, static_cast<int32_t>(file.rows.size()));
    PutInt32(out, file.connection);
    PutInt32(out, file.highestEntryId);
    PutInt32(out, file.reserved);
    PutInt16(out, file.mySql);
    PutString(out, file.databaseName);
    PutString(out, file.tableName);
    PutString(out, file.keyColumnName);
    PutInt16(out, static_cast<int16_t>(file.columns.size()));
    PutInt16(out, file.categoryColumnCount);
    PutInt16(out, file.mode);
    for (const ImportColumn& column : file.columns) {
        PutString(out, column.name);
        PutInt16(out, column.sqlType);
        PutInt16(out, column.decimals);
    }
    for (const auto& row : file.rows)
        for (const std::string& cell : row) PutString(out, cell);
    return out;
}

std::string WriteExportExchangeBytes(TDBManager& db, const std::vector<int32_t>& ids, bool categories)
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
            const size_t length = db.GetValue(entries[i]->id, *fields[f]).value_or(std::string_view()).size();
            widen(firstField + f, length);
            textBytes += 2 * length + 8;
        }
    }

    std::string out;
    out.reserve(textBytes + entries.size() * (categories ? 16 * (deepest + 2) : 0) + 64 * columns.size());
    PutInt32(out, static_cast<int32_t>(entries.size()));
    PutInt16(out, static_cast<int16_t>(columns.size()));
    for (const ExportColumn& column : columns) {
        PutString(out, column.name);
        PutString(out, column.caption);
        PutInt16(out, column.sqlType);
        PutInt32(out, column.width);
    }
    // A missing value is written as the normalisation of the empty text.
    std::vector<std::string> emptyStored(fields.size());
    for (size_t f = 0; f < fields.size(); ++f) {
        std::string input;
        fields[f]->typeInfo.Normalize(input, emptyStored[f], false, nullptr);
    }
    std::string shown;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TDBCategoryData& entry = *entries[i];
        if (categories) {
            for (size_t level = 0; level < deepest; ++level) {
                const char* text = level < paths[i].size() ? db.GetEntryName(paths[i][level]->id, false) : "";
                PutString(out, text ? text : "");
                PutString(out, text ? text : "");
            }
            const std::string id = std::to_string(entry.id);
            PutString(out, id);
            PutString(out, id);
            int32_t info = 33 + (entry.isCategory ? 1 : 0);
            if (entry.isCategory)
                if (const TDBCategoryDef* def = db.GetCategoryDef(entry.categoryKey); def && def->expanded)
                    info |= 1 << 8;
            info |= static_cast<int32_t>(static_cast<uint32_t>(std::min<size_t>(paths[i].size(), 0xFFFF)) << 16);
            const std::string infoText = std::to_string(info);
            PutString(out, infoText);
            PutString(out, infoText);
        }
        for (size_t f = 0; f < fields.size(); ++f) {
            TDBFieldInfo* field = fields[f];
            // Stored values are in the stored form already; a text shows as
            // it is stored.
            const std::optional<std::string_view> value = db.GetValue(entry.id, *field);
            const std::string_view stored = value ? *value : std::string_view(emptyStored[f]);
            PutString(out, stored);
            if (field->Type() == kTypeText) {
                PutString(out, stored);
                continue;
            }
            TDataTypeInfo::CreateDisplayString(field, std::string(stored), shown, true, false, &db);
            PutString(out, shown);
        }
    }
    return out;
}

ExportExchangeFile BuildExportExchangeFile(TDBManager& db, const std::vector<int32_t>& ids, bool categories)
{
    ExportExchangeFile file;
    ReadExportExchangeFile(WriteExportExchangeBytes(db, ids, categories), file);
    return file;
}

std::string WriteExportExchangeFile(const ExportExchangeFile& file)
{
    std::string out;
    PutInt32(out, static_cast<int32_t>(file.rows.size()));
    PutInt16(out, static_cast<int16_t>(file.columns.size()));
    for (const ExportColumn& column : file.columns) {
        PutString(out, column.name);
        PutString(out, column.caption);
        PutInt16(out, column.sqlType);
        PutInt32(out, column.width);
    }
    for (const auto& row : file.rows)
        for (const auto& [stored, shown] : row) {
            PutString(out, stored);
            PutString(out, shown);
        }
    return out;
}

bool ReadExportExchangeFile(std::string_view bytes, ExportExchangeFile& file)
{
    file = ExportExchangeFile();
    ByteReader in(bytes);
    int32_t rowCount = 0;
    int16_t columnCount = 0;
    if (!in.Int32(rowCount) || !in.Int16(columnCount) || rowCount < 0 || columnCount < 0)
        return false;
    if (static_cast<size_t>(columnCount) * 14 > in.Remaining())
        return false;
    file.columns.resize(static_cast<size_t>(columnCount));
    for (ExportColumn& column : file.columns)
        if (!in.String(column.name) || !in.String(column.caption) || !in.Int16(column.sqlType) ||
            !in.Int32(column.width))
            return false;
    if (static_cast<uint64_t>(rowCount) * static_cast<size_t>(columnCount) * 8 > in.Remaining())
        return false;
    file.rows.resize(static_cast<size_t>(rowCount));
    for (auto& row : file.rows) {
        row.resize(static_cast<size_t>(columnCount));
        for (auto& [stored, shown] : row)
            if (!in.String(stored) || !in.String(shown))
                return false;
    }
    return in.Remaining() == 0;
}

} // namespace korvax
