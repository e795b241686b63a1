/*
 * Edits single settings entries through property pages that work on a copy of the entry's values.
 * SetActive loads the entry into the page's controls and calls Changed; the commands then alter
 * only that copy, and KillActive writes it back, so an edit is lost if a page goes without
 * KillActive. The file export page differs: it has no such copy, and CmEdit changes the entry
 * directly by way of a temporary file. A factory picks the page from the entry's type and the page
 * number. The pages hold references, so the entry and the database must outlive them.
 */
#include "korvax/ui/settings_entry_pages.h"

#include "korvax/base/file_ex.h"
#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/system_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/exchange_operations.h"
#include "korvax/exchange/merge_entries.h"
#include "korvax/korvax.h"
#include "korvax/settings/hooks.h"
#include "korvax/settings/settings_pages.h"
#include "korvax/ui/calc_page.h"
#include "korvax/ui/common_dialogs.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace korvax {

namespace {

// The name is appended without a separator, so programFolder has to end with one.
void ShowPageHelp(int context) { ShowHelp(nullptr, TSystemInfo().programFolder + "dbhelp.chm", context); }

void SortLikeListBox(std::vector<std::string>& items)
{
    // Case is ignored, and names that differ only in case keep the order they came in.
    std::stable_sort(items.begin(), items.end(),
                     [](const std::string& a, const std::string& b) { return zlv::compareNoCase(a, b) < 0; });
}

// Moves the selected item of one list behind the other's selected item (at
// the end without one); the source selects the item that took its place, or
// its new last item.
void MoveSelected(std::vector<std::string>& source, int& sourceSelection, std::vector<std::string>& target,
                  int& targetSelection)
{
    // A selection of -1 or past the end moves nothing and leaves both lists as they are.
    if (sourceSelection < 0 || sourceSelection >= static_cast<int>(source.size()))
        return;
    // A copy is needed here, since the erase below would invalidate a reference into the list.
    const std::string text = source[static_cast<size_t>(sourceSelection)];
    source.erase(source.begin() + sourceSelection);
    // With three items and item 2 moved, two remain and the selection falls back to 1; moving the
    // sole item gives -1.
    if (sourceSelection >= static_cast<int>(source.size()))
        sourceSelection = static_cast<int>(source.size()) - 1;
    // With item 1 of 4 selected the text goes in at 2; without a selection it goes in at 4, the
    // end.
    const int at = targetSelection >= 0 && targetSelection < static_cast<int>(target.size()) ? targetSelection + 1
                                                                                           : static_cast<int>(target.size());
    target.insert(target.begin() + at, text);
    // Selecting the new item makes repeated moves line up in the order they were made, each behind
    // the one before.
    targetSelection = at;
}

} // namespace

// ---- data fields

TDBFieldMapPage::TDBFieldMapPage(TDBManager& db, TUSStrings& fields) : db_(db), fields_(fields) {}

std::vector<std::string> TDBFieldMapPage::OfferedFields() const
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < db_.FieldCount(); ++i) {
        const TDBFieldInfo* field = db_.Field(i);
        // A null field is skipped, so the result can hold fewer names than FieldCount.
        if (field && !field->typeInfo.hidden && !field->typeInfo.runningNumber && !field->typeInfo.runningTotal)
            names.push_back(field->name);
    }
    return names;
}

void TDBFieldMapPage::SetActive()
{
    // The fresh state also drops both selections, so Add, Remove, Up and Down start disabled.
    controls_ = Controls();
    controls_.available = OfferedFields();
    SortLikeListBox(controls_.available);
    // Names that are no field of the database are shown all the same.
    for (const std::string& name : fields_.Items()) {
        controls_.active.push_back(name);
        // The active list keeps the entry's spelling, while the match ignores case. A name stored
        // twice is shown twice; its second search usually finds nothing left to erase.
        const auto found = std::find_if(controls_.available.begin(), controls_.available.end(),
                                        [&](const std::string& item) { return zlv::equalsNoCase(item, name); });
        if (found != controls_.available.end())
            controls_.available.erase(found);
    }
    // The flags are computed before the callback runs, so whoever it calls sees them agree with
    // the lists.
    EnableButtons();
    Changed();
}

