#pragma once
// The folder-browse dialog with an initial folder, a window caption and an
// optional root the user cannot leave. Paths are file-system paths.

#include <string>

class QWidget;

namespace backup {

class CDirDialog {
public:
    virtual ~CDirDialog() = default;

    // Runs the dialog; true when a folder was chosen, which is then in
    // selectedPath (no trailing "/" except for the root "/").
    bool DoBrowse(QWidget* owner);

    // Asked for the folder about to be taken: whether it is allowed, and the
    // text to show when it is not.
    virtual bool SelChanged(const std::string& path, std::string& statusText);

    std::string windowCaption;
    std::string selectedPath;
    std::string root;
    std::string initialSelection;
    std::string title;
    int imageIndex = 0;
    bool statusText = false;
};

// The initial selection as the dialog opens it: trailing white space and one
// trailing "/" (or "\") cut, the root "/" kept.
std::string TrimInitialSelection(std::string path);

} // namespace backup
