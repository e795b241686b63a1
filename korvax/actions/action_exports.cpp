// KORVAX_ExecAction. For now only its frame: the handle, the lookup of the
// named setting and the kinds without an action. The actions themselves are
// not built yet; a call that would run one fails with the free error text.

#include <cstdint>

#include "korvax/base/path_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/settings/base_config_class.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_ExecAction(KORVAX_DB handle, intptr_t /*userValueA*/, intptr_t /*userValueB*/,
                                     int32_t kind, const char* name, int32_t count, const int32_t* ids,
                                     const char* /*outputFolder*/)
{
    return RunFramedDb("ExecAction", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        switch (kind) {
        case KORVAX_OPTION_PRINT:
            return KORVAX_PrintTable(handle, name, nullptr, nullptr, count, const_cast<int32_t*>(ids), -1, 0);
        case KORVAX_OPTION_CLIPBOARD:
        case KORVAX_OPTION_FILE_EXPORT:
        case KORVAX_OPTION_EMAIL:
        case KORVAX_OPTION_REPLACE:
        case KORVAX_OPTION_CALCULATION: {
            // Looked up under the owner filter the last option call left.
            TBaseConfigClass* list = db.blocks.settings.GetConfigContainer(kind);
            if (!list || list->FindByName(name) < 0) {
                SetLastError(kErrorInputData);
                return 0;
            }
            break;
        }
        case KORVAX_OPTION_MERGE_PRINT:
        case KORVAX_OPTION_MERGE_OPEN:
            if (!name || !FileExists(name)) {
                SetLastError(kErrorInputData);
                return 0;
            }
            break;
        case KORVAX_OPTION_PLUGIN:
            // As when no plug-in library can be loaded.
            return 0;
        default:
            return 1;
        }
        SetFreeErrorText("Diese Aktion ist noch nicht verf\xFC"
                         "gbar.");
        SetLastError(kErrorFreeText);
        return 0;
    });
}

} // extern "C"
