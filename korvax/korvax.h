#pragma once
// The korvax database engine: the one interface a host sees.
//
// Every export is a plain C function with a fixed number of arguments. Texts
// are zero-terminated Windows-1252 strings. A failing export sets the last
// error code (KORVAX_GetLastError) and returns 0, -1 or NULL; no exception
// ever leaves the library. String results live in buffers of the engine that
// the next call of the same export overwrites; the caller never frees them.
//
// Records that cross the boundary are byte-packed; pointers are 8 bytes wide
// on x86_64. Every offset is checked below.

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KORVAX_API __attribute__((visibility("default")))
#else
#define KORVAX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A database handle: the engine checks it against its pool before every use.
typedef struct KORVAX_Database_* KORVAX_DB;

// Called with a NUL-terminated path that it may rewrite in place (at most 259
// characters).
typedef void (*KORVAX_PathMapper)(char* path);

#pragma pack(push, 1)

// Date and time as eight unsigned 16-bit numbers in the Windows order.
typedef struct KORVAX_SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
} KORVAX_SYSTEMTIME;

// Filled by KORVAX_GetDBProperties.
typedef struct DBProperties {
    int32_t readOnly;           // opened (or fell back to) read-only
    int32_t importDefinition;   // filled from an import definition (".imp")
    char filePath[260];         // as opened; empty for an in-memory database
    char password[260];
} DBProperties;

// Field types of FieldDesc::type.
enum {
    KORVAX_FIELD_TEXT = 0,
    KORVAX_FIELD_NUMBER = 1,
    KORVAX_FIELD_YESNO = 2,
    KORVAX_FIELD_BINARY = 3,
    KORVAX_FIELD_DATETIME = 4,
    KORVAX_FIELD_DATE = 5,
    KORVAX_FIELD_TIME = 6,
    KORVAX_FIELD_LINK = 7
};

// Error codes of KORVAX_GetLastError (KORVAX_GetLastErrorString gives the
// text; 27 gives the free text of the last failure that set one).
enum {
    KORVAX_ERROR_NONE = 0,
    KORVAX_ERROR_HANDLE = 1,
    KORVAX_ERROR_FIELD_INDEX = 2,
    KORVAX_ERROR_CROSS_FIELD_INDEX = 3,
    KORVAX_ERROR_CROSS_OPEN = 4,
    KORVAX_ERROR_CURSOR = 5,
    KORVAX_ERROR_CATEGORY_CURSOR = 6,
    KORVAX_ERROR_CROSS_TABLE = 7,
    KORVAX_ERROR_CANCELLED = 8,
    KORVAX_ERROR_READ_ONLY_FIELD = 9,
    KORVAX_ERROR_TARGET_DATA = 10,
    KORVAX_ERROR_INPUT_DATA = 11,
    KORVAX_ERROR_VIEW = 12,
    KORVAX_ERROR_QUERY = 13,
    KORVAX_ERROR_ODBC_LIBRARY = 14,
    KORVAX_ERROR_IMPORT_CANCELLED = 15,
    KORVAX_ERROR_EXCHANGE_MISSING = 16,
    KORVAX_ERROR_EXCHANGE_OPEN = 17,
    KORVAX_ERROR_SQL_INSERT = 18,
    KORVAX_ERROR_CATEGORY_INFO = 19,
    KORVAX_ERROR_PARENT_IS_RECORD = 20,
    KORVAX_ERROR_UNKNOWN = 21,
    KORVAX_ERROR_SPECIAL_SLOT = 22,
    KORVAX_ERROR_SQL_DELETE = 23,
    KORVAX_ERROR_SQL_UPDATE = 24,
    KORVAX_ERROR_FILE_READ = 25,
    KORVAX_ERROR_FILE_WRITE = 26,
    KORVAX_ERROR_FREE_TEXT = 27,
    KORVAX_ERROR_SQL_ADD_FIELD = 28
};

// Kinds of NotifyEvent::kind (5, 7, 11 and 13 are never raised).
enum {
    KORVAX_NOTIFY_LEAVING_CURRENT = 1,
    KORVAX_NOTIFY_CURRENT_CHANGED = 2,
    KORVAX_NOTIFY_DELETING = 3,
    KORVAX_NOTIFY_DELETED = 4,
    KORVAX_NOTIFY_ADDED = 6,
    KORVAX_NOTIFY_VALUE_CHANGED = 8,
    KORVAX_NOTIFY_TREE_CHANGED = 9,
    KORVAX_NOTIFY_EXPANDED = 10,
    KORVAX_NOTIFY_FILTERS_EDITED = 12,
    KORVAX_NOTIFY_LIST_SETTINGS_EDITED = 14
};

// NotifyEvent::value1 of a kind that has no use for it, and of kind 8 when
// an entry's name changed.
enum {
    KORVAX_NOTIFY_NO_VALUE = -10,
    KORVAX_NOTIFY_NAME_CHANGED = -8
};

// Entry ids with fixed meanings (see "Records and categories" below).
enum {
    KORVAX_ID_NONE = -1,
    KORVAX_ID_ROOT = -2,
    KORVAX_ID_FIRST = -3,
    KORVAX_ID_CURRENT = -4,
    KORVAX_ID_LAST = -5,
    KORVAX_ID_FIRST_SIBLING = -6,
    KORVAX_ID_NEXT = -7,
    KORVAX_ID_PREVIOUS = -8
};

// What a view shows and what a child list or seek takes: categories,
// records or both (KORVAX_KIND_VIEW: the view's own kind).
enum {
    KORVAX_KIND_VIEW = -1,
    KORVAX_KIND_CATEGORIES = 1,
    KORVAX_KIND_RECORDS = 2,
    KORVAX_KIND_ALL = 3
};