bool TDBFieldMapPage::KillActive()
{
    // The entry's list is rebuilt from the active names in their shown order, including those the
    // database does not know.
    fields_.Clear();
    for (const std::string& name : controls_.active)
        fields_.Add(name);
    return true;
}

// Stale selections are reset first because the flags below rely on them. With three active names
// and item 2 selected, Up is enabled and Down is not; a sole item gets neither. Neither this
// method nor the commands call Changed, so their caller must show the new state, as
// RulesPageWidget does after an action.
void TDBFieldMapPage::EnableButtons()
{
    Controls& c = controls_;
    const int activeCount = static_cast<int>(c.active.size());
    if (c.activeSelection >= activeCount)
        c.activeSelection = -1;
    if (c.availableSelection >= static_cast<int>(c.available.size()))
        c.availableSelection = -1;
    c.allEnabled = !c.available.empty();
    c.clearEnabled = !c.active.empty();
    c.removeEnabled = c.activeSelection >= 0;
    c.addEnabled = c.availableSelection >= 0;
    c.upEnabled = c.activeSelection > 0;
    c.downEnabled = c.activeSelection >= 0 && c.activeSelection < activeCount - 1;
}

void TDBFieldMapPage::CmAdd()
{
    MoveSelected(controls_.available, controls_.availableSelection, controls_.active, controls_.activeSelection);
    EnableButtons();
}

void TDBFieldMapPage::CmRemove()
{
    // The name lands behind the selected available item, not at its sorted place; the next
    // SetActive or CmClear sorts the list again.
    MoveSelected(controls_.active, controls_.activeSelection, controls_.available, controls_.availableSelection);
    EnableButtons();
}

void TDBFieldMapPage::CmUp()
{
    // A reference, so that the step below moves the selection along with the name.
    int& at = controls_.activeSelection;
    if (at > 0 && at < static_cast<int>(controls_.active.size())) {
        std::swap(controls_.active[static_cast<size_t>(at)], controls_.active[static_cast<size_t>(at - 1)]);
        --at;
    }
    EnableButtons();
}

void TDBFieldMapPage::CmDown()
{
    int& at = controls_.activeSelection;
    if (at >= 0 && at + 1 < static_cast<int>(controls_.active.size())) {
        std::swap(controls_.active[static_cast<size_t>(at)], controls_.active[static_cast<size_t>(at + 1)]);
        ++at;
    }
    EnableButtons();
}

void TDBFieldMapPage::CmAll()
{
    controls_.available.clear();
    // The list is replaced, not extended: the user's order and names that are no offered field are
    // lost, and field order applies.
    controls_.active = OfferedFields();
    controls_.availableSelection = controls_.activeSelection = -1;
    EnableButtons();
}

void TDBFieldMapPage::CmClear()
{
    controls_.active.clear();
    // Rebuilding from the database, instead of moving names over, keeps names that are no offered
    // field out of the available list.
    controls_.available = OfferedFields();
    SortLikeListBox(controls_.available);
    controls_.availableSelection = controls_.activeSelection = -1;
    EnableButtons();
}

// ---- separators

const std::vector<TSeparatorConf1MapPage::Choice>& TSeparatorConf1MapPage::Choices()
{
    // The texts 2300 to 2305 with their separator index, as the sorted lists
    // show them.
    static const std::vector<Choice> choices = [] {
        // Sorting separates the list position from the stored index: "Kein Trennzeichen" comes
        // first, so item 0 stands for index 5, and "Zeilenumbruch" comes last, so item 5 stands
        // for index 0. Code must translate between the two and never store the item number.
        std::vector<Choice> texts = {{"Zeilenumbruch", 0}, {"Tabulator", 1}, {"Leerzeichen", 2},
                                     {"Semikolon", 3},     {"Komma", 4},     {"Kein Trennzeichen", 5}};
        std::stable_sort(texts.begin(), texts.end(),
                         [](const Choice& a, const Choice& b) { return zlv::compareNoCase(a.text, b.text) < 0; });
        return texts;
    }();
    return choices;
}

