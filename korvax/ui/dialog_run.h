#pragma once
// What every export that runs an engine dialog does around it: the host's
// window owns the dialog while it runs, and without a QApplication (a host
// without a display) no dialog can run, which counts as cancelled.

#include "korvax/ui/parent_window.h"

namespace korvax {

// True when the host has made a QApplication, so widgets can be shown.
bool WidgetsAvailable();

// Makes the window the owner of the engine's dialogs for the scope's life.
class ParentWindowScope {
public:
    explicit ParentWindowScope(void* window) : wrapper_(PushParentWindow(window)) {}
    ~ParentWindowScope() { PopParentWindow(wrapper_); }
    ParentWindowScope(const ParentWindowScope&) = delete;
    ParentWindowScope& operator=(const ParentWindowScope&) = delete;

private:
    ParentWindowWrapper* wrapper_;
};

} // namespace korvax