// Bits of the mode of KORVAX_DeleteRecord.
enum {
    KORVAX_DELETE_CATEGORIES = 2,
    KORVAX_DELETE_RECORDS = 4
};

// Describes a data field to KORVAX_AddField and from KORVAX_GetFieldInfo.
// A NULL text counts as the empty text.
typedef struct FieldDesc {
    int16_t type;
    int16_t sqlType;            // 0: derived from the type
    int32_t contentKind;        // 1 document, 2 URL, 4 e-mail, 8 phone, 16 fax, 32 multimedia
    int32_t maxLength;          // -1: any
    int16_t decimals;
    double minValue;
    double maxValue;
    uint8_t hasMin;
    uint8_t hasMax;
    uint8_t counting;
    uint8_t reservedFlagA;
    double counterStart;
    double counterValue;
    uint8_t reservedFlagB;
    uint8_t allowEmpty;
    uint8_t allowDuplicates;
    uint8_t readOnly;
    uint8_t hidden;
    uint8_t runningNumber;
    uint8_t runningTotal;
    uint8_t localLinkLookup;
    const char* dateFormat;
    const char* initialValue;
    const char* reservedText;
    const char* errorText;
    const char* linkDatabaseFile;
    const char* linkDisplayField;
    const char* name;
    const char* caption;
    const char* runningTotalSource;
    int32_t fieldIndex;         // set by KORVAX_AddField for a new field
} FieldDesc;

// Filled by KORVAX_GetCategoryInfo; every out pointer may be NULL.
typedef struct CategoryInfo {
    int32_t viewIndex;          // in: the view for expanded, depth, number, children
    int32_t countMode;          // in: non-zero: a closed category counts 0 children
    int32_t* isCategory;        // 1 category or root, 0 record
    char* name;
    int32_t nameSize;           // in: 0 copies the whole name, else at most size - 1 and a zero
    int32_t* expanded;          // 0 when the entry has no node in the view
    int32_t* parent;            // in the default view; -1 at the top level
    int32_t* depth;             // 0 at the top level
    int32_t* runningNumber;     // by the view's kind: 3 overall, 1 category, 2 record number
    int32_t* childCount;
} CategoryInfo;

// The event record of change notification; the callback gets a pointer to
// the one record of the process. The database is a handle (8 bytes).
typedef struct NotifyEvent {
    int32_t reserved;           // always 0
    int32_t kind;               // 1 leaving the current entry, 2 current entry changed, 3 deleting,
                                // 4 deleted, 6 added, 8 value changed, 9 tree changed,
                                // 10 expanded/collapsed, 12 filters edited, 14 list settings edited
    KORVAX_DB database;
    int32_t entryId;
    int32_t ownerCategory;      // -2 top level, -1 none
    int32_t busy;               // 1 while the callback runs
    int32_t isCategory;         // 1 also for an entry no longer present
    int32_t value1;             // by kind, -10 when unused
    int32_t value2;             // kind 3: the delete mode, which the callback may change
    int32_t value3;
} NotifyEvent;

// One condition for KORVAX_SetFilter. Texts may be NULL (empty).
typedef struct FilterPartDesc {
    const char* fieldName;
    uint8_t op;                 // 0 "<", 1 "<=", 2 "=", 3 "<>", 4 ">", 5 ">="
    const char* value;
    uint8_t exact;              // 0: "=" on a text field searches the value inside the field
    uint8_t caseSensitive;
    uint8_t startsWith;
    uint8_t wildcard;
} FilterPartDesc;

// One column of a list view, filled by KORVAX_GetListDisplayFieldInfo. The
// texts belong to the engine (valid until the setting or field changes).
typedef struct ListDisplayFieldInfo {
    uint8_t alignment;          // 0 left, 1 right, 2 centre
    uint8_t unused[2];          // not written
    uint8_t readOnly;
    int32_t width;              // not written for a NULL view name
    const char* fieldName;
    const char* caption;
    int32_t fieldIndex;
} ListDisplayFieldInfo;

// The record the print call hands its callback (KORVAX_PrintTable). The
// engine sets the words before each call; the host fills what the code asks
// for. Texts the host returns stay valid until its next callback.
typedef struct PrintRequest {
    const char* filter;         // code 1: filter text (\eval terms) or NULL for all records
    const char* title1Template; // code 1: in the set-up's template, out a new one or NULL to keep it
    const char* title2Template;
    const char* title1Text;     // code 1: the expanded page title, or NULL
    const char* title2Text;
    void* extraPage;            // code 0: a page (QWidget*) of the host's for the settings sheet, or NULL
    int32_t reserved;
    int32_t idCount;            // code 1: the ids to print, owned by the host
    int32_t* ids;
} PrintRequest;

#pragma pack(pop)

// Called by KORVAX_BuildCategoryTree for every shown node; gives the handle
// passed as parentHandle for that node's children.
typedef intptr_t (*NodeCallback)(intptr_t parentHandle, int32_t id, int32_t depth, int32_t runningNumber,
                                 intptr_t userValue);

// The host's notification callback; for kinds 1 and 3 a result whose low
// byte is 0 refuses the operation (error 8).
typedef int32_t (*NotifyCallback)(intptr_t userValue, NotifyEvent* event);

// A host's order of two value texts of one field: -1 first before second,
// 0 equal, 1 after. Sorting takes only -1 as "before".
typedef int32_t (*FieldCompareFunc)(const char* first, const char* second);

