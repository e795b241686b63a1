// KORVAX_GetCrossData: which entries it lists, in which order, with which
// texts, through links and filters; and freeing its result.

#include <memory>
#include <string>
#include <vector>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"

namespace korvax::test {
namespace {

// Calls KORVAX_GetCrossData on a small tree and compares the ids, texts and link info it returns
// with fixed expectations. The fixture fills the tree before each of its tests, and the helper
// cross makes the call, copies the returned arrays into a CrossResult and frees them, so the tests
// only handle plain vectors and strings. Where a call must fail, the test reads
// KORVAX_GetLastError right after it. The last test works without the fixture, because it needs a
// database with a field but no records.
struct CrossResult {
    int32_t result = 0;
    std::vector<int32_t> ids;
    std::vector<std::string> texts;
    std::string info;
};

// The tree in order is group, inside within it, then top. The temporary record never gets a value,
// and the expected lists leave it out.
class CrossDataTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        name = addField("Name");
        paid = addField("Bezahlt", kTypeYesNo);
        group = KORVAX_AddCategory(db, -2, "Gruppe");
        inside = addRecord(group);
        set(name, "Meier", inside);
        set(paid, "j", inside);
        top = addRecord();
        set(name, "Schulz", top);
        temporary = KORVAX_AddRecord(db, -2, "", 1, nullptr, -1, 0, nullptr);
    }
    void set(int32_t field, const char* value, int32_t id)
    {
        ASSERT_EQ(KORVAX_SetData(db, field, value, id, 0, nullptr, nullptr), 1);
    }
    static CrossResult cross(KORVAX_DB on, int32_t field, int32_t start, const char* filter = nullptr,
                             int32_t categories = 0)
    {
        CrossResult r;
        int32_t count = -1;
        char** texts = nullptr;
        int32_t* ids = nullptr;
        char info[kLinkInfoSize];
        // A nonzero fill means the empty strings expected for an unlinked field can only come from
        // the call writing its terminators, not from a buffer that happened to be zero.
        std::fill(std::begin(info), std::end(info), 'x');
        r.result = KORVAX_GetCrossData(on, field, &count, &texts, &ids, info, start, filter, categories);
        // The buffer holds two C strings, the target file at its start and the field name at
        // kLinkInfoFieldOffset. Joined they read "/daten/orte.dbd|Ort" for a link and "|" without
        // one.
        r.info = std::string(info) + "|" + std::string(info + kLinkInfoFieldOffset);
        // The arrays are read and freed only after success. The texts are copied first, since the
        // free call needs the same count and ends their lifetime.
        if (r.result == 1) {
            for (int32_t i = 0; i < count; ++i) {
                r.ids.push_back(ids[i]);
                r.texts.emplace_back(texts[i]);
            }
            KORVAX_DeleteGetCrossData(count, texts, ids);
        }
        return r;
    }
    int32_t name{}, paid{}, group{}, inside{}, top{}, temporary{};
};

TEST_F(CrossDataTest, StartIdChoosesTheEntriesInTreeOrder)
{
    struct Case {
        const char* what;
        int32_t field;
        int32_t start;
        int32_t categories;
        std::vector<int32_t> ids;
        std::vector<std::string> texts;
    };
    // The flag adds group, with its empty text, only when the start is the root; starting at group
    // lists just inside. For yes/no fields the stored "j" comes back as "Ja", and top, which was
    // never given a value, as "Nein".
    const Case cases[] = {
        {"root, records only", name, -2, 0, {inside, top}, {"Meier", "Schulz"}},
        {"root with categories", name, -2, 1, {group, inside, top}, {"", "Meier", "Schulz"}},
        {"a category ignores the flag", name, group, 1, {inside}, {"Meier"}},
        {"a record alone", paid, top, 0, {top}, {"Nein"}},
        {"yes/no as words", paid, inside, 0, {inside}, {"Ja"}},
    };
    for (const Case& c : cases) {
        const CrossResult r = cross(db, c.field, c.start, nullptr, c.categories);
        ASSERT_EQ(r.result, 1) << c.what;
        EXPECT_EQ(r.ids, c.ids) << c.what;
        EXPECT_EQ(r.texts, c.texts) << c.what;
        EXPECT_EQ(r.info, "|") << c.what;   // no link: the buffer stays empty
    }
}

