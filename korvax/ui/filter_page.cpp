/*
 * Edits the database's filter list in place, with controls_ holding what the page shows. Positions
 * in names match the filters, and positions in lines match the conditions of the current filter,
 * so both sides must change together. StorePart is the centre: it writes the controls into the
 * condition being left and then loads the selected one. Code that switches filters, or adds or
 * removes conditions, first sets currentCondition_ to -1, which turns the writing half off.
 * SetActive has to run first, since it fills the field and name lists the other steps rely on.
 */
#include "korvax/ui/filter_page.h"

#include "korvax/base/system_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/views/filter_conditions.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <algorithm>

namespace korvax {

namespace {

// The length test keeps a shorter text from matching; an empty start matches any text.
bool StartsWithNoCase(const std::string& text, const std::string& start)
{
    return text.size() >= start.size() && zlv::equalsNoCase(std::string_view(text).substr(0, start.size()), start);
}

// The first name beginning with the text, as a combo box's select-by-text
// search; -1 for none.
int FindPrefix(const std::vector<std::string>& names, const std::string& start)
{
    // The first hit wins, even if a later name matches in full: with "Test1" before "Test",
    // searching for "Test" gives 0.
    for (size_t i = 0; i < names.size(); ++i)
        if (StartsWithNoCase(names[i], start)) return static_cast<int>(i);
    return -1;
}

// Turns a stored value into its position in the list; -1 means that the list has no such value.
int FindData(const std::vector<TFilterDialog::Choice>& choices, int32_t data)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].data == data) return static_cast<int>(i);
    return -1;
}

// Removes spaces but not tabs. For "  ab " first is 2 and the last non-blank is 3, so two
// characters are taken; a text of blanks gives an empty one.
std::string TrimBlanksBothEnds(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void Inform(const char* text)
{
    zlv::ui().messageBox(text, Settings().applicationTitle, zlv::MessageIcon::Information, zlv::MessageButtons::Ok,
                         nullptr);
}

} // namespace

// Position and stored value differ: "oder" is item 1 with value 2, "und" item 2 with value 1.
// StorePart therefore translates in both directions and never stores the position itself.
const std::vector<TFilterDialog::Choice>& TFilterDialog::ConnectiveChoices()
{
    // The list sorts its items.
    static const std::vector<Choice> choices = {{"", 0}, {"oder", 2}, {"und", 1}};
    return choices;
}

// Here the positions equal the stored values 0 to 5, yet StorePart translates them as well.
const std::vector<TFilterDialog::Choice>& TFilterDialog::OperatorChoices()
{
    static const std::vector<Choice> choices = {{"kleiner", 0},       {"kleiner gleich", 1},
                                                {"gleich", 2},        {"ungleich", 3},
                                                {zlv::cp1252<"größer">, 4}, {zlv::cp1252<"größer gleich">, 5}};
    return choices;
}

TFilterDialog::TFilterDialog(TDBManager& db, std::string initialFilterName)
    : db_(db), initialFilterName_(std::move(initialFilterName))
{
}

void TFilterDialog::Help() { ShowHelp(nullptr, TSystemInfo().programFolder + "dbhelp.chm", 30); }

void TFilterDialog::SetupWindow()
{
    controls_.openingItem = 0;
    controls_.closingItem = 0;
    controls_.connectiveItem = 0;
    controls_.operatorItem = 0;
}

// Null for any index outside the list, including the -1 that stands for no filter. The list keeps
// ownership; the pointer holds until that filter is erased, even if the list grows.
TDBFilterPartsItem* TFilterDialog::Filter(int index) const
{
    const auto& filters = FilterListOf(db_).filters;
    if (index < 0 || index >= static_cast<int>(filters.size())) return nullptr;
    return filters[static_cast<size_t>(index)].get();
}

// A field without a caption is shown by its name even when captions are wanted; an unknown index
// gives an empty text.
std::string TFilterDialog::ShownFieldName(int32_t fieldIndex) const
{
    const TDBFieldInfo* field = db_.Field(fieldIndex);
    if (!field) return {};
    return controls_.internalNames || field->caption.empty() ? field->name : field->caption;
}

