/*
 * Fills a database from an import exchange file: the bytes are checked as a whole, each column
 * gets a role, and the rows become categories and records or update existing entries. A path is
 * loaded into memory first and then takes the same way as bytes handed over directly. MatchColumns
 * must come before Run, because it sets the column plan and the replace decision that the later
 * steps use, and it can still refuse while the database is unchanged. New entries are gathered
 * while the rows are read and go into the views together after the last one. Categories are shared
 * between rows through a map keyed by their path.
 */
#include "korvax/exchange/exchange_import.h"

#include "korvax/base/file_helpers.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/node_tree.h"
#include "korvax/core/notification.h"
#include "korvax/exchange/text_source.h"
#include "platform/ui_services.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <unordered_set>

namespace korvax {

namespace {

constexpr int32_t kNoColumn = -1;

// Trims blanks alone, no tabs or other white space; a text of nothing but blanks gives an empty
// view. The result points into the same bytes.
std::string_view WithoutBlanksAtEnds(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A decimal number from outside: false unless it is whole text of digits
// (an optional minus) within int32.
bool ParseInt(std::string_view text, int64_t& value)
{
    const std::string_view trimmed = WithoutBlanksAtEnds(text);
    if (trimmed.empty())
        return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
    // Parsing stops at the first character that is no digit, so the end must be reached: '12a'
    // fails, as does '+5', since from_chars takes no plus sign. The value is parsed in 64 bits so
    // that the int32 range can be tested afterwards.
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    // Written on success alone; callers rely on their preset value surviving a bad cell.
    value = parsed;
    return true;
}

// What each column of the file is.
struct ColumnPlan {
    int32_t idColumn = kNoColumn;
    int32_t infoColumn = kNoColumn;
    // For each column: -1 for a category, id or info column, else the field
    // index it feeds.
    std::vector<int32_t> fieldOf;
};

// Serves one import: MatchColumns, then Run once. It keeps references to the database, the header
// and the row reader, so these must outlive it.
class Importer {
public:
    // file: the header and columns; rows: the file's rows, read one by one.
    Importer(TDBManager& db, const ImportExchangeFile& file, ImportExchangeRows& rows, int32_t flags,
             KORVAX_ProgressCallback progress, std::string source)
        : db_(db), file_(file), rows_(rows), flags_(flags), progress_(progress), source_(std::move(source))
    {
    }

    // The fields the columns feed (modes 1 and 2 on a database with fields);
    // false, nothing changed, when a column names no field.
    bool MatchColumns()
    {
        // A database without fields has nothing to match, so an update or append into it also
        // takes its fields from the file. Run does not clear its entries in that case.
        replaces_ = file_.mode == kImportReplace || file_.mode == kImportLinked || db_.FieldCount() == 0;
        plan_.fieldOf.assign(file_.columns.size(), kNoColumn);
        for (size_t i = 0; i < file_.columns.size(); ++i) {
            // Category columns are known by their position; their names are not looked at.
            if (static_cast<int32_t>(i) < file_.categoryColumnCount)
                continue;
            const std::string& name = file_.columns[i].name;
            // Recognised before any field lookup, so that an update by id
            // works on the files the engine exported.
            if (zlv::equalsNoCase(name, kIdColumnName)) {
                plan_.idColumn = static_cast<int32_t>(i);
                continue;
            }
            if (zlv::equalsNoCase(name, kInfoColumnName)) {
                plan_.infoColumn = static_cast<int32_t>(i);
                continue;
            }
            // The fields do not exist yet; MakeFields fills in the index later.
            if (replaces_)
                continue;
            int32_t index = -1;
            if (!db_.FindField(name, &index))
                return false;
            plan_.fieldOf[i] = index;
        }
        return true;
    }

    void Run(int32_t* count, int32_t** ids)
    {
        // Fetched before a possible Clear, as it is needed again at the end to restore the
        // selection.
        const int32_t previousCurrent = db_.CurrentEntry();
        // Reset first, so that after the import the mark 1 stands on the entries this run has
        // made.
        for (TDBCategoryData* entry : db_.AllEntries())
            entry->printMark = 0;
        const bool linked = file_.mode == kImportLinked;
        // Narrower than replaces_: modes 1 and 2 on a database without fields keep the entries
        // that are there.
        if (replaces_ && (file_.mode == kImportReplace || linked)) {
            db_.Clear(true, false);
            // Removed from the end, so the index passed is that of the last field at each step.
            while (db_.FieldCount() > 0)
                db_.RemoveField(static_cast<int16_t>(db_.FieldCount() - 1));
            db_.SetCounters({});
        }
        if (linked) {
            db_.UnlinkSqlTable();
            // A text source never warns about repeated keys.
            TextImportProfile profile;
            textSource_ = !source_.empty() && ReadTextImportProfile(source_, profile);
        }
        // Done before the first entry is created, so that new entries without an id cell do not
        // take a number that a later row asks for. The counters are set back above, hence this
        // must follow them.
        if (file_.highestEntryId >= 0)
            db_.KeepEntryIdsAbove(file_.highestEntryId);
        // Follows the removal of the old fields, because positions and indexes are taken from the
        // current field count.
        if (replaces_)
            MakeFields();
        Progress(0);

        const size_t rowCount = rows_.RowCount();
        std::vector<std::string_view> row;
        // Without rows the body is skipped, which also keeps the percentage from dividing by zero.
        for (size_t r = 0; r < rowCount && rows_.Next(row); ++r) {
            ImportRow(row);
            // (row index + 1) x 100 / row count: 0 to 100.
            Progress(static_cast<int32_t>((static_cast<int64_t>(r) + 1) * 100 / static_cast<int64_t>(rowCount)));
        }
        Progress(0);

        // A copy is handed over, so batch_ keeps its order whatever is done with the list.
        std::vector<TDBCategoryData*> pending = batch_;
        db_.InsertIntoViews(pending, true);
        db_.MarkModified();
        if (linked) {
            // The counter starts from the greatest key seen in the key column, so that numbering
            // can go on behind it. With keys 3, 17 and 9 it becomes 17.
            if (TDBFieldInfo* key = db_.Field(keyField_))
                key->typeInfo.counterValue = std::max<int64_t>(highestKey_, 0);
            // Describes where the rows came from and which special columns they had; set after the
            // rows are in the database.
            TSqlLink link;
            link.connection = static_cast<uint32_t>(file_.connection);
            link.mySql = file_.mySql != 0;
            link.databaseName = file_.databaseName;
            link.tableName = file_.tableName;
            link.keyColumn = file_.keyColumnName;
            link.sourceName = source_;
            TextImportProfile profile;
            link.textSource = !source_.empty() && ReadTextImportProfile(source_, profile);
            link.hasIdColumn = plan_.idColumn >= 0;
            link.hasInfoColumn = plan_.infoColumn >= 0;
            link.categoryColumnCount = file_.categoryColumnCount;
            db_.LinkSqlTable(std::move(link));
        }

        if (count) {
            std::vector<TDBCategoryData*> records;
            // Has to follow InsertIntoViews, since the records are collected from the default
            // view. The ids thus come in the order of that collection and not in the order of the
            // file's rows.
            db_.CollectChildren(db_.DefaultView().root, records, kKindRecords, true, false, nullptr, false);
            std::vector<int32_t> created;
            for (TDBCategoryData* entry : records)
                if (newRecords_.count(entry->id))
                    created.push_back(entry->id);
            *count = static_cast<int32_t>(created.size());
            // Without new records *ids is not written, so the caller must preset it. The list is
            // also skipped when count is null.
            if (!created.empty() && ids) {
                // One place more than there are records, for the closing kIdNone: 3 records take 4
                // places. The memory comes from malloc and passes to the caller, so it must be
                // released with free and not with delete.
                auto* list = static_cast<int32_t*>(std::malloc((created.size() + 1) * sizeof(int32_t)));
                if (!list)
                    throw std::bad_alloc();
                std::copy(created.begin(), created.end(), list);
                list[created.size()] = kIdNone;
                *ids = list;
            }
        }

        // The first top-level entry is made current before the tree message, so listeners do not
        // meet the id of an entry that was cleared away.
        const TDBNode* first = db_.DefaultView().root.FirstChild();
        db_.SetCurrentEntry(first ? first->id : kIdNone);
        db_.Notify(kNotifyTreeChanged, db_.CurrentEntry(), kNotifyNoValue);
        // The former entry becomes current again when its id exists, which after a replace may be
        // a new entry with the same id. Otherwise the current entry stays.
        if (!replaces_ || db_.GetEntry(previousCurrent))
            db_.SetCurrentEntry(db_.GetEntry(previousCurrent) ? previousCurrent : db_.CurrentEntry());
        db_.Notify(kNotifyCurrentChanged, db_.CurrentEntry(), kNotifyNoValue);
        // With repeated keys a row cannot be assigned exactly, so the database is locked against
        // changes. This comes after MarkModified, which would otherwise set the modified state
        // again.
        if (duplicateShown_) {
            db_.ClearModified();
            db_.SetReadOnly(true);
        }
    }

private:
    void Progress(int32_t value)
    {
        if (progress_)
            progress_(std::clamp(value, 0, 100));
    }

    // Adds one field for each column that is not a category, id or info column, in file order, and
    // enters its index in the plan for SetValues.
    void MakeFields()
    {
        for (size_t i = 0; i < file_.columns.size(); ++i) {
            if (static_cast<int32_t>(i) < file_.categoryColumnCount || static_cast<int32_t>(i) == plan_.idColumn ||
                static_cast<int32_t>(i) == plan_.infoColumn)
                continue;
            const ImportColumn& column = file_.columns[i];
            TDBFieldInfo field;
            field.name = field.caption = column.name;
            // The current count is the next free position: 0 for the first field of an empty
            // database, then 1, 2 and so on.
            field.valuePosition = static_cast<int16_t>(db_.FieldCount());
            field.storedWordC = 2;
            TDataTypeInfo source;
            source.sqlType = column.sqlType;
            source.decimals = column.decimals >= 0 ? column.decimals : static_cast<int16_t>(-1);
            field.typeInfo.decimals = 2;
            TDataTypeInfo::FromSqlType(source, field.typeInfo);
            // Set after the conversion, so the field keeps the SQL type exactly as the file gave
            // it.
            field.typeInfo.sqlType = column.sqlType;
            // The linked table's key: a whole number the engine counts on.
            const bool key = file_.mode == kImportLinked && !file_.keyColumnName.empty()
                             && zlv::equalsNoCase(column.name, file_.keyColumnName);
            // Overrides whatever the SQL type led to, because the key must be numeric without
            // decimals to be counted.
            if (key) {
                field.typeInfo.type = kTypeNumber;
                field.typeInfo.decimals = 0;
                field.typeInfo.counting = true;
            }
            db_.AddFieldToRecords(field, -1);
            // Read after the field was added: it is the last one, so its index is the count less
            // one.
            plan_.fieldOf[i] = db_.FieldCount() - 1;
            if (key) {
                keyColumn_ = static_cast<int32_t>(i);
                keyField_ = db_.FieldCount() - 1;
            }
        }
    }

    // Sets the row's data values into a record data.
    void SetValues(TDBRecordData& data, const std::vector<std::string_view>& row)
    {
        // The column that feeds each value of the record (the last one when
        // two name the same field); positions beyond the record's values
        // are left out.
        const int32_t count = data.values.Size();
        // Turned round from columns to positions, because the block is built in the order of the
        // record's values and not of the file's columns.
        feeds_.assign(static_cast<size_t>(std::max(count, 0)), kNoColumn);
        bool any = false;
        for (size_t i = 0; i < plan_.fieldOf.size(); ++i) {
            const int32_t index = plan_.fieldOf[i];
            const TDBFieldInfo* field = index >= 0 ? db_.Field(index) : nullptr;
            if (field && field->valuePosition >= 0 && field->valuePosition < count) {
                feeds_[static_cast<size_t>(field->valuePosition)] = static_cast<int32_t>(i);
                any = true;
            }
        }
        // Nothing feeds this record, so its values are left alone and no block is built.
        if (!any)
            return;
        // The record's values put together once, and its block built once.
        valueBytes_.clear();
        valueEnds_.clear();
        for (int32_t position = 0; position < count; ++position) {
            const int32_t column = feeds_[static_cast<size_t>(position)];
            if (column == kNoColumn) {
                // A value without a column keeps its content: an update that names 2 of 5 fields
                // leaves the other 3 as they were.
                valueBytes_.append(data.Value(position).value_or(std::string_view()));
            } else {
                const TDBFieldInfo& field = *db_.Field(plan_.fieldOf[static_cast<size_t>(column)]);
                const std::string_view value = row[static_cast<size_t>(column)];
                // Numbers and other typed values are normalised, text is taken as it stands. With
                // kImportAsDelivered the cells go in unchanged whatever their type.
                if (!(flags_ & kImportAsDelivered) && field.Type() == kTypeNumber) {
                    // What Normalize does for a number, without copies.
                    field.typeInfo.NormalizeNumberInput(value, normalized_);
                    valueBytes_.append(normalized_);
                } else if (!(flags_ & kImportAsDelivered) && field.Type() != kTypeText) {
                    input_.assign(value);
                    field.typeInfo.Normalize(input_, normalized_, false, nullptr);
                    valueBytes_.append(normalized_);
                } else {
                    valueBytes_.append(value);
                }
            }
            // The end of each value within the joined bytes, also for empty ones: 'ab', an empty
            // value and 'xyz' give 2, 2 and 5.
            valueEnds_.push_back(static_cast<uint32_t>(valueBytes_.size()));
        }
        data.values.Assign(valueEnds_, valueBytes_);
    }

    TDBRecordData& MarkedData(const std::string& title)
    {
        TDBRecordData* data = db_.NewRecordData(title);
        return *data;
    }

    // A wantedId of -1 asks for no particular id. Entries must be made through here, since the
    // batch decides what Run puts into the views.
    TDBCategoryData* NewMarkedEntry(int32_t categoryKey, int32_t dataKey, bool isCategory, int32_t wantedId)
    {
        TDBCategoryData* entry = db_.NewEntry(categoryKey, dataKey, isCategory, -1, wantedId);
        entry->printMark = 1;
        batch_.push_back(entry);
        return entry;
    }

    // Works in stages: decide whether the row is a category or a record, read its keys and id,
    // update an existing entry if the mode asks for it, else walk down the category cells,
    // creating what is missing, and finally add the record.
    void ImportRow(const std::vector<std::string_view>& row)
    {
        // The category cells lead the row.
        const auto categoryCount = static_cast<size_t>(file_.categoryColumnCount);
        bool anyData = false;
        for (size_t i = 0; i < plan_.fieldOf.size(); ++i) {
            // Category, id and info cells do not count as data. A cell holding just blanks counts
            // as empty.
            if (plan_.fieldOf[i] < 0)
                continue;
            const size_t end = row[i].find_last_not_of(' ');
            anyData = anyData || end != std::string_view::npos;
        }

        // The info cell, or the row's own shape.
        bool hasInfo = false;
        bool categoryRow = false;
        bool expanded = false;
        size_t levels = categoryCount;
        int64_t info = 0;
        if (plan_.infoColumn >= 0 && ParseInt(row[static_cast<size_t>(plan_.infoColumn)], info)) {
            const int64_t low = (info & 0xFF) - 33;
            // The low byte is 33 for a record and 34 for a category; with another value the cell
            // is ignored. For example, 131362 is 2 x 65536 + 1 x 256 + 34: a category, expanded,
            // with a path of 2 levels.
            if (low == 0 || low == 1) {
                hasInfo = true;
                categoryRow = low == 1;
                expanded = ((info >> 8) & 0xFF) == 1;
                // Limited to the category columns, because the path length comes from the file and
                // is used below as an index into the row.
                levels = std::min(levels, static_cast<size_t>((info >> 16) & 0xFFFF));
            }
        }
        // Without a usable info cell, a row with no data is taken as a category.
        if (!hasInfo)
            categoryRow = !anyData;
        // Without category columns there is no path to create, so even an empty row becomes a
        // record.
        if (categoryCount == 0)
            categoryRow = false;

        int32_t rowKey = -1;
        // Two keys are involved: the extra last cell identifies the row in its source, while the
        // cell of the key column feeds the counter. A row key that is negative or no number stays
        // -1 and takes no part in the duplicate check.
        if (file_.mode == kImportLinked) {
            int64_t key = -1;
            if (ParseInt(row.back(), key) && key >= 0)
                rowKey = static_cast<int32_t>(key);
            if (keyColumn_ >= 0 && ParseInt(row[static_cast<size_t>(keyColumn_)], key))
                highestKey_ = std::max(highestKey_, key);
            // The insert comes first in effect: each valid key is noted, and the later conditions
            // only decide about the message, which appears once per import.
            if (rowKey >= 0 && !seenKeys_.insert(rowKey).second && !textSource_ && !duplicateShown_) {
                duplicateShown_ = true;
                zlv::ui().messageBox("Das ID-Feld enthält doppelte ID's. Es ist keine exakte Zuordnung möglich.",
                                     Settings().applicationTitle, zlv::MessageIcon::Information,
                                     zlv::MessageButtons::Ok, nullptr);
            }
        }

        int64_t requested = -1;
        const bool hasId = plan_.idColumn >= 0 && ParseInt(row[static_cast<size_t>(plan_.idColumn)], requested) &&
                           requested >= 0 && requested < INT32_MAX;
        // Also drops a number that was read but lies out of range, because requested is passed on
        // below as the wanted id.
        if (!hasId)
            requested = -1;

        // Update by id.
        if (file_.mode == kImportUpdate && hasId) {
            // When the id exists, only the values change: category cells and title are not looked
            // at. An unknown id falls through, and the row is created with that id.
            if (TDBCategoryData* entry = db_.GetEntry(static_cast<int32_t>(requested))) {
                TDBRecordData* data = db_.GetRecordData(entry->dataKey);
                // An entry may have no record data; it then gets its own, linked by the key,
                // before the values are set.
                if (!data) {
                    data = &MarkedData("");
                    entry->dataKey = data->dataKey;
                    NoteDataChange();
                }
                SetValues(*data, row);
                return;
            }
        }

        int32_t parentKey = -1;
        bool haveParent = false;
        // Lower-cased names, each followed by a separator. 'Europa' and 'WIEN' become
        // 'europa@^^@wien@^^@', so case makes no difference, and the separator keeps 'a', 'bc'
        // apart from 'ab', 'c'.
        std::string pathKey;
        std::string title;
        for (size_t level = 0; level < levels; ++level) {
            const std::string value(WithoutBlanksAtEnds(row[level]));
            // Without an info cell the first empty cell ends the path; the record then goes under
            // the category reached so far, with an empty title.
            if (!value.empty())
                pathKey += zlv::lower1252(value) + "@^^@";
            else if (!haveParent || !hasInfo)
                break;
            // The last level of a record row is its title and not a category: 'A', 'B', 'T' puts
            // the record T under A and B.
            if (level + 1 == levels && !categoryRow) {
                title = value;
                break;
            }
            // True when the row describes this very category. Only then do its values, key and
            // expanded state belong to it; categories created on the way down stay blank.
            const bool lastOfInfoRow = hasInfo && level + 1 == levels;
            const auto found = categories_.find(pathKey);
            // The map knows the categories of this run, not those present before. One created
            // earlier as a parent receives its own details here when its row follows, but keeps
            // the id it was given.
            if (found != categories_.end()) {
                parentKey = found->second.key;
                haveParent = true;
                if (lastOfInfoRow) {
                    found->second.entry->sqlRowKey = rowKey;
                    if (TDBCategoryDef* def = db_.GetCategoryDef(parentKey))
                        def->expanded = expanded;
                    if (TDBRecordData* data = db_.GetRecordData(found->second.entry->dataKey))
                        SetValues(*data, row);
                }
                continue;
            }
            TDBCategoryDef* def = db_.NewCategoryDef(parentKey, value);
            TDBRecordData& data = MarkedData("");
            // The requested id goes to the category the row describes; its parents ask for none,
            // or several entries would claim the same id.
            TDBCategoryData* entry = NewMarkedEntry(def->key, data.dataKey, true,
                                                    lastOfInfoRow ? static_cast<int32_t>(requested) : -1);
            if (lastOfInfoRow) {
                def->expanded = expanded;
                entry->sqlRowKey = rowKey;
                SetValues(data, row);
            }
            categories_[pathKey] = {def->key, entry};
            parentKey = def->key;
            haveParent = true;
        }
        if (categoryRow)
            return;
        // The record hangs under the last category of the path, or has the parent key -1 when the
        // path gave none.
        TDBRecordData& data = MarkedData(title);
        TDBCategoryData* entry = NewMarkedEntry(parentKey, data.dataKey, false, static_cast<int32_t>(requested));
        entry->sqlRowKey = rowKey;
        SetValues(data, row);
        // Records alone are noted, so the count and ids returned to the caller leave out new
        // categories and updated entries.
        newRecords_.insert(entry->id);
    }

    struct MadeCategory {
        int32_t key;
        TDBCategoryData* entry;
    };

    TDBManager& db_;
    const ImportExchangeFile& file_;
    ImportExchangeRows& rows_;
    int32_t flags_;
    KORVAX_ProgressCallback progress_;
    std::string source_;
    bool replaces_ = false;
    bool textSource_ = false;
    bool duplicateShown_ = false;
    int32_t keyColumn_ = kNoColumn;
    int32_t keyField_ = -1;
    int64_t highestKey_ = 0;
    std::unordered_set<int32_t> seenKeys_;
    ColumnPlan plan_;
    std::vector<TDBCategoryData*> batch_;
    std::map<std::string, MadeCategory> categories_;
    std::unordered_set<int32_t> newRecords_;
    // Members rather than locals, so that their memory is used again from row to row.
    std::string input_;        // a value being normalised, and the result
    std::string normalized_;
    std::vector<int32_t> feeds_;   // a record's values being put together
    std::string valueBytes_;
    std::vector<uint32_t> valueEnds_;
};

} // namespace

// The refusals come before Run, so an error code means that no entry or field has been changed.
// The bytes must stay in place until the return, as the rows are read from them as views.
ErrorCode ImportExchangeBytes(TDBManager& db, std::string_view bytes, bool callersFile, int32_t flags,
                              KORVAX_ProgressCallback progress, int32_t* count, int32_t** ids, const char* source)
{
    ImportExchangeFile file;
    ImportExchangeRows rows;
    // The whole file is read and checked before the database is touched.
    if (bytes.empty() || !rows.Open(bytes, file))
        return kErrorExchangeOpen;
    // Only connections the library opened in this process may link a
    // table; a file from a caller names none.
    if (callersFile && (file.connection != 0 || file.mode == kImportLinked))
        return kErrorExchangeOpen;
    // A null source becomes an empty text, which Run takes as no text source.
    Importer importer(db, file, rows, flags, progress, source ? source : "");
    if (!importer.MatchColumns())
        return kErrorInputData;
    importer.Run(count, ids);
    return kErrorNone;
}

ErrorCode ImportExchangeFileAt(TDBManager& db, const std::string& path, int32_t flags,
                               KORVAX_ProgressCallback progress, int32_t* count, int32_t** ids)
{
    // A missing file has its own code, apart from one that exists but cannot be read or is empty.
    if (path.empty() || !FileExists(path))
        return kErrorExchangeMissing;
    std::string bytes;
    if (!ReadEngineFile(path, bytes) || bytes.empty())
        return kErrorExchangeOpen;
    // Passed on as a caller's file, so a linked import or a connection handle is refused on this
    // way.
    return ImportExchangeBytes(db, bytes, true, flags, progress, count, ids, nullptr);
}

} // namespace korvax
