#include "korvax/core/links.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "korvax/base/path_helpers.h"
#include "korvax/core/database_open.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "platform/file_lookup.h"

namespace korvax {

namespace {

// A stored path as the host's path mapper rewrites it; a name the mapper
// cannot take (too long, inner NUL) stays as it is.
std::string MappedPath(const std::string& path)
{
    KORVAX_PathMapper mapper = Settings().pathMapper;
    if (!mapper || path.size() > kMaxPathChars || path.find('\0') != std::string::npos)
        return path;
    char buffer[kMaxPathChars + 1] = {};
    std::memcpy(buffer, path.data(), path.size());
    mapper(buffer);
    buffer[kMaxPathChars] = '\0';
    return std::string(buffer);
}

// The existing file a stored link name stands for, or "" when there is
// none: checked first, so that a lookup never makes a file.
std::string ExistingFile(const std::string& storedName)
{
    if (storedName.empty())
        return {};
    const std::string name = zlv::resolveFileName(zlv::toInternalPath(MappedPath(storedName)));
    return FileExists(name) && !IsDirectory(name) ? name : std::string();
}

// The file a link may open: the stored name, else with a search the same
// name in the search folder; "" when neither exists.
bool LinkFileExists(const LinkOpenRequest& request)
{
    if (!ExistingFile(request.fileName).empty())
        return true;
    std::string namePart;
    return request.search && !request.searchFolder.empty() && ExtractFileName(request.fileName, namePart)
           && !ExistingFile(request.searchFolder + namePart).empty();
}

// KORVAX_OpenDB follows the links of what it opened, which the walk here
// does itself; the file layer's own open follows none.
LinkDatabaseOpener g_opener = OpenLinkedDatabaseFile;

bool IsFollowableLink(const TDBFieldInfo& field)
{
    return field.Type() == kTypeLink && !field.typeInfo.linkDatabaseFile.empty()
           && !field.typeInfo.linkDisplayField.empty();
}

void MarkBroken(TDBRecursChecker* extending, int32_t depth)
{
    if (extending && depth > 1)
        extending->broken = true;
}

bool IsLocalLink(const TDBFieldInfo& field)
{
    return (field.typeInfo.flags & kFieldInfoFlagLocalLink) || Settings().resolveReferencesLocally;
}

// The names of a database's fields up to the index, as they are now.
bool SameNamesUpTo(const TDBManager& db, int32_t index, const std::vector<std::string>& names)
{
    if (index < 0 || index >= db.FieldCount() || names.size() != static_cast<size_t>(index) + 1)
        return false;
    for (int32_t i = 0; i <= index; ++i)
        if (db.Field(i)->name != names[static_cast<size_t>(i)])
            return false;
    return true;
}

// The linked database of a field: beside this database first when asked
// (the field then names that file), else from the pool or its file.
// byNames is cleared unless the answer came from the names registered in
// the pool alone (no other spelling, no file looked at or opened).
TDBManager* FindLinkedDatabase(TDBManager& db, TDBFieldInfo& field, bool& byNames)
{
    TDBPoolManager& pool = TDBPoolManager::Instance();
    std::string folder;
    ExtractFilePath(db.FileName(), folder);
    const bool local = IsLocalLink(field);
    bool asRegistered = false;
    if (local) {
        std::string namePart;
        if (ExtractFileName(field.typeInfo.linkDatabaseFile, namePart)) {
            const std::string candidate = folder + namePart;
            TDBManager* open = pool.FindByName(candidate.c_str(), &asRegistered);
            if (open && !open->IsClosing()) {
                field.typeInfo.linkDatabaseFile = candidate;
                byNames = byNames && asRegistered;
                return open;
            }
            byNames = false;
            if (!folder.empty() && !ExistingFile(candidate).empty())
                field.typeInfo.linkDatabaseFile = candidate;
        }
    }
    if (TDBManager* open = pool.FindByName(field.typeInfo.linkDatabaseFile.c_str(), &asRegistered)) {
        byNames = byNames && asRegistered;
        return open->IsClosing() ? nullptr : open;
    }
    byNames = false;
    LinkOpenRequest request;
    request.fileName = field.typeInfo.linkDatabaseFile;
    request.password = db.Password();
    request.search = local;
    request.searchFolder = folder;
    request.readOnly = db.IsReadOnly();
    // Checked here, whoever opens: a lookup never makes a database file.
    if (!LinkFileExists(request))
        return nullptr;
    return g_opener(request);
}

} // namespace

int32_t LeadingEntryId(std::string_view value)
{
    // An empty or non-numeric value links to nothing; read as 0 it would
    // name the linked database's entry 0. Read as strtol reads base 10:
    // white space, a sign, digits; a number outside int32 names nothing.
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    const size_t digitsStart = i;
    int64_t id = 0;
    constexpr int64_t kBeyond = int64_t{INT32_MAX} + 2;   // stays beyond either bound once reached
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        id = std::min(id * 10 + (value[i] - '0'), kBeyond);
    if (i == digitsStart)
        return kIdNone;
    if (negative)
        id = -id;
    if (id < INT32_MIN || id > INT32_MAX)
        return kIdNone;
    return static_cast<int32_t>(id);
}

namespace {

void WalkLinks(TDBManager* db, TDBChainList& chains, int32_t fieldIndex, TDBRecursChecker* extending,
               int32_t depth, bool& byNames)
{
    ++depth;
    if (!db) {
        MarkBroken(extending, depth);
        return;
    }
    int32_t first = 0;
    int32_t last = db->FieldCount() - 1;
    if (fieldIndex != -1)
        first = last = fieldIndex;
    for (int32_t i = first; i <= last; ++i) {
        TDBFieldInfo* field = db->Field(i);
        if (!field || !IsFollowableLink(*field))
            continue;
        TDBManager* linked = FindLinkedDatabase(*db, *field, byNames);
        if (!linked || !TDBPoolManager::Instance().Find(linked)) {
            MarkBroken(extending, depth);
            continue;
        }
        if (extending && depth > 1
            && std::find(extending->databases.begin(), extending->databases.end(), linked)
                   != extending->databases.end()) {
            extending->broken = true;
            continue;
        }
        const int32_t found = linked->FindFieldPos(field->typeInfo.linkDisplayField.c_str(), false);
        if (found < 0) {
            MarkBroken(extending, depth);
            continue;
        }
        TDBRecursChecker* chain = extending;
        if (depth == 1 || !extending) {
            auto fresh = std::make_unique<TDBRecursChecker>();
            fresh->databases.push_back(db);
            fresh->fieldIndexes.push_back(i);
            chain = fresh.get();
            chains.push_back(std::move(fresh));
        }
        chain->databases.push_back(linked);
        chain->fieldIndexes.push_back(found);
        WalkLinks(linked, chains, found, chain, depth, byNames);
    }
}

// The walk reads, per link followed, the linking field's definition and
// (for a local lookup) its database's file name, the pool's names and the
// names of the linked database's fields; the pool is taken as unchanged
// while its generation is.
bool StillHolds(const TLinkChainMemo& memo)
{
    if (memo.poolGeneration != g_poolGeneration)
        return false;
    const std::vector<TDBManager*>& databases = memo.chain.databases;
    const std::vector<int32_t>& fieldIndexes = memo.chain.fieldIndexes;
    for (size_t k = 0; k < memo.steps.size(); ++k) {
        const TLinkChainMemo::Step& step = memo.steps[k];
        const TDBFieldInfo* field = databases[k]->Field(fieldIndexes[k]);
        if (!field || !IsFollowableLink(*field) || IsLocalLink(*field) != step.local
            || field->typeInfo.linkDatabaseFile != step.linkDatabaseFile
            || field->typeInfo.linkDisplayField != step.linkDisplayField
            || (step.local && databases[k]->FileName() != step.linkingFileName)
            || !SameNamesUpTo(*databases[k + 1], fieldIndexes[k + 1], step.linkedNames))
            return false;
    }
    // The walk goes on where the last field has become a link.
    const TDBFieldInfo* last = databases.back()->Field(fieldIndexes.back());
    return last && !IsFollowableLink(*last);
}

void Remember(TLinkChainMemo& memo, const TDBRecursChecker& chain)
{
    memo.chain.databases = chain.databases;
    memo.chain.fieldIndexes = chain.fieldIndexes;
    memo.steps.resize(chain.databases.size() - 1);
    for (size_t k = 0; k < memo.steps.size(); ++k) {
        const TDBFieldInfo& field = *chain.databases[k]->Field(chain.fieldIndexes[k]);
        TLinkChainMemo::Step& step = memo.steps[k];
        step.local = IsLocalLink(field);
        step.linkDatabaseFile = field.typeInfo.linkDatabaseFile;
        step.linkDisplayField = field.typeInfo.linkDisplayField;
        step.linkingFileName = step.local ? chain.databases[k]->FileName() : std::string();
        const TDBManager& linked = *chain.databases[k + 1];
        const int32_t found = chain.fieldIndexes[k + 1];
        step.linkedNames.clear();
        for (int32_t i = 0; i <= found && i < linked.FieldCount(); ++i)
            step.linkedNames.push_back(linked.Field(i)->name);
        // Kept only what the names were found from.
        if (linked.FindFieldPos(step.linkDisplayField.c_str(), false) != found) {
            memo.poolGeneration = 0;
            return;
        }
    }
    memo.poolGeneration = g_poolGeneration;
}

} // namespace

void BuildLinkChains(TDBManager* db, TDBChainList& chains, int32_t fieldIndex, TDBRecursChecker* extending,
                     int32_t depth)
{
    bool byNames = true;
    WalkLinks(db, chains, fieldIndex, extending, depth, byNames);
}

const TDBRecursChecker* SingleIntactChain(TDBManager& db, int32_t fieldIndex, TDBChainList& chains)
{
    const auto slot = static_cast<size_t>(fieldIndex);
    if (fieldIndex >= 0 && slot < db.linkChains.size() && db.linkChains[slot]
        && StillHolds(*db.linkChains[slot]))
        return &db.linkChains[slot]->chain;
    bool byNames = true;
    WalkLinks(&db, chains, fieldIndex, nullptr, 0, byNames);
    if (chains.size() != 1 || !chains.front()->Intact())
        return nullptr;
    // The walk may have called out (an open), so the slot is found afresh.
    if (byNames && fieldIndex >= 0 && fieldIndex < db.FieldCount()) {
        if (db.linkChains.size() <= slot)
            db.linkChains.resize(slot + 1);
        if (!db.linkChains[slot])
            db.linkChains[slot] = std::make_unique<TLinkChainMemo>();
        Remember(*db.linkChains[slot], *chains.front());
    }
    return chains.front().get();
}

bool GetLinkTarget(TDBManager& db, int32_t fieldIndex, TDBManager*& targetDb, TDBFieldInfo*& targetField)
{
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field || field->Type() != kTypeLink)
        return false;
    TDBChainList chains;
    const TDBRecursChecker* chain = SingleIntactChain(db, fieldIndex, chains);
    if (!chain)
        return false;
    targetDb = chain->databases.back();
    targetField = targetDb->Field(chain->fieldIndexes.back());
    return targetField != nullptr;
}

LinkDatabaseOpener SetLinkDatabaseOpener(LinkDatabaseOpener opener)
{
    LinkDatabaseOpener previous = g_opener;
    g_opener = opener ? opener : OpenLinkedDatabaseFile;
    return previous;
}

void OpenLinkedDatabases(TDBManager& db)
{
    TDBChainList chains;
    BuildLinkChains(&db, chains, -1, nullptr, 0);
}

std::string InvalidCrossDataText(const char* where, const TDBManager& db, const TDBFieldInfo& field,
                                 int32_t fieldIndex)
{
    return std::string("Error in ") + where + ": Invalid Crossdata in Table '" + db.FileName() + "-->"
           + field.typeInfo.linkDatabaseFile + "', Field " + std::to_string(fieldIndex) + ".";
}

} // namespace korvax
