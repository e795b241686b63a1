#pragma once
// The named settings of a database by option kind (1 filters, 2 print
// set-ups, 3 sort settings, 5 to 12 the six settings lists): counting,
// names, defaults, and moving all of them into another database. The option
// exports and the settings sheet work through these.

#include <cstdint>

namespace korvax {

class TBaseConfigClass;
class TDBManager;

// The settings list of kinds 5, 6, 7, 8, 10 and 12 with its owner filter set
// to the owner; null for every other kind.
TBaseConfigClass* SettingsListOf(TDBManager& db, int32_t kind, int32_t owner);

// True for 1, 2, 3 and the six list kinds.
bool IsOptionKind(int32_t kind);

// How many settings the kind shows (kind 3: only the sort settings).
int32_t CountOptions(TDBManager& db, int32_t kind, int32_t owner);

// The index-th setting's name; null when there is none. known is false for a
// kind without settings; isDefault tells whether the name is the kind's
// default (without regard to case).
const char* OptionName(TDBManager& db, int32_t kind, int32_t index, int32_t owner, bool& known, bool& isDefault);

// For the index-th data-field configuration: the first maxNames listed names
// that name a data field go into the buffers (nameSize bytes each, cut and
// terminated), their number into *nameCount. Nothing is touched when there
// is no such setting.
void CopyListedFieldNames(TDBManager& db, int32_t index, int32_t owner, int32_t maxNames, int32_t nameSize,
                          int32_t* nameCount, char** names);

// Sets the kind's default name (any text) and marks the database modified;
// false, nothing changed, for a kind without settings.
bool SetDefaultOption(TDBManager& db, int32_t kind, const char* name, int32_t owner);

// The destination takes every named setting of the source, each part
// replaced whole, and is marked modified. Everything is copied aside first,
// so a failure leaves the destination as it was.
void MoveOptions(TDBManager& source, TDBManager& destination);

} // namespace korvax
