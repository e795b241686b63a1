#pragma once
// The program's windows for the screenshot tool: each entry opens one window
// over a sample data folder with three companies, "Nordlicht GmbH" open.

#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;

// Modal dialogs: run them (the tool photographs and closes them).
const std::map<std::string, std::function<void()>>& ProgramDialogs();
// Other windows: made (kept by the tool until it ends) and given back to be
// shown and photographed.
const std::map<std::string, std::function<QWidget*()>>& ProgramWindows();
// Destroys the windows made so far (before the application goes).
void CloseProgramWindows();
