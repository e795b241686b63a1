/*
 * Holds the logic of a page that edits a database's fields on working copies. SetupWindow copies
 * the fields into the entry list, and the controls show one entry at a time. SelectionUpdate moves
 * data between them: it stores the controls into the entry shown before and loads the selected
 * one, with previousSelection_ telling whose values the controls hold. Apply reads only the
 * entries and the deleted serials, so SelectionUpdate, which KillActive calls, has to run before
 * it for the last edits to count. Entries are tied to the database's fields by serial, not by
 * position or name.
 */
#include "korvax/ui/data_field_page.h"

#include "korvax/base/path_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/database_attach.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/ui/dialog_strings.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace korvax {

namespace {

// Gives the position of the first item with this data, or -1 for a code the list does not have.
// Store relies on that -1 to leave such a code unchanged.
int FindChoice(const std::vector<ListChoice>& choices, int32_t data)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].data == data) return static_cast<int>(i);
    return -1;
}

bool StartsWithNoCase(const std::string& text, const std::string& start)
{
    // An empty start matches every text, so FindPrefix then gives the first item of a list that
    // has one.
    return text.size() >= start.size() && zlv::equalsNoCase(std::string_view(text).substr(0, start.size()), start);
}

// The first item beginning with the text, as a list's select-string search.
int FindPrefix(const std::vector<std::string>& items, const std::string& start)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (StartsWithNoCase(items[i], start)) return static_cast<int>(i);
    return -1;
}

// An edit's number, kept inside the range of the member it goes to.
template <class Integer>
Integer IntegerFromText(const std::string& text, long double low)
{
    // The clamp runs before the cast, because converting a floating value outside the integer's
    // range is undefined. "40000" for an int16_t gives 32767, and "-5" with a low of -1 gives -1.
    const long double number = NumberFromText(text, 0);
    const long double high = std::numeric_limits<Integer>::max();
    return static_cast<Integer>(std::clamp(number, low, high));
}

// The names KORVAX_AddField refuses as well: empty ones and those holding
// a character the engine's texts use as a separator.
bool IsValidFieldName(const std::string& name)
{
    return !name.empty() && name.find_first_of("|\\{}") == std::string::npos;
}

constexpr const char* kInvalidFieldNameText =
    "Der Feldname darf nicht leer sein und keines der Zeichen | \\ { } enthalten!";

// The names of every field (hidden ones too) of the database in the file:
// the open one of the pool, else a copy attached read-only for the moment.
std::vector<std::string> LinkFieldNames(const std::string& file)
{
    std::vector<std::string> names;
    const auto collect = [&names](const TDBManager& db) {
        for (int32_t i = 0; i < db.FieldCount(); ++i) names.push_back(db.Field(i)->name);
    };
    // A database already open in the pool is read directly and nothing is attached.
    if (const TDBManager* open = TDBPoolManager::Instance().FindByName(file.c_str())) {
        collect(*open);
        return names;
    }
    // The temporary manager goes to DestroyDatabase whether or not the attach worked. The names
    // are copies and outlive it; after a failed attach the list is empty.
    auto temporary = std::make_unique<TDBManager>(1);
    if (AttachDatabaseFile(*temporary, file, false, true, false).done) collect(*temporary);
    DestroyDatabase(std::move(temporary));
    return names;
}

} // namespace

// In all three lists the controls hold an item's position and the field holds its data. Store and
// Load translate between the two, so items can change places without altering stored fields.
const std::vector<ListChoice>& TDatenFeldTypDialog::TypeChoices()
{
    static const std::vector<ListChoice> choices = {
        {"Text", kTypeText},   {"Zahl", kTypeNumber},  {"Ja/Nein", kTypeYesNo},
        {"Datum und Zeit", kTypeDateTime}, {"Datum", kTypeDate}, {"Zeit", kTypeTime},
        {"Link zu einer Datenbank", kTypeLink},
    };
    return choices;
}

const std::vector<ListChoice>& TDatenFeldTypDialog::ContentKindChoices()
{
    // The email item is at position 3 but stores 4. A value that is not listed, such as 3, has no
    // item and passes through Store untouched.
    static const std::vector<ListChoice> choices = {
        {"", 0}, {"Allgemeines Dokument", 1}, {"URL", 2}, {"Emailadresse", 4},
        {"Telefonnummer", 8}, {"Faxnummer", 16}, {"Multimediaobjekt", 32},
    };
    return choices;
}