// The host's answer to the print call's requests (codes 0 to 4); only the
// low byte of the result counts, non-zero meaning true.
typedef int32_t (*PrintCallback)(PrintRequest* request, int32_t code);

// Codes of the print callback.
enum {
    KORVAX_PRINT_SETTINGS_OPENING = 0,   // before the settings sheet: may give extraPage
    KORVAX_PRINT_PREPARE = 1,            // give filter, titles and ids; true uses them
    KORVAX_PRINT_SETTINGS_CLOSED = 2,
    KORVAX_PRINT_IDS_COPIED = 3,         // the returned id array may be freed now
    KORVAX_PRINT_DATE_RANGE = 4          // ask the user for a date range; true rebuilds
};

// Flags of KORVAX_PrintTable.
enum {
    KORVAX_PRINT_DATE_BUTTON = 1,        // the preview offers the date-range button
    KORVAX_PRINT_NO_SUMS = 2             // no sum rows
};

// Progress of an import (one value, result ignored).
typedef int32_t (*KORVAX_ProgressCallback)(int32_t value);

// Handed unchanged to the merge library by import and export: judges the
// user's column links (context, field name, any column linked, last field).
typedef int32_t (*KORVAX_MergeCallback)(intptr_t context, const char* fieldName, int32_t linked, int32_t last);

// --- Errors and process settings -------------------------------------------

KORVAX_API int32_t KORVAX_GetLastError(void);
KORVAX_API const char* KORVAX_GetLastErrorString(int32_t code);
// 0 when the title is longer than 100 characters; NULL sets the empty title.
KORVAX_API int32_t KORVAX_SetApplicationName(const char* title);
KORVAX_API int32_t KORVAX_SetNumericTPoints(int32_t thousands, int32_t decimalsOnly);
KORVAX_API intptr_t KORVAX_SetPathMapper(KORVAX_PathMapper mapper);
KORVAX_API int32_t KORVAX_SetTryResolveDBReferencesLocal(int32_t flag);
KORVAX_API int32_t KORVAX_GetDBCount(void);
// A count of the process that moves with every change of stored data in any
// database (values, entries, record data, view trees, databases opened or
// closed): two equal answers mean nothing changed in between, so a host may
// keep what it derived from the data until the count moves.
KORVAX_API int64_t KORVAX_GetDataChangeCount(void);
KORVAX_API KORVAX_DB KORVAX_GetDBHandle(int32_t index);
KORVAX_API int32_t KORVAX_GetDBProperties(KORVAX_DB db, DBProperties* properties);

// --- Open and close ---------------------------------------------------------

// A NULL file name makes a new in-memory database.
KORVAX_API KORVAX_DB KORVAX_OpenDB(const char* fileName, const char* password, int32_t noSearch,
                                   int32_t searchIfMissing, const char* searchFolder,
                                   int32_t sizeClass, int32_t readOnly, int32_t failIfNotWritable);
KORVAX_API int32_t KORVAX_CloseDB(KORVAX_DB db);
KORVAX_API int32_t KORVAX_CloseDBByFileName(const char* fileName);
// 1 when every database is closed; 0 with error 26 when a modified
// database could not be saved: it stays open, with its changes.
KORVAX_API int32_t KORVAX_CloseAllDBs(void);

// --- Database files: load, save, password and compression --------------------

KORVAX_API int32_t KORVAX_Load(KORVAX_DB db, const char* fileName, int32_t failIfNotWritable);
KORVAX_API int32_t KORVAX_Save(KORVAX_DB db, const char* fileName);
// The password buffer needs 32 bytes; 1, or -1 for a handle that is not open.
KORVAX_API int32_t KORVAX_GetPWDAndCompression(KORVAX_DB db, char* password, int32_t* compressed);
// 1; -2 when the trimmed password is neither empty nor 5 to 31 characters
// long; -1 for a handle that is not open.
KORVAX_API int32_t KORVAX_SetPWDAndCompression(KORVAX_DB db, const char* password, int32_t compress);
// Runs the backup dialog over the host's active window with the files to
// offer. A NULL filter gives the engine's own (supported database formats);
// a NULL options folder (which otherwise ends with "/") means the host
// program's folder. With replaceList set the files replace the saved list,
// else they are added to it. The first argument is not read. Leaves the last
// error code alone.
KORVAX_API void KORVAX_Backup(int32_t reserved, int32_t fileCount, const char* const* fileNames,
                              int32_t replaceList, const char* fileFilter, const char* optionsFolder);

// --- Data fields ------------------------------------------------------------

// 1 added or updated (an existing name is updated unless mustBeNew), 0 on
// failure, -3 for a new name that is empty or holds "|", "\", "{" or "}". A new field is
// always appended; desc->fieldIndex receives its index. NULL desc adds a
// text field "Neues Datenfeld<n>".
KORVAX_API int32_t KORVAX_AddField(KORVAX_DB db, FieldDesc* desc, int32_t position, int32_t mustBeNew);
KORVAX_API int32_t KORVAX_GetFieldSize(KORVAX_DB db);
// NULL for a bad handle or index; leaves the last error code alone.
KORVAX_API const char* KORVAX_GetFieldName(KORVAX_DB db, int32_t index);
KORVAX_API int32_t KORVAX_GetFieldIndex(KORVAX_DB db, const char* name);
// The texts of out point into the engine, valid until the field changes.
KORVAX_API int32_t KORVAX_GetFieldInfo(KORVAX_DB db, int32_t index, FieldDesc* out, FieldDesc* linkedOut);
// To stored form (toStoredForm != 0) or to display form; NULL with error 11
// when validation refuses the input.
KORVAX_API const char* KORVAX_ConvertData(KORVAX_DB db, int32_t index, const char* text,
                                          int32_t toStoredForm, int32_t yesNoAsWords, int32_t validate);
