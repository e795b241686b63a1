#pragma once
// One run of the backup and copy dialog (TCopyThread): collects the source
// files from the list lines it is given, then copies each into the target
// folder, keeping the folders below each listed folder, or packs them into
// ZIP archives there, split at a size limit. It counts copied, skipped and
// failed files, keeps an error log, and ends with a summary.
//
// The run works on a snapshot of the options and reaches the user only
// through its host, which the dialog implements with queued signals to the
// window thread (the run itself never touches a widget). The cancel flag is
// the dialog's, set from the window thread and read between files.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "korvax/backup/backup_options.h"
#include "korvax/backup/backup_selection.h"
#include "platform/ui_services.h"

namespace korvax {

class BackupRunHost {
public:
    virtual ~BackupRunHost() = default;
    // The five progress lines (empty at the end of the run).
    virtual void ShowProgress(const std::string& text) = 0;
    // A message box owned by the dialog; gives the button pressed.
    virtual zlv::MessageAnswer Ask(const std::string& text, const std::string& caption, zlv::MessageIcon icon,
                                   zlv::MessageButtons buttons) = 0;
    // The dialog's "Zielpfad..." choice, started at the path; true with the
    // new backup path (one trailing separator), false when cancelled.
    virtual bool ChooseTargetFolder(std::string& backupPath) = 0;
    // Hands the written error log to the desktop's program for it.
    virtual void OpenErrorLog(const std::string& path) = 0;
};

// The file system steps a test may replace (the defaults are the real ones).
struct BackupFileSteps {
    // Copies between two exact file-system names.
    std::function<bool(const std::string& nativeSource, const std::string& nativeTarget)> copy;
    // Free bytes for the caller on the folder's file system (-1: unknown).
    std::function<long double(const std::string& folder)> freeBytes;
};
BackupFileSteps DefaultBackupFileSteps();

struct BackupRunRequest {
    TBackupOptions options;
    // The list lines the run takes (the selected ones or all), in list order.
    std::vector<std::string> lines;
    // Where "error.txt" is written (the host program's folder).
    std::string errorLogFolder;
    BackupFileSteps steps = DefaultBackupFileSteps();
};

struct BackupRunResult {
    bool started = false;     // false: no lines, nothing happened
    int32_t sources = 0;
    int32_t copied = 0;
    int32_t skipped = 0;
    int32_t errors = 0;
    bool cancelled = false;
    bool errorsOccurred = false;
    std::string errorLog;
    std::string summary;
    // The backup path at the end (the disk-space question may change it).
    std::string backupPath;
};

// The run; cancel is set by the dialog (and by the run on a cancelling
// answer) and is 0 again when the run returns.
BackupRunResult RunBackup(BackupRunRequest request, BackupRunHost& host, std::atomic<int>& cancel);

// Where a source goes below the backup path (which ends with a separator);
// false for a source of a listed folder that has no folder part.
bool BackupTargetPath(const BackupSource& source, const std::string& backupPath, std::string& target);

// True when the target is not older than the source: a later DOS stamp, or
// the same stamp and the same length. Either file unreadable: false.
bool TargetIsNotOlder(const std::string& source, const std::string& target);

// "hh:mm:ss" of whole seconds.
std::string FormatRunDuration(int64_t seconds);

// The five progress lines of the index-th of count sources.
std::string BackupProgressText(const std::string& source, const std::string& target, int32_t index, int32_t count,
                               int32_t copied, int32_t skipped, int32_t errors, int64_t seconds);

// The summary shown at the end of a run.
std::string BackupSummaryText(bool cancelled, int32_t sources, int32_t copied, int32_t skipped);

} // namespace korvax