const std::vector<ListChoice>& TDatenFeldTypDialog::SqlTypeChoices()
{
    // Some codes appear twice, and FindChoice takes the first: a field stored with 9 through
    // "SQL_DATE" is shown as "SQL_DATETIME" when loaded again.
    static const std::vector<ListChoice> choices = {
        {"Automatisch", 0},     {"SQL_CHAR", 1},       {"SQL_VARCHAR", 12},      {"SQL_LONGVARCHAR", -1},
        {"SQL_DECIMAL", 3},     {"SQL_NUMERIC", 2},    {"SQL_REAL", 7},          {"SQL_FLOAT", 6},
        {"SQL_DOUBLE", 8},      {"SQL_BIT", -7},       {"SQL_TINYINT", -6},      {"SQL_INTEGER", 4},
        {"SQL_SMALLINT", 5},    {"SQL_BIGINT", -5},    {"SQL_CHAR", 1},          {"SQL_BINARY", -2},
        {"SQL_VARBINARY", -3},  {"SQL_LONGVARBINARY", -4}, {"SQL_DATETIME", 9},  {"SQL_DATE", 9},
        {"SQL_TIME", 10},       {"SQL_TIMESTAMP", 11},
    };
    return choices;
}

// Both pointers are kept, not copied: initialField has to stay valid until SetupWindow has run,
// and db until Apply is done.
TDatenFeldTypDialog::TDatenFeldTypDialog(TDBManager* db, const TDBFieldInfo* initialField)
    : db_(db), initialField_(initialField)
{
}

