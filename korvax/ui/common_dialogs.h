#pragma once
// The colour, font, file and folder choosers of the engine's dialogs. They
// are Qt's own dialogs (not the desktop's), so they look and behave the same
// everywhere; a null parent means the current owner of the engine's dialogs.
// Paths are 1252 texts.

#include "korvax/base/stored_forms.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QString;
class QWidget;

namespace korvax {

// The colour chooser, started at the colour (0x00BBGGRR) with the 16
// custom colours of the process; OK gives true and the chosen colour.
bool ChooseColorDlg(QWidget* parent, uint32_t& colour);

// The font chooser, started from the record's font; OK writes the choice
// back (with flag 0x40 added) and gives true, else the record stays as it is.
bool ChooseFontDlg(QWidget* parent, TFontRecord& record);

// Flags of the file dialog that change what it does here.
constexpr uint32_t kFileOverwritePrompt = 0x2;
constexpr uint32_t kFileMustExist = 0x1000;

// The open (open true) or save dialog. The filter is "Name|*.a;*.b|...|";
// the buffer's text (under 260 characters, cleaned of characters no file name
// may hold) is the proposed file. OK puts the chosen path into the buffer.
bool FileOpenSaveDlg(QWidget* parent, std::string& path, bool open, const std::string& filter,
                     const char* defaultExtension, uint32_t flags, const char* initialFolder, const char* title);

// The folder chooser, titled "Wählen Sie ein Verzeichnis aus:" unless a
// title is given, starting at the folder the buffer names. OK puts the chosen
// folder into the buffer.
bool BrowseForFolder(QWidget* parent, std::string& path, const char* title);

// The open dialog with several files allowed; OK fills the list with the
// full paths in the dialog's order.
bool SelectFilesDlg(std::vector<std::string>& files, QWidget* parent, const std::string& filter,
                    const char* initialFolder);

// "Name (*.a;*.b)|*.a;*.b|..." as Qt's "Name (*.a *.b);;..." filter.
QString QtFileFilter(std::string_view filter);

} // namespace korvax
