// libkorvax.so as a host sees it: loaded with dlopen from beside the
// program, every export bound by name with dlsym, and nothing but the
// declarations of korvax.h. The engine's regional settings are its defaults
// (German), as the test's private profile folder holds no [intl] section.

#include <dirent.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "loaded_engine.h"
#include "platform/temp_files.h"

namespace {

using Engine = korvax::test::LoadedEngine;
using korvax::test::EngineLibraryPath;

// The names of the symbols a shared library defines in its dynamic symbol
// table, read from its ELF file.
std::vector<std::string> DefinedDynamicSymbols(const std::string& file)
{
    // A file that cannot be opened leaves the image empty, so the size check below returns an
    // empty list instead of reading a header that is not there.
    std::ifstream in(file, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    // Copies one header out of the section header table. An index whose header would reach past
    // the end of the image gives a zeroed header, whose type is not SHT_DYNSYM, so the loop below
    // skips it. memcpy is used because an offset in the image need not be aligned for the struct.
    auto section = [&](size_t index) {
        Elf64_Shdr s{};
        const size_t at = header.e_shoff + index * header.e_shentsize;
        if (at + sizeof s <= image.size())
            std::memcpy(&s, image.data() + at, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        // In a symbol table section, sh_link is the index of the string table section that holds
        // its names, and st_name is an offset into that table.
        const Elf64_Shdr strings = section(symbols.sh_link);
        // Steps through whole entries: a remainder shorter than one Elf64_Sym at the end of the
        // section is not read.
        for (size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + at, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are those the library takes from elsewhere, such as libc
            // functions, and the reserved first entry is undefined as well. Local symbols cannot
            // be found by dlsym. A name offset beyond the string table is skipped before it is
            // used.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)
                || symbol.st_name >= strings.sh_size)
                continue;
            // Names in the string table end with a zero byte, so the pointer into the image is
            // enough to build the string.
            names.emplace_back(image.c_str() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

// Looks at the exports from two sides. dlsym must miss two names that are not part of the
// interface, and the library's own symbol table must hold nothing outside the prefix, which also
// finds leaked names nobody thought to ask for.
TEST(HostTest, LibraryExportsOnlyTheKorvaxInterface)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    // The mangled name of korvax::TDBPoolManager::Instance(), an internal C++ function. It could
    // be bound here if the library were built with its internal symbols visible.
    EXPECT_EQ(engine.bind<void*>("_ZN6korvax14TDBPoolManager8InstanceEv"), nullptr);
    EXPECT_EQ(engine.bind<void*>("KORVAX_NoSuchExport"), nullptr);

    const std::vector<std::string> symbols = DefinedDynamicSymbols(EngineLibraryPath());
    // Keeps the loop below from passing over an empty list when the file could not be read. More
    // than 90 means at least 91, the number of names in kExports further down.
    EXPECT_GT(symbols.size(), 90u);
    // With start position 0, rfind can match at the very beginning or not at all, so 0 means the
    // name has the prefix and npos that it does not.
    for (const std::string& name : symbols)
        EXPECT_EQ(name.rfind("KORVAX_", 0), 0u) << name << " is exported beside the interface";
}

// Follows one handle from opening to closing and then uses it once more, to show that a host's
// outdated handle is answered with an error code and a text.
TEST(HostTest, FrameAndPoolThroughTheLoadedLibrary)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_GetDBCount);
    KORVAX_BIND(engine, KORVAX_GetDBHandle);
    KORVAX_BIND(engine, KORVAX_GetDBProperties);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_GetLastErrorString);
    KORVAX_BIND(engine, KORVAX_SetApplicationName);
    KORVAX_BIND(engine, KORVAX_Backup);

    EXPECT_EQ(KORVAX_SetApplicationName("Zelvaro"), 1);
    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
    // The pool is indexed from 0 and hands out the same handle that KORVAX_OpenDB returned.
    EXPECT_EQ(KORVAX_GetDBHandle(0), db);

    DBProperties properties{};
    EXPECT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(KORVAX_CloseDB(db), 1);
    // db still holds its old value after the close. The engine must recognise it as no longer open
    // and answer 0 with error 1.
    EXPECT_EQ(KORVAX_GetDBProperties(db, &properties), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The text comes as one byte per character: \xFC is the u umlaut in Windows-1252, where UTF-8
    // would need two bytes. The escape ends before the l, which is not a hexadecimal digit.
    EXPECT_STREQ(KORVAX_GetLastErrorString(1), "Ung\xFCltiges Datenbank-Handle.");
    // Without a display the backup dialog shows nothing; the code stays.
    const char* files[] = {"/daten/a.dbd"};
    KORVAX_Backup(0, 1, files, 0, nullptr, nullptr);
    // This is still the 1 left by KORVAX_GetDBProperties on the closed handle.
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    KORVAX_CloseAllDBs();
}

// Looks the names up as untyped pointers, so it proves that they are present but does not notice a
// changed signature.
TEST(HostTest, EveryExportAHostBindsIsThere)
{
    // The program binds these 90 by name, in this order, and refuses to run
    // when one is missing; KORVAX_GetItemCount is exported besides.
    static const char* const kExports[] = {
        "KORVAX_SetApplicationName", "KORVAX_SetNumericTPoints", "KORVAX_SetPathMapper",
        "KORVAX_SetTryResolveDBReferencesLocal", "KORVAX_Backup", "KORVAX_OpenDB", "KORVAX_CloseDB", "KORVAX_Load",
        "KORVAX_Save", "KORVAX_GetPWDAndCompression", "KORVAX_SetPWDAndCompression",
        "KORVAX_ConfigurePWDAndCompression", "KORVAX_AddField", "KORVAX_GetFieldSize", "KORVAX_GetFieldName",
        "KORVAX_GetFieldInfo", "KORVAX_AddRecord", "KORVAX_DuplicateRecord", "KORVAX_AddCategory",
        "KORVAX_DeleteRecord", "KORVAX_EmptyData", "KORVAX_SetData", "KORVAX_GetData", "KORVAX_GetCrossData",
        "KORVAX_DeleteGetCrossData", "KORVAX_HasMember", "KORVAX_HasDataMember", "KORVAX_BuildCategoryTree",
        "KORVAX_Sort", "KORVAX_SortFlat", "KORVAX_SortCategories", "KORVAX_Seek", "KORVAX_ConfigDataFields",
        "KORVAX_ConfigView", "KORVAX_GetListDisplayFieldSize", "KORVAX_GetListDisplayFieldInfo",
        "KORVAX_SetListSortTopInfo", "KORVAX_GetListSortTopInfo", "KORVAX_SetListDisplayFieldInfoColWidth",
        "KORVAX_Compare", "KORVAX_GetCategoryInfo", "KORVAX_SetCategoryInfo", "KORVAX_GetCategoryChildList",
        "KORVAX_GetCategoryDeleteChildList", "KORVAX_CreateView", "KORVAX_Import", "KORVAX_Export",
        "KORVAX_PrintTable", "KORVAX_PrintTableDeleteOption", "KORVAX_SetNotification", "KORVAX_GetLastError",
        "KORVAX_GetDBProperties", "KORVAX_IsChildOf", "KORVAX_GetLastErrorString", "KORVAX_ExistsReferenceEntry",
        "KORVAX_GetFilter", "KORVAX_UpdateCrossValue", "KORVAX_GetCrossInfo", "KORVAX_CloseAllDBs",
        "KORVAX_GetInternalData", "KORVAX_SetInternalData", "KORVAX_InitIdentity", "KORVAX_ClearIdentity",
        "KORVAX_FindIdentity", "KORVAX_GetDBCount", "KORVAX_GetDBHandle", "KORVAX_ConvertData",
        "KORVAX_GetSpecialData", "KORVAX_SetSpecialData", "KORVAX_SetNotify", "KORVAX_GetInternalParseString",
        "KORVAX_GetFieldIndex", "KORVAX_CloseDBByFileName", "KORVAX_NumOptions", "KORVAX_GetOptionName",
        "KORVAX_MoveOptions", "KORVAX_MoveChild", "KORVAX_ConfigOptions", "KORVAX_ExecAction",
        "KORVAX_SetDefaultOption", "KORVAX_HasCategories", "KORVAX_ExecSQL", "KORVAX_GetDBIdentifier",
        "KORVAX_HasSameDataFields", "KORVAX_ImportDir", "KORVAX_CountEntries", "KORVAX_SetFilter", "KORVAX_AutoFilter",
        "KORVAX_SetListDisplayFieldPos", "KORVAX_SetCompareFunc", "KORVAX_GetItemCount",
    };
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    // EXPECT instead of ASSERT lets the loop run on, so one run lists all missing names.
    for (const char* name : kExports)
        EXPECT_NE(engine.bind<void*>(name), nullptr) << name;
}

// Runs a table of calls, each first with an open database and then with a handle that is not one.
// The first outcome differs by case and stands in the table; the second is the same throughout,
// result 0 and error 1.
TEST(HostTest, ExportsWithoutWhatTheyNeedFailAsSpecified)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_Import);
    KORVAX_BIND(engine, KORVAX_Export);
    KORVAX_BIND(engine, KORVAX_ImportDir);
    KORVAX_BIND(engine, KORVAX_ExecSQL);
    KORVAX_BIND(engine, KORVAX_PrintTable);
    KORVAX_BIND(engine, KORVAX_PrintTableDeleteOption);
    KORVAX_BIND(engine, KORVAX_ExecAction);

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    // A handle the engine did not give out: the address 8 bytes behind the open one, with the cast
    // to char* making the step count in bytes. It differs from db while db stays open, so both can
    // be used in the same loop.
    KORVAX_DB closed = reinterpret_cast<KORVAX_DB>(reinterpret_cast<char*>(db) + 8);
    const char* patterns[] = {"*.txt"};
    // Marker values for the outputs of the import. If the failing call wrote to either, the checks
    // after the loop would show it.
    int32_t count = -7;
    int32_t* ids = nullptr;
    struct Case {
        const char* what;
        // Takes the handle as its one parameter, with the other arguments fixed in the lambda.
        // Exports of different signatures thus fit in one table and run unchanged with both
        // handles.
        std::function<int32_t(KORVAX_DB)> call;
        int32_t result;
        int32_t error;          // with an open database
    };
    // The order counts in one place: the PrintTable case leaves a set-up named Liste in db, which
    // the delete calls after the loop need. The lambdas capture count, ids, patterns and the bound
    // exports by reference and so must not outlive this test.
    const Case cases[] = {
        // The merge library beside the engine, without a source or target
        // and without its dialog: the import failed (15), the export was
        // not carried out (27).
        {"Import", [&](KORVAX_DB h) { return KORVAX_Import(h, nullptr, nullptr, nullptr, nullptr, 0, 0x124, &count, &ids, 0, nullptr, nullptr, nullptr); }, 0, 15},
        {"Export", [&](KORVAX_DB h) { return KORVAX_Export(h, nullptr, nullptr, nullptr, 0, 0x1000, 0, nullptr, 0, nullptr, nullptr, nullptr); }, 0, 27},
        // A folder that is not there: an empty table of the two file fields.
        {"ImportDir", [&](KORVAX_DB h) { return KORVAX_ImportDir(h, "/nicht/vorhanden", 1, 1, 1, patterns); }, 1, 0},
        // A database not linked to a MySQL table: 0 without an error.
        {"ExecSQL", [&](KORVAX_DB h) { return KORVAX_ExecSQL(h, 1, 2, 3, 4, 5, 6); }, 0, 0},
        {"PrintTable", [&](KORVAX_DB h) { return KORVAX_PrintTable(h, "Liste", nullptr, nullptr, 0, nullptr, -1, 0); }, 1, 0},
        {"ExecAction, kind without action", [&](KORVAX_DB h) { return KORVAX_ExecAction(h, 0, 0, 4, nullptr, 0, nullptr, nullptr); }, 1, 0},
        {"ExecAction, no such setting", [&](KORVAX_DB h) { return KORVAX_ExecAction(h, 0, 0, 12, "Fehlt", 0, nullptr, nullptr); }, 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(db), c.result);
        // Read before the next call replaces it. The expected 0 of a case is a real check, because
        // the case before ended with error 1 on the closed handle: Export leaves 1, then ImportDir
        // on the open database must bring it back to 0.
        EXPECT_EQ(KORVAX_GetLastError(), c.error);
        EXPECT_EQ(c.call(closed), 0);
        EXPECT_EQ(KORVAX_GetLastError(), 1);
    }
    // The import ran twice, once for each handle, and neither run touched the host's variables.
    EXPECT_EQ(count, -7);
    EXPECT_EQ(ids, nullptr);
    // A plain export: -1 for the handle, 1 for the set-up the print call
    // added, -2 once no set-up bears the name.
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(closed, "Liste"), -1);
    // The set-up was stored as Liste and is deleted as LISTE, so names match regardless of case.
    // The -2 on the next call shows that this removed the sole set-up of that name.
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(db, "LISTE"), 1);
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(db, "Liste"), -2);
    KORVAX_CloseAllDBs();
}