// Each choice carries its field index as data, because after sorting its position no longer tells
// the field. The stable sort leaves fields with equal texts in database order.
void TFilterDialog::FillFieldBox()
{
    controls_.fields.clear();
    for (int32_t i = 0; i < db_.FieldCount(); ++i) controls_.fields.push_back(Choice{ShownFieldName(i), i});
    std::stable_sort(controls_.fields.begin(), controls_.fields.end(), [](const Choice& a, const Choice& b) {
        return zlv::compareNoCase(a.text, b.text) < 0;
    });
    controls_.fieldItem = controls_.fields.empty() ? -1 : 0;
}

// Gives an empty line when either index is out of range, so callers need not check first.
std::string TFilterDialog::Readable(int filter, int condition) const
{
    std::string line;
    if (TDBFilterPartsItem* item = Filter(filter);
        item && condition >= 0 && condition < static_cast<int>(item->conditions.size()))
        ConditionText(item->conditions[static_cast<size_t>(condition)], db_, line, false, !controls_.internalNames);
    return line;
}

void TFilterDialog::SetActive()
{
    Controls& c = controls_;
    // Comes before FillPartList, which ends in StorePart: that looks up the condition's field in
    // this list.
    FillFieldBox();
    const TDBFilterList& list = FilterListOf(db_);
    c.names.clear();
    for (const auto& filter : list.filters) c.names.push_back(filter->name);
    c.nameSelection = c.names.empty() ? -1 : 0;
    // The selection is decided by rising priority: the first filter, then the default one, then
    // the name given to the constructor. A name that is not found leaves the earlier choice.
    if (const int found = FindPrefix(c.names, list.defaultName); found >= 0) c.nameSelection = found;
    if (!initialFilterName_.empty())
        if (const int found = FindPrefix(c.names, initialFilterName_); found >= 0) c.nameSelection = found;
    c.nameText = c.nameSelection >= 0 ? c.names[static_cast<size_t>(c.nameSelection)] : std::string();
    FillPartList();
    // An empty list gets a first filter, so the page opens with something to edit. CmNewFilter
    // takes its name from nameText and fills the part list again itself.
    if (list.filters.empty()) {
        c.nameText = "Neuer Filter";
        CmNewFilter();
    }
    if (changed_) changed_();
}

// Shows the conditions of the selected filter. Clearing currentCondition_ makes the closing
// StorePart load without writing; otherwise the controls, still showing the old condition, would
// overwrite one of the new filter's.
void TFilterDialog::FillPartList()
{
    Controls& c = controls_;
    currentFilter_ = Filter(c.nameSelection) ? c.nameSelection : -1;
    currentCondition_ = -1;
    const bool filter = currentFilter_ >= 0;
    c.newPartEnabled = c.deletePartEnabled = c.renameEnabled = c.deleteFilterEnabled = filter;
    c.lines.clear();
    c.lineSelection = -1;
    if (filter) {
        const size_t count = Filter(currentFilter_)->conditions.size();
        for (size_t i = 0; i < count; ++i) c.lines.push_back(Readable(currentFilter_, static_cast<int>(i)));
        if (count > 0) c.lineSelection = 0;
    }
    StorePart();
}

