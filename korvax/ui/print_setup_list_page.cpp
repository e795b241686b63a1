/*
 * Runs the list of stored print set-ups as a cycle around EvSelectionChange, which stores the
 * edited description under CurrentName(), loads the selected entry, makes it the default and
 * rebuilds the pages behind this one. CmNew, CmCopy, CmRename and CmImport go through it twice:
 * once to save the pending description, then, with CurrentName() cleared and the list changed, to
 * show the new selection. Controls.names and db_.blocks.printSetups must change together. Their
 * order can differ after a rename, so rows are matched to set-ups by name and not by index.
 */
#include "korvax/ui/print_setup_list_page.h"

#include <memory>

#include "korvax/base/system_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/print/print_setup_file.h"
#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/output_fields_page.h"
#include "korvax/ui/page_setup_page.h"
#include "korvax/ui/property_sheet.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

const char* Text(const char* german, const char* english)
{
    return IsGermanSystem() ? german : english;
}

std::string FileFilter()
{
    return Text("Druck-Einstellung (*.prn)|*.prn|", "Print-Configuration (*.prn)|*.prn|");
}

} // namespace

std::string& TConfigurePrintoutDialog::CurrentName()
{
    static std::string name;
    return name;
}

TConfigurePrintoutDialog::TConfigurePrintoutDialog(PropertySheetRules& sheet, TDBManager& db) : sheet_(sheet), db_(db)
{
    // A name left by an earlier sheet (maybe of another database) must not
    // receive this page's first, empty description.
    CurrentName().clear();
}

std::string TConfigurePrintoutDialog::Title() const
{
    return Text("Verfügbare Einstellungen"_cp1252, "Available Configurations");
}

void TConfigurePrintoutDialog::Message(const char* german, const char* english) const
{
    zlv::ui().messageBox(Text(german, english), Settings().applicationTitle, zlv::MessageIcon::Information,
                         zlv::MessageButtons::Ok, nullptr);
}

void TConfigurePrintoutDialog::SetupWindow()
{
    Controls& c = controls_;
    c.names.clear();
    for (const TPrintData& setup : db_.blocks.printSetups)
        c.names.push_back(setup.Name);
    c.selection = c.names.empty() ? -1 : 0;
    // The list box's own search: the first entry that begins with the name.
    const std::string& wanted = db_.blocks.defaultPrintSetup;
    // Only the beginning has to match, ignoring case: the default "Liste" also picks "Liste 2" if
    // that comes first. An empty default matches row 0.
    for (size_t i = 0; i < c.names.size(); ++i)
        if (zlv::equalsNoCase(c.names[i].substr(0, wanted.size()), wanted)) {
            c.selection = static_cast<int>(i);
            break;
        }
    if (c.names.empty())
        CmNew();
    else
        EvSelectionChange();
}

// Writes the edit's text to the entry named by CurrentName(), not to the selected row: when the
// selection changes, the row is already the new one while the text still belongs to the old. If no
// entry has that name, nothing is stored; leaving the page is never refused.
bool TConfigurePrintoutDialog::KillActive()
{
    std::vector<TPrintData>& setups = db_.blocks.printSetups;
    if (const int32_t at = FindPrintSetup(setups, CurrentName()); at >= 0)
        setups[static_cast<size_t>(at)].Description = controls_.description;
    return true;
}

bool TConfigurePrintoutDialog::Apply()
{
    sheet_.CancelToClose();
    return true;
}

void TConfigurePrintoutDialog::Help()
{
    ShowHelp(nullptr, TSystemInfo().programFolder + "dbhelp.chm", kHelpContext);
}

