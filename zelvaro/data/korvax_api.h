#pragma once
// The program's one way into the engine: libkorvax.so loaded from the
// program's own folder and 90 exports bound by name into a fixed order of
// entries. A caller either goes through a wrapper (which answers with its
// fallback while the table is unbound) or calls an entry straight, which the
// program does only once start-up has seen the table bound.
//
// Every type comes from korvax/korvax.h; nothing of the engine is declared here.

#include <cstddef>
#include <cstdint>
#include <string>

#include "korvax/korvax.h"

#include "zelvaro/data/korvax_entries.h"

namespace zlv {

// One entry to bind: where its address goes and the export's name.
struct EntryBinding {
    void* entry;        // address of a function-pointer entry
    const char* name;
};

// Looks each name up in order and stores its address in the entry; at the
// first name the library lacks that entry becomes NULL and the result is
// false at once (later entries stay as they were). A NULL module gives false
// before anything is looked up.
bool BindProcAddresses(void* module, size_t count, const EntryBinding* pairs);

} // namespace zlv

class CKorvaxApi {
public:
    static constexpr int kEntryCount = 90;

    CKorvaxApi();
    ~CKorvaxApi();
    CKorvaxApi(const CKorvaxApi&) = delete;
    CKorvaxApi& operator=(const CKorvaxApi&) = delete;

    // Loads libkorvax.so from the program's own folder and binds it, once per
    // process; the bound flag tells the outcome.
    void Load();
    // The same from a given library file (the program's own Load uses the
    // program folder); a second call after a load does nothing.
    void LoadLibraryFile(const std::string& path);
    bool IsComplete() const;
    void Unload();

    bool IsBound() const { return bound_ != 0; }
    void* Module() const { return module_; }
    // The first export the library lacks, empty when none (or nothing loaded).
    const std::string& MissingExport() const { return missing_; }
    // The library path Load tried; empty before.
    const std::string& LibraryPath() const { return path_; }

    // Entry i as an address (NULL while unbound) and its export name.
    void* EntryAddress(int index) const;
    static const char* EntryName(int index);

    // The entries: called straight they test nothing.
#define ZLV_KORVAX_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
    ZLV_KORVAX_ENTRIES(ZLV_KORVAX_DECLARE_ENTRY)
#undef ZLV_KORVAX_DECLARE_ENTRY

    // Bound besides the table when the library has it; an engine without it
    // leaves it NULL and the program derives nothing across calls.
    decltype(&::KORVAX_GetDataChangeCount) KORVAX_GetDataChangeCount = nullptr;
    // The engine's data change count; false when unbound or not offered.
    bool DataChangeCount(int64_t& count) const;

