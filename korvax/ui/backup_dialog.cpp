/*
 * Applies the backup dialog's rules to plain data. The options hold the entries and switches, and
 * UpdateSummary derives the shown lines and the summary from them. The constructor does not call
 * it, so the caller must do so before it works with rows; AddFiles, AddFolder and DeleteLines call
 * it after a change. Row numbers index the lines of the last UpdateSummary. StoreOptions has to
 * come before RunRequest, which takes the switches from the options and knows nothing of the
 * controls.
 */
#include "korvax/ui/backup_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "korvax/base/file_helpers.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/system_helpers.h"
#include "korvax/base/text_helpers.h"
#include "platform/text.h"

namespace korvax {

namespace {

bool Shown(const BackupSelection& selection, const std::string& entry)
{
    return std::any_of(selection.lines.begin(), selection.lines.end(),
                       [&](const std::string& line) { return zlv::equalsNoCase(line, entry); });
}

} // namespace

TBackupDialog::TBackupDialog(const TBackupDialogRequest& request)
    : settingsFolder(request.optionsFolder.value_or(std::string())),
      fileFilter(request.fileFilter.empty()
                     ? (IsGermanSystem() ? "Alle Dateien (*.*)|*.*|" : "All files (*.*)|*.*|")
                     : request.fileFilter),
      helpFile(request.helpFile), helpContext(request.helpContext)
{
    options.Load(settingsFolder);
    // Only the entries go; the loaded switches, target and filter stay.
    if (request.replaceList)
        options.files.clear();
    for (const std::string& name : request.fileNames)
        if (options.FindFile(name) < 0)
            options.files.push_back(name);
}

TBackupDialog::Controls TBackupDialog::InitialControls() const
{
    Controls controls;
    controls.openFiles = options.openFiles != 0;
    controls.onlySelected = options.onlySelected != 0;
    controls.copyMode = options.copyMode != 0;
    controls.overwritePrompt = options.overwritePrompt != 0;
    controls.onlyNewer = options.onlyNewer != 0;
    controls.compare = options.compare != 0;
    controls.silent = options.silent != 0;
    controls.zipFileName = options.zipFileName;
    controls.ignoreFilter = options.ignoreFilter;
    // A limit of 0 shows as an empty edit, and MaxZipSizeOf turns the empty text back into 0.
    if (options.maxZipSize > 0)
        controls.maxZipSize = std::to_string(options.maxZipSize);
    return controls;
}

bool TBackupDialog::StoreOptions(const Controls& controls)
{
    options.onlySelected = controls.onlySelected;
    options.copyMode = controls.copyMode;
    options.openFiles = controls.openFiles;
    options.overwritePrompt = controls.overwritePrompt;
    options.onlyNewer = controls.onlyNewer;
    options.compare = controls.compare;
    options.silent = controls.silent;
    options.zipFileName = controls.zipFileName;
    options.ignoreFilter = controls.ignoreFilter;
    options.maxZipSize = MaxZipSizeOf(controls.maxZipSize);
    return options.Save(settingsFolder);
}

int32_t TBackupDialog::MaxZipSizeOf(const std::string& text)
{
    // The edit holds at most four characters; a sign or letters give 0.
    int32_t value = 0;
    // Takes digits from the front until another character comes: "12a" gives 12, "-5" gives 0.
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Above this bound the value has nine digits, at most 999999999, which still fits; ending
        // here keeps the next step from overflowing int32.
        if (value > 99999999)
            break;
    }
    return value;
}

void TBackupDialog::UpdateSummary()
{
    selection = CollectSelection(options);
    summaryLine = SelectionSummaryLine(selection);
}

void TBackupDialog::AddFiles(const std::vector<std::string>& files, const std::string& ignoreFilter)
{
    // The shown lines are not rebuilt until the end, so a name repeated within `files` is caught
    // by FindFile and not by Shown.
    for (const std::string& file : files)
        if (!Shown(selection, file) && options.FindFile(file) < 0)
            options.files.push_back(file);
    // Set even when nothing was added, so a call with no files still takes over the filter and
    // rebuilds the lines.
    options.ignoreFilter = ignoreFilter;
    UpdateSummary();
}

void TBackupDialog::AddFolder(std::string folder, const std::string& ignoreFilter)
{
    AddTrailingBackslash(folder);
    if (!folder.empty() && !Shown(selection, folder) && options.FindFile(folder) < 0)
        options.files.push_back(folder);
    options.ignoreFilter = ignoreFilter;
    UpdateSummary();
}

void TBackupDialog::DeleteLines(const std::vector<int>& selectedRows)
{
    if (selectedRows.empty())
        return;
    // Positions in the shown lines need not match those in options.files, so each row is turned
    // into its text and the entry is looked up by that. A line without an exact match there
    // removes nothing.
    std::vector<std::string> texts;
    for (int row : selectedRows)
        if (row >= 0 && static_cast<std::size_t>(row) < selection.lines.size())
            texts.push_back(selection.lines[static_cast<std::size_t>(row)]);
    for (const std::string& text : texts) {
        const auto found = std::find(options.files.begin(), options.files.end(), text);
        if (found != options.files.end())
            options.files.erase(found);
    }
    UpdateSummary();
}

void TBackupDialog::SetBackupPath(std::string folder)
{
    AddTrailingBackslash(folder);
    // An empty choice keeps the previous target.
    if (!folder.empty())
        options.backupPath = folder;
}

bool TBackupDialog::PrepareTarget() const
{
    // Only an absolute path names a folder here: "A:\" and other Windows
    // names would be made below the current folder.
    std::string path = options.backupPath;
    if (path.empty() || !IsPathSeparator(path.front()) || HasDriveLetter(path))
        return false;
    AddTrailingBackslash(path);
    ForceDirectories(path);
    // Judged by looking for the folder afterwards, so one that was there already passes like one
    // just made.
    return IsDirectory(path);
}

BackupRunRequest TBackupDialog::RunRequest(const std::vector<int>& selectedRows) const
{
    BackupRunRequest request;
    request.options = options;
    // Only the request's copy gets the separator; the dialog's own path stays as it is.
    AddTrailingBackslash(request.options.backupPath);
    request.errorLogFolder = TSystemInfo().programFolder;
    if (options.onlySelected) {
        // Rows may come in the order they were marked, so a copy is sorted: 4, 1, 3 runs as 1, 3,
        // 4. Rows outside the list are skipped.
        std::vector<int> rows = selectedRows;
        std::sort(rows.begin(), rows.end());
        for (int row : rows)
            if (row >= 0 && static_cast<std::size_t>(row) < selection.lines.size())
                request.lines.push_back(selection.lines[static_cast<std::size_t>(row)]);
    } else {
        request.lines = selection.lines;
    }
    return request;
}

void TBackupDialog::HelpTopic(std::string& file, int32_t& context)
{
    // Without a help file, both values are replaced, even a context the request gave. They are
    // kept, so later calls find helpFile set.
    if (helpFile.empty()) {
        helpFile = TSystemInfo().programFolder + "backup.hlp";
        helpContext = 10;
    }
    file = helpFile;
    context = helpContext;
}

} // namespace korvax