TEST_F(CrossDataTest, AFilterSelectsExceptForASingleRecord)
{
    EXPECT_EQ(cross(db, name, -2, "\\eval{Name|=|\"Schulz\"|0}").ids, std::vector<int32_t>{top});
    // inside holds "Meier", so the filter for "Schulz" would drop it, yet a record named as the
    // start is still listed.
    EXPECT_EQ(cross(db, name, inside, "\\eval{Name|=|\"Schulz\"|0}").ids, std::vector<int32_t>{inside});
    const CrossResult bad = cross(db, name, -2, "Name = = 1");
    EXPECT_EQ(bad.result, 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorQuery);
}

TEST_F(CrossDataTest, FailuresSetTheirCodes)
{
    EXPECT_EQ(cross(db, 9, -2).result, 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFieldIndex);
    EXPECT_EQ(cross(db, name, 999).result, 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorCursor);
    EXPECT_EQ(cross(nullptr, name, -2).result, 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorHandle);
}

TEST_F(CrossDataTest, ALinkListsItsTargetDatabasesValues)
{
    const std::string file = "/daten/orte.dbd";
    // The target is registered in the pool under the same path the link names, which lets the link
    // resolve to it. The pool takes ownership; orte is only a handle to it.
    auto target = std::make_unique<TDBManager>(1);
    target->SetFileName(file);
    KORVAX_DB orte = reinterpret_cast<KORVAX_DB>(TDBPoolManager::Instance().Add(file, std::move(target)));
    FieldDesc city = desc("Ort");
    ASSERT_EQ(KORVAX_AddField(orte, &city, -1, 1), 1);
    const int32_t bonn = KORVAX_AddRecord(orte, -2, "", 0, nullptr, -1, 0, nullptr);
    KORVAX_SetData(orte, 0, "Bonn", bonn, 0, nullptr, nullptr);
    FieldDesc linkDesc = desc("Wohnort", kTypeLink);
    linkDesc.linkDatabaseFile = "/daten/orte.dbd";
    // The lower-case spelling still finds the field, and the info returns the target's own
    // spelling, "Ort".
    linkDesc.linkDisplayField = "ort";
    ASSERT_EQ(KORVAX_AddField(db, &linkDesc, -1, 1), 1);

    const CrossResult r = cross(db, linkDesc.fieldIndex, -2);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.ids, std::vector<int32_t>{bonn});
    EXPECT_EQ(r.texts, std::vector<std::string>{"Bonn"});
    EXPECT_EQ(r.info, "/daten/orte.dbd|Ort");

    // Adding a link whose target is not available succeeds; the failure appears only when its
    // values are listed.
    FieldDesc broken = desc("Kaputt", kTypeLink);
    broken.linkDatabaseFile = "/daten/fehlt.dbd";
    broken.linkDisplayField = "Ort";
    ASSERT_EQ(KORVAX_AddField(db, &broken, -1, 1), 1);
    EXPECT_EQ(cross(db, broken.fieldIndex, -2).result, 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorCrossTable);
}

TEST(DeleteCrossDataTest, FreesEmptyResultsAndNullArrays)
{
    KORVAX_DeleteGetCrossData(0, nullptr, nullptr);
    int32_t count = -1;
    char** texts = nullptr;
    int32_t* ids = nullptr;
    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    FieldDesc d{};
    d.name = "Name";
    d.maxLength = -1;
    ASSERT_EQ(KORVAX_AddField(db, &d, -1, 1), 1);
    ASSERT_EQ(KORVAX_GetCrossData(db, 0, &count, &texts, &ids, nullptr, -2, nullptr, 0), 1);
    EXPECT_EQ(count, 0);
    ASSERT_NE(texts, nullptr);
    // Even with a count of 0 the text array is allocated and ends with a null pointer, so it must
    // still be freed.
    EXPECT_EQ(texts[0], nullptr);
    KORVAX_DeleteGetCrossData(count, texts, ids);
    KORVAX_CloseDB(db);
}

} // namespace
} // namespace korvax::test