// Both parameters have the same type, so the compiler will not notice swapped arguments; the
// record end comes first.
TSeparatorConf1MapPage::TSeparatorConf1MapPage(uint8_t& recordEnd, uint8_t& fieldEnd)
    : recordEnd_(recordEnd), fieldEnd_(fieldEnd)
{
}

void TSeparatorConf1MapPage::Help() { ShowPageHelp(80); }

void TSeparatorConf1MapPage::SetActive()
{
    // A stored value outside 0 to 5 selects nothing.
    const auto itemOf = [](uint8_t index) {
        const auto& choices = Choices();
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i].index == index)
                return static_cast<int>(i);
        return -1;
    };
    controls_.fieldEndItem = itemOf(fieldEnd_);
    controls_.recordEndItem = itemOf(recordEnd_);
    Changed();
}

bool TSeparatorConf1MapPage::KillActive()
{
    const auto& choices = Choices();
    const auto valid = [&](int item) { return item >= 0 && item < static_cast<int>(choices.size()); };
    // Without a valid item the stored byte stays untouched, so a value outside the list survives a
    // visit in which nothing was chosen.
    if (valid(controls_.fieldEndItem))
        fieldEnd_ = choices[static_cast<size_t>(controls_.fieldEndItem)].index;
    if (valid(controls_.recordEndItem))
        recordEnd_ = choices[static_cast<size_t>(controls_.recordEndItem)].index;
    return true;
}

// ---- file export

TFileExportMapPage::TFileExportMapPage(TDBManager& db, TFileExpData& entry) : db_(db), entry_(entry) {}

void TFileExportMapPage::Help() { ShowPageHelp(90); }

void TFileExportMapPage::CmEdit()
{
    std::string path;
    if (!MakeTempFileName(path, "tmp"))
        return;
    // Stays false when the file cannot be opened or written; the edit is then skipped and only the
    // cleanup runs.
    bool written = false;
    {
        // The inner block ends this object's life before the export works on the same path.
        TFileEx file;
        if (file.Open(path, TFileEx::ModeWrite | TFileEx::ModeCreate | TFileEx::ModeTruncate))
            written = entry_.WriteDefinition(file);
    }
    if (written) {
        // The merge library edits the definition in the file; the category
        // columns are offered when there are categories.
        ExportRequest request;
        request.target = path.c_str();
        request.flags = kMergeExportTargetIsDefinition | kMergeExportEditDefinition;
        if (db_.HasCategoryData())
            request.flags |= kMergeExportWithCategories;
        // The sheet runs inside its export's frame: a refused edit leaves
        // its code there, and a failure ends only this edit.
        if (Succeeded(RunPlain(kErrorUnknown, [&] { return ExportEntries(db_, request); }))) {
            // The bytes are read into a local string first, so the definition is replaced only
            // after both the edit and the reading succeeded.
            std::string bytes;
            if (ReadEngineFile(path, bytes))
                entry_.Definition.assign(bytes.begin(), bytes.end());
        }
    }
    // Reached after a failed write or a refused edit too; only a missing temporary name returns
    // earlier.
    WipeFile(path);
}

// ---- e-mail

TEmailMapPage::TEmailMapPage(TEmailData& entry) : entry_(entry)
{
    // The default chooser, which SetFileChooser can replace. It gets the current path, and the
    // path counts as chosen only when it returns true.
    chooseFile_ = [](std::string& path) {
        return FileOpenSaveDlg(nullptr, path, true, "Alle Dateien (*.*)|*.*|", nullptr, kFileMustExist, nullptr,
                               nullptr);
    };
}

void TEmailMapPage::Help() { ShowPageHelp(4300); }

void TEmailMapPage::SetActive()
{
    controls_.subject = entry_.Subject;
    controls_.message = entry_.Message;
    controls_.spooler = (entry_.MailFlags & TEmailData::FlagSpooler) != 0;
    controls_.attachment = (entry_.MailFlags & TEmailData::FlagAttachment) != 0;
    controls_.templateFile = (entry_.MailFlags & TEmailData::FlagTemplate) != 0;
    controls_.attachmentPath = entry_.Attachment;
    Changed();
}

