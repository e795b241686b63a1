/*
 * Loads the engine library at run time, fills a table of function pointers by export name and
 * forwards calls through it. Load finds the program folder and passes the full path to
 * LoadLibraryFile, which opens the library, binds the table and sets bound_ once the whole table
 * is filled. The wrappers test bound_ before they touch an entry, so they can be called before a
 * load, after a failed one and after Unload. One macro list yields both the entries and their
 * names, so an index means the same export in both.
 */
#include "zelvaro/data/korvax_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>

CKorvaxApi theKorvaxApi;

namespace zlv {

bool BindProcAddresses(void* module, size_t count, const EntryBinding* pairs)
{
    if (!module) return false;
    for (size_t i = 0; i < count; ++i) {
        void* address = dlsym(module, pairs[i].name);
        // The entry is a function pointer of its own type; its bytes take
        // the address as dlsym gives it.
        std::memcpy(pairs[i].entry, &address, sizeof address);
        // Stopping here leaves NULL at the first missing name with the entries before it filled;
        // LoadLibraryFile relies on that to name the missing export.
        if (!address) return false;
    }
    return true;
}

} // namespace zlv

namespace {

// Each name is the macro argument turned into text, in list order, so kEntryNames[i] belongs to
// the entry that EntryAddress(i) returns.
const char* const kEntryNames[CKorvaxApi::kEntryCount] = {
#define ZLV_KORVAX_NAME(name) #name,
    ZLV_KORVAX_ENTRIES(ZLV_KORVAX_NAME)
#undef ZLV_KORVAX_NAME
};

// Cuts the path of the running executable after its last slash: /opt/app/bin/prog gives
// /opt/app/bin/. If the link can't be read the path is empty, rfind gives npos, npos + 1 wraps to
// 0 and the result is an empty string.
std::string ProgramFolder()
{
    char self[PATH_MAX] = {};
    // readlink writes no terminator and returns the length, so the string below is built from n.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == CKorvaxApi::kEntryCount);

CKorvaxApi::CKorvaxApi() = default;

CKorvaxApi::~CKorvaxApi() { Unload(); }

// With an empty folder the name has no slash, and dlopen then looks along the system's library
// search path.
void CKorvaxApi::Load() { LoadLibraryFile(ProgramFolder() + "libkorvax.so"); }

void CKorvaxApi::LoadLibraryFile(const std::string& path)
{
    // A library that loaded but did not bind also stops a second call here. After a failed dlopen
    // or an Unload, module_ is NULL and a later call tries again.
    if (module_) return;
    path_ = path;
    missing_.clear();
    // RTLD_NOW makes the load itself fail when a function the library needs can't be resolved,
    // instead of a later call; RTLD_LOCAL keeps its symbols from resolving those of libraries
    // loaded afterwards.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) return;
    // Inside the class the bare name means the member pointer and not the engine's global
    // function, so each pair holds the address of the member to fill.
    zlv::EntryBinding pairs[kEntryCount] = {
#define ZLV_KORVAX_PAIR(name) {static_cast<void*>(&name), #name},
        ZLV_KORVAX_ENTRIES(ZLV_KORVAX_PAIR)
#undef ZLV_KORVAX_PAIR
    };
    const bool all = zlv::BindProcAddresses(module_, kEntryCount, pairs);
    if (!all) {
        // Binding runs in list order and stops at its first failure, so the first NULL entry is
        // the missing export. If the fifth name is missing, entries 0 to 3 are set and index 4 is
        // reported.
        for (int i = 0; i < kEntryCount; ++i) {
            if (!EntryAddress(i)) {
                missing_ = kEntryNames[i];
                break;
            }
        }
    }
    // The module stays open even when this gives 0; the wrappers then answer with their fallbacks
    // and MissingExport tells the cause.
    bound_ = all && IsComplete() ? 1 : 0;
    // Looked up after bound_ is settled, so a library without this export still counts as bound.
    // The NULL from dlsym is copied in as it is, and DataChangeCount tests for it.
    void* changeCount = dlsym(module_, "KORVAX_GetDataChangeCount");
    std::memcpy(&KORVAX_GetDataChangeCount, &changeCount, sizeof changeCount);
}

// count is written only on success, so a caller's earlier value survives a false result.
bool CKorvaxApi::DataChangeCount(int64_t& count) const
{
    if (!bound_ || !KORVAX_GetDataChangeCount) return false;
    count = KORVAX_GetDataChangeCount();
    return true;
}

// The macro expands to one test per entry and each test raises i, so the entry whose position
// equals index is copied out: index 2 matches at the third test.
void* CKorvaxApi::EntryAddress(int index) const
{
    if (index < 0 || index >= kEntryCount) return nullptr;
    int i = 0;
    void* found = nullptr;
#define ZLV_KORVAX_ADDRESS(name)                                                                                     \
    if (i++ == index) std::memcpy(&found, &name, sizeof found);
    ZLV_KORVAX_ENTRIES(ZLV_KORVAX_ADDRESS)
#undef ZLV_KORVAX_ADDRESS
    return found;
}

// The names are fixed at compile time, so this works with no library loaded.
const char* CKorvaxApi::EntryName(int index)
{
    return index >= 0 && index < kEntryCount ? kEntryNames[index] : nullptr;
}

// Tests the entries and not bound_, because LoadLibraryFile calls it to decide the value of
// bound_.
bool CKorvaxApi::IsComplete() const
{
    for (int i = 0; i < kEntryCount; ++i)
        if (!EntryAddress(i)) return false;
    return true;
}

void CKorvaxApi::Unload()
{
    // The destructor also comes through here, so a call with nothing loaded, or a second call, has
    // to end before dlclose.
    if (!module_) return;
    dlclose(module_);
    module_ = nullptr;
    KORVAX_GetDataChangeCount = nullptr;
    // Clearing the flag sends the wrappers back to their fallbacks. path_ and missing_ still
    // describe the last load.
    bound_ = 0;
}

// --- Wrappers ---------------------------------------------------------------

int32_t CKorvaxApi::SetApplicationName(const char* title)
{
    return bound_ ? KORVAX_SetApplicationName(title) : 0;
}

int32_t CKorvaxApi::SetNumericTPoints(int32_t thousands, int32_t decimalsOnly)
{
    return bound_ ? KORVAX_SetNumericTPoints(thousands, decimalsOnly) : 0;
}

void CKorvaxApi::SetTryResolveDBReferencesLocal(int32_t flag)
{
    if (bound_) KORVAX_SetTryResolveDBReferencesLocal(flag);
}

KORVAX_DB CKorvaxApi::OpenDB(const char* fileName, const char* password, int32_t noSearch, int32_t searchIfMissing,
                             const char* searchFolder, int32_t sizeClass, int32_t readOnly,
                             int32_t failIfNotWritable)
{
    // CompleteShippedSettings takes a NULL handle as a template it can't open and goes on to the
    // next folder.
    return bound_ ? KORVAX_OpenDB(fileName, password, noSearch, searchIfMissing, searchFolder, sizeClass, readOnly,
                                  failIfNotWritable)
                  : nullptr;
}

// A file that can't be written is no failure here, as the last argument is 0.
// CompleteShippedSettings opens its templates this way.
KORVAX_DB CKorvaxApi::OpenDB(const char* fileName) { return OpenDB(fileName, nullptr, 0, 0, nullptr, 1, 1, 0); }

int32_t CKorvaxApi::CloseDB(KORVAX_DB db) { return bound_ ? KORVAX_CloseDB(db) : 0; }

int32_t CKorvaxApi::Save(KORVAX_DB db, const char* fileName) { return bound_ ? KORVAX_Save(db, fileName) : 0; }

int32_t CKorvaxApi::AddField(KORVAX_DB db, FieldDesc* desc, int32_t position, int32_t mustBeNew)
{
    return bound_ ? KORVAX_AddField(db, desc, position, mustBeNew) : 0;
}

int32_t CKorvaxApi::GetFieldSize(KORVAX_DB db) { return bound_ ? KORVAX_GetFieldSize(db) : 0; }

const char* CKorvaxApi::GetFieldName(KORVAX_DB db, int32_t index)
{
    return bound_ ? KORVAX_GetFieldName(db, index) : nullptr;
}

int32_t CKorvaxApi::GetFieldInfo(KORVAX_DB db, int32_t index, FieldDesc* out, FieldDesc* linkedOut)
{
    return bound_ ? KORVAX_GetFieldInfo(db, index, out, linkedOut) : 0;
}

int32_t CKorvaxApi::AddRecord(KORVAX_DB db, int32_t parent, const char* title, int32_t hidden,
                              const char* initialValue, int32_t fieldIndex, int32_t ignored, void* messageWindow)
{
    // The fallback is -1 here, in AddCategory and in Seek, while the other int32_t wrappers fall
    // back to 0. A caller that only tests for nonzero would take -1 for success.
    return bound_ ? KORVAX_AddRecord(db, parent, title, hidden, initialValue, fieldIndex, ignored, messageWindow)
                  : -1;
}

int32_t CKorvaxApi::AddCategory(KORVAX_DB db, int32_t parent, const char* name)
{
    return bound_ ? KORVAX_AddCategory(db, parent, name) : -1;
}

int32_t CKorvaxApi::DeleteRecord(KORVAX_DB db, int32_t id, int32_t mode, int32_t ask, void* messageWindow,
                                 int32_t tidy)
{
    return bound_ ? KORVAX_DeleteRecord(db, id, mode, ask, messageWindow, tidy) : 0;
}

int32_t CKorvaxApi::EmptyData(KORVAX_DB db, int32_t flag) { return bound_ ? KORVAX_EmptyData(db, flag) : 0; }

int32_t CKorvaxApi::SetData(KORVAX_DB db, int32_t fieldIndex, const char* value, int32_t id, int32_t unique,
                            char* errorText, void* messageWindow)
{
    return bound_ ? KORVAX_SetData(db, fieldIndex, value, id, unique, errorText, messageWindow) : 0;
}

const char* CKorvaxApi::GetData(KORVAX_DB db, int32_t fieldIndex, int32_t id, int32_t raw, int32_t yesNoAsText)
{
    // The result is NULL at least while unbound, so it must be tested before a std::string is
    // built from it, as Stored does for the tax rates.
    return bound_ ? KORVAX_GetData(db, fieldIndex, id, raw, yesNoAsText) : nullptr;
}

int32_t CKorvaxApi::GetCrossData(KORVAX_DB db, int32_t fieldIndex, int32_t* count, char*** texts, int32_t** ids,
                                 char* linkInfo, int32_t startId, const char* filter, int32_t includeCategories)
{
    // While unbound, count, texts, ids and linkInfo stay as the caller left them, so they need
    // starting values before the call.
    return bound_ ? KORVAX_GetCrossData(db, fieldIndex, count, texts, ids, linkInfo, startId, filter,
                                        includeCategories)
                  : 0;
}

int32_t CKorvaxApi::HasMember(KORVAX_DB db, int32_t id) { return bound_ ? KORVAX_HasMember(db, id) : 0; }

int32_t CKorvaxApi::HasDataMember(KORVAX_DB db, int32_t fieldIndex, const char* value, int32_t storedForm,
                                  int32_t includeCategories, int32_t* foundId, int32_t skipId)
{
    // foundId is not written while unbound; GetSteuerautomatikKonto starts it at -1 and tests both
    // the result and the id.
    return bound_ ? KORVAX_HasDataMember(db, fieldIndex, value, storedForm, includeCategories, foundId, skipId)
                  : 0;
}

int32_t CKorvaxApi::SortCategories(KORVAX_DB db, int32_t ascending, int32_t recursive, int32_t stringSort,
                                   int32_t startId, int32_t showDialog, int32_t reserved)
{
    return bound_ ? KORVAX_SortCategories(db, ascending, recursive, stringSort, startId, showDialog, reserved) : 0;
}

int32_t CKorvaxApi::Seek(KORVAX_DB db, int32_t startId, int32_t delta, int32_t wrap, int32_t tree,
                         int32_t noSelect, int32_t* owner, int32_t kind, int32_t noNotify)
{
    return bound_ ? KORVAX_Seek(db, startId, delta, wrap, tree, noSelect, owner, kind, noNotify) : -1;
}

int32_t CKorvaxApi::Seek(KORVAX_DB db, int32_t id, int32_t* isCategory)
{
    // A delta of 0 asks for no step away from id, and isCategory goes in the place of owner. The
    // unbound case is left to the full Seek.
    return Seek(db, id, 0, 0, 1, 1, isCategory, 3, 0);
}

int32_t CKorvaxApi::ConfigView(KORVAX_DB db, void* parent, const char* caption, const char* settingName,
                               int32_t kind)
{
    return bound_ ? KORVAX_ConfigView(db, parent, caption, settingName, kind) : 0;
}

int32_t CKorvaxApi::GetCategoryInfo(KORVAX_DB db, int32_t id, CategoryInfo* info)
{
    return bound_ ? KORVAX_GetCategoryInfo(db, id, info) : 0;
}

int32_t CKorvaxApi::SetCategoryInfo(KORVAX_DB db, int32_t id, const char* name, const int32_t* expanded,
                                    const int32_t* parent, const int32_t* position, int32_t moveType,
                                    int32_t* resultPosition, int32_t testOnly, int32_t viewIndex)
{
    return bound_ ? KORVAX_SetCategoryInfo(db, id, name, expanded, parent, position, moveType, resultPosition,
                                           testOnly, viewIndex)
                  : 0;
}

int32_t CKorvaxApi::GetCategoryChildList(KORVAX_DB db, int32_t id, int32_t viewIndex, int32_t reverse,
                                         int32_t recursive, int32_t onlyExpanded, int32_t* count, int32_t** ids,
                                         int32_t kind, const char* filter, int32_t includeSelf)
{
    // The array put in ids goes back through GetCategoryDeleteChildList, as IdList does it. While
    // unbound neither count nor ids is written; ListEntries sets both before it calls.
    return bound_ ? KORVAX_GetCategoryChildList(db, id, viewIndex, reverse, recursive, onlyExpanded, count, ids,
                                                kind, filter, includeSelf)
                  : 0;
}

void CKorvaxApi::GetCategoryDeleteChildList(int32_t* ids)
{
    // The array belongs to the engine's allocator, so it must come back here and not go to delete
    // or free. An IdList that outlives Unload makes this call without effect.
    if (bound_) KORVAX_GetCategoryDeleteChildList(ids);
}

int32_t CKorvaxApi::GetInternalData(KORVAX_DB db, int32_t id, KORVAX_SYSTEMTIME* created,
                                    KORVAX_SYSTEMTIME* changed, int32_t* changedFlag, char* identifier)
{
    return bound_ ? KORVAX_GetInternalData(db, id, created, changed, changedFlag, identifier) : 0;
}

int32_t CKorvaxApi::SetInternalData(KORVAX_DB db, int32_t id, const KORVAX_SYSTEMTIME* created,
                                    const KORVAX_SYSTEMTIME* changed, const int32_t* changedFlag,
                                    const char* identifier)
{
    return bound_ ? KORVAX_SetInternalData(db, id, created, changed, changedFlag, identifier) : 0;
}

const char* CKorvaxApi::GetInternalParseString(KORVAX_DB db, int32_t fieldIndex, const char* value, int32_t flags)
{
    return bound_ ? KORVAX_GetInternalParseString(db, fieldIndex, value, flags) : nullptr;
}

int32_t CKorvaxApi::CloseDBByFileName(const char* fileName)
{
    return bound_ ? KORVAX_CloseDBByFileName(fileName) : 0;
}

int32_t CKorvaxApi::PrintTable(KORVAX_DB db, const char* setupName, const char* filter, PrintCallback callback,
                               int32_t count, int32_t* ids, int32_t flagsField, int32_t flags)
{
    return bound_ ? KORVAX_PrintTable(db, setupName, filter, callback, count, ids, flagsField, flags) : 0;
}

int32_t CKorvaxApi::MoveOptions(KORVAX_DB source, KORVAX_DB target)
{
    return bound_ ? KORVAX_MoveOptions(source, target) : 0;
}

int32_t CKorvaxApi::HasSameDataFields(KORVAX_DB db, KORVAX_DB other, int32_t sameOrder)
{
    return bound_ ? KORVAX_HasSameDataFields(db, other, sameOrder) : 0;
}

int32_t CKorvaxApi::SetListDisplayFieldPos(KORVAX_DB db, const char* viewName, int32_t position, int32_t width,
                                           int32_t fieldIndex)
{
    return bound_ ? KORVAX_SetListDisplayFieldPos(db, viewName, position, width, fieldIndex) : 0;
}

int32_t CKorvaxApi::SetCompareFunc(KORVAX_DB db, int32_t fieldIndex, FieldCompareFunc function)
{
    return bound_ ? KORVAX_SetCompareFunc(db, fieldIndex, function) : 0;
}

FieldDesc DefaultFieldDesc()
{
    FieldDesc desc;
    // Zeroing the whole struct first means a member not named below starts as zero. This holds
    // only while FieldDesc stays plain data; a member with a constructor would be overwritten.
    std::memset(&desc, 0, sizeof desc);
    desc.type = KORVAX_FIELD_TEXT;
    desc.maxLength = -1;
    desc.decimals = 2;
    desc.allowEmpty = 1;
    desc.allowDuplicates = 1;
    desc.dateFormat = nullptr;
    desc.fieldIndex = -1;
    return desc;
}

CategoryInfo EmptyCategoryInfo()
{
    CategoryInfo info;
    // CategoryInfo must stay plain data for the same reason as FieldDesc. Pointer members become
    // NULL, so a caller sets just those it wants to use.
    std::memset(&info, 0, sizeof info);
    return info;
}
