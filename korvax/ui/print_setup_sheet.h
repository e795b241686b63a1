#pragma once
// The sheet of the named print set-ups ("Druckeinstellungen: Tabellarischer
// Ausdruck") belongs to the print dialogs, which install its runner here;
// option kind 2 of the settings sheet opens it.

#include <cstdint>

namespace korvax {

class TDBManager;

// Runs the sheet modally: 1 after OK, 2 when closed otherwise.
using PrintSetupSheetRunner = int (*)(TDBManager& db);

// Gives the runner installed before; null removes it.
PrintSetupSheetRunner SetPrintSetupSheetRunner(PrintSetupSheetRunner runner);

// Kind 2: the sheet's result (2, as cancelled, while no runner is installed
// or no window can show). Other kinds show nothing and give kind - 2.
int ConfigurePrintSetups(TDBManager& db, int32_t kind);

} // namespace korvax