void TDatenFeldTypDialog::SetupWindow()
{
    controls_.standardChecked = true;
    if (db_) {
        // The copy carries the field's serial, by which Apply finds the original again.
        for (int32_t i = 0; i < db_->FieldCount(); ++i)
            controls_.entries.push_back(Entry{db_->Field(i)->name, *db_->Field(i)});
        if (initialField_) {
            for (size_t i = 0; i < controls_.entries.size(); ++i) {
                // The comparison is by prefix and ignores case; the first hit in field order is
                // selected.
                if (StartsWithNoCase(controls_.entries[i].text, initialField_->name)) {
                    controls_.fieldSelection = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    // These first items reach no field, since previousSelection_ is still -1 and the first
    // SelectionUpdate therefore stores nothing.
    controls_.typeItem = 0;
    controls_.contentKindItem = 0;
    controls_.sqlTypeItem = 0;
}

void TDatenFeldTypDialog::SetActive()
{
    SelectionUpdate();
    if (changed_) changed_();
}

bool TDatenFeldTypDialog::KillActive()
{
    // Called for its storing half, which brings the controls' last edits into the entry. Leaving
    // the page is never refused.
    SelectionUpdate();
    return true;
}

int32_t TDatenFeldTypDialog::TypeShown() const
{
    const auto& choices = TypeChoices();
    if (controls_.typeItem < 0 || controls_.typeItem >= static_cast<int>(choices.size())) return -1;
    return choices[static_cast<size_t>(controls_.typeItem)].data;
}

// Storing comes before loading because the controls have room for one field only. When the
// selection has not changed, the same entry is stored and loaded again, so a refused name or a
// clamped number is replaced on the page by the value really kept.
void TDatenFeldTypDialog::SelectionUpdate()
{
    Controls& c = controls_;
    const int count = static_cast<int>(c.entries.size());
    if (c.fieldSelection >= count) c.fieldSelection = -1;
    const int a = c.fieldSelection;
    const bool database = db_ != nullptr;
    c.newEnabled = database;
    c.deleteEnabled = database && a >= 0;
    c.upEnabled = database && a > 0;
    c.downEnabled = database && a >= 0 && a < count - 1;
    c.editEnabled = a >= 0;
    // Load sets this text only for a link field, so it is cleared here to keep the previous
    // field's file from staying on show.
    c.linkDatabaseText.clear();

    // At -1 the controls belong to no entry and are not stored; CmNew and CmDelete set it on
    // purpose.
    if (previousSelection_ >= 0 && previousSelection_ < count) {
        Entry& entry = c.entries[static_cast<size_t>(previousSelection_)];
        Store(entry.field, entry.text);
    }
    if (a >= 0) Load(c.entries[static_cast<size_t>(a)].field);
    // Runs after Load, since it goes by the type item that Load has just set.
    EnableByType();
    previousSelection_ = a;
}

void TDatenFeldTypDialog::EnableByType()
{
    // Controls of a type edit nothing while no field is shown.
    const int32_t type = controls_.editEnabled ? TypeShown() : -1;
    controls_.contentKindEnabled = type == kTypeText;
    controls_.numberEnabled = type == kTypeNumber;
    controls_.lengthEnabled = type == kTypeText;
    controls_.linkEnabled = type == kTypeLink;
}

void TDatenFeldTypDialog::Store(TDBFieldInfo& field, std::string& text)
{
    const Controls& c = controls_;
    // The old name is kept for the caption test below, which runs after a possible rename. With
    // "Ort" renamed to "Stadt", a caption "ort" becomes "Stadt", while "Wohnort" stays.
    const std::string nameBefore = field.name;
    const std::string& typed = c.name;
    const std::string& title = Settings().applicationTitle;
    // A name that differs from the field's own only in case is not a duplicate, so "ort" can
    // become "Ort" through the next branch. A refused name does not end the method; the other
    // settings are still stored.
    if (!zlv::equalsNoCase(typed, field.name) && db_ && HasFieldName(typed)) {
        zlv::ui().messageBox("Der Feldname existiert bereits!", title, zlv::MessageIcon::Information,
                             zlv::MessageButtons::Ok, nullptr);
    } else if (typed != field.name) {
        // A name the engine could not take through its own exports either.
        if (!IsValidFieldName(typed)) {
            zlv::ui().messageBox(kInvalidFieldNameText, title, zlv::MessageIcon::Information,
                                 zlv::MessageButtons::Ok, nullptr);
        } else {
            field.name = typed;
            text = typed;
        }
    }

    TDataTypeInfo& t = field.typeInfo;
    // A code without an item in its list (no selection) stays as it is.
    if (c.typeItem >= 0) t.type = static_cast<int16_t>(TypeChoices()[static_cast<size_t>(c.typeItem)].data);
    if (c.contentKindItem >= 0) t.contentKind = ContentKindChoices()[static_cast<size_t>(c.contentKindItem)].data;
    if (c.sqlTypeItem >= 0)
        t.sqlType = static_cast<int16_t>(SqlTypeChoices()[static_cast<size_t>(c.sqlTypeItem)].data);

    // A caption that followed the name follows a rename.
    field.caption = zlv::equalsNoCase(c.caption, nameBefore) ? field.name : c.caption;

    t.decimals = IntegerFromText<int16_t>(c.decimals, std::numeric_limits<int16_t>::min());
    t.counterStart = NumberFromText(c.counterStart, 0);
    t.maxLength = IntegerFromText<int32_t>(c.maxLength, -1);
    t.minValue = NumberFromText(c.minimum, 6);
    t.maxValue = NumberFromText(c.maximum, 6);
    t.initialValue = c.initialValue;
    t.counting = c.counting;
    t.hasMin = c.hasMin;
    t.hasMax = c.hasMax;
    t.readOnly = c.readOnly;
    // The display field is kept only for a link type with a valid item and is otherwise emptied.
    // The link file is not written here, because CmLinkDatabase puts it straight into the entry.
    const bool linkItem = c.linkFieldItem >= 0 && c.linkFieldItem < static_cast<int>(c.linkFields.size());
    t.linkDisplayField = TypeShown() == kTypeLink && linkItem ? c.linkFields[static_cast<size_t>(c.linkFieldItem)]
                                                               : std::string();
}

void TDatenFeldTypDialog::Load(const TDBFieldInfo& field)
{
    Controls& c = controls_;
    const TDataTypeInfo& t = field.typeInfo;
    c.name = field.name;
    c.typeItem = FindChoice(TypeChoices(), t.type);
    c.contentKindItem = FindChoice(ContentKindChoices(), t.contentKind);
    c.sqlTypeItem = FindChoice(SqlTypeChoices(), t.sqlType);
    c.caption = field.caption;
    c.decimals = FormatNumber(t.decimals, 0, true);
    c.counterStart = FormatNumber(t.counterStart, 0, true);
    c.maxLength = FormatNumber(t.maxLength, 0, true);
    c.minimum = FormatNumber(t.minValue, 6, true);
    c.maximum = FormatNumber(t.maxValue, 6, true);
    c.initialValue = t.initialValue;
    c.counting = t.counting;
    c.hasMin = t.hasMin;
    c.hasMax = t.hasMax;
    c.readOnly = t.readOnly;
    c.linkFields.clear();
    c.linkFieldItem = -1;
    // TypeShown reads the type item set above. The list has to be filled before the search, as
    // filling resets the item and sorts the names.
    if (TypeShown() == kTypeLink) {
        FillLinkFieldList(t.linkDatabaseFile);
        c.linkFieldItem = FindPrefix(c.linkFields, t.linkDisplayField);
        c.linkDatabaseText = t.linkDatabaseFile;
    }
}

void TDatenFeldTypDialog::CbnSelChangeField() { SelectionUpdate(); }

// Only the enabling changes at once; the new type reaches the field at the next SelectionUpdate.
void TDatenFeldTypDialog::CbnSelChangeType() { EnableByType(); }

void TDatenFeldTypDialog::CmNew()
{
    if (!db_) return;
    // Stores the shown field first: its edits would be lost when previousSelection_ is reset, and
    // the name search has to see a rename just typed.
    SelectionUpdate();
    std::string name = "Neues Datenfeld";
    // The first free name is taken: "Neues Datenfeld", then "Neues Datenfeld1", "Neues Datenfeld2"
    // and so on.
    for (int n = 1; HasFieldName(name); ++n) name = FormatString("Neues Datenfeld%d", n);
    Entry entry{name, TDBFieldInfo()};
    entry.field.name = name;
    entry.field.caption = name;
    controls_.entries.push_back(std::move(entry));
    controls_.fieldSelection = static_cast<int>(controls_.entries.size()) - 1;
    // The new field's defaults must not be overwritten by the controls.
    previousSelection_ = -1;
    SelectionUpdate();
}

void TDatenFeldTypDialog::CmDelete()
{
    const int a = controls_.fieldSelection;
    if (!db_ || a < 0 || a >= static_cast<int>(controls_.entries.size())) return;
    if (zlv::ui().messageBox("Soll das Datenfeld wirklich gelöscht werden?"_cp1252, Settings().applicationTitle,
                             zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr)
        != zlv::MessageAnswer::Yes)
        return;
    // Only the serial is noted; the database keeps the field until Apply.
    deleted_.push_back(controls_.entries[static_cast<size_t>(a)].field.serial);
    controls_.entries.erase(controls_.entries.begin() + a);
    // The next entry moves into the same position and is selected. Of three entries, deleting
    // position 1 selects the former third, and deleting position 2 selects none.
    controls_.fieldSelection = a < static_cast<int>(controls_.entries.size()) ? a : -1;
    // The removed entry's edits are dropped.
    previousSelection_ = -1;
    SelectionUpdate();
}

void TDatenFeldTypDialog::CmMoveUp()
{
    const int a = controls_.fieldSelection;
    if (a <= 0 || a >= static_cast<int>(controls_.entries.size())) return;
    std::swap(controls_.entries[static_cast<size_t>(a)], controls_.entries[static_cast<size_t>(a - 1)]);
    // The controls still show the moved field, so both indexes go with it. If previousSelection_
    // stayed behind, the next store would write these edits into the neighbour.
    controls_.fieldSelection = previousSelection_ = a - 1;
    // SelectionUpdate is not run here, so the two buttons are set by hand. After a move up there
    // is always an entry below.
    controls_.upEnabled = db_ && a - 1 > 0;
    controls_.downEnabled = db_ != nullptr;
}

void TDatenFeldTypDialog::CmMoveDown()
{
    const int a = controls_.fieldSelection;
    const int count = static_cast<int>(controls_.entries.size());
    if (a < 0 || a >= count - 1) return;
    std::swap(controls_.entries[static_cast<size_t>(a)], controls_.entries[static_cast<size_t>(a + 1)]);
    controls_.fieldSelection = previousSelection_ = a + 1;
    controls_.upEnabled = db_ != nullptr;
    // With three entries, moving position 1 down gives position 2, the last one, and the button
    // goes off.
    controls_.downEnabled = db_ && a + 1 < count - 1;
}

std::string TDatenFeldTypDialog::LinkDatabaseStart() const
{
    const int a = controls_.fieldSelection;
    if (a < 0 || a >= static_cast<int>(controls_.entries.size())) return {};
    // Read from the working copy, because linkDatabaseText is filled only when a link field is
    // loaded or a file is chosen.
    return controls_.entries[static_cast<size_t>(a)].field.typeInfo.linkDatabaseFile;
}

void TDatenFeldTypDialog::CmLinkDatabase(const std::string& chosenFile)
{
    const int a = controls_.fieldSelection;
    if (a < 0 || a >= static_cast<int>(controls_.entries.size())) return;
    controls_.entries[static_cast<size_t>(a)].field.typeInfo.linkDatabaseFile = chosenFile;
    // Refilling drops the chosen display field, which belonged to the former file.
    FillLinkFieldList(chosenFile);
    controls_.linkDatabaseText = chosenFile;
}

// Searches the working entries, not the database, so names of new fields count and those of
// deleted ones are free at once.
bool TDatenFeldTypDialog::HasFieldName(const std::string& name) const
{
    return std::any_of(controls_.entries.begin(), controls_.entries.end(),
                       [&](const Entry& entry) { return zlv::equalsNoCase(entry.field.name, name); });
}

void TDatenFeldTypDialog::FillLinkFieldList(const std::string& file)
{
    controls_.linkFields.clear();
    controls_.linkFieldItem = -1;
    // A missing file leaves the list empty with no item selected.
    if (!FileExists(file)) return;
    controls_.linkFields = LinkFieldNames(file);
    // After sorting, a position in the list is no longer the field's index in the linked database.
    std::sort(controls_.linkFields.begin(), controls_.linkFields.end(),
              [](const std::string& a, const std::string& b) { return zlv::compareNoCase(a, b) < 0; });
}

bool TDatenFeldTypDialog::Apply()
{
    if (!db_) return true;
    TDBManager& db = *db_;
    constexpr const char* kDeleteError = "Error, could not delete datafield";
    for (int32_t serial : deleted_) {
        // The index is looked up for each serial, since every removal shifts the fields behind it.
        // If the SQL step fails, RemoveField is not called, the error is traced and the loop goes
        // on.
        const int32_t index = db.FindFieldIndexBySerial(serial);
        if (index < 0 || !db.SqlDeleteField(nullptr, *db.Field(index))
            || !db.RemoveField(static_cast<int16_t>(index)))
            Trace(kDeleteError);
    }
    // Removals have moved the value positions of the fields behind them.
    for (Entry& entry : controls_.entries)
        if (const TDBFieldInfo* field = db.FindFieldBySerial(entry.field.serial))
            entry.field.valuePosition = field->valuePosition;
    for (Entry& entry : controls_.entries) {
        // An entry whose serial the database does not know is a new field. One that the SQL step
        // refuses is skipped here and again in the last loop.
        if (db.FindFieldBySerial(entry.field.serial) || !db.SqlAddField(nullptr, entry.field)) continue;
        // The entry takes over the field as the database created it, so that the last loop can
        // find it by serial.
        entry.field = *db.AddFieldToRecords(entry.field, -1);
    }
    // The fields take the dialog's order and their edited settings; the
    // records' values stay where they are. A field whose removal failed
    // stays behind the listed ones.
    int32_t target = 0;
    for (const Entry& entry : controls_.entries) {
        const int32_t index = db.FindFieldIndexBySerial(entry.field.serial);
        if (index < 0) continue;   // its addition failed
        // Positions before target are already final. From A, B, C with the entries C, A, B, the
        // first pass moves C from 2 to 0, and the others are then in place. A skipped entry does
        // not advance target, so no gap arises.
        db.MoveField(index, target);
        TDBFieldInfo& field = *db.Field(target);
        // The whole field is assigned, value position included, which is why the positions were
        // refreshed above. If the SQL step fails, the field keeps its old settings at its new
        // place.
        if (db.SqlChangeField(nullptr, field, entry.field)) field = entry.field;
        ++target;
    }
    // Failed steps do not change the result, so the answer is true in every case.
    return true;
}

} // namespace korvax
