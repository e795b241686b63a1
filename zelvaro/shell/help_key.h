#pragma once
// F1 anywhere in the program: the "Hilfe" button of the window in front
// shows the help of that window; a window without one (the main window
// without its booking form) gets the program's help from the frame.

#include <functional>

class QObject;

namespace zelvaro {

// Watches the application's keys until owner is destroyed; fallback shows
// the program's help.
void InstallHelpKey(QObject* owner, std::function<void()> fallback);

} // namespace zelvaro
