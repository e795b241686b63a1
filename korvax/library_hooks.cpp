// The one place where libkorvax.so joins its layers: when the library is
// loaded, each upper layer installs its part of the hooks of the layers
// below it (korvax/*/hooks.h); when it is unloaded they are taken out again,
// so nothing in the process points into the unloaded code.

#include "korvax/exchange/linked_table.h"
#include "korvax/ui/install_hooks.h"
#include "korvax/ui/qt_ui_services.h"
#include "korvax/views/hooks.h"

namespace {

struct LibraryHooks {
    LibraryHooks()
    {
        korvax::KeepQtLoaded();
        korvax::InstallViewsHooks();
        // Stays in place to the end: the databases closed at the unload
        // still write through it, and it lets the outside libraries go.
        korvax::InstallExchangeHooks();
        // The host makes its application object before it loads the engine,
        // so the Qt UI services can go in now.
        korvax::InstallUiHooks();
    }
    ~LibraryHooks() { korvax::UninstallUiHooks(); }
} g_libraryHooks;

} // namespace
