#pragma once
// TBackupDialog: the rules of the backup and copy dialog without widgets —
// what it is built with, what the list shows, what each button does to the
// options, and what a run is started with. The widget (backup_dialog_widget)
// mirrors the controls and runs the copy on a worker thread. Texts are 1252.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/backup/backup_options.h"
#include "korvax/backup/backup_selection.h"
#include "korvax/backup/copy_run.h"
#include "korvax/core/backup_dialog_runner.h"

namespace korvax {

class TBackupDialog {
public:
    // Loads Backup.Ini from the settings folder, empties the list when the
    // request replaces it, and appends every given file not listed yet
    // (case ignored).
    explicit TBackupDialog(const TBackupDialogRequest& request);

    // What the controls show and give back (radios, check boxes, edits).
    struct Controls {
        bool openFiles = true;
        bool onlySelected = false;
        bool copyMode = true;
        bool overwritePrompt = false;
        bool onlyNewer = false;
        bool compare = true;
        bool silent = true;
        std::string zipFileName;
        std::string ignoreFilter;
        std::string maxZipSize;   // empty unless above 0
    };
    Controls InitialControls() const;
    // Reads the controls into the options and saves Backup.Ini; false when
    // the file could not be written.
    bool StoreOptions(const Controls& controls);

    // Rebuilds the list and the summary line from the options.
    void UpdateSummary();
    // "...": chosen files, or a chosen folder (given one trailing separator),
    // are appended unless the list shows them already; then the summary.
    void AddFiles(const std::vector<std::string>& files, const std::string& ignoreFilter);
    void AddFolder(std::string folder, const std::string& ignoreFilter);
    // "&Löschen": the selected list lines leave the options' list.
    void DeleteLines(const std::vector<int>& selectedRows);
    // "Zielpfad...": the chosen folder with exactly one trailing separator.
    void SetBackupPath(std::string folder);

    // "&Starten": creates the missing folders of the backup path; false
    // ("Ungültiger Zielpfad!") when it is no absolute path or still missing.
    bool PrepareTarget() const;
    // The run over the selected lines (ascending) or all of them.
    BackupRunRequest RunRequest(const std::vector<int>& selectedRows) const;

    // "&Hilfe": the help file and context to show.
    void HelpTopic(std::string& file, int32_t& context);

    // The number at the start of the text; negative or none gives 0.
    static int32_t MaxZipSizeOf(const std::string& text);

    TBackupOptions options;
    std::string settingsFolder;
    std::string fileFilter;
    std::string helpFile;
    int32_t helpContext = -1;
    // What the list shows and the line under it.
    BackupSelection selection;
    std::string summaryLine;
};

// KORVAX_Backup's runner (installed by InstallUiHooks): the dialog, modal
// over the host's window; nothing without a QApplication.
void RunBackupDialog(const TBackupDialogRequest& request);

} // namespace korvax
