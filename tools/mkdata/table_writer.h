#pragma once
// Writes one template table through the engine so that two runs give the
// same bytes: every entry gets an identifier derived from a key of the
// source and a fixed time, and the file's own identifier is derived from its
// name.

#include "korvax/korvax.h"
#include "zelvaro/data/company_schema.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zlv::mkdata {

// One data field as the schema tables describe it.
struct FieldSpec {
    const char* name;
    const char* caption;
    int16_t type;                     // KORVAX_FIELD_*
    int16_t decimals = 0;
    const char* initialValue = nullptr;   // nullptr: none
    bool counter = false;
    bool readOnly = false;
    bool hidden = false;
    bool noEmpty = false;
    bool unique = false;
    const char* linkFile = nullptr;   // file name of a link's target table
    const char* linkField = nullptr;  // the field a link shows
};

// The identifier text (engine form: upper-case hex, third group lower case)
// that a key always gives.
std::string StableGuid(const std::string& key);

// The creation and change time of every generated entry.
KORVAX_SYSTEMTIME StableTime();

class TableWriter {
public:
    // key names the table among all generated ones (its path below the
    // program folder, for example "Standard/skr-03.dbd").
    explicit TableWriter(std::string key);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    KORVAX_DB Handle() const { return db_; }

    // Takes every named setting of another table (its print set-ups); the
    // table's own views and sorts must be added afterwards. Throws when the
    // source cannot be read.
    void TakeSettings(const std::string& sourcePath);

    // Appends the field; throws when the engine refuses it.
    void AddField(const FieldSpec& spec);
    // Adds the fields of a company table as the company opening does.
    void AddSchema(const zlv::TableSchema& schema);
    // A category or record below parent (-2 the root); entryKey must be
    // unique within the table, it fixes the entry's identifier.
    int32_t AddCategory(int32_t parent, const std::string& name, const std::string& entryKey);
    int32_t AddRecord(int32_t parent, const std::string& entryKey);
    // Stores a 1252 value; throws when the engine refuses it.
    void Set(int32_t field, int32_t id, const std::string& value);

    // A sort setting by one field, ascending; throws when the engine
    // refuses.
    void AddSort(const std::string& name, int32_t field);
    // A list view with every shown field as a column, the given fields
    // first with their widths. The engine makes such a setting only when
    // its page opens, so the page is opened and closed at once (the
    // generator runs with an offscreen QApplication).
    void AddListView(const std::string& name, const std::vector<std::pair<int32_t, int32_t>>& leading);

    // Saves the body bzip2-compressed.
    void Compress();

    // Stamps every entry, saves to path (1252, as the engine takes paths) and
    // fixes the file's identifier. Throws on failure.
    void Save(const std::string& path);

private:
    void Remember(int32_t id, const std::string& entryKey);

    std::string key_;
    KORVAX_DB db_ = nullptr;
    std::vector<std::pair<int32_t, std::string>> entries_;   // id, key
};

} // namespace zlv::mkdata
