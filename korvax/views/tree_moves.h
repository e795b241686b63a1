#pragma once
// Moving an entry in the default view's tree order: onto another entry, and
// one step up or down (KORVAX_MoveChild); the delete lifts what it keeps to
// the top level the same way.

#include <cstdint>

#include "korvax/core/frame.h"

namespace korvax {

class TDBManager;

// Where a moved entry lands relative to the target T.
enum class MovePlacement {
    Onto,           // T a record: before it in its parent; T a category or the root: its first child
    StepOut,        // into T's parent at T's slot
    EndOfTopLevel,  // appended to the root
};

// A move gives an Outcome: done, or refused with the code that applies,
// kErrorNone where none does (onto itself, into its own branch, no entry of
// the kind to step past). The last error code is left alone: only an
// export's frame sets it.

// Moves an entry onto a target. With finish the views are tidied, the entry
// becomes current, the database is marked modified and kinds 9 and 2 are
// raised; without, only the mark is set (the caller tidies).
Outcome MoveOnto(TDBManager& db, int32_t id, int32_t targetId, MovePlacement placement, bool finish);

// One step down (true) or up in tree order among entries of the kind.
Outcome MoveOneStep(TDBManager& db, int32_t id, bool down, int32_t kind);

// KORVAX_MoveChild's work: the entry and the target are any ids (resolved
// here); the next or previous id as target steps one entry of the kind down
// or up, any other moves the entry onto the target.
Outcome MoveChild(TDBManager& db, int32_t id, int32_t target, int32_t kind);

} // namespace korvax
