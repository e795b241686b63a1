// Sorting through the exports as a host calls them: tree sorts by a named
// sort setting and by category names, flat and id sorts, the host's compare
// function, and the comparison of two entries.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "korvax/core/notification.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/views/sorting.h"
#include "platform/text.h"
#include "tree_test_support.h"

namespace korvax::test {
namespace {

// Host compare functions: the plain text order, its reverse, and one that
// answers -2 and 2 instead of -1 and 1.
int32_t g_hostCalls = 0;
int32_t HostOrder(const char* a, const char* b)
{
    // HostReverse and HostByTwos both go through here, so the counter covers those two as well.
    ++g_hostCalls;
    const int r = std::strcmp(a, b);
    // strcmp promises only a sign, not a size. The result is brought to exactly -1, 0 or 1 because
    // the sorts take nothing but -1 as "goes before".
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
int32_t HostReverse(const char* a, const char* b) { return -HostOrder(a, b); }
int32_t HostByTwos(const char* a, const char* b) { return 2 * HostOrder(a, b); }
// The engine's own text order, asked through the host's compare function.
int32_t HostCollation(const char* a, const char* b)
{
    const int r = zlv::compareText(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::vector<int32_t> g_events;
int32_t RecordEvent(intptr_t, NotifyEvent* event)
{
    // Each event leaves two numbers, its kind and then its value3, so one event makes a vector of
    // two.
    g_events.push_back(event->kind);
    g_events.push_back(event->value3);
    return 1;
}

class SortTest : public TreeTest {
protected:
    // The fields get the indexes 0, 1 and 2 in this order. The failure tests below count on 3
    // being the first index past the end.
    void SetUp() override
    {
        TreeTest::SetUp();
        name = addField("Name");
        amount = addField("Betrag", 1);
        date = addField("Datum", 5);
        // The counter is a global and would carry the calls of an earlier test into this one.
        g_hostCalls = 0;
    }

    // An empty amount is not written at all, so records made without one have no value in that
    // field rather than an empty text set by a call.
    int32_t record(int32_t parent, const char* title, const char* nameValue, const char* amountValue = "")
    {
        const int32_t id = addRecord(parent, title);
        EXPECT_EQ(KORVAX_SetData(db, name, nameValue, id, 0, nullptr, nullptr), 1);
        if (*amountValue) {
            EXPECT_EQ(KORVAX_SetData(db, amount, amountValue, id, 0, nullptr, nullptr), 1);
        }
        return id;
    }

    // A sort setting with one key, its options set as given.
    TListAndSortDisplayFieldInfoData& sortBy(const char* sortName, int32_t field, bool ascending = true)
    {
        // A further call with the same name keeps the keys already there and puts this field in
        // front of them; a field that was already a key moves to the front instead of standing
        // twice. Keys are therefore given from the least to the most important. The reference
        // returned is the live setting, so what a test changes in it counts for the next sort.
        EXPECT_EQ(KORVAX_SetListSortTopInfo(db, sortName, field, ascending ? 1 : 0, 0), 1);
        return *ListAndSortSettingsOf(manager()).Setting(sortName, kSettingKindSort);
    }

    // Gives the sorted ids, or a single number below -99 when the export did not answer 1. The
    // answer 0 becomes -100 and -2 becomes -102, which no test can mistake for a record id.
    Ids flat(const char* sortName)
    {
        int32_t count = -1;
        int32_t* ids = nullptr;
        const int32_t result = KORVAX_SortFlat(db, sortName, &count, &ids);
        if (result != 1)
            return {-100 + result};
        Ids out(ids, ids + count);
        // The list carries a closing -1 that the count leaves out, so even an empty result has one
        // readable element. The ids are copied out first, because the next call frees the array.
        EXPECT_EQ(ids[count], -1);
        KORVAX_GetCategoryDeleteChildList(ids);
        return out;
    }

    int32_t name = -1, amount = -1, date = -1;
};

// --- Tree sort by a named sort setting ------------------------------------------

TEST_F(SortTest, NamedSortOrdersRecordsInEveryViewAndKeepsCategoriesFirst)
{
    setOpen(-2, true);
    const int32_t c = record(-2, "c", "Cäsar", "3");
    const int32_t k1 = KORVAX_AddCategory(db, -2, "K1");
    const int32_t a = record(-2, "a", "anton", "1");
    const int32_t k2 = KORVAX_AddCategory(db, -2, "K2");
    const int32_t b = record(-2, "b", "Berta", "2");
    const int32_t view = KORVAX_CreateView(db, "Zweite", 3);
    ASSERT_GT(view, 0);
    sortBy("Nach Name", name);

    // The name is written in lower case here and with capitals in the setting: the lookup must
    // ignore case.
    ASSERT_EQ(KORVAX_Sort(db, "nach name"), 1);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(children(-2), (Ids{k1, k2, a, b, c}));
    ListArgs inView;
    inView.view = view;
    EXPECT_EQ(children(-2, inView), (Ids{k1, k2, a, b, c}));
    // Positions count from 0 and include the categories: K1 is 0, K2 is 1, a is 2, b is 3 and c is
    // 4.
    EXPECT_EQ(storedPosition(a), 2);
    EXPECT_EQ(storedPosition(c), 4);
    EXPECT_EQ(number(a), 2);
    EXPECT_EQ(number(c), 4);
    EXPECT_TRUE(manager().IsModified());

    sortBy("Nach Betrag", amount, false);
    ASSERT_EQ(KORVAX_Sort(db, "Nach Betrag"), 1);
    // Amounts 3, 2, 1 give c, b, a. The descending key turns only the records; K1 and K2 stay in
    // front and in their own order.
    EXPECT_EQ(children(-2), (Ids{k1, k2, c, b, a}));
}

TEST_F(SortTest, SortExportFailures)
{
    sortBy("S", name);
    struct Case {
        const char* what;
        KORVAX_DB handle;
        const char* sortName;
        int32_t error;
    };
    // Each row has one wrong argument. The address of the counter stands for a pointer that is not
    // an open database, and it comes with a name that does exist, so that only the handle can be
    // the cause.
    const Case cases[] = {
        {"bad handle", reinterpret_cast<KORVAX_DB>(&g_hostCalls), "S", 1},
        {"no setting", db, "Fehlt", 11},
        {"NULL name", db, nullptr, 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KORVAX_Sort(c.handle, c.sortName), 0) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.what;
    }
    // A view setting of that name is no sort setting.
    KORVAX_SetListDisplayFieldPos(db, "Ansicht", -1, 50, name);
    ListAndSortSettingsOf(manager()).OwnerFilter = 0;
    ListAndSortSettingsOf(manager()).Add("Ansicht");
    EXPECT_EQ(KORVAX_Sort(db, "Ansicht"), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
    // A start entry without a node: 0 without an error.
    sortBy("S", name).startEntryId = 999;
    // Here the result alone tells that nothing was sorted; a host that looks only at the last
    // error would take this for success.
    EXPECT_EQ(KORVAX_Sort(db, "S"), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

TEST_F(SortTest, SortFromARecordKeepsTheOrderAndRebuildsTheViews)
{
    buildTree();
    const int32_t view = KORVAX_CreateView(db, "Zweite", 3);
    const Ids before = tree();
    // Taken before the sort. The number and depth of an entry belong to the view, so equal values
    // afterwards show that the rebuilt view came out the same and was not left half filled.
    const Info numbered = info(a2);
    sortBy("S", name).startEntryId = a1;
    ASSERT_EQ(KORVAX_Sort(db, "S"), 1);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(tree(-2, view), before);
    EXPECT_EQ(info(a2).number, numbered.number);
    EXPECT_EQ(info(a2).depth, numbered.depth);
}

TEST_F(SortTest, RecursiveFlagDecidesWhetherSubCategoriesAreSorted)
{
    const int32_t k = KORVAX_AddCategory(db, -2, "K");
    const int32_t y = record(k, "y", "y");
    const int32_t x = record(k, "x", "x");
    const int32_t b = record(-2, "b", "b");
    const int32_t a = record(-2, "a", "a");
    // The pass without recursion has to come first: it must find y before x still unsorted inside
    // K. After the recursive pass K would hold x, y and the two cases could not be told apart.
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        sortBy("S", name).recursiveFlag = recursive ? 1 : 0;
        ASSERT_EQ(KORVAX_Sort(db, "S"), 1);
        EXPECT_EQ(children(-2), (Ids{k, a, b}));
        EXPECT_EQ(children(k), recursive ? (Ids{x, y}) : (Ids{y, x}));
    }
}

TEST_F(SortTest, NotifyAfterSortSendsTreeChangedForTheCurrentEntry)
{
    record(-2, "b", "b");
    record(-2, "a", "a");
    KORVAX_SetNotification(&RecordEvent, 0);
    KORVAX_SetNotify(1);
    // The records were added before the callback was set, and this drops whatever switching it on
    // may have reported, so that the list holds events of the sort alone.
    g_events.clear();
    sortBy("S", name).notifyAfterSortFlag = 0;
    ASSERT_EQ(KORVAX_Sort(db, "S"), 1);
    EXPECT_TRUE(g_events.empty());
    sortBy("S", name).notifyAfterSortFlag = 1;
    ASSERT_EQ(KORVAX_Sort(db, "S"), 1);
    // Comparing the whole vector also proves that the sort sent one event and not one for each
    // moved record.
    EXPECT_EQ(g_events, (std::vector<int32_t>{kNotifyTreeChanged, 1}));
    // Neither call takes a database handle, so the callback would stay in force after this test
    // and receive events of later ones.
    KORVAX_SetNotification(nullptr, 0);
    KORVAX_SetNotify(0);
}

// --- The order itself -------------------------------------------------------------

TEST_F(SortTest, EqualKeysComeOutNewestFirst)
{
    const int32_t first = record(-2, "A", "gleich");
    const int32_t second = record(-2, "B", "gleich");
    sortBy("S", name);
    ASSERT_EQ(KORVAX_Sort(db, "S"), 1);
    // An entry goes in before those equal to it, so the creation order first, second comes out
    // turned. Sorting again would turn it back.
    EXPECT_EQ(children(-2), (Ids{second, first}));
}

TEST_F(SortTest, DateFieldSortsByDateAndMissingDateFirst)
{
    const int32_t later = record(-2, "later", "x");
    const int32_t earlier = record(-2, "earlier", "x");
    const int32_t none = record(-2, "none", "x");
    // The dates are chosen so that text order would be wrong: "01.02.2020" comes before
    // "15.01.2019" as text but is the later day.
    ASSERT_EQ(KORVAX_SetData(db, date, "01.02.2020", later, 1, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_SetData(db, date, "15.01.2019", earlier, 1, nullptr, nullptr), 1);
    sortBy("Datum", date);
    EXPECT_EQ(flat("Datum"), (Ids{none, earlier, later}));
    sortBy("Datum", date, false);
    // A missing date counts as the smallest value, so it moves to the end when the direction is
    // turned.
    EXPECT_EQ(flat("Datum"), (Ids{later, earlier, none}));
}

TEST_F(SortTest, SecondKeyDecidesWhereTheFirstIsEqual)
{
    const int32_t a = record(-2, "a", "Meier", "5");
    const int32_t b = record(-2, "b", "Abel", "9");
    const int32_t c = record(-2, "c", "Meier", "1");
    sortBy("S", name);
    sortBy("S", amount, false);   // amount first, descending; name second
    // Amounts 9, 5, 1 give b, a, c. With the name alone the two Meier records would tie and come
    // out newest first, as b, c, a.
    EXPECT_EQ(flat("S"), (Ids{b, a, c}));
    TListAndSortDisplayFieldInfoData& setting = sortBy("S", name);   // name first again
    // The name has moved to the front, so column 1 is now the amount. Abel comes first, then the
    // two Meier records by amount: 1 for c and 5 for a.
    setting.columns[1].ascending = 1;
    EXPECT_EQ(flat("S"), (Ids{b, c, a}));
    // A key whose field is gone is skipped.
    setting.columns[0].fieldName = "Gelöscht";
    // Only the ascending amount is left to decide: 1, 5, 9 is c, a, b.
    EXPECT_EQ(flat("S"), (Ids{c, a, b}));
}

TEST_F(SortTest, ManyRecordsOrderAsWhenEveryPairIsCompared)
{
    // Several pages of the sort index, texts that differ only in case or
    // accent, and many entries equal under both keys. A host function giving
    // the engine's own text order makes every pair be compared one by one;
    // both ways must give the same order, in the tree and flat.
    const char* names[] = {"Meier", "meier", "M\xFCller", "Muller", "Abel", "abel", "", "Zeta", "\xC4rger", "Arger"};
    const char* amounts[] = {"5", "-1", "12,5", "0", "5", "100"};
    for (int32_t i = 0; i < 300; ++i) {
        const std::string title = "r" + std::to_string(i);
        // The pair of values repeats after 30 records, so each combination occurs at least ten
        // times among the 300. That gives the tie rule plenty to do.
        record(-2, title.c_str(), names[(i * 7) % 10], amounts[(i * 5) % 6]);
    }
    sortBy("S", amount, false);
    sortBy("S", name);   // name ascending first, amount descending second
    const Ids prepared = flat("S");
    ASSERT_EQ(prepared.size(), 300u);
    // Set only after the first flat sort. A flat sort leaves the tree alone, so both ways start
    // from the same order and may be compared entry by entry, ties included.
    ASSERT_EQ(KORVAX_SetCompareFunc(db, name, &HostCollation), 1);
    EXPECT_EQ(flat("S"), prepared);
    ASSERT_EQ(KORVAX_Sort(db, "S"), 1);
    EXPECT_EQ(children(-2), prepared);
    // Over the sorted tree equal entries go in in the turned order.
    const Ids pairwiseAgain = flat("S");
    // Ties depend on the order the tree has when the sort starts. After the tree sort the first
    // result no longer serves as a reference, so the last check compares with this one.
    EXPECT_NE(pairwiseAgain, prepared);
    ASSERT_EQ(KORVAX_SetCompareFunc(db, name, nullptr), 1);
    EXPECT_EQ(flat("S"), pairwiseAgain);
}

// --- Categories by name ------------------------------------------------------------

TEST_F(SortTest, SortCategoriesByNameKeepsRecordsInFront)
{
    const int32_t z = KORVAX_AddCategory(db, -2, "Zoo");
    const int32_t r = record(-2, "r", "r");
    const int32_t m = KORVAX_AddCategory(db, -2, "mitte");
    const int32_t a = KORVAX_AddCategory(db, -2, "Anfang");
    const int32_t zk = KORVAX_AddCategory(db, z, "b");
    const int32_t zr = record(z, "zr", "zr");
    const int32_t za = KORVAX_AddCategory(db, z, "a");
    struct Case {
        int32_t ascending, recursive;
        Ids top, insideZoo;
    };
    // The names mix cases on purpose: byte order would put "Zoo" before "mitte". The records r and
    // zr stay in front in both directions, though Zoo was made before r.
    const Case cases[] = {
        {1, 1, {r, a, m, z}, {zr, za, zk}},
        {0, 1, {r, z, m, a}, {zr, zk, za}},
        {1, 0, {r, a, m, z}, {zr, zk, za}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ascending << c.recursive);
        ASSERT_EQ(KORVAX_SortCategories(db, c.ascending, c.recursive, 0, -2, 0, 0), 1);
        EXPECT_EQ(children(-2), c.top);
        EXPECT_EQ(children(z), c.insideZoo);
        // Back to the order of making for the next case.
        ASSERT_EQ(KORVAX_SortCategories(db, 0, 1, 0, -2, 0, 0), 1);
        // The row without recursion does not touch the inside of Zoo, so what it expects there is
        // the order made here: zr, then "b", then "a".
        for (int32_t id : {zr, zk, za}) {
            int32_t where = z, position = -1;
            ASSERT_EQ(KORVAX_SetCategoryInfo(db, id, nullptr, nullptr, &where, &position, 1, nullptr, 0, 0), 1);
        }
    }
    EXPECT_EQ(KORVAX_SortCategories(db, 1, 1, 0, 999, 0, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_SortCategories(reinterpret_cast<KORVAX_DB>(&g_hostCalls), 1, 1, 0, -2, 0, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // Without the engine's dialogs the dialog counts as cancelled.
    EXPECT_EQ(KORVAX_SortCategories(db, 1, 1, 0, -2, 1, 0), 0);
}

// --- Flat and id sorts ---------------------------------------------------------------

TEST_F(SortTest, FlatSortListsEveryRecordBelowTheStartAtEveryDepth)
{
    buildTree();   // B is closed; its record counts all the same
    for (const auto& [id, value] : std::vector<std::pair<int32_t, const char*>>{
             {a1, "d"}, {b1, "a"}, {a2, "c"}, {r1, "b"}})
        ASSERT_EQ(KORVAX_SetData(db, name, value, id, 0, nullptr, nullptr), 1);
    const Ids order = tree();
    TListAndSortDisplayFieldInfoData& setting = sortBy("S", name);
    EXPECT_EQ(flat("S"), (Ids{b1, r1, a2, a1}));
    setting.startEntryId = A;
    // r1 lies outside A and drops out; b1 stays although it is one level deeper, inside B.
    EXPECT_EQ(flat("S"), (Ids{b1, a2, a1}));
    setting.startEntryId = E;
    // An empty category is a success with no ids, while the unknown start below answers 0, which
    // the helper shows as -100.
    EXPECT_EQ(flat("S"), Ids{});
    setting.startEntryId = 999;
    EXPECT_EQ(flat("S"), Ids{-100});
    // Without keys: the records in tree order.
    setting.startEntryId = -2;
    setting.columns.clear();
    // With no key to compare, the tie rule does not apply: the tree order comes back as it is and
    // not turned.
    EXPECT_EQ(flat("S"), (Ids{a1, b1, a2, r1}));
    EXPECT_EQ(flat("Fehlt"), Ids{-102});
    int32_t count = 0;
    int32_t* ids = nullptr;
    // Called directly, since the helper always passes the open database.
    EXPECT_EQ(KORVAX_SortFlat(reinterpret_cast<KORVAX_DB>(&g_hostCalls), "S", &count, &ids), -1);
    // The flat sort changes nothing in the database.
    EXPECT_EQ(tree(), order);
}

TEST_F(SortTest, IdSortReordersInPlaceAndTreatsUnknownIdsAsEmpty)
{
    const int32_t a = record(-2, "a", "a", "30");
    const int32_t b = record(-2, "b", "b", "10");
    const int32_t c = record(-2, "c", "c", "20");
    // A copy, not a reference: giving it the setting "T" further down leaves the stored "S" alone.
    TListAndSortDisplayFieldInfoData setting = sortBy("S", amount);
    Ids ids{a, 777, b, c};
    ASSERT_TRUE(SortIds(manager(), setting, static_cast<int32_t>(ids.size()), ids.data()));
    // 777 has no entry and so no amount, which sorts below 10, 20 and 30.
    EXPECT_EQ(ids, (Ids{777, b, c, a}));
    // A text key: the unknown id equals anything and keeps its place in front
    // of what it was inserted before.
    setting = sortBy("T", name);
    ids = {c, 777, a};
    ASSERT_TRUE(SortIds(manager(), setting, 3, ids.data()));
    EXPECT_EQ(ids.size(), 3u);
    // An id equal to both neighbours gives no firm order between c and a, so the test asks only
    // that it is neither lost nor doubled.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 777), 1);
    Ids one{b};
    EXPECT_TRUE(SortIds(manager(), setting, 1, one.data()));
    EXPECT_EQ(one, Ids{b});
    // Only the caller's array is reordered; the tree keeps the order of creation.
    EXPECT_EQ(children(-2), (Ids{a, b, c}));
}

// --- The host's compare function ---------------------------------------------------------

TEST_F(SortTest, HostCompareFunctionOrdersTreeAndFlatSorts)
{
    const int32_t a = record(-2, "a", "alpha");
    const int32_t c = record(-2, "c", "gamma");
    const int32_t b = record(-2, "b", "beta");
    sortBy("S", name);
    ASSERT_EQ(KORVAX_SetCompareFunc(db, name, &HostReverse), 1);
    EXPECT_EQ(flat("S"), (Ids{c, b, a}));
    EXPECT_GT(g_hostCalls, 0);
    ASSERT_EQ(KORVAX_Sort(db, "S"), 1);
    EXPECT_EQ(children(-2), (Ids{c, b, a}));
    // NULL takes it away again.
    ASSERT_EQ(KORVAX_SetCompareFunc(db, name, nullptr), 1);
    g_hostCalls = 0;
    // The tree now stands as c, b, a, so this result cannot be an order left over from before.
    EXPECT_EQ(flat("S"), (Ids{a, b, c}));
    EXPECT_EQ(g_hostCalls, 0);
}

TEST_F(SortTest, OnlyMinusOneFromTheHostPutsAnEntryFirst)
{
    const int32_t c = record(-2, "c", "c");
    const int32_t a = record(-2, "a", "a");
    const int32_t b = record(-2, "b", "b");
    sortBy("S", name);
    struct Case {
        const char* what;
        FieldCompareFunc function;
        Ids expected;
    };
    // Both rows start from the tree order c, a, b. In the second, a against c gives -2, which is
    // not -1, so a goes behind c, and b ends up last: the order of insertion.
    const Case cases[] = {
        {"answers -1, 0, 1", &HostOrder, {a, b, c}},
        // Never "before" and never equal: each entry goes behind the others.
        {"answers -2, 0, 2", &HostByTwos, {c, a, b}},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(KORVAX_SetCompareFunc(db, name, k.function), 1);
        EXPECT_EQ(flat("S"), k.expected) << k.what;
    }
}

TEST_F(SortTest, NumberKeysSortByTheirValueEvenWithAHostFunction)
{
    const int32_t nine = record(-2, "9", "", "9");
    const int32_t ten = record(-2, "10", "", "10");
    ASSERT_EQ(KORVAX_SetCompareFunc(db, amount, &HostOrder), 1);   // "10" < "9" as text
    sortBy("S", amount);
    // Text order would put 10 first, and so would a tie, as 10 is the newer record. Only comparing
    // the values gives this order.
    EXPECT_EQ(flat("S"), (Ids{nine, ten}));
}

TEST_F(SortTest, SetCompareFuncFailures)
{
    EXPECT_EQ(KORVAX_SetCompareFunc(reinterpret_cast<KORVAX_DB>(&g_hostCalls), 0, &HostOrder), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The nearest wrong index on either side of the valid range 0 to 2.
    for (int32_t index : {-1, 3}) {
        EXPECT_EQ(KORVAX_SetCompareFunc(db, index, &HostOrder), 0);
        EXPECT_EQ(KORVAX_GetLastError(), 2);
    }
}

// --- Comparing two entries ---------------------------------------------------------------

TEST_F(SortTest, CompareGivesTheOrderOfTwoValues)
{
    const int32_t small = record(-2, "s", "Zeta", "2");
    const int32_t big = record(-2, "b", "alpha", "10");
    struct Case {
        const char* what;
        int32_t first, second, field, descending;
        FieldCompareFunc function;
        int32_t expected;
    };
    // The amounts 2 and 10 would compare the other way round as text, so -1 proves that their
    // values were used. Descending only turns the sign.
    const Case cases[] = {
        {"number", small, big, amount, 0, nullptr, -1},
        {"number, descending", small, big, amount, 1, nullptr, 1},
        {"text", small, big, name, 0, nullptr, 1},
        {"same entry", big, big, name, 0, nullptr, 0},
        // Byte order puts "Zeta" before "alpha", the engine's collation after.
        {"host function", small, big, name, 0, &HostOrder, -1},
        {"host function, descending", small, big, name, 1, &HostOrder, 1},
    };
    for (const Case& c : cases) {
        // Set anew for each row, so that a row with nullptr is never answered by a function from
        // an earlier one.
        ASSERT_EQ(KORVAX_SetCompareFunc(db, c.field, c.function), 1);
        int32_t result = -9;
        ASSERT_EQ(KORVAX_Compare(db, c.first, c.second, c.field, 0, c.descending, &result), 1) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
    }
    // The result pointer may be left out; the call still succeeds.
    EXPECT_EQ(KORVAX_Compare(db, small, big, name, 0, 0, nullptr), 1);
}

TEST_F(SortTest, CompareFailures)
{
    const int32_t id = record(-2, "r", "r");
    struct Case {
        const char* what;
        KORVAX_DB handle;
        int32_t first, second, field;
        int32_t error;
    };
    // One argument is wrong in each row. The last one passes -2, the root under which the records
    // are added, which does not count as an entry to compare.
    const Case cases[] = {
        {"bad handle", reinterpret_cast<KORVAX_DB>(&g_hostCalls), id, id, name, 1},
        {"field index", db, id, id, 3, 2},
        {"no such first entry", db, 555, id, name, 10},
        {"no such second entry", db, id, -2, name, 10},
    };
    for (const Case& c : cases) {
        int32_t result = -9;
        EXPECT_EQ(KORVAX_Compare(c.handle, c.first, c.second, c.field, 0, 0, &result), 0) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.what;
        // -9 is no possible answer, so finding it again shows that a failed call does not write to
        // the result.
        EXPECT_EQ(result, -9) << c.what;
    }
}

} // namespace
} // namespace korvax::test
