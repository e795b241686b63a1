// Import and export through the merge library, played by a double that
// records its calls: the engine's own exchange files live in its private
// folder, are handed over whole and wiped on every path.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/module.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/merge_library.h"

namespace korvax::test {
namespace {

class MergeLibraryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetMergeLibraryPath(FAKE_MERGE_PATH);
        fake = dlopen(FAKE_MERGE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(fake, nullptr) << dlerror();
        name = addField("Name");
        betrag = addField("Betrag", kTypeNumber);
        const int32_t category = KORVAX_AddCategory(db, -2, "Kunden");
        record = addRecord(category, "Meier");
        KORVAX_SetData(db, name, "Meier", record, 0, nullptr, nullptr);
        KORVAX_SetData(db, betrag, "12,5", record, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        SetMergeLibraryPath("");
        if (fake)
            dlclose(fake);
        EngineTest::TearDown();
    }
    template <class F>
    F Fake(const char* entry)
    {
        return reinterpret_cast<F>(dlsym(fake, entry));
    }
    void SetImport(const std::string& bytes, int32_t result)
    {
        Fake<void (*)(const char*, int32_t, int32_t)>("FakeMerge_SetImport")(bytes.data(),
                                                                              static_cast<int32_t>(bytes.size()), result);
    }
    std::string ExchangePath() { return Fake<const char* (*)()>("FakeMerge_ExchangePath")(); }
    int32_t Import(int32_t flags, const char* source = nullptr)
    {
        return KORVAX_Import(db, source, nullptr, nullptr, nullptr, 0, flags, nullptr, nullptr, 0, nullptr, nullptr,
                             nullptr);
    }
    TDBManager& manager() { return *FindDatabase(db); }

    void* fake = nullptr;
    int32_t name = -1;
    int32_t betrag = -1;
    int32_t record = -1;
};

TEST_F(MergeLibraryTest, ExportHandsOverTheWholeFileAndWipesIt)
{
    SetImport("", 1);
    const int32_t ids[] = {record};
    ASSERT_EQ(KORVAX_Export(db, "ziel.csv", nullptr, nullptr, 0, 0x800, 1, ids, 0, nullptr, nullptr, nullptr), 1);
    int32_t size = 0;
    const char* bytes = Fake<const char* (*)(int32_t*)>("FakeMerge_ExportBytes")(&size);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(size)),
              WriteExportExchangeFile(BuildExportExchangeFile(manager(), {record}, true)));
    EXPECT_EQ(Fake<int32_t (*)()>("FakeMerge_Flags")(), 0x800);
    const std::string path = ExchangePath();
    EXPECT_EQ(path.rfind(EngineWorkingFolder(), 0), 0u) << path;
    EXPECT_EQ(Fake<unsigned (*)()>("FakeMerge_Mode")(), 0600u);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A failing library is reported, and the file goes all the same.
    Fake<void (*)(int32_t)>("FakeMerge_SetExportResult")(0);
    EXPECT_EQ(KORVAX_Export(db, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFreeText);
    EXPECT_FALSE(std::filesystem::exists(ExchangePath()));
}

TEST_F(MergeLibraryTest, ImportReadsWhatTheLibraryWroteAndWipesIt)
{
    ImportExchangeFile file;
    file.columns = {{"Name", 12, -1}, {"Betrag", 3, 2}};
    file.rows = {{"Schulz", "3"}};
    file.mode = kImportAppend;
    SetImport(WriteImportExchangeFile(file), 1);
    ASSERT_EQ(Import(0x124), 1) << KORVAX_GetLastError();
    EXPECT_EQ(manager().EntryCount(), 3);
    EXPECT_EQ(Fake<int32_t (*)()>("FakeMerge_Flags")(), 0x324) << "0x200 is always added";
    EXPECT_EQ(Fake<int32_t (*)()>("FakeMerge_ColumnCount")(), 2) << "the database's own fields are offered";
    EXPECT_EQ(std::string(Fake<const char* (*)()>("FakeMerge_FirstName")()), "Name");
    EXPECT_FALSE(std::filesystem::exists(ExchangePath()));

    struct Case {
        const char* what;
        std::string bytes;
        int32_t result;
        int32_t flags;
        int32_t expected;
        int32_t error;
    };
    const std::string good = WriteImportExchangeFile(file);
    const Case cases[] = {
        {"library fails", good, 0, 0, 0, kErrorImportCancelled},
        {"library fails, stop flag", good, 0, 0x400, 1, 0},
        {"stop flag", good, 1, 0x400, 1, 0},
        {"cut file", good.substr(0, good.size() - 1), 1, 0, 0, kErrorExchangeOpen},
        {"empty file", "", 1, 0, 0, kErrorExchangeOpen},
    };
    for (const Case& c : cases) {
        SetImport(c.bytes, c.result);
        EXPECT_EQ(Import(c.flags), c.expected) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.what;
        EXPECT_EQ(manager().EntryCount(), 3) << c.what;
        EXPECT_FALSE(std::filesystem::exists(ExchangePath())) << c.what;
    }
}

TEST_F(MergeLibraryTest, WithoutTheLibraryBothFailWithError14)
{
    SetMergeLibraryPath("/nicht/da/libodbc_merge.so");
    EXPECT_EQ(Import(0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorOdbcLibrary);
    EXPECT_EQ(KORVAX_Export(db, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorOdbcLibrary);
}

} // namespace
} // namespace korvax::test