// Works in two halves around currentCondition_. With currentCondition_ 0 and lineSelection 2, the
// controls are written into condition 0, then currentCondition_ becomes 2 and condition 2 is
// loaded into the controls. An index of -1 skips the half it belongs to.
void TFilterDialog::StorePart()
{
    Controls& c = controls_;
    TDBFilterPartsItem* filter = Filter(currentFilter_);
    if (!filter) return;
    auto& conditions = filter->conditions;
    if (currentCondition_ >= 0 && currentCondition_ < static_cast<int>(conditions.size())) {
        TDBFilterParts& part = conditions[static_cast<size_t>(currentCondition_)];
        // A stored value missing from the choices loads as item -1 and is left untouched here, so
        // it survives an edit of the other controls. The operator is treated the same way.
        if (c.connectiveItem >= 0) part.connective = static_cast<int16_t>(ConnectiveChoices()[static_cast<size_t>(c.connectiveItem)].data);
        part.openingText = c.openingItem == 1 ? "(" : "";
        const bool fieldChosen = c.fieldItem >= 0 && c.fieldItem < static_cast<int>(c.fields.size());
        const TDBFieldInfo* field = fieldChosen ? db_.Field(c.fields[static_cast<size_t>(c.fieldItem)].data) : nullptr;
        part.fieldName = field ? field->name : "???";
        if (c.operatorItem >= 0) part.op = static_cast<int16_t>(OperatorChoices()[static_cast<size_t>(c.operatorItem)].data);
        part.value = c.value.substr(0, kValueLimit);
        part.reserved = 0;
        part.closingText = c.closingItem == 1 ? ")" : "";
        // A condition without a value compares exactly.
        part.exact = part.value.empty() || c.exact ? 1 : 0;
        part.caseSensitive = c.caseSensitive ? 1 : 0;
        part.startsWith = c.startsWith ? 1 : 0;
        part.wildcard = c.wildcard ? 1 : 0;
        // Needs the part fully written first, since Readable builds the line from the stored
        // condition.
        if (listSync_ && currentCondition_ < static_cast<int>(c.lines.size()))
            c.lines[static_cast<size_t>(currentCondition_)] = Readable(currentFilter_, currentCondition_);
    }
    currentCondition_ = c.lineSelection;
    c.deletePartEnabled = currentCondition_ >= 0;
    if (currentCondition_ < 0 || currentCondition_ >= static_cast<int>(conditions.size())) return;
    // After an edit the controls are the source and stay as they are. Without a value, for
    // instance, the condition stores exact as 1 while an unticked c.exact remains unticked.
    if (skipReload_) {
        skipReload_ = false;
        return;
    }
    const TDBFilterParts& part = conditions[static_cast<size_t>(currentCondition_)];
    c.connectiveItem = FindData(ConnectiveChoices(), part.connective);
    c.openingItem = part.openingText.empty() ? 0 : 1;
    int32_t fieldIndex = -1;
    if (db_.FindField(part.fieldName, &fieldIndex)) {
        const std::string shown = ShownFieldName(fieldIndex);
        for (size_t i = 0; i < c.fields.size(); ++i) {
            // A prefix match is enough because the list is sorted: the text itself comes before
            // longer ones that begin with it.
            if (StartsWithNoCase(c.fields[i].text, shown)) {
                c.fieldItem = static_cast<int>(i);
                break;
            }
        }
    }
    c.operatorItem = FindData(OperatorChoices(), part.op);
    // EvPartChanged returns at once while settingValue_ is set, so a value being loaded is not
    // taken for an edit.
    if (c.value != part.value) {
        settingValue_ = true;
        c.value = part.value;
        settingValue_ = false;
    }
    c.closingItem = part.closingText.empty() ? 0 : 1;
    c.exact = part.exact != 0;
    c.caseSensitive = part.caseSensitive != 0;
    c.startsWith = part.startsWith != 0;
    c.wildcard = part.wildcard != 0;
    if (listSync_ && currentCondition_ < static_cast<int>(c.lines.size()))
        c.lines[static_cast<size_t>(currentCondition_)] = Readable(currentFilter_, currentCondition_);
    // The returns above do not get here, which is why EvPartSelChange and EvPartChanged reset
    // their flags themselves.
    listSync_ = true;
    skipReload_ = false;
}

// Tells the user the reason itself, so callers just return. Names are compared without case;
// includeSelected decides whether the selected filter's own name also counts as taken.
bool TFilterDialog::NameRefused(const std::string& name, bool includeSelected)
{
    if (name.empty()) {
        Inform("Ungültiger Titel"_cp1252);
        return true;
    }
    for (size_t i = 0; i < controls_.names.size(); ++i) {
        if (!includeSelected && static_cast<int>(i) == controls_.nameSelection) continue;
        if (zlv::equalsNoCase(controls_.names[i], name)) {
            Inform("Dieser Titel existiert bereits");
            return true;
        }
    }
    return false;
}

void TFilterDialog::CmNewFilter()
{
    Controls& c = controls_;
    // Cut before trimming, so that a blank left at the end by the cut goes too.
    const std::string name = TrimBlanksBothEnds(c.nameText.substr(0, kNameLimit));
    if (NameRefused(name, true)) return;
    c.names.push_back(name);
    auto filter = std::make_unique<TDBFilterPartsItem>();
    filter->name = name;
    // A new filter starts with one default condition, which gives FillPartList a line to select.
    filter->conditions.emplace_back();
    FilterListOf(db_).filters.push_back(std::move(filter));
    c.nameSelection = static_cast<int>(c.names.size()) - 1;
    c.nameText = name;
    currentFilter_ = currentCondition_ = -1;
    FillPartList();
}

