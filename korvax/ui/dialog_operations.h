#pragma once
// The work of the exports that run an engine dialog over the host's window:
// the data fields, one list view or sort setting, the settings of an option
// kind, and the password and compression. Each gives an error code
// (kErrorNone when the dialog closed with OK) and leaves the last error code
// alone: only an export's frame sets it. Without a QApplication no dialog
// shows, which counts as cancelled.

#include <cstdint>

#include "korvax/core/frame.h"

namespace korvax {

class TDBManager;

// The data-field sheet, starting at the field (-1: the first one).
// kErrorFieldIndex for another index without a field; kErrorCancelled
// unless closed with OK. The database is marked modified whichever way the
// sheet closes.
ErrorCode ConfigureDataFields(TDBManager& db, void* parent, const char* caption, int32_t fieldIndex);

// The set-up of the named list view (kind 0) or sort setting (any other
// kind). kErrorCancelled unless closed with OK; the database is marked
// modified either way.
ErrorCode ConfigureView(TDBManager& db, void* parent, const char* caption, const char* settingName, int32_t kind);

// The settings sheet of an option kind (IsOptionKind: the caller passes no
// other), the default set first when defaultName is not empty; the print
// kind runs the print set-up sheet. kErrorCancelled unless closed with OK;
// the database is marked modified either way, and after OK the host hears
// that filters or list settings were edited.
ErrorCode ConfigureOptions(TDBManager& db, void* parent, int32_t kind, int32_t owner, const char* caption,
                           const char* defaultName);

// The password and compression dialog, starting with the database's values;
// what it closes with becomes the database's protection (Cancel keeps the
// start values). It cannot fail.
void ConfigureProtection(TDBManager& db, void* parent);

} // namespace korvax