// Takes two filters through counting, choosing the default, reading by index and moving to a
// second database, and compares this with kinds that have no settings and with indexes out of
// range.
TEST(HostTest, OptionExportsOverNamedFiltersAndKindsWithoutSettings)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_AddField);
    KORVAX_BIND(engine, KORVAX_SetFilter);
    KORVAX_BIND(engine, KORVAX_NumOptions);
    KORVAX_BIND(engine, KORVAX_GetOptionName);
    KORVAX_BIND(engine, KORVAX_SetDefaultOption);
    KORVAX_BIND(engine, KORVAX_ConfigOptions);
    KORVAX_BIND(engine, KORVAX_MoveOptions);

    // Neither database has a file name, yet the two calls give two separate databases, which the
    // move at the end of the test depends on.
    KORVAX_DB source = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    KORVAX_DB target = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(source, nullptr);
    FieldDesc name{};
    name.maxLength = -1;
    name.allowEmpty = name.allowDuplicates = 1;
    name.name = "Name";
    ASSERT_EQ(KORVAX_AddField(source, &name, -1, 1), 1);
    // One condition serves both filters, so they differ in name alone. They keep the order in
    // which they were added: Meier has index 0 and Schulze index 1.
    FilterPartDesc condition{};
    condition.fieldName = "Name";
    condition.op = 2;
    condition.value = "Meier";
    ASSERT_EQ(KORVAX_SetFilter(source, "Meier", &condition), 1);
    ASSERT_EQ(KORVAX_SetFilter(source, "Schulze", &condition), 1);

    EXPECT_EQ(KORVAX_NumOptions(source, KORVAX_OPTION_FILTER, 0), 2);
    // The default is chosen by name regardless of case: SCHULZE marks the filter stored as
    // Schulze.
    EXPECT_EQ(KORVAX_SetDefaultOption(source, KORVAX_OPTION_FILTER, "SCHULZE", 0), 1);
    // Neither 0 nor 1, so the check below shows that the call really wrote the flag.
    int32_t isDefault = -1;
    EXPECT_STREQ(KORVAX_GetOptionName(source, KORVAX_OPTION_FILTER, 1, 0, &isDefault, 0, 0, nullptr, nullptr),
                 "Schulze");
    EXPECT_EQ(isDefault, 1);
    // Index 0 must report 0, which shows that the mark belongs to the chosen filter and not to the
    // whole kind.
    EXPECT_STREQ(KORVAX_GetOptionName(source, KORVAX_OPTION_FILTER, 0, 0, &isDefault, 0, 0, nullptr, nullptr),
                 "Meier");
    EXPECT_EQ(isDefault, 0);

    // Kinds without settings: nothing, and no error.
    for (int32_t kind : {0, 4, 9, 11, 13}) {
        // Puts the kind into the message of a failing check, as the lines below are the same for
        // the five values.
        SCOPED_TRACE(kind);
        EXPECT_EQ(KORVAX_NumOptions(source, kind, 0), 0);
        EXPECT_EQ(KORVAX_GetOptionName(source, kind, 0, 0, &isDefault, 0, 0, nullptr, nullptr), nullptr);
        // Asked again after each of the three calls, so that an error set by one of them cannot be
        // hidden by the next.
        EXPECT_EQ(KORVAX_GetLastError(), 0);
        EXPECT_EQ(KORVAX_SetDefaultOption(source, kind, "X", 0), 0);
        EXPECT_EQ(KORVAX_GetLastError(), 0);
        EXPECT_EQ(KORVAX_ConfigOptions(source, nullptr, kind, 0, "Titel", nullptr), 0);
        EXPECT_EQ(KORVAX_GetLastError(), 0);
    }
    // No setting at the index.
    EXPECT_EQ(KORVAX_GetOptionName(source, KORVAX_OPTION_PRINT, -1, 0, nullptr, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
    EXPECT_EQ(KORVAX_GetOptionName(source, KORVAX_OPTION_FILTER, 2, 0, nullptr, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 11);

    // An address inside the target, which is no handle of its own; the target itself stays open
    // for the real move below.
    KORVAX_DB closed = reinterpret_cast<KORVAX_DB>(reinterpret_cast<char*>(target) + 8);
    // The refused move comes first. As the later move still delivers two filters, the refusal must
    // have left those of the source in place.
    EXPECT_EQ(KORVAX_MoveOptions(source, closed), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_NumOptions(closed, KORVAX_OPTION_FILTER, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The target had no filters of its own, so the count of 2, the index of Schulze and its
    // default mark must have come over with the move.
    EXPECT_EQ(KORVAX_MoveOptions(source, target), 1);
    EXPECT_EQ(KORVAX_NumOptions(target, KORVAX_OPTION_FILTER, 0), 2);
    EXPECT_STREQ(KORVAX_GetOptionName(target, KORVAX_OPTION_FILTER, 1, 0, &isDefault, 0, 0, nullptr, nullptr),
                 "Schulze");
    EXPECT_EQ(isDefault, 1);
    KORVAX_CloseAllDBs();
}

// Works on one database from its first field to its closing. Later steps rely on earlier ones:
// field indexes and entry ids count up from 0 in the order of the calls, and the search for a date
// needs the copy made before it.
TEST(HostTest, FieldsRecordsAndValuesThroughTheLoadedLibrary)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_AddField);
    KORVAX_BIND(engine, KORVAX_GetFieldSize);
    KORVAX_BIND(engine, KORVAX_GetFieldName);
    KORVAX_BIND(engine, KORVAX_GetFieldIndex);
    KORVAX_BIND(engine, KORVAX_GetFieldInfo);
    KORVAX_BIND(engine, KORVAX_ConvertData);
    KORVAX_BIND(engine, KORVAX_HasSameDataFields);
    KORVAX_BIND(engine, KORVAX_AddRecord);
    KORVAX_BIND(engine, KORVAX_AddCategory);
    KORVAX_BIND(engine, KORVAX_DuplicateRecord);
    KORVAX_BIND(engine, KORVAX_HasMember);
    KORVAX_BIND(engine, KORVAX_IsChildOf);
    KORVAX_BIND(engine, KORVAX_GetDBIdentifier);
    KORVAX_BIND(engine, KORVAX_SetData);
    KORVAX_BIND(engine, KORVAX_GetData);
    KORVAX_BIND(engine, KORVAX_HasDataMember);
    KORVAX_BIND(engine, KORVAX_SetSpecialData);
    KORVAX_BIND(engine, KORVAX_GetSpecialData);
    KORVAX_BIND(engine, KORVAX_GetInternalData);
    KORVAX_BIND(engine, KORVAX_SetInternalData);
    KORVAX_BIND(engine, KORVAX_GetLastError);

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    ASSERT_NE(db, nullptr);

    FieldDesc amount{};
    amount.type = KORVAX_FIELD_NUMBER;
    amount.decimals = 2;
    amount.maxLength = -1;
    amount.allowEmpty = 1;
    amount.allowDuplicates = 1;
    amount.name = "BETRAG";
    amount.caption = "Betrag";
    amount.initialValue = "0";
    ASSERT_EQ(KORVAX_AddField(db, &amount, -1, 1), 1);
    // KORVAX_AddField writes the index it gave the field back into the descriptor. The plus passes
    // a temporary value instead of binding a reference to the member, which a packed struct would
    // not allow.
    EXPECT_EQ(+amount.fieldIndex, 0);
    // Copies the descriptor after the call, so the flags, caption, decimals and the index written
    // back come along. What must differ is set below, including the initial value, as "0" was
    // meant for a number.
    FieldDesc date = amount;
    date.type = KORVAX_FIELD_DATE;
    date.name = "BELEGDATUM";
    date.initialValue = nullptr;
    ASSERT_EQ(KORVAX_AddField(db, &date, -1, 1), 1);
    // Without a descriptor the engine makes up the field itself, with the generated name checked
    // on the next line.
    ASSERT_EQ(KORVAX_AddField(db, nullptr, -1, 0), 1);
    EXPECT_STREQ(KORVAX_GetFieldName(db, 2), "Neues Datenfeld1");
    EXPECT_EQ(KORVAX_GetFieldSize(db), 3);
    // Field names are found regardless of case: belegdatum finds BELEGDATUM at index 1.
    EXPECT_EQ(KORVAX_GetFieldIndex(db, "belegdatum"), 1);
    FieldDesc bad = amount;
    // A name is refused with -3 if it contains a vertical bar, a backslash or a brace, or if it is
    // empty. The size check after the loop shows that the five refused calls left no field behind.
    for (const char* badName : {"A|B", "A\\B", "{A", "A}", ""}) {
        bad.name = badName;
        EXPECT_EQ(KORVAX_AddField(db, &bad, -1, 1), -3) << '"' << badName << '"';
    }
    EXPECT_EQ(KORVAX_GetFieldSize(db), 3);

    FieldDesc out{};
    ASSERT_EQ(KORVAX_GetFieldInfo(db, 0, &out, nullptr), 1);
    EXPECT_STREQ(out.name, "BETRAG");
    EXPECT_STREQ(out.caption, "Betrag");
    EXPECT_EQ(+out.decimals, 2);

    // As a parent, -2 stands for the top of the tree. Categories and records draw their ids from
    // one count: Kasse gets 0, Buchung 1 and the copy further down 2.
    const int32_t category = KORVAX_AddCategory(db, -2, "Kasse");
    const int32_t booking = KORVAX_AddRecord(db, category, "Buchung", 0, "19,99", 0, 0, nullptr);
    EXPECT_EQ(category, 0);
    EXPECT_EQ(booking, 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, category, booking), 1);
    EXPECT_EQ(KORVAX_HasMember(db, -2), 1);
    // The fourth argument chooses the form: 1 gives the stored form with a point, 0 the German one
    // with a comma. The input 19,99 therefore reads back as 19.99 and as 19,99.
    EXPECT_STREQ(KORVAX_GetData(db, 0, booking, 1, 0), "19.99");
    EXPECT_STREQ(KORVAX_GetData(db, 0, booking, 0, 0), "19,99");
    // The category was given no amount and reads as zero, filled up to the two decimals of the
    // field.
    EXPECT_STREQ(KORVAX_GetData(db, 0, category, 1, 0), "0.00");

    // A year of two digits is completed: 07 becomes 2007.
    ASSERT_EQ(KORVAX_SetData(db, 1, "24.12.07", booking, 1, nullptr, nullptr), 1);
    // The id -4 reaches the booking here, the entry named in the SetData call just before. The
    // stored form of a date has seven parts, and the four after the year are 0 because the input
    // gave none.
    EXPECT_STREQ(KORVAX_GetData(db, 1, -4, 1, 0), "24.12.2007.0.0.0.0");
    EXPECT_STREQ(KORVAX_GetData(db, 1, booking, 0, 0), "24.12.2007");
    // There is no month 13, so the call gives 0 and error 11. The date set before stays: the copy
    // made below still carries 24.12.2007.
    EXPECT_EQ(KORVAX_SetData(db, 1, "31.13.2007", booking, 1, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
    // Converts by the rules of field 0 without storing anything in a record. In German notation
    // the point groups thousands and the comma starts the decimals, so 1.234,5 becomes 1234.50
    // with two decimals.
    EXPECT_STREQ(KORVAX_ConvertData(db, 0, "1.234,5", 1, 0, 0), "1234.50");

    const int32_t copy = KORVAX_DuplicateRecord(db, booking, -2, "Kopie");
    EXPECT_EQ(copy, 2);
    int32_t found = 0;
    // Booking and copy hold the same date. With the booking as last argument the search passes
    // over it and reports the copy, as a host needs when it looks for duplicates of a record.
    EXPECT_EQ(KORVAX_HasDataMember(db, 1, "24.12.2007", 0, 0, &found, booking), 1);
    EXPECT_EQ(found, copy);

    EXPECT_EQ(KORVAX_SetSpecialData(db, 1, 7, copy), 1);
    EXPECT_EQ(KORVAX_GetSpecialData(db, 1, copy), 7);
    KORVAX_SYSTEMTIME created{};
    int32_t changed = -1;
    // Room for the 36 characters of an identifier and the closing zero byte.
    char identifier[37];
    ASSERT_EQ(KORVAX_GetInternalData(db, copy, &created, nullptr, &changed, identifier), 1);
    EXPECT_EQ(std::strlen(identifier), 36u);
    // The engine takes an identifier of free form, here two characters long, and accepts null for
    // the values that are not given.
    EXPECT_EQ(KORVAX_SetInternalData(db, copy, nullptr, nullptr, nullptr, "ID"), 1);
    ASSERT_EQ(KORVAX_GetDBIdentifier(db, identifier), 1);
    EXPECT_EQ(std::strlen(identifier), 36u);

    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    // The second database has no fields and the first has three, so they do not count as the same.
    EXPECT_EQ(KORVAX_HasSameDataFields(db, other, 0), 0);
    KORVAX_CloseAllDBs();
    // The 0 alone could be read as a database without fields. The error code 1 tells that the
    // handle is no longer open.
    EXPECT_EQ(KORVAX_GetFieldSize(db), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

// Callback for KORVAX_BuildCategoryTree that counts its calls. user carries the address of an
// int32_t, so the count needs no global variable, and that variable must live until the tree is
// built. It hands back the parent it was given, as it makes no nodes of its own.
intptr_t CountShownNode(intptr_t parent, int32_t, int32_t, int32_t, intptr_t user)
{
    ++*reinterpret_cast<int32_t*>(user);
    return parent;
}

TEST(HostTest, AStringResultStaysValidMemoryWhenALongerTextComes)
{
    // Each export's next call may overwrite the text, but a pointer the host
    // still holds never points into freed memory (the sanitizer build sees
    // every read of it). The texts are longer than any small-string buffer.
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_AddField);
    KORVAX_BIND(engine, KORVAX_AddRecord);
    KORVAX_BIND(engine, KORVAX_SetData);
    KORVAX_BIND(engine, KORVAX_GetData);
    KORVAX_BIND(engine, KORVAX_ConvertData);
    KORVAX_BIND(engine, KORVAX_GetLastErrorString);

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    ASSERT_NE(db, nullptr);
    FieldDesc amount{};
    amount.type = KORVAX_FIELD_NUMBER;
    amount.decimals = 2;
    amount.maxLength = -1;
    amount.allowEmpty = 1;
    amount.allowDuplicates = 1;
    amount.name = "BETRAG";
    ASSERT_EQ(KORVAX_AddField(db, &amount, -1, 1), 1);
    const int32_t record = KORVAX_AddRecord(db, -2, "Beleg", 0, nullptr, -1, 0, nullptr);
    ASSERT_GE(record, 0);
    // A 1 followed by 200 zeros, 201 digits in all. The field has two decimals, so its text gets
    // longer still.
    const std::string longNumber = "1" + std::string(200, '0');
    ASSERT_EQ(KORVAX_SetData(db, 0, "1,5", record, 0, nullptr, nullptr), 1);

    // Two calls of the same export, one with a short text and one with a longer text. The short
    // one comes first, so that the second has to find more room than the first needed.
    struct Step {
        const char* name;
        std::function<const char*()> shortResult;
        std::function<const char*()> longResult;
    };
    // The long GetData step stores its value itself before reading. That is why the steps are
    // functions and not finished results: the long value must not be in the record until the short
    // one has been read.
    const Step steps[] = {
        {"GetLastErrorString", [&] { return KORVAX_GetLastErrorString(KORVAX_ERROR_HANDLE); },
         [&] { return KORVAX_GetLastErrorString(KORVAX_ERROR_IMPORT_CANCELLED); }},
        {"GetData", [&] { return KORVAX_GetData(db, 0, record, 0, 0); },
         [&] {
             KORVAX_SetData(db, 0, longNumber.c_str(), record, 0, nullptr, nullptr);
             return KORVAX_GetData(db, 0, record, 0, 0);
         }},
        {"ConvertData", [&] { return KORVAX_ConvertData(db, 0, "2,25", 1, 0, 0); },
         [&] { return KORVAX_ConvertData(db, 0, longNumber.c_str(), 1, 0, 0); }},
    };
    for (const Step& step : steps) {
        const char* first = step.shortResult();
        ASSERT_NE(first, nullptr) << step.name;
        // A copy taken while the pointer is fresh, to compare with after the second call.
        const std::string firstText = first;
        const char* second = step.longResult();
        ASSERT_NE(second, nullptr) << step.name;
        // Makes sure that the step tests what it is for: if the second text were not longer, the
        // engine could have kept it in the same place anyway.
        EXPECT_GT(std::strlen(second), firstText.size()) << step.name;
        // Reads through the old pointer after the second call. Its memory must still be there, and
        // here also the old text.
        EXPECT_EQ(std::string(first), firstText) << step.name;
    }
    KORVAX_CloseAllDBs();
}

// Builds a small tree, Kasse with Miete and Strom beside an empty Bank, and reads it in several
// ways before changing it. The reads come first because moving, deleting and emptying change the
// expected ids and counts.
TEST(HostTest, CategoryTreeViewsDeletingAndMovingThroughTheLoadedLibrary)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_AddCategory);
    KORVAX_BIND(engine, KORVAX_AddRecord);
    KORVAX_BIND(engine, KORVAX_SetCategoryInfo);
    KORVAX_BIND(engine, KORVAX_GetCategoryInfo);
    KORVAX_BIND(engine, KORVAX_GetCategoryChildList);
    KORVAX_BIND(engine, KORVAX_GetCategoryDeleteChildList);
    KORVAX_BIND(engine, KORVAX_HasCategories);
    KORVAX_BIND(engine, KORVAX_CountEntries);
    KORVAX_BIND(engine, KORVAX_BuildCategoryTree);
    KORVAX_BIND(engine, KORVAX_CreateView);
    KORVAX_BIND(engine, KORVAX_GetItemCount);
    KORVAX_BIND(engine, KORVAX_Seek);
    KORVAX_BIND(engine, KORVAX_MoveChild);
    KORVAX_BIND(engine, KORVAX_DeleteRecord);
    KORVAX_BIND(engine, KORVAX_EmptyData);
    KORVAX_BIND(engine, KORVAX_GetLastError);

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    const int32_t kasse = KORVAX_AddCategory(db, -2, "Kasse");
    const int32_t bank = KORVAX_AddCategory(db, -2, "Bank");
    const int32_t first = KORVAX_AddRecord(db, kasse, "Miete", 0, nullptr, -1, 0, nullptr);
    const int32_t second = KORVAX_AddRecord(db, kasse, "Strom", 0, nullptr, -1, 0, nullptr);
    const int32_t open = 1;
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, -2, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, kasse, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(KORVAX_HasCategories(db), 1);
    int32_t categories = 0, records = 0;
    EXPECT_EQ(KORVAX_CountEntries(db, &categories, &records), 1);
    // Checks the sum of the two counters, two categories and two records.
    EXPECT_EQ(categories + records, 4);

    int32_t count = 0;
    int32_t* ids = nullptr;
    // The engine supplies the array and its length. The order goes down before it goes on: Kasse,
    // then its two records, then Bank.
    ASSERT_EQ(KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 0, &count, &ids, 3, nullptr, 0), 1);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + count), (std::vector<int32_t>{kasse, first, second, bank}));
    // The host must hand the array back through this call. It is done before ids is used again for
    // the second list, which would otherwise overwrite the one pointer to this array.
    KORVAX_GetCategoryDeleteChildList(ids);

    int32_t depth = -1, number = -1;
    char name[32] = {};
    // The host provides the memory for the answers, and nameSize tells the engine how much room
    // the name has. Members left at null by the braces are not asked for.
    CategoryInfo info{};
    info.name = name;
    info.nameSize = sizeof name;
    info.depth = &depth;
    info.runningNumber = &number;
    ASSERT_EQ(KORVAX_GetCategoryInfo(db, second, &info), 1);
    EXPECT_STREQ(name, "Strom");
    // Depth counts from 0 at the top level, so a record directly in Kasse has 1. The running
    // number follows the order of the list above: Kasse 0, Miete 1, Strom 2.
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(number, 2);

    int32_t shown = 0;
    // The address of shown travels as the user value to CountShownNode, which must be called once
    // for each of the four entries.
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 0, CountShownNode, reinterpret_cast<intptr_t>(&shown), 0, -1), 1);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(KORVAX_CreateView(db, "Nur Kategorien", 1), 1);
    // The new view leaves the two records out and counts the categories Kasse and Bank.
    EXPECT_EQ(KORVAX_GetItemCount(db), 2);
    int32_t owner = 0;
    // Starting from Strom, the search arrives at Bank, the entry after it in the list above, and
    // writes the same id to owner.
    EXPECT_EQ(KORVAX_Seek(db, second, 1, 1, 1, 0, &owner, 3, 0), bank);
    EXPECT_EQ(owner, bank);

    // Strom is moved to Bank before Kasse is deleted. Otherwise it would go with its category, as
    // Miete does, and the list below would hold Bank alone.
    EXPECT_EQ(KORVAX_MoveChild(db, second, bank, 3), 1);
    EXPECT_EQ(KORVAX_DeleteRecord(db, kasse, 6, 1, nullptr, 1), 1);
    ASSERT_EQ(KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 0, &count, &ids, 3, nullptr, 0), 1);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + count), (std::vector<int32_t>{bank, second}));
    KORVAX_GetCategoryDeleteChildList(ids);
    EXPECT_EQ(KORVAX_EmptyData(db, 1), 1);
    EXPECT_EQ(KORVAX_HasCategories(db), 0);
    // Shows as well that the 0 of KORVAX_HasCategories was an answer and not a failed call.
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    KORVAX_CloseAllDBs();
}