// Changes the name in the filter and in the shown list together; the conditions and their lines do
// not depend on it.
void TFilterDialog::CmRenameFilter()
{
    Controls& c = controls_;
    TDBFilterPartsItem* filter = Filter(c.nameSelection);
    if (!filter) return;
    // The selected filter's own name counts as taken as well.
    const std::string name = TrimBlanksBothEnds(c.nameText.substr(0, kNameLimit));
    if (NameRefused(name, true)) return;
    filter->name = name;
    c.names[static_cast<size_t>(c.nameSelection)] = name;
}

void TFilterDialog::CmDeleteFilter()
{
    Controls& c = controls_;
    const int index = c.nameSelection;
    if (!Filter(index)) return;
    if (zlv::ui().messageBox("Soll dieser Eintrag wirklich gelöscht werden?"_cp1252, Settings().applicationTitle,
                             zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr)
        != zlv::MessageAnswer::Yes)
        return;
    auto& filters = FilterListOf(db_).filters;
    filters.erase(filters.begin() + index);
    c.names.erase(c.names.begin() + index);
    // Moves to the filter before the deleted one: deleting 2 selects 1, deleting 0 stays at 0, and
    // an emptied list gives -1, for which FillPartList disables the buttons.
    c.nameSelection = c.names.empty() ? -1 : std::max(0, index - 1);
    c.nameText = c.nameSelection >= 0 ? c.names[static_cast<size_t>(c.nameSelection)] : std::string();
    currentFilter_ = currentCondition_ = -1;
    FillPartList();
}

// The new condition takes over the field chosen in the controls and keeps its defaults otherwise.
void TFilterDialog::CmNewPart()
{
    Controls& c = controls_;
    TDBFilterPartsItem* filter = Filter(currentFilter_);
    if (!filter) return;
    TDBFilterParts part;
    const bool fieldChosen = c.fieldItem >= 0 && c.fieldItem < static_cast<int>(c.fields.size());
    const TDBFieldInfo* field = fieldChosen ? db_.Field(c.fields[static_cast<size_t>(c.fieldItem)].data) : nullptr;
    part.fieldName = field ? field->name : "???";
    filter->conditions.push_back(part);
    c.lines.emplace_back();
    c.lineSelection = static_cast<int>(c.lines.size()) - 1;
    // Nothing may be written back here: the controls still show the previous condition, whose
    // edits EvPartChanged has already stored. StorePart then loads the new one and fills its empty
    // line.
    currentCondition_ = -1;
    StorePart();
}

void TFilterDialog::CmDeletePart()
{
    Controls& c = controls_;
    TDBFilterPartsItem* filter = Filter(currentFilter_);
    const int n = c.lineSelection;
    if (!filter || n < 0 || n >= static_cast<int>(filter->conditions.size())) return;
    // Must precede StorePart. When condition 1 of three is deleted, the former condition 2 moves
    // to index 1, and a kept currentCondition_ of 1 would write the deleted condition's controls
    // over it.
    currentCondition_ = -1;
    filter->conditions.erase(filter->conditions.begin() + n);
    c.lines.erase(c.lines.begin() + n);
    c.lineSelection = c.lines.empty() ? -1 : std::max(0, n - 1);
    StorePart();
}

// Expects lineSelection to hold the new line already, while currentCondition_ still names the one
// being left.
void TFilterDialog::EvPartSelChange()
{
    // Neither the condition left nor the one chosen gets its line rewritten.
    listSync_ = false;
    StorePart();
    listSync_ = true;
}

void TFilterDialog::EvPartChanged()
{
    if (settingValue_) return;
    // Makes StorePart write the edit and its line but not reload the controls. It is cleared again
    // afterwards because StorePart can return before it reaches the flag.
    skipReload_ = true;
    StorePart();
    skipReload_ = false;
}

// The field list must be rebuilt first, as conditions are matched against its shown texts. That
// resets fieldItem to 0, but FillPartList reloads without storing, so the reset never reaches a
// condition; the selection returns to the first line.
void TFilterDialog::CmInternalNames()
{
    FillFieldBox();
    FillPartList();
}

} // namespace korvax
