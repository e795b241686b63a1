#pragma once
// The actions of KORVAX_ExecAction over the entries of a database. Each
// gives an Outcome and leaves the last error code alone: only the
// export's frame sets it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvax/core/frame.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;
struct TClipBoardData;
struct TReplaceData;

struct ActionRequest {
    intptr_t userValueA = 0;
    intptr_t userValueB = 0;
    int32_t kind = 0;
    std::optional<std::string> name;
    std::vector<int32_t> ids;
    std::optional<std::string> outputFolder;
};

// What an action gives: done, or not done with the error code that applies,
// kErrorNone where the action reports none (a plug-in library that cannot be
// loaded, a calculation stopped with its message shown). With
// kErrorFreeText the action has set the free error text.
Outcome RunAction(TDBManager& db, const ActionRequest& request);

// The clipboard text of the entries (cancel is polled once per entry).
std::string ClipboardText(TDBManager& db, const TClipBoardData& setting, const std::vector<int32_t>& ids);

// Every category and record below the default view's root, depth first.
std::vector<int32_t> AllEntryIds(TDBManager& db);

// The actions of their own files.
Outcome RunPluginAction(TDBManager& db, const ActionRequest& request);
Outcome RunMergeAction(TDBManager& db, const ActionRequest& request);
Outcome RunMailAction(TDBManager& db, const ActionRequest& request);

// Merged output of an output folder the caller named: deleted, by its exact
// path, when the library unloads.
void DeleteAtUnload(const std::string& path);

} // namespace korvax
