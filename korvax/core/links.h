#pragma once
// Link fields between databases. A link field's value is the decimal id of
// an entry of the linked database; it shows that entry's value of the link
// display field, which may be a link again. A chain follows one link field
// through every further link to its final field; a chain that runs into a
// database it already holds is broken, so a cycle of links ends.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvax/core/hooks.h"

namespace korvax {

class TDBManager;
class TDBFieldInfo;

// One chain: element 0 is the linking database and its link field, element
// k the k-th linked database and the index of the field the previous link
// names there.
struct TDBRecursChecker {
    std::vector<TDBManager*> databases;
    std::vector<int32_t> fieldIndexes;
    bool broken = false;

    bool Intact() const { return !broken && databases.size() >= 2; }
};
using TDBChainList = std::vector<std::unique_ptr<TDBRecursChecker>>;

// Follows the link fields of a database (fieldIndex -1: all of them) and
// appends a chain per link that can be followed at the first level. Linked
// databases are taken from the pool or opened from their files; a missing
// file is a broken link, never a new database.
void BuildLinkChains(TDBManager* db, TDBChainList& chains, int32_t fieldIndex, TDBRecursChecker* extending,
                     int32_t depth);

// The target of a link field: the last database and field of its one
// intact chain; false when the field is no link or does not resolve.
bool GetLinkTarget(TDBManager& db, int32_t fieldIndex, TDBManager*& targetDb, TDBFieldInfo*& targetField);

// The single intact chain of a field, or nullptr (then chains may hold
// broken ones). A chain found by names registered in the pool alone is kept
// by the database and given again, without a walk, while the pool and every
// definition the walk read stay as they were; the chain given may then be
// that kept one, good until the next look at the same field.
const TDBRecursChecker* SingleIntactChain(TDBManager& db, int32_t fieldIndex, TDBChainList& chains);

// What SingleIntactChain keeps of a field's walk: per link followed, what
// the walk read of the linking field and database.
struct TLinkChainMemo {
    struct Step {
        bool local = false;
        std::string linkDatabaseFile;
        std::string linkDisplayField;
        std::string linkingFileName;   // only read for a local lookup
        // The names of the linked database's fields up to the one found: while
        // they stay, the look-up by name finds the same field.
        std::vector<std::string> linkedNames;
    };
    uint64_t poolGeneration = 0;   // 0: nothing kept
    TDBRecursChecker chain;
    std::vector<Step> steps;
};

// The entry id a link value names: its leading decimal number; -1 when the
// value holds none (an unset link).
int32_t LeadingEntryId(std::string_view value);

// Opens the database a link names when it is not in the pool yet. It gets
// the name as stored (after the local lookup), the linking database, and
// whether and where to search; it must not create a database for a file
// that does not exist. The default is the file layer's open of an existing
// file, which follows no further links.
struct LinkOpenRequest {
    std::string fileName;
    std::string password;
    bool search = false;
    std::string searchFolder;
    bool readOnly = false;
};
// Tests put another opener in place (SetLinkDatabaseOpener, hooks.h).

// Opening a database follows all its link fields, so that every database a
// link reaches is open in the pool afterwards.
void OpenLinkedDatabases(TDBManager& db);

// The link information buffer of the exports: the target database's file
// name at 0, the target field's name at 260, each terminated.
constexpr size_t kLinkInfoSize = 1284;
constexpr size_t kLinkInfoFieldOffset = 260;
// Both texts empty (a NULL buffer is left alone).
void ClearLinkInfo(char* info);
void FillLinkInfo(char* info, const TDBManager& target, const TDBFieldInfo& field);
// The one intact chain of a link field, else a trace text and nullptr (the
// caller's error is kErrorCrossTable).
const TDBRecursChecker* ResolveCrossField(TDBManager& db, int32_t fieldIndex, TDBChainList& chains,
                                          const char* where);

// The trace text of a link that cannot be followed.
std::string InvalidCrossDataText(const char* where, const TDBManager& db, const TDBFieldInfo& field,
                                 int32_t fieldIndex);

} // namespace korvax