KORVAX_API int32_t KORVAX_HasSameDataFields(KORVAX_DB db, KORVAX_DB other, int32_t sameOrder);

// --- Records and categories -------------------------------------------------
//
// Entry ids: 0 and above name records and categories (one id space); -1 none,
// -2 the root, -3 the first top-level entry, -4 the current entry, -5 the
// last entry in tree order, -6 the first sibling of the current entry, -7 the
// next and -8 the previous entry in tree order.

// The new record's id, or -1. With initialValue and fieldIndex != -1 that
// field starts with the value. messageWindow: a QWidget* or NULL.
KORVAX_API int32_t KORVAX_AddRecord(KORVAX_DB db, int32_t parent, const char* title, int32_t temporary,
                                    const char* initialValue, int32_t fieldIndex, int32_t ignored,
                                    void* messageWindow);
KORVAX_API int32_t KORVAX_DuplicateRecord(KORVAX_DB db, int32_t source, int32_t parent, const char* title);
KORVAX_API int32_t KORVAX_AddCategory(KORVAX_DB db, int32_t parent, const char* name);
// The id is taken as it is (of the negative ids only -2 names an entry).
KORVAX_API int32_t KORVAX_HasMember(KORVAX_DB db, int32_t id);
// buffer: at least 37 bytes; at most 37 are written, always terminated.
KORVAX_API int32_t KORVAX_GetDBIdentifier(KORVAX_DB db, char* buffer);
// 1 when sought is the entry itself or lies below it in the default view.
KORVAX_API int32_t KORVAX_IsChildOf(KORVAX_DB db, int32_t id, int32_t sought);

// --- Data values ------------------------------------------------------------

// Stores a value (brought into stored form; validated with check != 0).
// errorText receives the field's error text when validation refuses the
// value (at most 260 bytes, terminated); it may be NULL.
KORVAX_API int32_t KORVAX_SetData(KORVAX_DB db, int32_t fieldIndex, const char* value, int32_t id,
                                  int32_t check, char* errorText, void* messageWindow);
// raw != 0: the stored text; else the display form, in a buffer that the
// next display-form call overwrites.
KORVAX_API const char* KORVAX_GetData(KORVAX_DB db, int32_t fieldIndex, int32_t id, int32_t raw,
                                      int32_t yesNoAsText);
KORVAX_API int32_t KORVAX_HasDataMember(KORVAX_DB db, int32_t fieldIndex, const char* value,
                                        int32_t storedForm, int32_t includeCategories, int32_t* foundId,
                                        int32_t skipId);
// Slots 0 to 2 of an entry, -1 until set.
KORVAX_API int32_t KORVAX_GetSpecialData(KORVAX_DB db, int32_t slot, int32_t id);
KORVAX_API int32_t KORVAX_SetSpecialData(KORVAX_DB db, int32_t slot, int32_t value, int32_t id);
// Each out argument may be NULL; identifier: at least 37 bytes.
KORVAX_API int32_t KORVAX_GetInternalData(KORVAX_DB db, int32_t id, KORVAX_SYSTEMTIME* created,
                                          KORVAX_SYSTEMTIME* changed, int32_t* changedFlag, char* identifier);
// Each argument may be NULL and is then left alone; of changedFlag the
// first byte counts.
KORVAX_API int32_t KORVAX_SetInternalData(KORVAX_DB db, int32_t id, const KORVAX_SYSTEMTIME* created,
                                          const KORVAX_SYSTEMTIME* changed, const int32_t* changedFlag,
                                          const char* identifier);

// --- Category tree -----------------------------------------------------------
//
// The ids of these exports are taken as they are (-2 the root), except those
// of KORVAX_GetCategoryChildList, KORVAX_Seek, KORVAX_DeleteRecord,
// KORVAX_SetCategoryInfo and KORVAX_MoveChild, which resolve special ids.

KORVAX_API int32_t KORVAX_GetCategoryInfo(KORVAX_DB db, int32_t id, CategoryInfo* info);
// The children of an entry in a view: kind 1 categories, 2 records, 3 both,
// -1 the view's kind, passing the filter text when one is given (error 13
// when it does not parse or fails). *ids receives count + 1 ids (free them
// with KORVAX_GetCategoryDeleteChildList). A NULL count returns 1 at once.
KORVAX_API int32_t KORVAX_GetCategoryChildList(KORVAX_DB db, int32_t id, int32_t viewIndex, int32_t reverse,
                                               int32_t recursive, int32_t onlyExpanded, int32_t* count,
                                               int32_t** ids, int32_t kind, const char* filter,
                                               int32_t includeSelf);
KORVAX_API void KORVAX_GetCategoryDeleteChildList(int32_t* ids);
KORVAX_API int32_t KORVAX_HasCategories(KORVAX_DB db);
KORVAX_API int32_t KORVAX_CountEntries(KORVAX_DB db, int32_t* categories, int32_t* records);
// 1; -1 bad handle (the last error stays), -3 bad view, -2 the start entry
// (-1: the root) has no node in the view.
KORVAX_API int32_t KORVAX_BuildCategoryTree(KORVAX_DB db, intptr_t parentHandle, NodeCallback callback,
                                            intptr_t userValue, int32_t viewIndex, int32_t startId);

// --- Views ---------------------------------------------------------------------

