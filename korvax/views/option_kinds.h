#pragma once
// The named settings of a database by option kind (1 filters, 2 print
// set-ups, 3 sort settings, 5 to 12 the six settings lists): counting,
// names, defaults, and moving all of them into another database. The option
// exports and the settings sheet work through these.

#include <cstdint>

#include "korvax/core/frame.h"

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

// The host's buffers for the listed fields of a data-field configuration.
struct ListedFieldNames {
    int32_t maxNames = 0;
    int32_t nameSize = 0;          // bytes of each buffer; a name is cut and terminated
    int32_t* count = nullptr;
    char** names = nullptr;
};

// KORVAX_GetOptionName's work: name gets the index-th setting's name (the
// setting's own text) and isDefault whether it is the kind's default
// (without regard to case); kErrorInputData when the kind has no such
// setting. A kind without settings gives neither a name nor a code. For
// kind 6 with buffers given, the setting's first maxNames listed names that
// name a data field are copied and counted (nothing is touched when there
// is no such setting). Leaves the last error code alone.
ErrorCode GetOptionName(TDBManager& db, int32_t kind, int32_t index, int32_t owner, const ListedFieldNames* listed,
                        const char*& name, bool& isDefault);

// Sets the kind's default name (any text) and marks the database modified;
// false, nothing changed, for a kind without settings.
bool SetDefaultOption(TDBManager& db, int32_t kind, const char* name, int32_t owner);

// The destination takes every named setting of the source, each part
// replaced whole, and is marked modified. Everything is copied aside first,
// so a failure leaves the destination as it was.
void MoveOptions(TDBManager& source, TDBManager& destination);

} // namespace korvax
