#pragma once
// Moving an entry in the default view's tree order: onto another entry, and
// one step up or down (KORVAX_MoveChild); the delete lifts what it keeps to
// the top level the same way.

#include <cstdint>

namespace korvax {

class TDBManager;

// Where a moved entry lands relative to the target T.
enum class MovePlacement {
    Onto,           // T a record: before it in its parent; T a category or the root: its first child
    StepOut,        // into T's parent at T's slot
    EndOfTopLevel,  // appended to the root
};

// Moves an entry onto a target. With finish the views are tidied, the entry
// becomes current, the database is marked modified and kinds 9 and 2 are
// raised; without, only the mark is set (the caller tidies). 1 done, 0
// refused (an error code is set where one applies).
int32_t MoveOnto(TDBManager& db, int32_t id, int32_t targetId, MovePlacement placement, bool finish);

// One step down (true) or up in tree order among entries of the kind.
int32_t MoveOneStep(TDBManager& db, int32_t id, bool down, int32_t kind);

} // namespace korvax
