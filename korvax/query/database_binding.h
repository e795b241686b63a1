#pragma once
// Binds the query runtime to the engine's database object, and selects the
// entries of a database by a filter text.

#include "korvax/core/db_manager.h"
#include "korvax/query/query_database.h"

#include <vector>

namespace korvax::query {

class TDBManagerQueryDatabase : public QX_Database {
public:
    explicit TDBManagerQueryDatabase(TDBManager& db) : db_(db) {}

    int32_t fieldCount() const override;
    std::string fieldName(int32_t field) const override;
    int32_t findField(std::string_view name) const override;
    int fieldType(int32_t field) const override;
    int32_t currentEntryId() const override;
    std::optional<std::string_view> getValue(int32_t entry, int32_t field) const override;
    bool entryValues(int32_t entry, const TValueList*& values) const override;
    int32_t valueSlot(int32_t field) const override;
    const FieldColumn* fieldColumn(std::span<const int32_t> entries, int32_t field, bool keys) const override;
    bool entryName(int32_t entry, std::string& name) const override;
    bool setData(int32_t entry, int32_t field, std::string_view text) override;
    long double dateSortKey(int32_t field, std::string_view text, bool normalizeFirst) const override;
    std::string normalize(int32_t field, std::string_view text) const override;
    std::string displayText(int32_t field, std::string_view stored) const override;
    std::vector<int32_t> collectEntries() const override;
    bool namedFilterText(std::string_view name, std::string& text) const override;
    bool calculationScript(std::string_view name, std::string& script) const override;
    void mapPath(std::string& path) const override;
    std::string applicationTitle() const override;

private:
    TDBManager& db_;
};

// The ids of the given entries that pass the filter text, in their order. An
// empty filter passes every entry. False, with the error text, when the
// filter does not parse or its evaluation fails: callers that report query
// errors then fail instead of giving a partial list.
bool QX_SelectByFilter(TDBManager& db, std::string_view filter, const std::vector<int32_t>& candidates,
                       std::vector<int32_t>& selected, const char** error = nullptr);

} // namespace korvax::query