// A NULL or empty name sets the default view's kind (result 0); a name in
// use (any letter case) gives that view's index. -1 for a bad handle.
KORVAX_API int32_t KORVAX_CreateView(KORVAX_DB db, const char* name, int32_t kind);
// Categories in the default view; -1 for a bad handle.
KORVAX_API int32_t KORVAX_GetItemCount(KORVAX_DB db);
// The entry delta steps from start in the default view (tree: into
// categories; wrap: round the ends; kind 1 categories, 2 records, 3 both).
// Unless noSelect it becomes the current entry. -1 on failure.
KORVAX_API int32_t KORVAX_Seek(KORVAX_DB db, int32_t startId, int32_t delta, int32_t wrap, int32_t tree,
                               int32_t noSelect, int32_t* owner, int32_t kind, int32_t noNotify);

// --- Deleting and moving ---------------------------------------------------------

// mode: 2 also deletes the categories below (and looks at every depth),
// 4 the records below; what is looked at and not deleted goes to the top
// level. tidy: bring positions and running numbers up to date at once.
KORVAX_API int32_t KORVAX_DeleteRecord(KORVAX_DB db, int32_t id, int32_t mode, int32_t ask,
                                       void* messageWindow, int32_t tidy);
KORVAX_API int32_t KORVAX_EmptyData(KORVAX_DB db, int32_t keepStructure);
// Renames, opens or closes (in a view) and moves an entry (moveType 1 into
// a category, 2 next to an entry); every pointer may be NULL.
KORVAX_API int32_t KORVAX_SetCategoryInfo(KORVAX_DB db, int32_t id, const char* name, const int32_t* expanded,
                                          const int32_t* parent, const int32_t* position, int32_t moveType,
                                          int32_t* resultPosition, int32_t testOnly, int32_t viewIndex);
// Moves an entry onto a target, or one step down (-7) or up (-8) in tree
// order among entries of the kind.
KORVAX_API int32_t KORVAX_MoveChild(KORVAX_DB db, int32_t id, int32_t target, int32_t kind);

// --- Change notification and identity table --------------------------------

// Both touch no database. SetNotify gives the flag as 0 or 1; SetNotification
// gives the user value.
KORVAX_API int32_t KORVAX_SetNotify(int32_t on);
KORVAX_API intptr_t KORVAX_SetNotification(NotifyCallback callback, intptr_t userValue);
// The identity table finds record data by identifier text; it is a snapshot
// made by InitIdentity (or the first FindIdentity).
KORVAX_API int32_t KORVAX_InitIdentity(KORVAX_DB db);
KORVAX_API int32_t KORVAX_ClearIdentity(KORVAX_DB db);
// 1 and the record-data key when found; 0 without an error code otherwise.
KORVAX_API int32_t KORVAX_FindIdentity(KORVAX_DB db, const char* identity, int32_t* dataKey);

// --- Links between databases ------------------------------------------------
//
// A link information buffer has 1284 bytes: the target database's file name
// at offset 0 (at most 259 characters), the target field's name at offset
// 260 (at most 1023); it is cleared first.

KORVAX_API int32_t KORVAX_GetCrossInfo(KORVAX_DB db, int32_t fieldIndex, char* linkInfo);
// Values of the link's target field (or of the field itself for any other
// type): count entries, both arrays with count + 1 elements, each text
// terminated. Free them with KORVAX_DeleteGetCrossData.
KORVAX_API int32_t KORVAX_GetCrossData(KORVAX_DB db, int32_t fieldIndex, int32_t* count, char*** texts,
                                       int32_t** ids, char* linkInfo, int32_t startId, const char* filter,
                                       int32_t includeCategories);
KORVAX_API void KORVAX_DeleteGetCrossData(int32_t count, char** texts, int32_t* ids);
// Moves the first reference of the other (linking) database from oldId of db
// to newId.
KORVAX_API int32_t KORVAX_UpdateCrossValue(KORVAX_DB db, KORVAX_DB other, int32_t fieldIndex, int32_t oldId,
                                           int32_t newId);
KORVAX_API int32_t KORVAX_ExistsReferenceEntry(KORVAX_DB db, KORVAX_DB other, int32_t id, int32_t fieldIndex);

// --- Named filters ----------------------------------------------------------

// The filter's text (its conditions as \eval terms), or NULL for an unknown
// filter or one naming a field the database no longer has.
KORVAX_API const char* KORVAX_GetFilter(KORVAX_DB db, const char* name);
// The filter of that name (found without regard to case, else appended)
// gets this one condition.
KORVAX_API int32_t KORVAX_SetFilter(KORVAX_DB db, const char* name, const FilterPartDesc* condition);
// Replaces every filter by one without conditions (allName) and one per
// distinct value of the field.
KORVAX_API int32_t KORVAX_AutoFilter(KORVAX_DB db, int32_t fieldIndex, const char* allName);
// The term of one condition; flags: 2 search inside text, 4 without regard
// to case, 8 starts with, 16 wildcard.
KORVAX_API const char* KORVAX_GetInternalParseString(KORVAX_DB db, int32_t fieldIndex, const char* value,
                                                     int32_t flags);

// --- List views and sort settings -------------------------------------------
//
// These five leave the last error code alone: -1 bad handle, -2 no setting
// of that name, -3 bad column, -5 the column's field no longer exists.

// A NULL view name counts every data field as a column.
KORVAX_API int32_t KORVAX_GetListDisplayFieldSize(KORVAX_DB db, const char* viewName);
KORVAX_API int32_t KORVAX_GetListDisplayFieldInfo(KORVAX_DB db, const char* viewName, int32_t column,
                                                  ListDisplayFieldInfo* out);
