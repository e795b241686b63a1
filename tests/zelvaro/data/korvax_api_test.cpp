// The binding table: its order of entries, the completeness rule, loading
// and unloading, and what every wrapper answers while unbound.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "zelvaro/data/korvax_api.h"

namespace {

// Gives the folder of the running test binary with its trailing slash, so the libraries are found
// beside it whatever the working directory is. If readlink fails, the path is empty, rfind gives
// npos, npos + 1 wraps to 0 and the result is "".
std::string BinFolder()
{
    char self[PATH_MAX] = {};
    // readlink writes no terminating zero and returns the length, or -1 on failure. That length,
    // not a zero byte, therefore decides how much of the buffer goes into the string.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    // Cuts after the last slash: "/build/tests/run" has it at index 12, so the first 13 characters
    // remain, "/build/tests/".
    return path.substr(0, path.rfind('/') + 1);
}

// The variant must match the suffix of a built stub library: "complete" gives
// libzlv_engine_stub_complete.so in the binary's folder.
std::string StubPath(const char* variant) { return BinFolder() + "libzlv_engine_stub_" + variant + ".so"; }

// The entry order as the engine's hosts know it.
const char* const kExpectedOrder[90] = {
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
    "KORVAX_HasSameDataFields", "KORVAX_ImportDir", "KORVAX_CountEntries", "KORVAX_SetFilter",
    "KORVAX_AutoFilter", "KORVAX_SetListDisplayFieldPos", "KORVAX_SetCompareFunc",
};

// Checks the order twice, first by name and then by address. The second check catches an entry
// whose name is right but whose pointer was stored in another slot.
TEST(KorvaxApi, EntriesAreBoundInTheFixedOrder)
{
    // kExpectedOrder is indexed up to kEntryCount, so an entry added to the table needs its name
    // here at the same position and a larger array.
    for (int i = 0; i < CKorvaxApi::kEntryCount; ++i) EXPECT_STREQ(CKorvaxApi::EntryName(i), kExpectedOrder[i]) << i;
    EXPECT_EQ(CKorvaxApi::EntryName(90), nullptr);

    // Bound against the complete stub, entry i holds exactly the address of
    // the export named i.
    CKorvaxApi api;
    api.LoadLibraryFile(StubPath("complete"));
    ASSERT_TRUE(api.IsBound()) << api.MissingExport();
    // RTLD_NOLOAD gives a handle only to a library already in the process. The addresses looked up
    // below therefore come from the same loaded copy that api bound, not from a second one.
    void* module = dlopen(StubPath("complete").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    for (int i = 0; i < CKorvaxApi::kEntryCount; ++i)
        EXPECT_EQ(api.EntryAddress(i), dlsym(module, kExpectedOrder[i])) << kExpectedOrder[i];
    // Even with RTLD_NOLOAD, dlopen takes a reference. If it were kept, the stub would stay loaded
    // and the check for an unloaded library in SecondLoadDoesNothingAndUnloadTwiceFreesOnce would
    // fail.
    dlclose(module);
}

TEST(KorvaxApi, CompletenessCoversEveryNameButNotGetItemCount)
{
    struct Case {
        const char* stub;
        bool bound;
        const char* missing;
    };
    // Neither stub has KORVAX_GetItemCount; the one without entry 2 lacks a
    // name the program never calls and stays unbound all the same.
    const Case cases[] = {
        {"complete", true, ""},
        {"without_entry_2", false, "KORVAX_SetPathMapper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stub);
        // A new object for each case is needed, because an object that already holds a library
        // ignores a further load.
        CKorvaxApi api;
        api.LoadLibraryFile(StubPath(c.stub));
        // A failed binding does not drop the library: the module stays loaded while IsBound is
        // false. Having a module is therefore no sign that the wrappers will call it.
        ASSERT_NE(api.Module(), nullptr);
        EXPECT_EQ(api.IsBound(), c.bound);
        EXPECT_EQ(api.IsComplete(), c.bound);
        EXPECT_EQ(api.MissingExport(), c.missing);
        if (!c.bound) {
            // The entries before the missing one keep their addresses, the
            // missing one and every later one stay NULL.
            EXPECT_NE(api.EntryAddress(0), nullptr);
            EXPECT_NE(api.EntryAddress(1), nullptr);
            // KORVAX_SetPathMapper is entry 2. The stub does export the names from entry 3 on, so
            // their NULL addresses show that binding stopped at the gap instead of skipping it.
            for (int i = 2; i < CKorvaxApi::kEntryCount; ++i) EXPECT_EQ(api.EntryAddress(i), nullptr) << i;
            // Unbound: the wrapper answers without calling the stub.
            EXPECT_EQ(api.SetApplicationName("Zelvaro"), 0);
        } else {
            // The stub's exports share one counter, raised before it is returned. A result of 1
            // means that the wrapper reached the library and that loading and binding had called
            // no export before it.
            EXPECT_EQ(api.SetApplicationName("Zelvaro"), 1); // the stub's first call
        }
        // Needed in both cases, since the incompletely bound object holds its module too.
        api.Unload();
    }
}

// Tests the binding function without CKorvaxApi, on three pairs of which the middle name does not
// exist. Each pair carries the address of a local pointer, which the function writes through.
TEST(KorvaxApi, BindProcAddressesStopsAtTheFirstMissingName)
{
    using Fn = int (*)();
    // A recognisable address that is not NULL. It is compared and never called, and it tells a
    // slot left alone from one set to NULL.
    const Fn marker = [] { return 0; };
    Fn first = nullptr, second = nullptr, third = marker;
    const zlv::EntryBinding pairs[] = {
        {&first, "KORVAX_OpenDB"}, {&second, "KORVAX_NoSuchExport"}, {&third, "KORVAX_CloseDB"}};
    // A NULL module looks nothing up.
    EXPECT_FALSE(zlv::BindProcAddresses(nullptr, 3, pairs));
    EXPECT_EQ(first, nullptr);

    void* module = dlopen(StubPath("complete").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    // Filled beforehand so that the NULL found afterwards must have been written by the call. Had
    // it still been NULL from its declaration, the check would prove nothing.
    second = marker;
    EXPECT_FALSE(zlv::BindProcAddresses(module, 3, pairs));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, marker); // left as it was
    dlclose(module);
}

TEST(KorvaxApi, SecondLoadDoesNothingAndUnloadTwiceFreesOnce)
{
    CKorvaxApi api;
    api.LoadLibraryFile(StubPath("complete"));
    ASSERT_TRUE(api.IsBound());
    // Remembered because the handle is what shows below that the second load did not replace the
    // library.
    void* module = api.Module();
    // A second load, even of another file, keeps the first library.
    api.LoadLibraryFile(StubPath("without_entry_2"));
    EXPECT_EQ(api.Module(), module);
    EXPECT_TRUE(api.IsBound());

    api.Unload();
    EXPECT_EQ(api.Module(), nullptr);
    EXPECT_FALSE(api.IsBound());
    // The library is gone from the process: unloading freed it exactly once.
    EXPECT_EQ(dlopen(StubPath("complete").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // With the module already NULL, a second call must change nothing, so callers may unload
    // without asking first whether anything is loaded.
    api.Unload();
    EXPECT_EQ(api.Module(), nullptr);
}

TEST(KorvaxApi, MissingLibraryLeavesTheTableUnbound)
{
    CKorvaxApi api;
    // The load reports nothing through a return value here; a caller learns of the failure from
    // IsBound and Module.
    api.LoadLibraryFile(BinFolder() + "no-such-library.so");
    EXPECT_EQ(api.Module(), nullptr);
    EXPECT_FALSE(api.IsBound());
    for (int i = 0; i < CKorvaxApi::kEntryCount; ++i) EXPECT_EQ(api.EntryAddress(i), nullptr);
}

// Entries that give a record, category or position fall back to -1, because 0 is a valid id; the
// others fall back to 0. Wrappers that return pointers are compared with nullptr, so 0 in their
// rows stands for a null pointer.
TEST(KorvaxApi, EveryWrapperGivesItsFallbackWhileUnbound)
{
    CKorvaxApi api; // never loaded: every entry NULL, so any call through one would crash
    // A handle that is not null but belongs to no table. The fallbacks must therefore come from
    // the missing entry and not from a check for a null handle, and nothing may read through it.
    auto db = reinterpret_cast<KORVAX_DB>(&api);
    FieldDesc desc = DefaultFieldDesc();
    CategoryInfo info = EmptyCategoryInfo();
    int32_t out = 7;
    // The wrappers all run while this array is being initialised, before the first comparison. A
    // crash in one of them thus ends the test without naming its row.
    const struct {
        const char* wrapper;
        long long result;
        long long fallback;
    } cases[] = {
        {"SetApplicationName", api.SetApplicationName("x"), 0},
        {"SetNumericTPoints", api.SetNumericTPoints(1, 1), 0},
        {"OpenDB", api.OpenDB("a.dbd", nullptr, 1, 0, nullptr, 1, 0, 1) != nullptr, 0},
        {"OpenDB(name)", api.OpenDB("a.dbd") != nullptr, 0},
        {"CloseDB", api.CloseDB(db), 0},
        {"Save", api.Save(db, nullptr), 0},
        {"AddField", api.AddField(db, &desc, -1, 1), 0},
        {"GetFieldSize", api.GetFieldSize(db), 0},
        {"GetFieldName", api.GetFieldName(db, 0) != nullptr, 0},
        {"GetFieldInfo", api.GetFieldInfo(db, 0, &desc, nullptr), 0},
        {"AddRecord", api.AddRecord(db, -2, nullptr, 0, nullptr, -1, 0, nullptr), -1},
        {"AddCategory", api.AddCategory(db, -2, "K"), -1},
        {"DeleteRecord", api.DeleteRecord(db, 0, 6, 1, nullptr, 1), 0},
        {"EmptyData", api.EmptyData(db, 1), 0},
        {"SetData", api.SetData(db, 1, "x", 0, 0, nullptr, nullptr), 0},
        {"GetData", api.GetData(db, 1, 0, 1, 0) != nullptr, 0},
        {"GetCrossData", api.GetCrossData(db, 1, &out, nullptr, nullptr, nullptr, -2, nullptr, 0), 0},
        {"HasMember", api.HasMember(db, 0), 0},
        {"HasDataMember", api.HasDataMember(db, 1, "x", 0, 0, &out, -1), 0},
        {"SortCategories", api.SortCategories(db, 1, 1, 0, -2, 0, 0), 0},
        {"Seek", api.Seek(db, -3, 0, 0, 1, 1, nullptr, 3, 0), -1},
        {"Seek(id)", api.Seek(db, -3, nullptr), -1},
        {"ConfigView", api.ConfigView(db, nullptr, "c", "s", 1), 0},
        {"GetCategoryInfo", api.GetCategoryInfo(db, 0, &info), 0},
        {"SetCategoryInfo", api.SetCategoryInfo(db, 0, "n", nullptr, nullptr, nullptr, 0, nullptr, 0, 0), 0},
        {"GetCategoryChildList",
         api.GetCategoryChildList(db, -2, 0, 0, 1, 0, &out, nullptr, 2, nullptr, 0), 0},
        {"PrintTable", api.PrintTable(db, "p", nullptr, nullptr, 0, nullptr, -1, 0), 0},
        {"GetInternalData", api.GetInternalData(db, 0, nullptr, nullptr, nullptr, nullptr), 0},
        {"SetInternalData", api.SetInternalData(db, 0, nullptr, nullptr, nullptr, nullptr), 0},
        {"GetInternalParseString", api.GetInternalParseString(db, 0, "x", 0) != nullptr, 0},
        {"CloseDBByFileName", api.CloseDBByFileName("a.dbd"), 0},
        {"MoveOptions", api.MoveOptions(db, db), 0},
        {"HasSameDataFields", api.HasSameDataFields(db, db, 1), 0},
        {"SetListDisplayFieldPos", api.SetListDisplayFieldPos(db, "v", -1, 50, 1), 0},
        {"SetCompareFunc", api.SetCompareFunc(db, 3, nullptr), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.fallback) << c.wrapper;
    // The two without a result call nothing either.
    api.SetTryResolveDBReferencesLocal(1);
    // There is no result to compare; coming back from the call is the whole check.
    api.GetCategoryDeleteChildList(nullptr);
}

TEST(KorvaxApi, DefaultRecordsOfTheProgram)
{
    const FieldDesc desc = DefaultFieldDesc();
    // The record is packed: its members are read into locals first.
    const int type = desc.type, decimals = desc.decimals, maxLength = desc.maxLength, index = desc.fieldIndex;
    // EXPECT_EQ takes its arguments by reference, and a plain local gives it an aligned object to
    // refer to.
    const char* dateFormat = desc.dateFormat;
    EXPECT_EQ(type, 0);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(maxLength, -1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(dateFormat, nullptr);
    EXPECT_EQ(desc.allowDuplicates, 1);
    EXPECT_EQ(desc.allowEmpty, 1);
    EXPECT_EQ(desc.counting, 0);
    EXPECT_EQ(desc.readOnly, 0);

    const CategoryInfo info = EmptyCategoryInfo();
    // Comparing raw bytes covers the whole record, so a member added later that does not start as
    // zero fails here without a check of its own.
    const unsigned char zero[sizeof info] = {};
    EXPECT_EQ(std::memcmp(&info, zero, sizeof info), 0);
}

// Repeats the binding with the real library and then makes a few calls whose results differ from
// the unbound fallbacks, such as 1 instead of 0.
TEST(KorvaxApi, RealEngineBindsAndAnswers)
{
    CKorvaxApi api;
    api.Load(); // libkorvax.so beside the test binary, as beside the program
    ASSERT_TRUE(api.IsBound()) << "missing export: " << api.MissingExport();
    EXPECT_EQ(api.LibraryPath(), BinFolder() + "libkorvax.so");
    EXPECT_EQ(api.SetApplicationName("Zelvaro"), 1);
    EXPECT_EQ(api.SetNumericTPoints(1, 1), 1);
    api.SetTryResolveDBReferencesLocal(1);

    // No file name is passed, so the test needs no data folder and has no file to remove.
    KORVAX_DB db = api.OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    FieldDesc desc = DefaultFieldDesc();
    desc.name = "NAME";
    desc.caption = "Name";
    EXPECT_EQ(api.AddField(db, &desc, -1, 1), 1);

    // A category name request with a 10-byte buffer gets 9 characters and a zero.
    const int32_t category = api.AddCategory(db, -2, "Sachkonten-Gruppe");
    // An id of 0 is accepted, as only negative values mean failure. The test stops here otherwise,
    // because the request below needs a real category.
    ASSERT_GE(category, 0);
    char name[16];
    // The filler makes any byte written past the announced size visible. The array is larger than
    // that size, so a small overrun still lands inside it.
    std::memset(name, 'x', sizeof name);
    CategoryInfo info = EmptyCategoryInfo();
    info.name = name;
    // The size includes the terminating zero. Of the 17 characters of "Sachkonten-Gruppe", indexes
    // 0 to 8 take "Sachkonte", index 9 takes the zero, and index 10 must keep its filler.
    info.nameSize = 10;
    ASSERT_EQ(api.GetCategoryInfo(db, category, &info), 1);
    EXPECT_STREQ(name, "Sachkonte");
    EXPECT_EQ(name[10], 'x');
    // Closing must come before Unload: once the entries are gone, CloseDB would just answer 0 and
    // the table would never be closed.
    EXPECT_EQ(api.CloseDB(db), 1);
    api.Unload();
}

} // namespace
