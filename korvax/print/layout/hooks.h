#pragma once
// The process-wide hook of the print layer, which the engine's dialogs above
// it install (InstallUiHooks). nullptr removes what was installed.

namespace korvax {

class PrintRun;

// Shows the preview of a print run and returns when the user closed it.
// Without it (and in a host without a display) a run is started and closed
// at once.
using PrintPreviewRunner = void (*)(PrintRun& run);
void SetPrintPreviewRunner(PrintPreviewRunner runner);

} // namespace korvax