    // Wrappers: the export's arguments; unbound they call nothing and give
    // their fallback.
    int32_t SetApplicationName(const char* title);
    int32_t SetNumericTPoints(int32_t thousands, int32_t decimalsOnly);
    void SetTryResolveDBReferencesLocal(int32_t flag);
    KORVAX_DB OpenDB(const char* fileName, const char* password, int32_t noSearch, int32_t searchIfMissing,
                     const char* searchFolder, int32_t sizeClass, int32_t readOnly, int32_t failIfNotWritable);
    // Reads a table without changing it: read-only, no search, size class 1.
    KORVAX_DB OpenDB(const char* fileName);
    int32_t CloseDB(KORVAX_DB db);
    int32_t Save(KORVAX_DB db, const char* fileName);
    int32_t AddField(KORVAX_DB db, FieldDesc* desc, int32_t position, int32_t mustBeNew);
    int32_t GetFieldSize(KORVAX_DB db);
    const char* GetFieldName(KORVAX_DB db, int32_t index);
    int32_t GetFieldInfo(KORVAX_DB db, int32_t index, FieldDesc* out, FieldDesc* linkedOut);
    int32_t AddRecord(KORVAX_DB db, int32_t parent, const char* title, int32_t hidden, const char* initialValue,
                      int32_t fieldIndex, int32_t ignored, void* messageWindow);
    int32_t AddCategory(KORVAX_DB db, int32_t parent, const char* name);
    int32_t DeleteRecord(KORVAX_DB db, int32_t id, int32_t mode, int32_t ask, void* messageWindow, int32_t tidy);
    int32_t EmptyData(KORVAX_DB db, int32_t flag);
    int32_t SetData(KORVAX_DB db, int32_t fieldIndex, const char* value, int32_t id, int32_t unique,
                    char* errorText, void* messageWindow);
    const char* GetData(KORVAX_DB db, int32_t fieldIndex, int32_t id, int32_t raw, int32_t yesNoAsText);
    int32_t GetCrossData(KORVAX_DB db, int32_t fieldIndex, int32_t* count, char*** texts, int32_t** ids,
                         char* linkInfo, int32_t startId, const char* filter, int32_t includeCategories);
    int32_t HasMember(KORVAX_DB db, int32_t id);
    int32_t HasDataMember(KORVAX_DB db, int32_t fieldIndex, const char* value, int32_t storedForm,
                          int32_t includeCategories, int32_t* foundId, int32_t skipId);
    int32_t SortCategories(KORVAX_DB db, int32_t ascending, int32_t recursive, int32_t stringSort, int32_t startId,
                           int32_t showDialog, int32_t reserved);
    int32_t Seek(KORVAX_DB db, int32_t startId, int32_t delta, int32_t wrap, int32_t tree, int32_t noSelect,
                 int32_t* owner, int32_t kind, int32_t noNotify);
    // Resolves an entry id (also the position ids such as -3) without moving
    // the current entry; -1 when unbound or not found.
    int32_t Seek(KORVAX_DB db, int32_t id, int32_t* isCategory);
    int32_t ConfigView(KORVAX_DB db, void* parent, const char* caption, const char* settingName, int32_t kind);
    int32_t GetCategoryInfo(KORVAX_DB db, int32_t id, CategoryInfo* info);
    int32_t SetCategoryInfo(KORVAX_DB db, int32_t id, const char* name, const int32_t* expanded,
                            const int32_t* parent, const int32_t* position, int32_t moveType,
                            int32_t* resultPosition, int32_t testOnly, int32_t viewIndex);
    int32_t GetCategoryChildList(KORVAX_DB db, int32_t id, int32_t viewIndex, int32_t reverse, int32_t recursive,
                                 int32_t onlyExpanded, int32_t* count, int32_t** ids, int32_t kind,
                                 const char* filter, int32_t includeSelf);
    void GetCategoryDeleteChildList(int32_t* ids);
    int32_t PrintTable(KORVAX_DB db, const char* setupName, const char* filter, PrintCallback callback, int32_t count,
                       int32_t* ids, int32_t flagsField, int32_t flags);
    int32_t GetInternalData(KORVAX_DB db, int32_t id, KORVAX_SYSTEMTIME* created, KORVAX_SYSTEMTIME* changed,
                            int32_t* changedFlag, char* identifier);
    int32_t SetInternalData(KORVAX_DB db, int32_t id, const KORVAX_SYSTEMTIME* created,
                            const KORVAX_SYSTEMTIME* changed, const int32_t* changedFlag, const char* identifier);
    const char* GetInternalParseString(KORVAX_DB db, int32_t fieldIndex, const char* value, int32_t flags);
    int32_t CloseDBByFileName(const char* fileName);
    int32_t MoveOptions(KORVAX_DB source, KORVAX_DB target);
    int32_t HasSameDataFields(KORVAX_DB db, KORVAX_DB other, int32_t sameOrder);
    int32_t SetListDisplayFieldPos(KORVAX_DB db, const char* viewName, int32_t position, int32_t width,
                                   int32_t fieldIndex);
    int32_t SetCompareFunc(KORVAX_DB db, int32_t fieldIndex, FieldCompareFunc function);

private:
    void* module_ = nullptr;
    int32_t bound_ = 0;
    std::string path_;
    std::string missing_;
};

// The process's binding table.
extern CKorvaxApi theKorvaxApi;

// A field description with the program's defaults: text, 2 decimals, any
// length, empty and duplicate values allowed, no date format, index -1.
FieldDesc DefaultFieldDesc();

// A category information request with every input zero and no outputs.
CategoryInfo EmptyCategoryInfo();
