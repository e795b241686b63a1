#pragma once
// The actions of KORVAX_ExecAction over the entries of a database, each
// giving the export's result; the error code goes through SetLastError.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvax/korvax.h"

namespace korvax {

class TDBManager;
struct TClipBoardData;
struct TReplaceData;

struct ActionRequest {
    KORVAX_DB handle = nullptr;
    intptr_t userValueA = 0;
    intptr_t userValueB = 0;
    int32_t kind = 0;
    std::optional<std::string> name;
    std::vector<int32_t> ids;
    std::optional<std::string> outputFolder;
};

int32_t RunAction(TDBManager& db, const ActionRequest& request);

// The clipboard text of the entries (cancel is polled once per entry).
std::string ClipboardText(TDBManager& db, const TClipBoardData& setting, const std::vector<int32_t>& ids);

// Every category and record below the default view's root, depth first.
std::vector<int32_t> AllEntryIds(TDBManager& db);

// The actions of their own files.
int32_t RunPluginAction(TDBManager& db, const ActionRequest& request);
int32_t RunMergeAction(TDBManager& db, const ActionRequest& request);
int32_t RunMailAction(TDBManager& db, const ActionRequest& request);

// Merged output of an output folder the caller named: deleted, by its exact
// path, when the library unloads.
void DeleteAtUnload(const std::string& path);

} // namespace korvax
