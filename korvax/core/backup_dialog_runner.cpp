// The backup dialog's runner, installed by the layer with the windows, and
// the operation behind KORVAX_Backup.

#include "korvax/core/backup_dialog_runner.h"

namespace korvax {

namespace {

BackupDialogRunner g_backupDialogRunner = nullptr;

} // namespace

BackupDialogRunner SetBackupDialogRunner(BackupDialogRunner runner)
{
    BackupDialogRunner previous = g_backupDialogRunner;
    g_backupDialogRunner = runner;
    return previous;
}

void ShowBackupDialog(const TBackupDialogRequest& request)
{
    if (g_backupDialogRunner)
        g_backupDialogRunner(request);
}

} // namespace korvax
