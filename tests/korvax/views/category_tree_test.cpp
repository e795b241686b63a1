// Reading the category tree: child lists, entry descriptions, running
// numbers, the tree display walk and counts.

#include <tuple>

#include "korvax/views/tree_test_support.h"

namespace korvax::test {
namespace {

// Neither null nor an open database. The calls must turn it down, most of them with error 1.
const KORVAX_DB kBadHandle = reinterpret_cast<KORVAX_DB>(0x5A5A);

// Each test starts with A holding a1, B and a2, with b1 inside B, followed by r1 and E at the top
// level. A and E are open and B is closed; most expectations below hang on that closed B.
class CategoryTreeTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        buildTree();
    }
};

TEST_F(CategoryTreeTest, ChildListsByKindAndFlags)
{
    struct Case {
        const char* what;
        int32_t id;
        ListArgs args;
        Ids expected;
    };
    // Starts from the default arguments, so a row names only what it changes.
    const auto with = [](auto change) {
        ListArgs args;
        change(args);
        return args;
    };
    // With onlyExpanded, a recursive list still holds the closed B but not b1. Asking for records
    // alone lifts that limit, so b1 is back. Starting at the closed B itself gives nothing, not
    // even B with includeSelf. The id -3 stands for the first entry, here A, so its children are
    // listed.
    const Case cases[] = {
        {"root plain", -2, {}, {A, r1, E}},
        {"root recursive", -2, with([](ListArgs& a) { a.recursive = true; }), {A, a1, B, b1, a2, r1, E}},
        {"recursive, only open", -2, with([](ListArgs& a) { a.recursive = a.onlyExpanded = true; }),
         {A, a1, B, a2, r1, E}},
        {"categories", -2, with([](ListArgs& a) { a.recursive = true; a.kind = 1; }), {A, B, E}},
        {"records", -2, with([](ListArgs& a) { a.recursive = true; a.kind = 2; }), {a1, b1, a2, r1}},
        {"records ignore closed", -2, with([](ListArgs& a) { a.recursive = a.onlyExpanded = true; a.kind = 2; }),
         {a1, b1, a2, r1}},
        {"records of A", A, with([](ListArgs& a) { a.kind = 2; }), {a1, a2}},
        {"reverse", A, with([](ListArgs& a) { a.reverse = true; }), {a2, B, a1}},
        {"self first", A, with([](ListArgs& a) { a.recursive = a.includeSelf = true; }), {A, a1, B, b1, a2}},
        {"closed, only open, self", B, with([](ListArgs& a) { a.onlyExpanded = a.includeSelf = true; }), {}},
        {"closed plain", B, {}, {b1}},
        {"record has none", r1, {}, {}},
        {"kind 0 takes nothing", -2, with([](ListArgs& a) { a.kind = 0; }), {}},
        {"view kind", -2, with([](ListArgs& a) { a.kind = -1; }), {A, r1, E}},
        {"first entry resolved", -3, {}, {a1, B, a2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(children(c.id, c.args), c.expected) << c.what;
}

TEST_F(CategoryTreeTest, TemporaryRecordsAreListedFromTheirFirstValueOn)
{
    // In the default view and a named one made before and after, listed
    // again after each step (a list may remember that an entry is kept).
    const int32_t name = addField("NAME");
    const int32_t before = KORVAX_CreateView(db, "Vorher", 3);
    ASSERT_GT(before, 0);
    // A record added this way is temporary: it exists and has an id, but no list shows it until
    // SetData gives it a value.
    const int32_t draft = KORVAX_AddRecord(db, A, nullptr, 1, nullptr, -1, 0, nullptr);
    const int32_t topDraft = KORVAX_AddRecord(db, -2, nullptr, 1, nullptr, -1, 0, nullptr);
    const int32_t after = KORVAX_CreateView(db, "Nachher", 3);
    ListArgs records;
    records.recursive = true;
    records.kind = 2;
    const auto listed = [&](const char* what, const Ids& expected) {
        for (int32_t view : {0, before, after})
            for (int round = 0; round < 2; ++round) {
                records.view = view;
                EXPECT_EQ(children(-2, records), expected) << what << ", view " << view << ", round " << round;
            }
    };
    listed("both temporary", {a1, b1, a2, r1});
    ASSERT_EQ(KORVAX_SetData(db, name, "1", draft, 0, nullptr, nullptr), 1);
    // draft follows a2 as the last child of A. topDraft, once kept, comes after r1; E lies between
    // them in the tree but is no record.
    listed("one kept", {a1, b1, a2, draft, r1});
    ASSERT_EQ(KORVAX_SetData(db, name, "2", topDraft, 0, nullptr, nullptr), 1);
    listed("both kept", {a1, b1, a2, draft, r1, topDraft});
}

TEST_F(CategoryTreeTest, ChildListFailures)
{
    int32_t count = -1;
    int32_t* ids = nullptr;
    const auto list = [&](KORVAX_DB handle, int32_t id, int32_t view, const char* filter) {
        return KORVAX_GetCategoryChildList(handle, id, view, 0, 0, 0, &count, &ids, 3, filter, 0);
    };
    struct Case {
        KORVAX_DB handle;
        int32_t id;
        int32_t view;
        const char* filter;
        int32_t error;
    };
    ASSERT_EQ(KORVAX_CreateView(db, "Kategorien", 1), 1);
    // Ids -1 and 99 name no entry, which is error 5. View 7 doesn't exist, and r1 exists but isn't
    // in view 1, which holds categories only; both are error 12.
    for (const Case& c : {Case{kBadHandle, -2, 0, nullptr, 1}, Case{db, -1, 0, nullptr, 5},
                          Case{db, 99, 0, nullptr, 5}, Case{db, -2, 7, nullptr, 12},
                          Case{db, r1, 1, nullptr, 12}}) {
        EXPECT_EQ(list(c.handle, c.id, c.view, c.filter), 0) << c.id;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.id;
    }
    // A failed call leaves the output pointer alone, so there is nothing to release.
    EXPECT_EQ(ids, nullptr);
    // A missing count output is no error, but then no list is handed out either.
    EXPECT_EQ(KORVAX_GetCategoryChildList(db, -2, 0, 0, 0, 0, nullptr, &ids, 3, nullptr, 0), 1);
    EXPECT_EQ(ids, nullptr);
    // An empty filter counts as no filter: the three top-level entries A, r1 and E are all there.
    EXPECT_EQ(list(db, -2, 0, ""), 1);
    EXPECT_EQ(count, 3);
    KORVAX_GetCategoryDeleteChildList(ids);
    KORVAX_GetCategoryDeleteChildList(nullptr);
}

TEST_F(CategoryTreeTest, ChildListsPassTheFilterText)
{
    addField("BETRAG", 1);
    ListArgs args;
    args.recursive = true;
    // The filter compares the entry's own text and judges each entry for itself. A fails it, yet
    // a1 and B below A are still reached and listed.
    args.filter = "\\eval{|=|\"a1\"} or \\eval{|=|\"B\"} or \\eval{|=|\"b1\"}";
    EXPECT_EQ(children(-2, args), (Ids{a1, B, b1}));
    args.onlyExpanded = true;
    EXPECT_EQ(children(-2, args), (Ids{a1, B})) << "the filter does not open closed categories";
    // The closing brace is left out on purpose to make the filter unreadable. The children helper
    // reports a failure as a single id, -100 minus the error code, hence -113.
    args.filter = "\\eval{BETRAG|>|";
    EXPECT_EQ(children(-2, args), Ids{-113}) << "error 13, no partial list";
    args.filter = "";
    // onlyExpanded is still set, so six entries remain: all but b1.
    EXPECT_EQ(children(-2, args).size(), 6u);
}

TEST_F(CategoryTreeTest, InfoDescribesEntries)
{
    struct Case {
        int32_t id;
        int32_t isCategory, expanded, parent, depth, number, childCount;
        const char* name;
    };
    // Top-level entries report parent -1, not -2, and depth 0; the root itself is at depth -1.
    // Numbers count the shown entries from 0, so r1 gets 4 because b1 is passed over. childCount
    // covers direct children only.
    const Case cases[] = {
        {A, 1, 1, -1, 0, 0, 3, "A"},
        {a1, 0, 0, A, 1, 1, 0, "a1"},   // a record keeps the state its category had when it came
        {B, 1, 0, A, 1, 2, 1, "B"},
        {b1, 0, 0, B, 2, -1, 0, "b1"},  // never shown, never numbered
        {r1, 0, 0, -1, 0, 4, 0, "r1"},
        {E, 1, 1, -1, 0, 5, 0, "E"},
        {-2, 1, 1, -1, -1, -1, 3, ""},
    };
    for (const Case& c : cases) {
        const Info got = info(c.id);
        EXPECT_EQ(got.result, 1) << c.id;
        EXPECT_EQ(std::tie(got.isCategory, got.expanded, got.parent, got.depth, got.number, got.childCount),
                  std::tie(c.isCategory, c.expanded, c.parent, c.depth, c.number, c.childCount))
            << c.id;
        EXPECT_EQ(got.name, c.name) << c.id;
    }
    // The last argument switches the count mode on. The closed B then reports 0 children instead
    // of 1, while the open A still reports 3.
    EXPECT_EQ(info(B, 0, 1).childCount, 0) << "closed category with the count mode";
    EXPECT_EQ(info(A, 0, 1).childCount, 3);
}

TEST_F(CategoryTreeTest, InfoNameSizeAndFailures)
{
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, A, "Anlagen", nullptr, nullptr, nullptr, 0, nullptr, 0, 0), 1);
    char name[16];
    // The filler shows how far the call writes. With a size of 4 it stores three characters and
    // the terminator, and name[4] stays x.
    std::memset(name, 'x', sizeof name);
    CategoryInfo request{};
    request.name = name;
    request.nameSize = 4;
    ASSERT_EQ(KORVAX_GetCategoryInfo(db, A, &request), 1);
    EXPECT_STREQ(name, "Anl");
    EXPECT_EQ(name[4], 'x');
    // A size of 0 means no limit, so the caller's buffer has to be large enough for the whole
    // name.
    request.nameSize = 0;
    ASSERT_EQ(KORVAX_GetCategoryInfo(db, A, &request), 1);
    EXPECT_STREQ(name, "Anlagen");

    // The id is taken as it is: only -2 names an entry among the negative ids.
    EXPECT_EQ(KORVAX_GetCategoryInfo(db, -3, &request), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(KORVAX_GetCategoryInfo(kBadHandle, A, &request), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);

    // Outputs before the failing one stay written.
    ASSERT_EQ(KORVAX_CreateView(db, "Kategorien", 1), 1);
    // -9 is a value the engine doesn't return here, so an output still holding it was never
    // written. isCategory and expanded are filled before r1 is looked up in the category view,
    // depth only after that lookup.
    int32_t isCategory = -9, expanded = -9, depth = -9;
    CategoryInfo inView{};
    inView.viewIndex = 1;
    inView.isCategory = &isCategory;
    inView.expanded = &expanded;
    inView.depth = &depth;
    EXPECT_EQ(KORVAX_GetCategoryInfo(db, r1, &inView), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 12);
    EXPECT_EQ(isCategory, 0);
    EXPECT_EQ(expanded, 0);
    EXPECT_EQ(depth, -9);
}

TEST_F(CategoryTreeTest, RunningNumbersCountOnlyWhatIsShown)
{
    const auto numbers = [&](int32_t id) {
        // Reads the three counters from the entry's node in the default view, each counted from 0:
        // last record, last category and position among everything shown.
        const TDBNode* node = manager().FindNode(manager().GetEntry(id), 0);
        return std::make_tuple(node->recordNumber, node->categoryNumber, node->overallNumber);
    };
    EXPECT_EQ(numbers(A), std::make_tuple(-1, 0, 0)) << "no record before A";
    EXPECT_EQ(numbers(a1), std::make_tuple(0, 0, 1));
    EXPECT_EQ(numbers(B), std::make_tuple(0, 1, 2)) << "record number of the last record before";
    EXPECT_EQ(numbers(a2), std::make_tuple(1, 1, 3));
    // Before E come the records a1, a2 and r1 and the categories A and B, so E has record number
    // 2, category number 2 and overall number 5.
    EXPECT_EQ(numbers(E), std::make_tuple(2, 2, 5));

    // Closing A keeps its children's numbers; the renumbering skips them.
    setOpen(A, false);
    EXPECT_EQ(numbers(a1), std::make_tuple(0, 0, 1));
    EXPECT_EQ(numbers(a2), std::make_tuple(1, 1, 3));
    // With A's children skipped, r1 is the first record counted and directly follows A. It now has
    // the same numbers as the hidden a1, so numbers are unique only among shown entries.
    EXPECT_EQ(numbers(r1), std::make_tuple(0, 0, 1));
    EXPECT_EQ(numbers(E), std::make_tuple(0, 1, 2));
    setOpen(A, true);
    setOpen(B, true);
    // Opening B puts b1 between B and a2, and everything after it moves up by one: E goes from
    // overall 5 to 6.
    EXPECT_EQ(numbers(b1), std::make_tuple(1, 1, 3));
    EXPECT_EQ(numbers(E), std::make_tuple(3, 2, 6));
}

TEST_F(CategoryTreeTest, ChildPlacedBeyondTheEndMovesUpOnCompaction)
{
    const int32_t x = addRecord(E, "x");
    const int32_t y = addRecord(E, "y");
    // E has two children in slots 0 and 1, so position 5 leaves a gap. The move keeps the
    // requested slot instead of closing up, and ChildCount covers the empty slots too: 5 + 1 = 6.
    const int32_t five = 5;
    const int32_t eId = E;
    int32_t reached = -1;
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, r1, nullptr, nullptr, &eId, &five, 1, &reached, 0, 0), 1);
    EXPECT_EQ(reached, 5);
    EXPECT_EQ(storedPosition(r1), 5);
    EXPECT_EQ(manager().FindNode(manager().GetEntry(E), 0)->ChildCount(), 6) << "slots 2 to 4 empty";
    EXPECT_EQ(children(E), (Ids{x, y, r1}));
    // Compaction closes the gap: r1 drops from slot 5 to 2 and the count to 3. The order of the
    // children doesn't change.
    manager().TidyViews();
    EXPECT_EQ(storedPosition(r1), 2);
    EXPECT_EQ(manager().FindNode(manager().GetEntry(E), 0)->ChildCount(), 3);
}

