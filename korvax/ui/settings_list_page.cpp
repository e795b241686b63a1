/*
 * Keeps a list of named settings, the mirrored controls and the sheet's further pages in step.
 * Every change of the shown entry runs through LbnSelChange, which stores the typed description
 * under the list's default name, moves that name to the new selection, rebuilds the entry pages
 * and reports the change. New, copy and rename call it once to save what was typed, clear the
 * default name, alter the list and call it again for the result. While loadingList_ is set, the
 * saving step is left out.
 */
#include "korvax/ui/settings_list_page.h"

#include "korvax/base/system_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/frame.h"
#include "korvax/settings/base_config_class.h"
#include "korvax/settings/settings_file.h"
#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/property_sheet_rules.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <memory>

namespace korvax {

namespace {

// Numbered names run from 1 to this.
constexpr int kLastNumber = 32767;

// Strips spaces only, not tabs, and gives an empty string for text of nothing but spaces. For "
// ab " the first other character is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are taken.
std::string WithoutBlanksAtEnds(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The chooser used unless another is set. It starts with an empty path; opening requires an
// existing file, saving asks before one is overwritten.
bool ChooseFileWithDialog(std::string& path, bool open, const std::string& filter)
{
    path.clear();
    return FileOpenSaveDlg(nullptr, path, open, filter, nullptr, open ? kFileMustExist : kFileOverwritePrompt,
                           nullptr, nullptr);
}

} // namespace

TConfigureBaseConfigDialog::TConfigureBaseConfigDialog(PropertySheetRules& sheet, TDBManager& db,
                                                       TBaseConfigClass& list, int32_t ownerFilter)
    : sheet_(sheet), db_(db), list_(list), chooseFile_(&ChooseFileWithDialog)
{
    list_.OwnerFilter = ownerFilter;
}

std::string TConfigureBaseConfigDialog::Title() const
{
    return IsGermanSystem() ? "Verfügbare Einstellungen"_cp1252 : "Available Configurations";
}

void TConfigureBaseConfigDialog::Help() { ShowHelp(nullptr, TSystemInfo().programFolder + "dbhelp.chm", 40); }

// The flag must be set during the first fill: it makes FillList look for the list's default entry,
// and it stops LbnSelChange from storing the still empty description into that entry.
void TConfigureBaseConfigDialog::SetupWindow()
{
    loadingList_ = true;
    FillList();
    loadingList_ = false;
}

// A description is otherwise stored only when the selection is handled again, so the text typed
// last is saved here. Leaving the page is never refused.
bool TConfigureBaseConfigDialog::KillActive()
{
    const int32_t shown = list_.FindByName(list_.GetDefault());
    if (shown >= 0)
        list_.SetDescription(shown, controls_.description.c_str());
    return true;
}

bool TConfigureBaseConfigDialog::Apply()
{
    // Every change is in the database already.
    sheet_.CancelToClose();
    return true;
}

// Row 0 is selected unless the default name is found, ignoring case: with items "A" and "B" and
// the default "b" the selection becomes 1.
void TConfigureBaseConfigDialog::FillList()
{
    controls_.items.clear();
    for (int32_t i = 0; i < list_.Count(); ++i) {
        const char* name = list_.GetName(i);
        controls_.items.push_back(name ? name : "");
    }
    controls_.selection = controls_.items.empty() ? -1 : 0;
    if (loadingList_) {
        const std::string defaultName = list_.GetDefault();
        for (size_t i = 0; i < controls_.items.size(); ++i) {
            if (zlv::equalsNoCase(controls_.items[i], defaultName)) {
                controls_.selection = static_cast<int>(i);
                break;
            }
        }
    }
    // An empty list gets a first entry. CmNew selects it through LbnSelChange itself, so only the
    // other branch calls that.
    if (controls_.items.empty())
        CmNew();
    else
        LbnSelChange();
}

// Goes by name because rows and list positions can differ: a renamed entry moves to the last row
// but keeps its place in the list. Gives -1 for a row out of range.
int32_t TConfigureBaseConfigDialog::SelectedEntry() const
{
    if (controls_.selection < 0 || controls_.selection >= static_cast<int>(controls_.items.size()))
        return -1;
    return list_.FindByName(controls_.items[static_cast<size_t>(controls_.selection)].c_str());
}

// The order matters: the typed description belongs to the old default entry, so it is stored
// before the new entry's texts replace it and before the default moves on. Calling this with an
// unchanged selection is useful too, as it saves the description; it also resets controls_.name to
// the stored name and rebuilds the pages.
void TConfigureBaseConfigDialog::LbnSelChange()
{
    const bool selected = controls_.selection >= 0 && controls_.selection < static_cast<int>(controls_.items.size());
    const std::string selectedText = selected ? controls_.items[static_cast<size_t>(controls_.selection)] : "";

    // The description typed for the entry shown so far goes into it.
    const int32_t current = list_.FindByName(list_.GetDefault());
    if (current >= 0 && !loadingList_)
        list_.SetDescription(current, controls_.description.c_str());

    const int32_t index = list_.FindByName(selectedText.c_str());
    std::string entryName;
    if (index < 0) {
        controls_.description.clear();
        controls_.name.clear();
        list_.SetDefault("");
    } else {
        const char* description = list_.GetDescription(index);
        controls_.description = description ? description : "";
        const char* name = list_.GetName(index);
        entryName = name ? name : "";
        controls_.name = entryName;
        list_.SetDefault(entryName.c_str());
    }
    EnableButtons();

    // The entry pages are made anew for the entry now shown.
    while (sheet_.PageCount() > 1)
        sheet_.RemovePage(1);
    if (index >= 0) {
        // Pages are requested by rising number until none comes back: an entry with two pages is
        // asked for 0, 1 and 2. The sheet takes ownership of each.
        for (int32_t page = 0;; ++page) {
            TPropertyPage* made = list_.CreatePage(page, nullptr, &db_, entryName.c_str());
            if (!made)
                break;
            sheet_.AddPage(std::unique_ptr<SheetPage>(made));
        }
    }
    Changed();
}

// New and import have no flag because they need no selected entry.
void TConfigureBaseConfigDialog::EnableButtons()
{
    const bool selected = controls_.selection >= 0;
    controls_.copyEnabled = controls_.deleteEnabled = controls_.renameEnabled = controls_.exportEnabled = selected;
}

// Tries the bare base first unless numberAlways is set, then base1, base2 and so on. If "Copy of
// X" is taken, the result is "Copy of X1". Empty means that every number is used up, and the
// callers then give up.
std::string TConfigureBaseConfigDialog::FreeName(const std::string& base, bool numberAlways) const
{
    if (!numberAlways && list_.FindByName(base.c_str()) < 0)
        return base;
    for (int n = 1; n <= kLastNumber; ++n) {
        const std::string name = base + std::to_string(n);
        if (list_.FindByName(name.c_str()) < 0)
            return name;
    }
    return {};
}

// A typed name is used if it is still free. With the shown entry's own name left in the field it
// is taken, so a numbered one is made.
void TConfigureBaseConfigDialog::CmNew()
{
    std::string name = WithoutBlanksAtEnds(controls_.name);
    if (name.empty() || list_.FindByName(name.c_str()) >= 0) {
        name = FreeName(IsGermanSystem() ? "Neue Einstellung" : "New Configuration", true);
        if (name.empty())
            return;
    }
    // The name had to be read before this call, which overwrites controls_.name. The call saves
    // the old entry's description; clearing the default then keeps the second call from storing
    // one.
    LbnSelChange();
    list_.SetDefault("");
    list_.Add(name.c_str());
    controls_.items.push_back(name);
    controls_.selection = static_cast<int>(controls_.items.size()) - 1;
    LbnSelChange();
}

void TConfigureBaseConfigDialog::CmCopy()
{
    const int32_t source = SelectedEntry();
    if (source < 0)
        return;
    const char* sourceName = list_.GetName(source);
    const std::string name =
        FreeName(std::string(IsGermanSystem() ? "Kopie von " : "Copy of ") + (sourceName ? sourceName : ""), false);
    if (name.empty())
        return;
    // Stores the typed description in the source before the source is copied.
    LbnSelChange();
    list_.SetDefault("");
    list_.Copy(source, name.c_str());
    controls_.items.push_back(name);
    controls_.selection = static_cast<int>(controls_.items.size()) - 1;
    LbnSelChange();
}

void TConfigureBaseConfigDialog::CmDelete()
{
    const int32_t position = SelectedEntry();
    if (position < 0)
        return;
    const bool german = IsGermanSystem();
    const zlv::MessageAnswer answer = zlv::ui().messageBox(
        german ? "Soll dieser Eintrag wirklich gelöscht werden?"_cp1252
               : "Are you sure you want to delete the selected entry?",
        Settings().applicationTitle, zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr);
    if (answer != zlv::MessageAnswer::Yes)
        return;
    if (!list_.Delete(position))
        return;
    // The selection keeps its row, so the following entry moves up into it. Deleting the last of
    // three rows changes it from 2 to 1; deleting the only row gives -1, which empties the fields
    // and disables the buttons.
    const size_t removed = static_cast<size_t>(controls_.selection);
    controls_.items.erase(controls_.items.begin() + static_cast<std::ptrdiff_t>(removed));
    if (removed >= controls_.items.size())
        controls_.selection = static_cast<int>(controls_.items.size()) - 1;
    // The deleted entry's description goes with it.
    list_.SetDefault("");
    LbnSelChange();
}

void TConfigureBaseConfigDialog::CmRename()
{
    const int32_t position = SelectedEntry();
    if (position < 0)
        return;
    const bool german = IsGermanSystem();
    if (controls_.name.empty()) {
        Inform(german ? "Ungültige Zeichenkettenlänge!"_cp1252 : "Invalid character string length!");
        return;
    }
    // Taken as typed; the comparison ignores case, so renaming an entry to
    // its own name in other capitals is refused too.
    const std::string newName = controls_.name;
    if (list_.FindByName(newName.c_str()) >= 0) {
        Inform(german ? "Eine Einstellung mit diesem Namen existiert bereits!"
                      : "An configuration with this name exists already!");
        return;
    }
    // newName is a copy because this call puts the old name back into controls_.name.
    LbnSelChange();
    list_.SetDefault("");
    if (!list_.SetName(position, newName.c_str()))
        return;
    // The entry keeps its place in the list; the list box shows it last
    // until it is filled again.
    controls_.items.erase(controls_.items.begin() + controls_.selection);
    controls_.items.push_back(newName);
    controls_.selection = static_cast<int>(controls_.items.size()) - 1;
    LbnSelChange();
}

void TConfigureBaseConfigDialog::CmImport()
{
    std::string path;
    if (!chooseFile_ || !chooseFile_(path, true, list_.GetFileFilter()))
        return;
    // The list is replaced only by a whole, accepted file; anything else
    // leaves it as it was.
    const SettingsFileResult result = ImportSettingsFile(list_, path);
    if (result != SettingsFileResult::Done) {
        Inform(SettingsFileMessage(result, IsGermanSystem()));
        return;
    }
    // The controls still hold the description from before the import. Without the flag it would be
    // written into the imported default entry.
    loadingList_ = true;
    FillList();
    loadingList_ = false;
}

void TConfigureBaseConfigDialog::CmExport()
{
    // Brings the typed description into the list, so that the exported file contains it.
    LbnSelChange();
    std::string path;
    if (!chooseFile_ || !chooseFile_(path, false, list_.GetFileFilter()))
        return;
    // Written to a temporary file that then takes the name.
    const SettingsFileResult result = ExportSettingsFile(list_, path);
    if (result != SettingsFileResult::Done)
        Inform(SettingsFileMessage(result, IsGermanSystem()));
}

void TConfigureBaseConfigDialog::Inform(const char* text) const
{
    zlv::ui().messageBox(text, Settings().applicationTitle, zlv::MessageIcon::Information, zlv::MessageButtons::Ok,
                         nullptr);
}

// The callback is optional, so the page also works without a widget.
void TConfigureBaseConfigDialog::Changed()
{
    if (changed_)
        changed_();
}

} // namespace korvax