void TConfigurePrintoutDialog::EvSelectionChange()
{
    Controls& c = controls_;
    std::vector<TPrintData>& setups = db_.blocks.printSetups;
    // Must come before the controls are overwritten below, or the typed description would be lost.
    KillActive();
    bool found = false;
    if (c.selection < 0 || c.selection >= static_cast<int>(c.names.size())) {
        c.selection = -1;
        c.name.clear();
        c.description.clear();
        CurrentName().clear();
    } else if (const int32_t at = FindPrintSetup(setups, c.names[static_cast<size_t>(c.selection)]); at >= 0) {
        const TPrintData& setup = setups[static_cast<size_t>(at)];
        c.description = setup.Description;
        c.name = setup.Name;
        CurrentName() = setup.Name;
        found = true;
    }
    db_.blocks.defaultPrintSetup = CurrentName();
    c.selectedEnabled = c.selection >= 0;

    // Page 0 is this page, so the loop stops there; the pages behind it are bound to the previous
    // name and cannot be reused.
    while (sheet_.PageCount() > 1)
        sheet_.RemovePage(sheet_.PageCount() - 1);
    if (found) {
        const std::string name = CurrentName();
        sheet_.AddPage(std::make_unique<TTablePrintDialog>(db_, name, nullptr));
        TDBManager* db = &db_;
        // Looks the set-up up again at each call instead of keeping a pointer: adding or erasing
        // entries can move the vector's elements, and a name no longer in the list gives null.
        sheet_.AddPage(std::make_unique<TDruckDialog>(&sheet_, [db, name]() -> TPrintData* {
            const int32_t at = FindPrintSetup(db->blocks.printSetups, name);
            return at >= 0 ? &db->blocks.printSetups[static_cast<size_t>(at)] : nullptr;
        }));
    }
    // Empty during the first SetupWindow, which the sheet calls before it creates the widget.
    if (changed_)
        changed_();
}

void TConfigurePrintoutDialog::AppendAndSelect(const std::string& name)
{
    controls_.names.push_back(name);
    controls_.selection = static_cast<int>(controls_.names.size()) - 1;
    EvSelectionChange();
}

void TConfigurePrintoutDialog::CmNew()
{
    std::vector<TPrintData>& setups = db_.blocks.printSetups;
    TPrintData setup;
    // The name is settled before EvSelectionChange, which refills the name edit from the selected
    // entry. A typed name is used only if it is free; otherwise numbers are tried from 1, so with
    // "New Configuration1" taken the result is "New Configuration2".
    const std::string typed = controls_.name;
    if (!typed.empty() && FindPrintSetup(setups, typed) < 0) {
        setup.Name = typed;
    } else {
        const char* base = Text("Neue Einstellung", "New Configuration");
        for (int n = 1; n <= 32767; ++n) {
            setup.Name = FormatString("%s%d", base, n);
            if (FindPrintSetup(setups, setup.Name) < 0)
                break;
        }
    }
    EvSelectionChange();
    // From here the description edit belongs to no entry, so the second EvSelectionChange doesn't
    // write it back to the previous one.
    CurrentName().clear();
    setups.push_back(setup);
    AppendAndSelect(setup.Name);
}

int32_t TConfigurePrintoutDialog::SelectedSetup() const
{
    const Controls& c = controls_;
    if (c.selection < 0 || static_cast<size_t>(c.selection) >= c.names.size())
        return -1;
    return FindPrintSetup(db_.blocks.printSetups, c.names[static_cast<size_t>(c.selection)]);
}

void TConfigurePrintoutDialog::CmCopy()
{
    std::vector<TPrintData>& setups = db_.blocks.printSetups;
    const int32_t at = SelectedSetup();
    if (at < 0)
        return;
    EvSelectionChange();   // keeps the description being edited
    TPrintData copy = setups[static_cast<size_t>(at)];
    copy.Name = Text("Kopie von ", "Copy of ") + copy.Name;
    CurrentName().clear();
    setups.push_back(copy);
    AppendAndSelect(copy.Name);
}

void TConfigurePrintoutDialog::CmDelete()
{
    Controls& c = controls_;
    std::vector<TPrintData>& setups = db_.blocks.printSetups;
    const int32_t at = SelectedSetup();
    if (at < 0)
        return;
    if (zlv::ui().messageBox(Text("Soll dieser Eintrag wirklich gelöscht werden?"_cp1252,
                                  "Are you sure you want to delete the selected entry?"),
                             Settings().applicationTitle, zlv::MessageIcon::Question, zlv::MessageButtons::YesNo,
                             nullptr) != zlv::MessageAnswer::Yes)
        return;
    // The pages of the set-up go before the set-up does.
    while (sheet_.PageCount() > 1)
        sheet_.RemovePage(sheet_.PageCount() - 1);
    const int place = c.selection;
    c.names.erase(c.names.begin() + place);
    setups.erase(setups.begin() + at);
    CurrentName().clear();
    // Selects the entry that moved into the gap, or else the last one: deleting row 2 of rows 0 to
    // 2 gives min(2, 1) = 1, deleting the only row gives min(0, -1) = -1, no selection.
    c.selection = std::min(place, static_cast<int>(c.names.size()) - 1);
    EvSelectionChange();
}

