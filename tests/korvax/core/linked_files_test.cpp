// Opening a database file opens the database files its link fields name;
// a link to a file that is not there is broken and makes no file.

#include <string>

#include "dbd_test_support.h"
#include "korvax/core/field_info.h"

namespace korvax::test {
namespace {

class LinkedFilesTest : public DbdTest {
protected:
    // A database with a link field "Kunde" to linkFile's field shownField
    // and one record whose link value is linkValue, saved and closed.
    void MakeLinking(const std::string& name, const std::string& linkFile, const char* shownField,
                     const char* linkValue)
    {
        KORVAX_DB db = Open(name);
        ASSERT_NE(db, nullptr);
        FieldDesc d{};
        d.type = kTypeLink;
        d.maxLength = -1;
        d.allowEmpty = 1;
        d.allowDuplicates = 1;
        d.dateFormat = "%d.%m.%Y";
        d.name = "Kunde";
        d.caption = "Kunde";
        d.linkDatabaseFile = linkFile.c_str();
        d.linkDisplayField = shownField;
        ASSERT_EQ(KORVAX_AddField(db, &d, -1, 1), 1);
        const int32_t id = KORVAX_AddRecord(db, -2, "Rechnung", 0, nullptr, -1, 0, nullptr);
        ASSERT_EQ(id, 0);
        ASSERT_EQ(KORVAX_SetData(db, 0, linkValue, id, 0, nullptr, nullptr), 1);
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        ASSERT_EQ(KORVAX_CloseDB(db), 1);
        KORVAX_CloseAllDBs();   // setting the link value may have opened its target
    }
    static std::string Shown(KORVAX_DB db, int32_t field, int32_t id)
    {
        const char* text = KORVAX_GetData(db, field, id, 0, 1);
        return text ? text : "<null>";
    }
};

TEST_F(LinkedFilesTest, OpeningADatabaseOpensTheDatabaseItsLinkNames)
{
    KORVAX_DB linked = MakeSample("kunden.dbd");   // record 1: Name "Meier GmbH"
    ASSERT_EQ(KORVAX_CloseDB(linked), 1);
    MakeLinking("rechnungen.dbd", path("kunden.dbd"), "name", "1");
    ASSERT_EQ(KORVAX_GetDBCount(), 0);

    KORVAX_DB db = Open("rechnungen.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_GetDBCount(), 2) << "the linked database is open in the pool";
    EXPECT_EQ(Shown(db, 0, 0), "Meier GmbH");
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

TEST_F(LinkedFilesTest, DatabasesLinkingEachOtherOpenOnceEach)
{
    MakeLinking("a.dbd", path("b.dbd"), "Kunde", "0");
    MakeLinking("b.dbd", path("a.dbd"), "Kunde", "0");
    ASSERT_EQ(KORVAX_GetDBCount(), 0);
    KORVAX_DB db = Open("a.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_GetDBCount(), 2);
    EXPECT_EQ(Shown(db, 0, 0), "") << "a cycle of links is broken";
}

// A link that cannot be followed leaves the linking database open, shows
// an empty text and makes no file.
TEST_F(LinkedFilesTest, ALinkThatCannotBeFollowedIsBroken)
{
    makeFolder("leer");
    writeFile("defekt.dbd", "YMRA kaputt");
    const struct {
        const char* what;
        std::string linkFile;
        const char* target;   // the file that must stay as it was ("" none)
    } cases[] = {
        {"missing file", path("fehlt.dbd"), "fehlt.dbd"},
        {"missing folder", path("nirgends/fehlt.dbd"), "nirgends"},
        {"a folder, not a file", path("leer"), ""},
        {"a file that cannot be read", path("defekt.dbd"), ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "rechnungen" + std::to_string(++n) + ".dbd";
        MakeLinking(name, c.linkFile, "Name", "1");
        KORVAX_DB db = Open(name);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(KORVAX_GetDBCount(), 1);
        EXPECT_EQ(Shown(db, 0, 0), "");
        if (*c.target) {
            EXPECT_FALSE(exists(c.target)) << "a lookup makes no file";
        }
        EXPECT_EQ(readFile("defekt.dbd"), "YMRA kaputt");
        KORVAX_CloseAllDBs();
    }
}

// The linking database opens; why its link's file could not be opened is
// left for the host to read.
TEST_F(LinkedFilesTest, ALinkedFileThatCannotBeReadLeavesItsErrorCode)
{
    writeFile("defekt.dbd", "YMRA kaputt");
    MakeLinking("rechnungen.dbd", path("defekt.dbd"), "Name", "1");
    KORVAX_DB db = Open("rechnungen.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFileRead);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
}

} // namespace
} // namespace korvax::test
