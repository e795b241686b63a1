// The identity table: record data found by identifier text.

#include <string>
#include <vector>

#include "core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/identity_table.h"
#include "platform/text.h"

namespace korvax::test {
namespace {

// Looks behind the exports: manager() turns the handle into the object, so that tests can see
// whether the table exists and compare data keys.
class IdentityTest : public EngineTest {
protected:
    TDBManager& manager() { return *FindDatabase(db); }
    std::string identifierOf(int32_t id)
    {
        char text[37] = {};
        EXPECT_EQ(KORVAX_GetInternalData(db, id, nullptr, nullptr, nullptr, text), 1);
        return text;
    }
    // KORVAX_FindIdentity reports the key of the record data and not the entry id, so expected
    // values go through this.
    int32_t dataKeyOf(int32_t id) { return manager().GetEntry(id)->dataKey; }
};

TEST(IdentityHashTest, SumsWeightedPowersOfSignedBytes)
{
    struct Case {
        std::string text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0u},
        {"A", 409097975u},
        {"AB", 2301290171u},
        {"\xE4x", 4045025772u},   // a byte above 127 counts negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentityHash(c.text, false), c.hash) << c.text;
    // With true, the blank in front and the tab behind are left out of the hash.
    EXPECT_EQ(IdentityHash(" A\t", true), IdentityHash("A", false));
}

TEST_F(IdentityTest, FindBuildsTheTableFirstAndClearEmptiesItUntilInit)
{
    const int32_t first = addRecord();
    const int32_t second = KORVAX_AddCategory(db, -2, "Kunden");
    int32_t key = -1;
    // Adding entries does not build the table; the first search does.
    ASSERT_EQ(manager().IdentityTable(), nullptr);
    EXPECT_EQ(KORVAX_FindIdentity(db, identifierOf(second).c_str(), &key), 1);
    EXPECT_EQ(key, dataKeyOf(second));
    ASSERT_NE(manager().IdentityTable(), nullptr);
    EXPECT_EQ(manager().IdentityTable()->BucketCount(), 3331);

    // Clearing leaves an empty table in place, so the next search does not rebuild it and misses.
    // A miss is no error, hence the 0.
    EXPECT_EQ(KORVAX_ClearIdentity(db), 1);
    EXPECT_EQ(KORVAX_FindIdentity(db, identifierOf(first).c_str(), &key), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_InitIdentity(db), 1);
    // The key may be null if the host just wants to know whether the identifier exists.
    EXPECT_EQ(KORVAX_FindIdentity(db, identifierOf(first).c_str(), nullptr), 1);
}

TEST_F(IdentityTest, TheTableIsASnapshotComparedCaseSensitively)
{
    const int32_t id = addRecord();
    const std::string identifier = identifierOf(id);
    ASSERT_EQ(KORVAX_InitIdentity(db), 1);
    // Added after the table was built, so it stays unknown to it until the next
    // KORVAX_InitIdentity.
    const int32_t later = addRecord();
    int32_t key = -1;
    EXPECT_EQ(KORVAX_FindIdentity(db, identifierOf(later).c_str(), &key), 0);
    const std::string lower = zlv::lower1252(identifier);
    EXPECT_EQ(KORVAX_FindIdentity(db, lower.c_str(), &key), 0);
    EXPECT_EQ(KORVAX_FindIdentity(db, nullptr, &key), 0);
    EXPECT_EQ(KORVAX_FindIdentity(nullptr, identifier.c_str(), &key), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorHandle);
}

TEST_F(IdentityTest, OfTwoEqualIdentifiersTheLaterInTableOrderIsFound)
{
    const int32_t a = addRecord();
    const int32_t b = addRecord();
    const char* same = "11111111-2222-3333-4444-555555555555";
    ASSERT_EQ(KORVAX_SetInternalData(db, a, nullptr, nullptr, nullptr, same), 1);
    ASSERT_EQ(KORVAX_SetInternalData(db, b, nullptr, nullptr, nullptr, same), 1);
    // The expected record comes from the engine's own order, since that order, and not the entry
    // id, decides which one wins.
    const std::vector<TDBRecordData*> order = manager().AllRecordData();
    ASSERT_EQ(order.size(), 2u);
    int32_t key = -1;
    ASSERT_EQ(KORVAX_FindIdentity(db, same, &key), 1);
    EXPECT_EQ(key, order.back()->dataKey);
}

} // namespace
} // namespace korvax::test