TEST_F(CategoryTreeTest, IsChildOfWalksTheDefaultView)
{
    // An entry counts as a child of itself, and any depth below it counts too.
    EXPECT_EQ(KORVAX_IsChildOf(db, A, A), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, A, b1), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, -2, E), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, B, a1), 0);
    // Both a plain no and a failure return 0, so only the last error tells them apart: 0 here, 5
    // for the unknown id.
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_IsChildOf(db, 99, a1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
}

using Call = std::tuple<intptr_t, int32_t, int32_t, int32_t, intptr_t>;
// At namespace scope because the callback is a plain function and can't capture. Clear it before
// each build, or the calls of the previous one stay in the comparison.
std::vector<Call> g_calls;

// The value returned for a category is handed back as the parent of its children. Making it 1000 +
// id lets the tests see which entry a child was hung on.
intptr_t RecordCall(intptr_t parent, int32_t id, int32_t depth, int32_t number, intptr_t user)
{
    g_calls.emplace_back(parent, id, depth, number, user);
    return 1000 + id;
}

TEST_F(CategoryTreeTest, BuildTreeCallsBackInTreeOrder)
{
    g_calls.clear();
    // The start -1 walks the whole tree. Top-level entries get the caller's handle 7, and the
    // children of A get 1000 + A. b1 is never reported because B is closed.
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 7, RecordCall, 42, 0, -1), 1);
    EXPECT_EQ(g_calls, (std::vector<Call>{{7, A, 0, 0, 42}, {1000 + A, a1, 1, 1, 42}, {1000 + A, B, 1, 2, 42},
                                          {1000 + A, a2, 1, 3, 42}, {7, r1, 0, 4, 42}, {7, E, 0, 5, 42}}));
    g_calls.clear();
    // The start entry itself isn't reported. Its children get the caller's handle directly, but
    // keep the depth and number they have in the full tree.
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 7, RecordCall, 42, 0, A), 1);
    EXPECT_EQ(g_calls, (std::vector<Call>{{7, a1, 1, 1, 42}, {7, B, 1, 2, 42}, {7, a2, 1, 3, 42}}));
    g_calls.clear();
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 7, RecordCall, 42, 0, B), 1) << "closed start";
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CategoryTreeTest, BuildTreeOfClosedRootAndOfARecordView)
{
    // A closed root hides everything below it, and the build still succeeds, with no calls made.
    setOpen(-2, false);
    g_calls.clear();
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 7, RecordCall, 0, 0, -1), 1);
    EXPECT_TRUE(g_calls.empty());
    // Without a name this changes view 0 itself, hence the index 0. The view now holds records
    // only, numbered 0 to 3, while each keeps its depth in the tree: b1 is still at 2.
    ASSERT_EQ(KORVAX_CreateView(db, nullptr, 2), 0);
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 7, RecordCall, 0, 0, -1), 1);
    EXPECT_EQ(g_calls, (std::vector<Call>{{7, a1, 1, 0, 0}, {7, b1, 2, 1, 0}, {7, a2, 1, 2, 0}, {7, r1, 0, 3, 0}}))
        << "categories pass the parent handle on";

    // Leaves error 5 behind on purpose. BuildCategoryTree reports failure through its return value
    // alone: -1 for the handle, -2 for the start entry, -3 for the view.
    EXPECT_EQ(KORVAX_HasMember(db, 99), 0);
    EXPECT_EQ(KORVAX_BuildCategoryTree(kBadHandle, 7, RecordCall, 0, 0, -1), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 5) << "the last error stays";
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 7, RecordCall, 0, 3, -1), -3);
    EXPECT_EQ(KORVAX_BuildCategoryTree(db, 7, RecordCall, 0, 0, 99), -2);
}

