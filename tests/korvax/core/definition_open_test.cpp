// A database opened from an import definition is filled by the importer the
// exchange layer installs; a double stands in for it here. The importer
// gives its code, and only the export's frame makes it the last error.

#include <string>

#include "dbd_test_support.h"
#include "korvax/core/database_open.h"
#include "korvax/core/frame.h"
#include "korvax/core/hooks.h"

namespace korvax::test {
namespace {

class DefinitionOpenTest : public DbdTest {
protected:
    void SetUp() override
    {
        DbdTest::SetUp();
        previous = SetDefinitionImporter(&Import);
        answer = kErrorNone;
    }
    void TearDown() override
    {
        SetDefinitionImporter(previous);
        DbdTest::TearDown();
    }
    static ErrorCode Import(TDBManager&, const std::string&) { return answer; }

    static inline ErrorCode answer = kErrorNone;
    DefinitionImporter previous = nullptr;
};

TEST_F(DefinitionOpenTest, AFailedImportGivesItsCodeToTheExportThatOpened)
{
    writeFile("kunden.imp", "[ODBC_IMPORT]\n");
    const std::string definition = path("kunden.imp");
    answer = kErrorImportCancelled;

    EXPECT_EQ(Open("kunden.imp"), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorImportCancelled);
    EXPECT_EQ(KORVAX_GetDBCount(), 0);

    KORVAX_DB db = Open("eigen.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_Load(db, definition.c_str(), 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorImportCancelled);
    EXPECT_EQ(KORVAX_GetDBCount(), 0) << "a failed import takes the database with it";

    // The operation gives the code and leaves the last error as it was.
    db = Open("eigen.dbd");
    ASSERT_NE(db, nullptr);
    SetLastError(kErrorFieldIndex);
    const Outcome loaded = LoadDatabase(Db(db), definition.c_str(), false);
    EXPECT_FALSE(loaded.done);
    EXPECT_EQ(loaded.code, kErrorImportCancelled);
    EXPECT_EQ(LastError(), kErrorFieldIndex);

    answer = kErrorNone;
    db = Open("kunden.imp");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorNone);
    EXPECT_TRUE(Db(db).IsImportDefinition());
}

} // namespace
} // namespace korvax::test
