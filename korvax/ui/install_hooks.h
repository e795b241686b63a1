#pragma once
// The engine's dialogs reach the layers below them only through those
// layers' hooks (korvax/*/hooks.h); this installs them. The library
// calls it once when it is loaded (korvax/library_hooks.cpp); a test that
// links the dialogs statically calls it itself.

namespace korvax {

// The list view and sort setting page, the settings entry pages, the
// category sort dialog, the backup dialog, and the Qt UI services when a
// QApplication exists.
void InstallUiHooks();
// Takes out what InstallUiHooks put in, the Qt UI services included.
void UninstallUiHooks();

} // namespace korvax