// Runs on EngineTest rather than the tree fixture, since the first counts need a database without
// entries. The root is not counted as a category.
TEST_F(EngineTest, CountsOfAnEmptyAndAFilledDatabase)
{
    int32_t categories = -1, records = -1;
    EXPECT_EQ(KORVAX_CountEntries(db, &categories, &records), 1);
    EXPECT_EQ(categories, 0);
    EXPECT_EQ(records, 0);
    // 0 stands for no categories as well as for a failed call; the last error decides which, 0
    // here and 1 for the bad handle below.
    EXPECT_EQ(KORVAX_HasCategories(db), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    KORVAX_AddCategory(db, -2, "K");
    // Parents 0 and -1 are both accepted, and both records are counted.
    addRecord(0);
    addRecord(-1);
    // Either output may be null, and the other is still filled.
    EXPECT_EQ(KORVAX_CountEntries(db, &categories, nullptr), 1);
    EXPECT_EQ(KORVAX_CountEntries(db, nullptr, &records), 1);
    EXPECT_EQ(categories, 1);
    EXPECT_EQ(records, 2);
    EXPECT_EQ(KORVAX_HasCategories(db), 1);
    EXPECT_EQ(KORVAX_CountEntries(kBadHandle, &categories, &records), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_HasCategories(kBadHandle), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

} // namespace
} // namespace korvax::test