// Lists the names in a folder without the two entries for itself and its parent. A folder that
// cannot be opened gives an empty list, just like an empty one.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// Tests loading and unloading in a process of its own, as the library must be unloaded by a normal
// program end while the test program goes on to look at the folder.
TEST(HostTest, WorkingFolderLivesAsLongAsTheLibrary)
{
    const std::string tmp = zlv::makeTempFolder("korvax-host-");
    ASSERT_FALSE(tmp.empty());
    // A child process loads the library and ends normally, which unloads it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set before dlopen, because the working folder is made while the library loads. The
        // change stays in the child and does not reach the environment of the other tests.
        setenv("TMPDIR", tmp.c_str(), 1);
        void* library = dlopen(EngineLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        const std::vector<std::string> made = folderEntries(tmp);
        // The checks run from left to right, so made[0] is not read unless there is exactly one
        // entry.
        const bool ok = library && made.size() == 1 && made[0].rfind("~baltrune_global", 0) == 0;
        // std::exit runs the exit handlers and the destructors of loaded libraries, which is where
        // the working folder is removed; _exit would skip them. It also keeps the child from
        // returning into the test runner and repeating its work.
        std::exit(ok ? 0 : 3);
    }
    int status = 0;
    // The folder may be looked at only after the child has ended, since the library removes its
    // working folder on the way out. A child killed by a signal fails at WIFEXITED, before its
    // exit code is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "working folder not made at load";
    EXPECT_TRUE(folderEntries(tmp).empty()) << "working folder left after unload";
    zlv::removeTree(tmp);
}

} // namespace
