// Exports over the named settings of every kind: how many a kind holds, their
// names and defaults, and giving one database all settings of another.

#include <algorithm>
#include <cstring>
#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/views/option_kinds.h"
#include "platform/text.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_NumOptions(KORVAX_DB handle, int32_t kind, int32_t owner)
{
    return RunFramedDb("NumOptions", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // A kind without settings gives 0, the same as a kind whose list is empty.
        return CountOptions(db, kind, owner);
    });
}

KORVAX_API const char* KORVAX_GetOptionName(KORVAX_DB handle, int32_t kind, int32_t index, int32_t owner,
                                            int32_t* isDefault, int32_t maxNames, int32_t nameSize,
                                            int32_t* nameCount, char** names)
{
    return RunFramedDb("GetOptionName", handle, static_cast<const char*>(nullptr),
                       [&](TDBManager& db) -> const char* {
        const ListedFieldNames listed{maxNames, nameSize, nameCount, names};
        const char* name = nullptr;
        bool matchesDefault = false;
        // Cleared before the lookup, so a caller that gets no name also finds the flag at 0.
        if (isDefault)
            *isDefault = 0;
        // Both tests are needed: an index outside the list gives an error code, while a kind
        // without settings succeeds with a null name.
        if (!Succeeded(GetOptionName(db, kind, index, owner, &listed, name, matchesDefault)) || !name)
            return nullptr;
        if (isDefault)
            *isDefault = matchesDefault ? 1 : 0;
        // The text belongs to the stored setting. A caller that needs it beyond a change of the
        // settings has to copy it.
        return name;
    });
}

KORVAX_API int32_t KORVAX_SetDefaultOption(KORVAX_DB handle, int32_t kind, const char* name, int32_t owner)
{
    return RunFramedDb("SetDefaultOption", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // A null name is accepted and stores an empty default name.
        return SetDefaultOption(db, kind, name, owner) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_MoveOptions(KORVAX_DB source, KORVAX_DB destination)
{
    return RunFramed("MoveOptionsEx", int32_t{0}, [&]() -> int32_t {
        TDBManager* from = FindDatabase(source);
        TDBManager* to = FindDatabase(destination);
        // Both handles are checked before anything is copied, so one bad handle leaves both
        // databases unchanged.
        if (!from || !to) {
            SetLastError(kErrorHandle);
            return 0;
        }
        // Despite the name the settings are copied: the source keeps its own, and those of the
        // destination are replaced.
        MoveOptions(*from, *to);
        return 1;
    });
}

} // extern "C"