bool TEmailMapPage::KillActive()
{
    entry_.Subject = controls_.subject;
    entry_.Message = controls_.message;
    // 259 characters plus a final zero just fill the 260-byte buffer that CmBrowse hands to the
    // path mapper.
    entry_.Attachment = controls_.attachmentPath.substr(0, 259);
    // Changes one flag and keeps the others: switching off bit 4 in a value of 5 gives 1.
    const auto setBit = [&](int32_t bit, bool on) {
        entry_.MailFlags = on ? (entry_.MailFlags | bit) : (entry_.MailFlags & ~bit);
    };
    setBit(TEmailData::FlagSpooler, controls_.spooler);
    setBit(TEmailData::FlagAttachment, controls_.attachment);
    setBit(TEmailData::FlagTemplate, controls_.templateFile);
    return true;
}

void TEmailMapPage::CmBrowse()
{
    std::string path = controls_.attachmentPath.substr(0, 259);
    if (KORVAX_PathMapper mapper = Settings().pathMapper) {
        char buffer[260] = {};
        // At most 259 bytes are copied into the zeroed buffer, so the mapper always receives a
        // terminated text.
        std::memcpy(buffer, path.data(), std::min<size_t>(path.size(), 259));
        mapper(buffer);
        // The bounded length keeps the read inside the buffer even if the mapper left no final
        // zero.
        path.assign(buffer, strnlen(buffer, 259));
    }
    // The mapped path is only a proposal: a cancelled or empty chooser leaves the shown attachment
    // path as it was.
    if (chooseFile_ && chooseFile_(path))
        controls_.attachmentPath = path;
}

// ---- replace

TReplaceMapPage::TReplaceMapPage(TReplaceData& entry) : entry_(entry) {}

void TReplaceMapPage::Help() { ShowPageHelp(4600); }

void TReplaceMapPage::SetActive()
{
    // The widget edits this copy through Text(), and the entry gets it in KillActive.
    text_ = entry_.ReplaceText;
    Changed();
}

bool TReplaceMapPage::KillActive()
{
    entry_.ReplaceText = text_;
    return true;
}

// ---- the factory

namespace {

// The overload follows from the entry's type. Each page comes from new and no pointer is kept
// here, so the caller has to delete it. Pages that take the database dereference db, which must
// not be null for them.
class SettingsPageFactory final : public TSettingsPageFactory {
public:
    TPropertyPage* MakePage(int32_t page, TExPropertySheet*, TDBManager* db, TClipBoardData& entry) override
    {
        // Page 0 is the field list; every other number gives the separators.
        if (page == 0)
            return new TDBFieldMapPage(*db, entry.Fields);
        return new TSeparatorConf1MapPage(entry.RecordEnd, entry.FieldEnd);
    }
    TPropertyPage* MakePage(int32_t, TExPropertySheet*, TDBManager* db, TDBFieldConfigData& entry) override
    {
        return new TDBFieldMapPage(*db, entry.Fields);
    }
    TPropertyPage* MakePage(int32_t, TExPropertySheet*, TDBManager* db, TFileExpData& entry) override
    {
        return new TFileExportMapPage(*db, entry);
    }
    TPropertyPage* MakePage(int32_t page, TExPropertySheet*, TDBManager* db, TEmailData& entry) override
    {
        // The field page works on the address fields here, not on a general field list.
        if (page == 0)
            return new TEmailMapPage(entry);
        return new TDBFieldMapPage(*db, entry.AddressFields);
    }
    TPropertyPage* MakePage(int32_t page, TExPropertySheet*, TDBManager* db, TReplaceData& entry) override
    {
        if (page == 0)
            return new TReplaceMapPage(entry);
        return new TDBFieldMapPage(*db, entry.Fields);
    }
    TPropertyPage* MakePage(int32_t, TExPropertySheet*, TDBManager* db, TCalcData& entry) override
    {
        return new TCalcMapPage(*db, entry);
    }
};

// It has no state of its own, so one object serves all settings sheets.
SettingsPageFactory g_factory;

} // namespace

void InstallSettingsPages() { SetSettingsPageFactory(&g_factory); }
// The hook holds the address of an object in this module, so it must be cleared before the module
// is unloaded.
void UninstallSettingsPages() { SetSettingsPageFactory(nullptr); }

} // namespace korvax