// Makes the field the first key of the sort setting (made when missing
// unless mustExist); direction 1 ascending.
KORVAX_API int32_t KORVAX_SetListSortTopInfo(KORVAX_DB db, const char* sortName, int32_t fieldIndex,
                                             int32_t direction, int32_t mustExist);
// -3 for a sort setting without keys.
KORVAX_API int32_t KORVAX_GetListSortTopInfo(KORVAX_DB db, const char* sortName, int32_t* fieldIndex,
                                             int32_t* direction);
KORVAX_API int32_t KORVAX_SetListDisplayFieldInfoColWidth(KORVAX_DB db, const char* viewName, int32_t column,
                                                          int32_t width);
// Sets the last error code (11 no such view, 2 bad field index); 1 or 0.
KORVAX_API int32_t KORVAX_SetListDisplayFieldPos(KORVAX_DB db, const char* viewName, int32_t position,
                                                 int32_t width, int32_t fieldIndex);

// --- Engine dialogs ----------------------------------------------------------
//
// Each runs a modal dialog over the parent window (a QWidget* or NULL for the
// active window) and marks the database modified, whichever button closes it.
// Without a QApplication no dialog can show; that counts as Cancel.

// The data-field dialog, starting at the field (-1: the first one). 1 after
// OK; 0 with error 1 (handle), 2 (field index) or 8 (cancelled).
KORVAX_API int32_t KORVAX_ConfigDataFields(KORVAX_DB db, void* parent, const char* caption, int32_t fieldIndex);

// The password and compression dialog, starting with the database's values;
// OK takes the new ones (effective at the next save), Cancel keeps them. The
// password (32 bytes) and the compressed flag go to the out arguments when
// given. 1; 0 with error 1 for a handle that is not open.
KORVAX_API int32_t KORVAX_ConfigurePWDAndCompression(KORVAX_DB db, void* parent, char* password,
                                                     int32_t* compressed);

// The set-up of the named list view (kind 0) or sort setting (any other kind);
// a name without a setting gets one with every offered field, also when the
// user cancels. 1 after OK; 0 with error 1 (handle) or 8 (cancelled).
KORVAX_API int32_t KORVAX_ConfigView(KORVAX_DB db, void* parent, const char* caption, const char* settingName,
                                     int32_t kind);

// --- Sorting -------------------------------------------------------------------

// Sorts the children below the sort setting's start entry (error 11 when no
// sort setting has the name); every view takes the new order. 0 without an
// error when the start entry has no node.
KORVAX_API int32_t KORVAX_Sort(KORVAX_DB db, const char* sortName);
// The records below the start entry in sorted order: *ids holds count + 1
// ids (free them with KORVAX_GetCategoryDeleteChildList). 1; 0 when the
// start has no node or the sort cannot complete; -1 bad handle; -2 no sort
// setting of that name (the last error stays).
KORVAX_API int32_t KORVAX_SortFlat(KORVAX_DB db, const char* sortName, int32_t* count, int32_t** ids);
// Sorts categories by name below the start (records stay in front).
KORVAX_API int32_t KORVAX_SortCategories(KORVAX_DB db, int32_t ascending, int32_t recursive, int32_t stringSort,
                                         int32_t startId, int32_t showDialog, int32_t reserved);
// NULL removes the field's compare function.
KORVAX_API int32_t KORVAX_SetCompareFunc(KORVAX_DB db, int32_t fieldIndex, FieldCompareFunc function);
// *result: the order of the two entries' values (negated when descending);
// error 10 when either has no value.
KORVAX_API int32_t KORVAX_Compare(KORVAX_DB db, int32_t firstId, int32_t secondId, int32_t fieldIndex,
                                  int32_t stringSort, int32_t descending, int32_t* result);

// --- Named settings: option kinds, defaults, the settings sheet -------------
//
// An option kind names a list of settings: 1 named filters, 2 print set-ups,
// 3 sort settings, 5 clipboard, 6 data-field configuration, 7 file export,
// 8 e-mail, 10 replace, 12 calculation. Other kinds select nothing (result 0
// or NULL without an error code). For kinds 5 to 12 the owner becomes the
// list's owner filter and stays so: the list then shows the settings of that
// owner and those of owner -1 (also to KORVAX_ExecAction). Kinds 1 to 3
// ignore the owner.
enum {
    KORVAX_OPTION_FILTER = 1,
    KORVAX_OPTION_PRINT = 2,
    KORVAX_OPTION_SORT = 3,
    KORVAX_OPTION_CLIPBOARD = 5,
    KORVAX_OPTION_FIELD_CONFIG = 6,
    KORVAX_OPTION_FILE_EXPORT = 7,
    KORVAX_OPTION_EMAIL = 8,
    KORVAX_OPTION_REPLACE = 10,
    KORVAX_OPTION_PLUGIN = 11,
    KORVAX_OPTION_CALCULATION = 12,
    KORVAX_OPTION_MERGE_PRINT = 13,
    KORVAX_OPTION_MERGE_OPEN = 14
};

KORVAX_API int32_t KORVAX_NumOptions(KORVAX_DB db, int32_t kind, int32_t owner);
// The name of the index-th setting (NULL with error 11 when there is none);
// *isDefault tells whether it is the kind's default. For kind 6 with names
// and nameCount given, the first maxNames listed fields that the database
// has are copied into names (each buffer nameSize bytes, cut and
// terminated) and counted in *nameCount. The text belongs to the setting.
KORVAX_API const char* KORVAX_GetOptionName(KORVAX_DB db, int32_t kind, int32_t index, int32_t owner,
                                            int32_t* isDefault, int32_t maxNames, int32_t nameSize,
                                            int32_t* nameCount, char** names);
