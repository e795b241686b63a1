// Exports that rename, open and close, and move entries in the tree.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/views/tree_moves.h"
#include "korvax/views/tree_operations.h"

using namespace korvax;

extern "C" {

// The name, expanded, parent and position pointers are not read here. They go into the change
// record as they came, so a null one reaches the operation still null and can be told apart from a
// pointer to 0.
KORVAX_API int32_t KORVAX_SetCategoryInfo(KORVAX_DB handle, int32_t id, const char* name, const int32_t* expanded,
                                          const int32_t* parent, const int32_t* position, int32_t moveType,
                                          int32_t* resultPosition, int32_t testOnly, int32_t viewIndex)
{
    return RunFramedDb("SetCategoryInfo", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Designated initializers must follow the declaration order of CategoryChange, so a member
        // moved there has to move here too. resultPosition stays outside the record because it is
        // an output.
        const CategoryChange change{.name = name,
                                    .expanded = expanded,
                                    .viewIndex = viewIndex,
                                    .parent = parent,
                                    .position = position,
                                    .moveType = moveType,
                                    .testOnly = testOnly != 0};
        return Succeeded(SetCategoryInfo(db, id, change, resultPosition)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_MoveChild(KORVAX_DB handle, int32_t id, int32_t target, int32_t kind)
{
    // The error code of the operation is folded to 1 or 0, so the return value alone does not say
    // why a move failed.
    return RunFramedDb("MoveChild", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(MoveChild(db, id, target, kind)) ? 1 : 0;
    });
}

} // extern "C"