void TConfigurePrintoutDialog::CmRename()
{
    Controls& c = controls_;
    std::vector<TPrintData>& setups = db_.blocks.printSetups;
    if (c.selection < 0)
        return;
    const std::string selected = c.names[static_cast<size_t>(c.selection)];
    const int32_t at = FindPrintSetup(setups, selected);
    if (at < 0)
        return;
    // Copied now, because EvSelectionChange below puts the stored name back into the edit.
    const std::string wanted = c.name;
    if (wanted.empty()) {
        Message("Ungültige Zeichenkettenlänge!"_cp1252, "Invalid character string length!");
        return;
    }
    const int32_t bearer = FindPrintSetup(setups, wanted);
    if (bearer == at)
        return;   // the set-up's own name, maybe in other letters
    if (bearer >= 0) {
        Message("Eine Einstellung mit diesem Namen existiert bereits!",
                "An configuration with this name exists already!");
        return;
    }
    EvSelectionChange();
    CurrentName().clear();
    setups[static_cast<size_t>(at)].Name = wanted;
    // The set-up keeps its place in the database while its row goes to the end: renaming A to D in
    // A, B, C stores D, B, C but lists B, C, D.
    c.names.erase(c.names.begin() + c.selection);
    AppendAndSelect(wanted);
}

void TConfigurePrintoutDialog::CmExport(QWidget* owner, const std::string* given)
{
    // Stores the pending description first, so that the file includes it.
    EvSelectionChange();
    std::string path = given ? *given : std::string();
    if (!given && !FileOpenSaveDlg(owner, path, false, FileFilter(), "prn", kFileOverwritePrompt, nullptr, nullptr))
        return;
    if (WritePrintSetupFile(zlv::fileSystemName(path), db_.blocks.printSetups) != PrintSetupFileResult::Done)
        Message("Fehler beim Schreiben!", "Error writing file!");
}

void TConfigurePrintoutDialog::CmImport(QWidget* owner, const std::string* given)
{
    std::string path = given ? *given : std::string();
    if (!given && !FileOpenSaveDlg(owner, path, true, FileFilter(), "prn", kFileMustExist, nullptr, nullptr))
        return;
    // Read into a list of its own, so a failed read leaves the database's set-ups untouched.
    std::vector<TPrintData> records;
    const PrintSetupFileResult result =
        ReadPrintSetupFile(zlv::fileSystemName(path), TPrintData::PrintTypeTable, records);
    if (result != PrintSetupFileResult::Done) {
        const bool german = IsGermanSystem();
        zlv::ui().messageBox(PrintSetupFileMessage(result, german), Settings().applicationTitle,
                             zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
        return;
    }
    EvSelectionChange();
    // Otherwise the last EvSelectionChange would write the old description over what the merge
    // leaves under that name.
    CurrentName().clear();
    const std::vector<std::string> appended = MergePrintSetups(db_.blocks.printSetups, records);
    // Only names the merge returns get a row; the last one ends up selected, and with none the
    // selection stays.
    for (const std::string& name : appended) {
        controls_.names.push_back(name);
        controls_.selection = static_cast<int>(controls_.names.size()) - 1;
    }
    EvSelectionChange();
}

int RunPrintSetupSheet(TDBManager& db)
{
    const ParentWindowScope owner(nullptr);
    TExPropertySheet sheet(nullptr, "Druckeinstellungen: Tabellarischer Ausdruck", true);
    // The page holds a reference to the rules that own it. Its SetupWindow runs only once Execute
    // starts the sheet.
    sheet.Rules().AddPage(std::make_unique<TConfigurePrintoutDialog>(sheet.Rules(), db));
    return sheet.Execute();
}

} // namespace korvax
