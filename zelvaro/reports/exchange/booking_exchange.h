#pragma once
// The booking import and export through the engine's import and export,
// which hand the outside work (choosing the source or target, reading and
// writing it, linking its columns) to the merge library. The import checks
// the user's links in a callback and hands the new rows to the transfer into
// the batch; the export writes a DATEV tax key into every booking first and
// lists the accounts the user created afterwards.

#include <cstdint>
#include <string>

#include "korvax/korvax.h"
#include "zelvaro/reports/exchange/booking_transfer.h"

namespace zelvaro::exchange {

// The names of the fields the user linked during the current import.
void ClearLinkedImportFields();
bool IsImportFeldVerknuepft(const std::string& field);

// Handed to the engine's import, which hands it to the merge library: judges
// the links once the last linked field is reported; false refuses them with
// a message and empties the list.
int32_t ImportFeldCallback(intptr_t context, const char* fieldName, int32_t linked, int32_t last);

// CMainFrame::ImportBuchungen. With count 0 the engine's import runs first
// (the merge library asks for the source) and its new rows are transferred
// as gross amounts when "Bruttobetrag" was linked, else as net amounts; with
// count > 0 the given rows of the bookings table (the caller's, in source
// order) are transferred as gross amounts. Every outcome is told to the user.
TransferCounts ImportBuchungen(int32_t count = 0, const int32_t* ids = nullptr);

// The source the engine's import passes to the merge library (an import
// definition or a text file, engine path); empty: the library asks.
void SetImportSource(const std::string& source);

// CMainFrame::ExportBuchungen: selection 0 journal, 1 batch, 2 both. False
// when the export did not happen; told to the user, except when the library
// chose the target in its dialog and refused (a cancel looks the same).
bool ExportBuchungen(int selection);

// The filter text of an export selection.
const char* ExportFilter(int selection);

// The export's target for the merge library (engine path); empty: the
// library asks.
void SetExportTarget(const std::string& target);

} // namespace zelvaro::exchange
