#pragma once
// The program's one way to show a message box: German 1252 text, the
// program's name as caption, through the installed UI services (so tests
// script the answers).

#include "platform/ui_services.h"

#include <string>
#include <vector>

namespace zelvaro {

zlv::MessageAnswer ShowMessage(const std::string& text, zlv::MessageIcon icon = zlv::MessageIcon::None,
                               zlv::MessageButtons buttons = zlv::MessageButtons::Ok, void* owner = nullptr);

// True when the user answers Yes to a question with a question icon.
bool AskYesNo(const std::string& text, void* owner = nullptr);
// The same for a question before data is deleted: "Nein" is the default
// button, so Enter keeps the data.
bool AskDelete(const std::string& text, void* owner = nullptr);

// "Die Tabelle 'X' konnte nicht gespeichert werden." for one table, the
// list of tables for several.
std::string SaveFailureText(const std::vector<std::string>& tables);

// printf-like replacement of the first "%s".
std::string FormatText(const std::string& pattern, const std::string& value);

} // namespace zelvaro
