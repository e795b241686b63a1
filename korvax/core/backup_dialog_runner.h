#pragma once
// KORVAX_Backup runs the engine's backup dialog, which lives in a layer above
// the core (it needs the windows). That layer installs a runner (hooks.h);
// until one is installed the export shows nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvax/core/hooks.h"

namespace korvax {

// What the dialog is built with, in the order of its constructor.
struct TBackupDialogRequest {
    // Null: the host's active window. The runner makes it the owner of the
    // engine's dialogs for the run (PushParentWindow) and puts the previous
    // owner back afterwards (PopParentWindow).
    void* parent = nullptr;
    std::vector<std::string> fileNames;
    // Set: the given files replace the saved list; clear: they are added to it.
    bool replaceList = false;
    // Absent: the host program's folder.
    std::optional<std::string> optionsFolder;
    // Pairs of description and pattern, each followed by '|'.
    std::string fileFilter;
    std::string helpFile;
    int32_t helpContext = -1;
};

// KORVAX_Backup's work: runs the installed dialog with the request (modal;
// the dialog is destroyed when it closes). Without a runner nothing is
// shown. The dialog reports nothing back, and the last error code is left
// alone.
void ShowBackupDialog(const TBackupDialogRequest& request);

} // namespace korvax
