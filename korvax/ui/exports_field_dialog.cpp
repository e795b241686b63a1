// The export that lets the user edit the data fields of a database.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/ui/dialog_operations.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_ConfigDataFields(KORVAX_DB handle, void* parent, const char* caption, int32_t fieldIndex)
{
    return RunFramedDb("ConfigDataFields", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(ConfigureDataFields(db, parent, caption, fieldIndex)) ? 1 : 0;
    });
}

} // extern "C"
