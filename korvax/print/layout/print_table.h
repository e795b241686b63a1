#pragma once
// The work of KORVAX_PrintTable: a table printed through the preview with a
// stored print set-up. It gives an error code and leaves the last error code
// alone: only the export's frame sets it.

#include <cstdint>

#include "korvax/core/frame.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

// With ids (whatever idCount says) every entry takes part and the array
// decides, else the entries that pass the filter. The set-up is found by
// name (a new name is stored) and gets back what the preview changed; its
// sort setting orders the ids, the host's array in place. Marks the
// database modified.
ErrorCode PrintTable(TDBManager& db, const char* setupName, const char* filter, PrintCallback callback,
                     int32_t idCount, int32_t* ids, int32_t rowFormatField, int32_t flags);

} // namespace korvax
