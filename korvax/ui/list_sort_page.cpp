/*
 * Edits one named setting of list columns or sort keys as two lists: the fields still available,
 * and the chosen ones, which carry a working copy of their options. SetupWindow creates a missing
 * setting, SetActive loads the setting into controls_, the handlers change the lists and the
 * selected item's copy, and KillActive writes the copies back. The handlers read their input from
 * controls_, so it has to be filled in before they are called. UpdateControls derives button
 * states and option values from the two selections, and viewPage_ decides which options apply.
 */
#include "korvax/ui/list_sort_page.h"

#include "korvax/core/db_manager.h"
#include "korvax/ui/dialog_strings.h"
#include "platform/text.h"

#include <algorithm>
#include <limits>

namespace korvax {

// alignmentItem is a position in this list, while a column stores the data value, and the two
// differ: position 3, Rechts, stores 1. The list is built at the first call and lives on, so the
// returned reference stays valid.
const std::vector<TListSortAndDisplayDialog::AlignmentChoice>& TListSortAndDisplayDialog::AlignmentChoices()
{
    static const std::vector<AlignmentChoice> choices = {
        {"Standard", kAlignmentByType}, {"Links", 0}, {"Zentriert", 2}, {"Rechts", 1}};
    return choices;
}

TListSortAndDisplayDialog::TListSortAndDisplayDialog(TDBManager& db, const std::string& settingName, bool viewPage)
    // Settings are made and found under the name without trailing blanks.
    : db_(db), settingName_(WithoutTrailingBlanks(settingName.c_str())), viewPage_(viewPage)
{
}

std::string TListSortAndDisplayDialog::Title() const { return viewPage_ ? "Listenansicht" : "Sortierung"; }

// Searches by name and kind at each call, so a rename or deletion shows up as null at the next
// use. Callers have to test the result.
TListAndSortDisplayFieldInfoData* TListSortAndDisplayDialog::Setting()
{
    return ListAndSortSettingsOf(db_).Setting(settingName_.c_str(), Kind());
}

bool TListSortAndDisplayDialog::Eligible(const TDBFieldInfo& field) const
{
    // Hidden fields and running totals are out on both pages. A running number can be shown as a
    // column but can't be a sort key.
    const TDataTypeInfo& t = field.typeInfo;
    return !t.hidden && !t.runningTotal && (viewPage_ || !t.runningNumber);
}

// A name without a field in the database gets no caption here. On a view page both flags are
// ignored and keep the defaults of the column type.
TListSortAndDisplayFieldInfo TListSortAndDisplayDialog::NewColumn(const std::string& fieldName, bool ascending,
                                                                  bool stringSort) const
{
    TListSortAndDisplayFieldInfo column;
    column.fieldName = fieldName;
    if (const TDBFieldInfo* field = db_.FindField(fieldName))
        column.caption = field->caption.empty() ? field->name : field->caption;
    if (!viewPage_) {
        column.ascending = ascending ? 1 : 0;
        column.stringSort = stringSort ? 1 : 0;
    }
    return column;
}

void TListSortAndDisplayDialog::SetupWindow()
{
    TListAndSortDisplayFieldInfoMananger& settings = ListAndSortSettingsOf(db_);
    // A created setting starts with all eligible fields in database order, so the right list
    // starts full and the left one empty. With an empty name nothing is created.
    if (!Setting() && !settingName_.empty()) {
        TListAndSortDisplayFieldInfoData setting;
        setting.name = settingName_;
        setting.kind = Kind();
        for (int32_t i = 0; i < db_.FieldCount(); ++i) {
            const TDBFieldInfo& field = *db_.Field(i);
            if (!Eligible(field)) continue;
            TListSortAndDisplayFieldInfo column;
            column.fieldName = field.name;
            column.caption = field.caption.empty() ? field.name : field.caption;
            setting.columns.push_back(std::move(column));
        }
        // The setting joins the database's settings here, before the user has edited anything;
        // KillActive later replaces its columns.
        settings.settings.push_back(std::move(setting));
    }
    if (viewPage_) {
        controls_.alignmentItem = 0;
    } else {
        // Starting values for the first key added. Once a key is selected, UpdateControls loads
        // that key's two flags over the first two.
        controls_.ascending = true;
        controls_.punctuation = false;
        controls_.ignoreCategories = false;
        controls_.notify = false;
    }
}

void TListSortAndDisplayDialog::SetActive()
{
    Controls& c = controls_;
    c.available.clear();
    c.availableSelection = -1;
    c.active.clear();
    c.activeSelection = -1;
    for (int32_t i = 0; i < db_.FieldCount(); ++i)
        if (Eligible(*db_.Field(i))) c.available.push_back(db_.Field(i)->name);
    if (const TListAndSortDisplayFieldInfoData* setting = Setting()) {
        for (const TListSortAndDisplayFieldInfo& column : setting->columns) {
            c.active.push_back(ActiveItem{column.fieldName, column});
            // Names match without regard to case. A column whose field is gone from the database
            // finds no match but stays in the active list, so KillActive writes it back.
            const auto match = std::find_if(c.available.begin(), c.available.end(), [&](const std::string& name) {
                return zlv::equalsNoCase(name, column.fieldName);
            });
            if (match != c.available.end()) c.available.erase(match);
        }
        if (!c.active.empty()) c.activeSelection = 0;
        if (!viewPage_) {
            c.ignoreCategories = setting->ignoreCategoriesFlag != 0;
            c.notify = setting->notifyAfterSortFlag != 0;
        }
    }
    UpdateControls();
    if (changed_) changed_();
}

bool TListSortAndDisplayDialog::KillActive()
{
    // A setting renamed or deleted meanwhile gets nothing.
    if (TListAndSortDisplayFieldInfoData* setting = Setting()) {
        // The list order becomes the stored order. Column options come from the working copies,
        // which the handlers keep current; the two flags of the whole setting come straight from
        // the controls.
        setting->columns.clear();
        for (const ActiveItem& item : controls_.active) setting->columns.push_back(item.copy);
        if (!viewPage_) {
            setting->ignoreCategoriesFlag = controls_.ignoreCategories ? 1 : 0;
            setting->notifyAfterSortFlag = controls_.notify ? 1 : 0;
        }
    }
    return true;
}

// Null for no selection or an index outside the list. The pointer must not be used after active
// has gained or lost an item.
TListSortAndDisplayDialog::ActiveItem* TListSortAndDisplayDialog::Selected()
{
    const int s = controls_.activeSelection;
    if (s < 0 || s >= static_cast<int>(controls_.active.size())) return nullptr;
    return &controls_.active[static_cast<size_t>(s)];
}

// The index must be valid. Taking index 2 of three fields leaves two and selects min(2, 1) = 1;
// taking the last remaining field gives min(0, -1) = -1, no selection.
void TListSortAndDisplayDialog::MoveToActive(int index, TListSortAndDisplayFieldInfo copy)
{
    Controls& c = controls_;
    const std::string text = c.available[static_cast<size_t>(index)];
    c.available.erase(c.available.begin() + index);
    // The source selects the item that took the place, or the one before.
    c.availableSelection = std::min(index, static_cast<int>(c.available.size()) - 1);
    // Inserts right behind the selected item, or at the end without one: with selection 0 the new
    // item gets index 1 and becomes the selection.
    const int at = c.activeSelection >= 0 ? c.activeSelection + 1 : static_cast<int>(c.active.size());
    c.active.insert(c.active.begin() + at, ActiveItem{text, std::move(copy)});
    c.activeSelection = at;
}

// Mirror of MoveToActive, but the working copy is dropped with the item. Adding the field again
// starts from NewColumn, without its earlier options.
void TListSortAndDisplayDialog::MoveToAvailable(int index)
{
    Controls& c = controls_;
    const std::string text = c.active[static_cast<size_t>(index)].text;
    c.active.erase(c.active.begin() + index);
    c.activeSelection = std::min(index, static_cast<int>(c.active.size()) - 1);
    const int at = c.availableSelection >= 0 ? c.availableSelection + 1 : static_cast<int>(c.available.size());
    c.available.insert(c.available.begin() + at, text);
    c.availableSelection = at;
}

void TListSortAndDisplayDialog::CmAddField()
{
    const int index = controls_.availableSelection;
    // A new sort key takes the flags now in the controls. These were loaded from the selected key,
    // so a key added behind a descending one is descending too, unless the box was changed.
    if (index >= 0 && index < static_cast<int>(controls_.available.size()))
        MoveToActive(index, NewColumn(controls_.available[static_cast<size_t>(index)], controls_.ascending,
                                      controls_.punctuation));
    UpdateControls();
}

// MoveToActive selects what it inserted, so the next field lands behind it and the order holds: X
// selected, with A and B available, gives X, A, B. Sort keys added this way are ascending whatever
// the check box says.
void TListSortAndDisplayDialog::CmAddAll()
{
    while (!controls_.available.empty()) MoveToActive(0, NewColumn(controls_.available.front(), true, false));
    UpdateControls();
}

void TListSortAndDisplayDialog::CmRemoveField()
{
    if (Selected()) MoveToAvailable(controls_.activeSelection);
    UpdateControls();
}

void TListSortAndDisplayDialog::CmRemoveAll()
{
    while (!controls_.active.empty()) MoveToAvailable(0);
    UpdateControls();
}

// Swaps whole items, so the working copies travel with their names, and the selection follows the
// moved item.
void TListSortAndDisplayDialog::CmMoveUp()
{
    const int s = controls_.activeSelection;
    if (Selected() && s > 0) {
        std::swap(controls_.active[static_cast<size_t>(s)], controls_.active[static_cast<size_t>(s - 1)]);
        controls_.activeSelection = s - 1;
    }
    UpdateControls();
}

void TListSortAndDisplayDialog::CmMoveDown()
{
    const int s = controls_.activeSelection;
    if (Selected() && s + 1 < static_cast<int>(controls_.active.size())) {
        std::swap(controls_.active[static_cast<size_t>(s)], controls_.active[static_cast<size_t>(s + 1)]);
        controls_.activeSelection = s + 1;
    }
    UpdateControls();
}

void TListSortAndDisplayDialog::CmAscending()
{
    if (ActiveItem* item = Selected(); item && !viewPage_) item->copy.ascending = controls_.ascending ? 1 : 0;
}

void TListSortAndDisplayDialog::CmPunctuation()
{
    if (ActiveItem* item = Selected(); item && !viewPage_) item->copy.stringSort = controls_.punctuation ? 1 : 0;
}

void TListSortAndDisplayDialog::EvListSelChange() { UpdateControls(); }

void TListSortAndDisplayDialog::EvCaptionChange()
{
    if (ActiveItem* item = Selected(); item && viewPage_ && !updating_) item->copy.caption = controls_.caption;
}

void TListSortAndDisplayDialog::EvWidthChange()
{
    ActiveItem* item = Selected();
    if (!item || !viewPage_ || updating_) return;
    // Clamped before the cast, because converting a value outside the int32_t range is undefined:
    // 3000000000 is stored as 2147483647.
    const long double width = NumberFromText(controls_.width, 0);
    item->copy.width = static_cast<int32_t>(std::clamp<long double>(width, std::numeric_limits<int32_t>::min(),
                                                                     std::numeric_limits<int32_t>::max()));
}

void TListSortAndDisplayDialog::EvAlignmentChange()
{
    ActiveItem* item = Selected();
    const int choice = controls_.alignmentItem;
    // Position -1 stands for an alignment that isn't in the list; ignoring it leaves the column's
    // own value alone.
    if (!item || !viewPage_ || choice < 0 || choice >= static_cast<int>(AlignmentChoices().size())) return;
    item->copy.alignment = AlignmentChoices()[static_cast<size_t>(choice)].data;
}

void TListSortAndDisplayDialog::CmReadOnly()
{
    if (ActiveItem* item = Selected(); item && viewPage_) item->copy.readOnly = controls_.readOnly ? 1 : 0;
}

void TListSortAndDisplayDialog::UpdateControls()
{
    Controls& c = controls_;
    const int s = c.activeSelection;
    const int count = static_cast<int>(c.active.size());
    const bool availableChosen =
        c.availableSelection >= 0 && c.availableSelection < static_cast<int>(c.available.size());
    c.allEnabled = c.addEnabled = availableChosen;
    c.clearEnabled = count > 0;
    c.removeEnabled = s >= 0;
    // With three items, index 0 can only go down, index 2 only up, and index 1 both ways.
    c.upEnabled = s > 0;
    c.downEnabled = s >= 0 && s < count - 1;
    c.optionsEnabled = s >= 0;
    const ActiveItem* item = Selected();
    if (viewPage_) {
        // The edits are written here, not by the user: their handlers keep still.
        updating_ = true;
        c.caption.clear();
        c.width.clear();
        c.readOnly = false;
        if (item) {
            const auto& choices = AlignmentChoices();
            const auto match = std::find_if(choices.begin(), choices.end(), [&](const AlignmentChoice& choice) {
                return choice.data == item->copy.alignment;
            });
            c.alignmentItem = match == choices.end() ? -1 : static_cast<int>(match - choices.begin());
            c.caption = item->copy.caption;
            c.width = FormatNumber(item->copy.width, 0, true);
            c.readOnly = item->copy.readOnly != 0;
        }
        updating_ = false;
    } else if (item) {
        // With no key selected the boxes keep their last state, which CmAddField then uses for the
        // next key.
        c.punctuation = item->copy.stringSort != 0;
        c.ascending = item->copy.ascending != 0;
    }
}

} // namespace korvax
