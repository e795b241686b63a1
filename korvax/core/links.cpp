#include "korvax/core/links.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The linked database of a field: beside this database first when asked
// (the field then names that file), else from the pool or its file.
TDBManager* FindLinkedDatabase(TDBManager& db, TDBFieldInfo& field)
{
    TDBPoolManager& pool = TDBPoolManager::Instance();
    std::string folder;
    ExtractFilePath(db.FileName(), folder);
    const bool local = Settings().resolveReferencesLocally || (field.typeInfo.flags & kFieldInfoFlagLocalLink);
    if (local) {
        std::string namePart;
        if (ExtractFileName(field.typeInfo.linkDatabaseFile, namePart)) {
            const std::string candidate = folder + namePart;
            TDBManager* open = pool.FindByName(candidate.c_str());
            if (open && !open->IsClosing()) {
                field.typeInfo.linkDatabaseFile = candidate;
                return open;
            }
            if (!folder.empty() && !ExistingFile(candidate).empty())
                field.typeInfo.linkDatabaseFile = candidate;
        }
    }
    if (TDBManager* open = pool.FindByName(field.typeInfo.linkDatabaseFile.c_str()))
        return open->IsClosing() ? nullptr : open;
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
    // name the linked database's entry 0.
    const std::string terminated(value);
    const char* text = terminated.c_str();
    char* end = nullptr;
    const long id = std::strtol(text, &end, 10);
    if (end == text || id < INT32_MIN || id > INT32_MAX)
        return kIdNone;
    return static_cast<int32_t>(id);
}

void BuildLinkChains(TDBManager* db, TDBChainList& chains, int32_t fieldIndex, TDBRecursChecker* extending,
                     int32_t depth)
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
        TDBManager* linked = FindLinkedDatabase(*db, *field);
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
        BuildLinkChains(linked, chains, found, chain, depth);
    }
}

TDBRecursChecker* SingleIntactChain(TDBManager& db, int32_t fieldIndex, TDBChainList& chains)
{
    BuildLinkChains(&db, chains, fieldIndex, nullptr, 0);
    if (chains.size() != 1 || !chains.front()->Intact())
        return nullptr;
    return chains.front().get();
}

bool GetLinkTarget(TDBManager& db, int32_t fieldIndex, TDBManager*& targetDb, TDBFieldInfo*& targetField)
{
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field || field->Type() != kTypeLink)
        return false;
    TDBChainList chains;
    TDBRecursChecker* chain = SingleIntactChain(db, fieldIndex, chains);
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
