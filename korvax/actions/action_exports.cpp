// KORVAX_ExecAction: the frame, the translation of its arguments and the
// call of the action (actions.h).

#include <cstdint>

#include "korvax/actions/actions.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_ExecAction(KORVAX_DB handle, intptr_t userValueA, intptr_t userValueB, int32_t kind,
                                     const char* name, int32_t count, const int32_t* ids,
                                     const char* outputFolder)
{
    return RunFramedDb("ExecAction", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        ActionRequest request;
        request.userValueA = userValueA;
        request.userValueB = userValueB;
        request.kind = kind;
        if (name)
            request.name = name;
        if (outputFolder)
            request.outputFolder = outputFolder;
        // No ids at all: every entry of the default view; an empty array
        // given with it means no entry.
        if (count == 0 && !ids)
            request.ids = AllEntryIds(db);
        else if (ids && count > 0)
            request.ids.assign(ids, ids + count);
        return Succeeded(RunAction(db, request)) ? 1 : 0;
    });
}

} // extern "C"
