#pragma once
// The process-wide hook of the print set-up records, which the engine's
// dialogs install (InstallUiHooks). nullptr removes what was installed.

namespace korvax {

// The screen's vertical dots per inch, from which the default fonts of a new
// print set-up take their heights. Without a source (no display) 96.
using ScreenResolutionSource = int (*)();
void SetScreenResolutionSource(ScreenResolutionSource source);

} // namespace korvax
