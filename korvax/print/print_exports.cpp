// The print exports. Removing a stored set-up is complete; the print call
// itself has no print-out and preview yet, so it fails with the free error
// text once the handle is known.

#include <cstdint>
#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "platform/text.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_PrintTable(KORVAX_DB handle, const char* /*setupName*/, const char* /*filter*/,
                                     PrintCallback /*callback*/, int32_t /*count*/, int32_t* /*ids*/,
                                     int32_t /*rowFormatField*/, int32_t /*flags*/)
{
    return RunFramedDb("PrintTable", handle, int32_t{0}, [&](TDBManager&) -> int32_t {
        SetFreeErrorText("Der Ausdruck steht noch nicht zur Verf\xFC"
                         "gung.");
        SetLastError(kErrorFreeText);
        return 0;
    });
}

// A plain export: the last error code is neither reset nor set.
KORVAX_API int32_t KORVAX_PrintTableDeleteOption(KORVAX_DB handle, const char* setupName)
{
    try {
        TDBManager* db = FindDatabase(handle);
        if (!db)
            return -1;
        const std::string wanted = setupName ? setupName : "";
        auto& setups = db->blocks.printSetups;
        for (auto it = setups.begin(); it != setups.end(); ++it) {
            if (zlv::equalsNoCase(it->Name, wanted)) {
                setups.erase(it);
                db->modified = true;
                return 1;
            }
        }
        return -2;
    } catch (...) {
        return -1;
    }
}

} // extern "C"