// Any name is accepted, whether a setting bears it or not; marks the
// database modified. 1, or 0 for a kind without settings.
KORVAX_API int32_t KORVAX_SetDefaultOption(KORVAX_DB db, int32_t kind, const char* name, int32_t owner);
// Sets the default first when defaultName is not empty, then runs the
// settings sheet of the kind over the parent (a QWidget* or NULL). 1 after
// OK (kind 2: what the print set-up sheet gave); 0 with error 8 when the
// sheet was cancelled. The database is marked modified either way.
KORVAX_API int32_t KORVAX_ConfigOptions(KORVAX_DB db, void* parent, int32_t kind, int32_t owner,
                                        const char* caption, const char* defaultName);
// The destination takes every named setting of the source: filters, print
// set-ups and the default print set-up name, list views and sorts, and the
// six settings lists, each replaced whole. 1; 0 with error 1 when either
// handle is not open (nothing changed).
KORVAX_API int32_t KORVAX_MoveOptions(KORVAX_DB source, KORVAX_DB destination);

// --- Actions ----------------------------------------------------------------

// Runs the action of the kind (2 print, 5 clipboard, 7 file export, 8 e-mail,
// 10 replace, 11 plug-in, 12 calculation, 13/14 merge into a template and
// print/open it) over the ids, in order; no ids and count 0: every entry of
// the default view. name: the setting, the plug-in library or the template.
// The user values go to the plug-in only. 1 done (also for a kind without an
// action), 0 failed.
KORVAX_API int32_t KORVAX_ExecAction(KORVAX_DB db, intptr_t userValueA, intptr_t userValueB, int32_t kind,
                                     const char* name, int32_t count, const int32_t* ids,
                                     const char* outputFolder);

// --- Printing ---------------------------------------------------------------

// Prints the entries (the ids, else those the filter selects) with the named
// print set-up through the modal preview; the callback (may be NULL) is
// asked for filter, titles and ids. The ids may be reordered in place by the
// set-up's sort. flags: 1 date-range button, 2 no sum rows. 1 after the
// preview closed; 0 with error 1 for a handle that is not open.
KORVAX_API int32_t KORVAX_PrintTable(KORVAX_DB db, const char* setupName, const char* filter,
                                     PrintCallback callback, int32_t count, int32_t* ids,
                                     int32_t rowFormatField, int32_t flags);
// 1 removed; -2 no set-up of that name; -1 handle not open (the last error
// stays).
KORVAX_API int32_t KORVAX_PrintTableDeleteOption(KORVAX_DB db, const char* setupName);

// --- Import, export and SQL -------------------------------------------------
//
// The merge library does the outside work; its context argument is handed
// over unchanged (an owner window, or a folder text of the host's). Without
// the merge library both fail with error 14. A NULL path mapper means the
// one of KORVAX_SetPathMapper.

// 1 on success; the ids of the new records go to *ids when count is given
// and above 0 (free them with KORVAX_GetCategoryDeleteChildList).
KORVAX_API int32_t KORVAX_Import(KORVAX_DB db, const char* source, const void* libraryContext,
                                 KORVAX_PathMapper mapper, KORVAX_ProgressCallback progress, int32_t libraryValue,
                                 int32_t flags, int32_t* count, int32_t** ids, int32_t columnCount,
                                 const char* const* captions, const char* const* names,
                                 KORVAX_MergeCallback fieldCallback);
// With count 0 or no ids every entry is exported. 1 once handed over.
KORVAX_API int32_t KORVAX_Export(KORVAX_DB db, const char* target, const void* libraryContext,
                                 KORVAX_PathMapper mapper, int32_t spare, int32_t flags, int32_t count,
                                 const int32_t* ids, int32_t columnCount, const char* const* captions,
                                 const char* const* names, KORVAX_MergeCallback callback);
// Replaces the database's content by the files below the folder that match
// the patterns (categories from the sub-folders). The import's result.
KORVAX_API int32_t KORVAX_ImportDir(KORVAX_DB db, const char* folder, int32_t sorted, int32_t recursive,
                                    int32_t patternCount, const char* const* patterns);
// Runs one SQL statement on the connection of a database linked to a MySQL
// table, through the MySQL access library (libmysqlhelper.so), unchanged:
//   statement   const char*: the statement (1252 text)
//   buffer      char*: receives the server's error, or for a statement with
//               a result its rows as lines of tab-separated cells (the
//               column names first), cut to the buffer
//   bufferSize  its size in bytes
//   rowCount    int32_t* or 0: the rows affected or returned
//   spare1, spare2: 0
// 1 when the server ran it. 0 for an error (the text is in the buffer), for
// a database not linked to a MySQL table and when the library is missing;
// only an invalid handle sets an error code (1).
KORVAX_API int32_t KORVAX_ExecSQL(KORVAX_DB db, intptr_t statement, intptr_t buffer, intptr_t bufferSize,
                                  intptr_t rowCount, intptr_t spare1, intptr_t spare2);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(KORVAX_SYSTEMTIME) == 16);
static_assert(offsetof(KORVAX_SYSTEMTIME, wDay) == 6);
static_assert(offsetof(KORVAX_SYSTEMTIME, wMilliseconds) == 14);

static_assert(offsetof(DBProperties, readOnly) == 0);
static_assert(offsetof(DBProperties, importDefinition) == 4);
static_assert(offsetof(DBProperties, filePath) == 8);
static_assert(offsetof(DBProperties, password) == 268);
static_assert(sizeof(DBProperties) == 528);

static_assert(offsetof(FieldDesc, type) == 0);
static_assert(offsetof(FieldDesc, sqlType) == 2);
static_assert(offsetof(FieldDesc, contentKind) == 4);
static_assert(offsetof(FieldDesc, maxLength) == 8);
static_assert(offsetof(FieldDesc, decimals) == 12);
static_assert(offsetof(FieldDesc, minValue) == 14);
static_assert(offsetof(FieldDesc, maxValue) == 22);
static_assert(offsetof(FieldDesc, hasMin) == 30);
static_assert(offsetof(FieldDesc, hasMax) == 31);
static_assert(offsetof(FieldDesc, counting) == 32);
static_assert(offsetof(FieldDesc, reservedFlagA) == 33);
static_assert(offsetof(FieldDesc, counterStart) == 34);
static_assert(offsetof(FieldDesc, counterValue) == 42);
static_assert(offsetof(FieldDesc, reservedFlagB) == 50);
static_assert(offsetof(FieldDesc, allowEmpty) == 51);
static_assert(offsetof(FieldDesc, allowDuplicates) == 52);
static_assert(offsetof(FieldDesc, readOnly) == 53);
static_assert(offsetof(FieldDesc, hidden) == 54);
static_assert(offsetof(FieldDesc, runningNumber) == 55);
static_assert(offsetof(FieldDesc, runningTotal) == 56);
static_assert(offsetof(FieldDesc, localLinkLookup) == 57);
static_assert(offsetof(FieldDesc, dateFormat) == 58);
static_assert(offsetof(FieldDesc, initialValue) == 66);
static_assert(offsetof(FieldDesc, reservedText) == 74);
static_assert(offsetof(FieldDesc, errorText) == 82);
static_assert(offsetof(FieldDesc, linkDatabaseFile) == 90);
static_assert(offsetof(FieldDesc, linkDisplayField) == 98);
static_assert(offsetof(FieldDesc, name) == 106);
static_assert(offsetof(FieldDesc, caption) == 114);
static_assert(offsetof(FieldDesc, runningTotalSource) == 122);
static_assert(offsetof(FieldDesc, fieldIndex) == 130);
static_assert(sizeof(FieldDesc) == 134);

static_assert(offsetof(CategoryInfo, viewIndex) == 0);
static_assert(offsetof(CategoryInfo, countMode) == 4);
static_assert(offsetof(CategoryInfo, isCategory) == 8);
static_assert(offsetof(CategoryInfo, name) == 16);
static_assert(offsetof(CategoryInfo, nameSize) == 24);
static_assert(offsetof(CategoryInfo, expanded) == 28);
static_assert(offsetof(CategoryInfo, parent) == 36);
static_assert(offsetof(CategoryInfo, depth) == 44);
static_assert(offsetof(CategoryInfo, runningNumber) == 52);
static_assert(offsetof(CategoryInfo, childCount) == 60);
static_assert(sizeof(CategoryInfo) == 68);

static_assert(offsetof(NotifyEvent, reserved) == 0);
static_assert(offsetof(NotifyEvent, kind) == 4);
static_assert(offsetof(NotifyEvent, database) == 8);
static_assert(offsetof(NotifyEvent, entryId) == 16);
static_assert(offsetof(NotifyEvent, ownerCategory) == 20);
static_assert(offsetof(NotifyEvent, busy) == 24);
static_assert(offsetof(NotifyEvent, isCategory) == 28);
static_assert(offsetof(NotifyEvent, value1) == 32);
static_assert(offsetof(NotifyEvent, value2) == 36);
static_assert(offsetof(NotifyEvent, value3) == 40);
static_assert(sizeof(NotifyEvent) == 44);

static_assert(offsetof(FilterPartDesc, fieldName) == 0);
static_assert(offsetof(FilterPartDesc, op) == 8);
static_assert(offsetof(FilterPartDesc, value) == 9);
static_assert(offsetof(FilterPartDesc, exact) == 17);
static_assert(offsetof(FilterPartDesc, caseSensitive) == 18);
static_assert(offsetof(FilterPartDesc, startsWith) == 19);
static_assert(offsetof(FilterPartDesc, wildcard) == 20);
static_assert(sizeof(FilterPartDesc) == 21);

static_assert(offsetof(ListDisplayFieldInfo, alignment) == 0);
static_assert(offsetof(ListDisplayFieldInfo, readOnly) == 3);
static_assert(offsetof(ListDisplayFieldInfo, width) == 4);
static_assert(offsetof(ListDisplayFieldInfo, fieldName) == 8);
static_assert(offsetof(ListDisplayFieldInfo, caption) == 16);
static_assert(offsetof(ListDisplayFieldInfo, fieldIndex) == 24);
static_assert(sizeof(ListDisplayFieldInfo) == 28);

static_assert(offsetof(PrintRequest, filter) == 0);
static_assert(offsetof(PrintRequest, title1Template) == 8);
static_assert(offsetof(PrintRequest, title2Template) == 16);
static_assert(offsetof(PrintRequest, title1Text) == 24);
static_assert(offsetof(PrintRequest, title2Text) == 32);
static_assert(offsetof(PrintRequest, extraPage) == 40);
static_assert(offsetof(PrintRequest, reserved) == 48);
static_assert(offsetof(PrintRequest, idCount) == 52);
static_assert(offsetof(PrintRequest, ids) == 56);
static_assert(sizeof(PrintRequest) == 64);
#endif
