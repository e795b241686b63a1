// Records deleted one at a time without tidying: the views wait to settle
// until the next look, and must then show exactly what a look after every
// single delete shows (order, depths, running numbers, child counts, steps
// in tree order, the current entry after each delete).

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "korvax/base/mem_file.h"
#include "korvax/core/core_test_support.h"
#include "korvax/core/database_file.h"
#include "korvax/core/db_manager.h"

namespace korvax::test {
namespace {

using Ids = std::vector<int32_t>;

// The same tree in every database (ids follow from the order of adding):
//
//   root (open)
//   +- 10 records
//   +- C1 (open)
//   |  +- C1a (open): 8 records
//   |  +- C1b (closed): 5 records
//   |  +- 25 records
//   +- 10 records
//   +- C2 (closed): 20 records
//   +- C3 (open, empty)
//   +- 10 records
//
// with a second view of every kind ("Zweite", C2 open there) and a view of
// records ("Belege").
struct Layout {
    Ids topFirst, topMiddle, topLast;
    Ids c1a, c1b, c1, c2;
    int32_t C1 = -1, C1a = -1, C1b = -1, C2 = -1, C3 = -1;
    int32_t entryCount = 0;
};

int32_t AddRecord(KORVAX_DB db, int32_t parent)
{
    return KORVAX_AddRecord(db, parent, "Beleg", 0, nullptr, -1, 0, nullptr);
}

Ids AddRecords(KORVAX_DB db, int32_t parent, int count)
{
    Ids ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(AddRecord(db, parent));
    return ids;
}

void SetOpen(KORVAX_DB db, int32_t id, bool open, int32_t view = 0)
{
    const int32_t state = open ? 1 : 0;
    ASSERT_EQ(KORVAX_SetCategoryInfo(db, id, nullptr, &state, nullptr, nullptr, 0, nullptr, 0, view), 1) << id;
}

Layout Build(KORVAX_DB db)
{
    Layout at;
    at.topFirst = AddRecords(db, -2, 10);
    at.C1 = KORVAX_AddCategory(db, -2, "C1");
    at.C1a = KORVAX_AddCategory(db, at.C1, "C1a");
    at.c1a = AddRecords(db, at.C1a, 8);
    at.C1b = KORVAX_AddCategory(db, at.C1, "C1b");
    at.c1b = AddRecords(db, at.C1b, 5);
    at.c1 = AddRecords(db, at.C1, 25);
    at.topMiddle = AddRecords(db, -2, 10);
    at.C2 = KORVAX_AddCategory(db, -2, "C2");
    at.c2 = AddRecords(db, at.C2, 20);
    at.C3 = KORVAX_AddCategory(db, -2, "C3");
    at.topLast = AddRecords(db, -2, 10);
    at.entryCount = at.topLast.back() + 1;
    for (int32_t id : {-2, at.C1, at.C1a, at.C3})
        SetOpen(db, id, true);
    for (int32_t id : {at.C1b, at.C2})
        SetOpen(db, id, false);
    EXPECT_EQ(KORVAX_CreateView(db, "Zweite", 3), 1);
    EXPECT_EQ(KORVAX_CreateView(db, "Belege", 2), 2);
    SetOpen(db, -2, true, 1);
    SetOpen(db, at.C2, true, 1);
    return at;
}

// Every entry ever made, as each view shows it, one line each.
std::vector<std::string> Snapshot(KORVAX_DB db, const Layout& at)
{
    std::vector<std::string> lines;
    for (int32_t view = 0; view < 3; ++view) {
        int32_t count = 0;
        int32_t* ids = nullptr;
        std::string order = "view " + std::to_string(view) + ":";
        if (KORVAX_GetCategoryChildList(db, -2, view, 0, 1, 0, &count, &ids, 3, nullptr, 0) == 1) {
            for (int32_t i = 0; i < count; ++i)
                order += " " + std::to_string(ids[i]);
            KORVAX_GetCategoryDeleteChildList(ids);
        }
        lines.push_back(order);
        for (int32_t id = -2; id < at.entryCount; ++id) {
            if (id == -1)
                continue;
            int32_t expanded = -9, parent = -9, depth = -9, number = -9, shown = -9, open = -9;
            CategoryInfo request{};
            request.viewIndex = view;
            request.expanded = &expanded;
            request.parent = &parent;
            request.depth = &depth;
            request.runningNumber = &number;
            request.childCount = &shown;
            const int32_t result = KORVAX_GetCategoryInfo(db, id, &request);
            request.countMode = 1;
            request.childCount = &open;
            KORVAX_GetCategoryInfo(db, id, &request);
            std::string line = "view " + std::to_string(view) + " id " + std::to_string(id) + ": result "
                               + std::to_string(result) + " open " + std::to_string(expanded) + " parent "
                               + std::to_string(parent) + " depth " + std::to_string(depth) + " number "
                               + std::to_string(number) + " children " + std::to_string(shown) + "/"
                               + std::to_string(open);
            if (view == 0)
                for (int32_t tree : {1, 0})
                    for (int32_t delta : {1, -1})
                        line += " step " + std::to_string(KORVAX_Seek(db, id, delta, 1, tree, 1, nullptr, 3, 1));
            lines.push_back(line);
        }
    }
    return lines;
}

void ExpectSame(const std::vector<std::string>& lazy, const std::vector<std::string>& eager, const char* what)
{
    ASSERT_EQ(lazy.size(), eager.size()) << what;
    for (size_t i = 0; i < lazy.size(); ++i)
        if (lazy[i] != eager[i]) {
            ADD_FAILURE() << what << "\n  lazy:  " << lazy[i] << "\n  eager: " << eager[i];
            return;
        }
}

int32_t CurrentEntry(KORVAX_DB db)
{
    // Read past the pool on purpose: a look through the exports would
    // settle the views, and this must see them as the deletes left them.
    return reinterpret_cast<TDBManager*>(db)->CurrentEntry();
}

class DeleteSequenceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        eager = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        ASSERT_NE(eager, nullptr);
        layout = Build(db);
        ASSERT_EQ(Build(eager).entryCount, layout.entryCount);
    }

    // Deletes the ids in both databases; the eager one settles right after
    // every delete, the lazy one is looked at only halfway and at the end.
    // tidyEvery: every how many deletes one has the tidy flag (0: none).
    void DeleteBoth(const Ids& ids, const char* what, size_t tidyEvery = 0)
    {
        for (size_t i = 0; i < ids.size(); ++i) {
            const int32_t tidy = tidyEvery && i % tidyEvery == 0 ? 1 : 0;
            ASSERT_EQ(KORVAX_DeleteRecord(db, ids[i], 0, 0, nullptr, tidy), 1) << what << ": " << ids[i];
            ASSERT_EQ(KORVAX_DeleteRecord(eager, ids[i], 0, 0, nullptr, tidy), 1) << what << ": " << ids[i];
            settle(eager);
            ASSERT_EQ(CurrentEntry(db), CurrentEntry(eager)) << what << ": after deleting " << ids[i];
            if (i == ids.size() / 2)
                ExpectSame(Snapshot(db, layout), Snapshot(eager, layout), what);
        }
        ExpectSame(Snapshot(db, layout), Snapshot(eager, layout), what);
    }

    static void settle(KORVAX_DB handle) { reinterpret_cast<TDBManager*>(handle)->SettleViews(); }

    KORVAX_DB eager = nullptr;
    Layout layout;
};

Ids Concat(std::initializer_list<Ids> parts)
{
    Ids all;
    for (const Ids& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Ids Reversed(Ids ids)
{
    std::reverse(ids.begin(), ids.end());
    return ids;
}

Ids EverySecond(const Ids& ids)
{
    Ids picked;
    for (size_t i = 0; i < ids.size(); i += 2)
        picked.push_back(ids[i]);
    return picked;
}

TEST_F(DeleteSequenceTest, ViewsSettleAsIfLookedAtAfterEveryDelete)
{
    const Layout& at = layout;
    const Ids records = Concat({at.topFirst, at.c1a, at.c1b, at.c1, at.topMiddle, at.c2, at.topLast});
    Ids shuffled = records;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    shuffled.resize(shuffled.size() / 2);

    struct Case {
        const char* what;
        Ids ids;
    };
    const Case cases[] = {
        {"every second record in the order of adding", EverySecond(records)},
        {"every record, last first", Reversed(records)},
        {"a shuffled half", shuffled},
        // Stepping back from the entry after C1 goes into C1's last slots,
        // which the deletes before left waiting.
        {"the open category from its end, then the entry after it", Concat({Reversed(at.c1), {at.topMiddle[0]}})},
        {"the open subcategory emptied, then the record after it", Concat({at.c1a, at.c1b, {at.c1[0]}})},
        // The first entry steps back round to the end of the top level.
        {"the end of the top level, then its first entry", Concat({Reversed(at.topLast), {at.topFirst[0]}})},
        {"the closed category's records", at.c2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteBoth(c.ids, c.what);
        // A tidying delete at the end stores the same positions in both.
        const int32_t last = KORVAX_AddRecord(db, at.C3, "x", 0, nullptr, -1, 0, nullptr);
        ASSERT_EQ(KORVAX_AddRecord(eager, at.C3, "x", 0, nullptr, -1, 0, nullptr), last);
        ASSERT_EQ(KORVAX_DeleteRecord(db, last, 0, 0, nullptr, 1), 1);
        ASSERT_EQ(KORVAX_DeleteRecord(eager, last, 0, 0, nullptr, 1), 1);
        for (int32_t id = 0; id < at.entryCount; ++id) {
            const TDBCategoryData* lazyEntry = reinterpret_cast<TDBManager*>(db)->GetEntry(id);
            const TDBCategoryData* eagerEntry = reinterpret_cast<TDBManager*>(eager)->GetEntry(id);
            ASSERT_EQ(lazyEntry != nullptr, eagerEntry != nullptr) << id;
            if (lazyEntry) {
                EXPECT_EQ(lazyEntry->siblingPosition, eagerEntry->siblingPosition) << id;
            }
        }
        ExpectSame(Snapshot(db, layout), Snapshot(eager, layout), c.what);
        TearDown();
        SetUp();
    }
}

// Records deleted in a row with the tidy flag tidy once, at the next look:
// the views, the stored positions and the written image are those of a
// tidying pass after every delete, also when deletes without the flag come
// in between.
TEST_F(DeleteSequenceTest, TidyingDeletesInARowLeaveWhatTidyingAfterEachLeaves)
{
    const Layout& at = layout;
    const Ids records = Concat({at.topFirst, at.c1a, at.c1b, at.c1, at.topMiddle, at.c2, at.topLast});
    Ids shuffled = records;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    shuffled.resize(shuffled.size() / 2);
    struct Case {
        const char* what;
        Ids ids;
        size_t tidyEvery;
    };
    const Case cases[] = {
        {"every second record, all tidying", EverySecond(records), 1},
        {"a shuffled half, all tidying", shuffled, 1},
        // The last delete of these two has no tidy flag.
        {"every second record, every third tidying", EverySecond(records), 3},
        {"the open category from its end, then the entry after it", Concat({Reversed(at.c1), {at.topMiddle[0]}}), 1},
        {"the end of the top level, then its first entry", Concat({Reversed(at.topLast), {at.topFirst[0]}}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A record of the closed category moved to the top first.
        ASSERT_EQ(KORVAX_MoveChild(db, at.c2[0], -2, 3), 1);
        ASSERT_EQ(KORVAX_MoveChild(eager, at.c2[0], -2, 3), 1);
        DeleteBoth(c.ids, c.what, c.tidyEvery);
        for (int32_t id = 0; id < at.entryCount; ++id) {
            const TDBCategoryData* lazyEntry = reinterpret_cast<TDBManager*>(db)->GetEntry(id);
            const TDBCategoryData* eagerEntry = reinterpret_cast<TDBManager*>(eager)->GetEntry(id);
            ASSERT_EQ(lazyEntry != nullptr, eagerEntry != nullptr) << id;
            if (lazyEntry) {
                EXPECT_EQ(lazyEntry->siblingPosition, eagerEntry->siblingPosition) << id;
            }
        }
        // One more tidying record delete, then straight to the image: the
        // write tidies first, so the positions it stores are the eager ones.
        const int32_t last = KORVAX_AddRecord(db, -2, "x", 0, nullptr, -1, 0, nullptr);
        ASSERT_EQ(KORVAX_AddRecord(eager, -2, "x", 0, nullptr, -1, 0, nullptr), last);
        ASSERT_EQ(KORVAX_DeleteRecord(db, last, 0, 0, nullptr, 1), 1);
        ASSERT_EQ(KORVAX_DeleteRecord(eager, last, 0, 0, nullptr, 1), 1);
        settle(eager);
        TMemFile image(1 << 16);
        ASSERT_TRUE(WriteDatabaseImage(*reinterpret_cast<TDBManager*>(db), image));
        for (int32_t id = 0; id < at.entryCount; ++id) {
            const TDBCategoryData* lazyEntry = reinterpret_cast<TDBManager*>(db)->GetEntry(id);
            const TDBCategoryData* eagerEntry = reinterpret_cast<TDBManager*>(eager)->GetEntry(id);
            ASSERT_EQ(lazyEntry != nullptr, eagerEntry != nullptr) << id;
            if (lazyEntry) {
                EXPECT_EQ(lazyEntry->siblingPosition, eagerEntry->siblingPosition) << "written: " << id;
            }
        }
        TearDown();
        SetUp();
    }
}

// Every node of every view as it stands, read past the pool (a look through
// the exports would settle first): id, parent, depth, running numbers,
// sibling links in list order; then every entry's stored position.
std::vector<std::string> Nodes(KORVAX_DB db)
{
    TDBManager& m = *reinterpret_cast<TDBManager*>(db);
    std::vector<std::string> lines;
    const auto idOf = [](const TDBNode* node) { return node ? std::to_string(node->id) : std::string("-"); };
    for (int32_t view = 0; view < m.ViewCount(); ++view) {
        TDBNodeManagerItem& item = *m.View(view);
        const auto list = [&](TDBNode& node) {
            std::string line = "view " + std::to_string(view) + " node " + std::to_string(node.id) + ":";
            for (const TDBNode* child : node.children)
                line += " " + idOf(child);
            lines.push_back(line);
        };
        list(item.root);
        WalkBelow(item.root, [&](TDBNode& node) {
            lines.push_back("view " + std::to_string(view) + " id " + std::to_string(node.id) + " parent "
                            + idOf(node.parent) + " depth " + std::to_string(node.depth) + " numbers "
                            + std::to_string(node.recordNumber) + "/" + std::to_string(node.categoryNumber) + "/"
                            + std::to_string(node.overallNumber) + " links " + idOf(node.previousSibling) + " "
                            + idOf(node.nextSibling) + (node.removed ? " removed" : ""));
            if (node.isCategory)
                list(node);
            return true;
        });
    }
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (const TDBCategoryData* entry : m.AllEntries())
        positions.emplace_back(entry->id, entry->siblingPosition);
    std::sort(positions.begin(), positions.end());
    for (const auto& [id, position] : positions)
        lines.push_back("entry " + std::to_string(id) + " position " + std::to_string(position));
    return lines;
}

// The settling after tidying record deletes touches only what the deletes
// (and the records added and values set since the views were last tidy)
// touched. Both databases take the same random run of deletes, adds and
// values, in the tree and at the top level; the full one is made to forget
// that its views were tidy, so that it takes the full tidying pass. Views,
// links, numbers, stored positions, what is deleted and what the filtered
// lists give must be the same.
TEST_F(DeleteSequenceTest, TheNarrowSettlingGivesWhatTheFullPassGives)
{
    KORVAX_DB full = eager;
    const Layout& at = layout;
    FieldDesc field{};
    field.maxLength = -1;
    field.allowEmpty = 1;
    field.allowDuplicates = 1;
    field.name = "NUMMER";
    field.caption = "NUMMER";
    ASSERT_EQ(KORVAX_AddField(db, &field, -1, 1), 1);
    ASSERT_EQ(KORVAX_AddField(full, &field, -1, 1), 1);
    Ids records = Concat({at.topFirst, at.c1a, at.c1b, at.c1, at.topMiddle, at.c2, at.topLast});
    const Ids parents{-2, -2, -2, at.C1, at.C1a, at.C1b, at.C2, at.C3};
    const auto both = [&](auto&& call) {
        const int32_t mine = call(db), theirs = call(full);
        EXPECT_EQ(mine, theirs);
        return mine;
    };
    const auto list = [&](KORVAX_DB handle, const char* filter) {
        int32_t count = 0;
        int32_t* ids = nullptr;
        Ids out;
        if (KORVAX_GetCategoryChildList(handle, -2, 0, 0, 1, 0, &count, &ids, 2, filter, 0) == 1) {
            out.assign(ids, ids + count);
            KORVAX_GetCategoryDeleteChildList(ids);
        }
        return out;
    };
    // The first tidying delete finds views of unknown state: both take the
    // full pass and know their views tidy from then on.
    both([&](KORVAX_DB h) { return KORVAX_DeleteRecord(h, records.back(), 0, 0, nullptr, 1); });
    records.pop_back();
    settle(db);
    settle(full);
    std::mt19937 random(2026);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Kept lists before the run, so that the run has lists to keep.
        list(db, "\\eval{NUMMER|=|1}");
        list(full, "\\eval{NUMMER|=|1}");
        const int steps = 1 + int(random() % 12);
        for (int step = 0; step < steps && !records.empty(); ++step) {
            const unsigned what = random() % 8;
            if (what < 5) {
                // Runs of neighbours and single records anywhere.
                const size_t from = random() % records.size();
                const size_t run = what == 0 ? std::min<size_t>(1 + random() % 6, records.size() - from) : 1;
                for (size_t i = 0; i < run; ++i) {
                    const int32_t id = records[from];
                    both([&](KORVAX_DB h) { return KORVAX_DeleteRecord(h, id, 0, 0, nullptr, 1); });
                    records.erase(records.begin() + long(from));
                }
            } else if (what < 7) {
                const int32_t parent = parents[random() % parents.size()];
                records.push_back(
                    both([&](KORVAX_DB h) { return KORVAX_AddRecord(h, parent, "neu", 0, nullptr, -1, 0, nullptr); }));
            } else {
                const int32_t id = records[random() % records.size()];
                const std::string value = std::to_string(random() % 3);
                both([&](KORVAX_DB h) { return KORVAX_SetData(h, field.fieldIndex, value.c_str(), id, 0, nullptr, nullptr); });
            }
        }
        TDBManager& narrow = *reinterpret_cast<TDBManager*>(db);
        TDBManager& wide = *reinterpret_cast<TDBManager*>(full);
        // A change of its own count alone: what it knew no longer holds.
        ++*wide.OwnChangeCount();
        EXPECT_TRUE(narrow.ViewsTidyAt(narrow.ChangeCount())) << "the narrow settling is tested";
        EXPECT_FALSE(wide.ViewsTidyAt(wide.ChangeCount()));
        settle(db);
        settle(full);
        ExpectSame(Nodes(db), Nodes(full), "nodes");
        ExpectSame(Snapshot(db, layout), Snapshot(full, layout), "views");
        EXPECT_EQ(list(db, "\\eval{NUMMER|=|1}"), list(full, "\\eval{NUMMER|=|1}"));
        EXPECT_EQ(list(db, nullptr), list(full, nullptr));
        if (HasFailure())
            return;
    }
}

// A save straight after the deletes, with no look in between (as closing
// all databases does), writes the settled tree.
TEST_F(DeleteSequenceTest, AnImageWrittenRightAfterTheDeletesHoldsTheSettledTree)
{
    const Ids ids = EverySecond(Concat({layout.topFirst, layout.c1a, layout.c1, layout.topMiddle, layout.c2}));
    for (int32_t id : ids) {
        ASSERT_EQ(KORVAX_DeleteRecord(db, id, 0, 0, nullptr, 0), 1) << id;
        ASSERT_EQ(KORVAX_DeleteRecord(eager, id, 0, 0, nullptr, 0), 1) << id;
        settle(eager);
    }
    // Each database written and read back into a fresh one.
    auto readBack = [](KORVAX_DB from) {
        TMemFile image(1 << 16);
        EXPECT_TRUE(WriteDatabaseImage(*reinterpret_cast<TDBManager*>(from), image));
        KORVAX_DB copy = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        EXPECT_EQ(ReadDatabaseImage(*reinterpret_cast<TDBManager*>(copy), std::string(image.Data(), size_t(image.Length()))),
                  DecodeResult::Ok);
        return copy;
    };
    KORVAX_DB lazyCopy = readBack(db);
    KORVAX_DB eagerCopy = readBack(eager);
    const TDBManager& lazyBack = *reinterpret_cast<TDBManager*>(lazyCopy);
    const TDBManager& eagerBack = *reinterpret_cast<TDBManager*>(eagerCopy);
    for (int32_t id = 0; id < layout.entryCount; ++id) {
        const TDBCategoryData* read = lazyBack.GetEntry(id);
        const TDBCategoryData* expected = eagerBack.GetEntry(id);
        ASSERT_EQ(read != nullptr, expected != nullptr) << id;
        if (read) {
            EXPECT_EQ(read->siblingPosition, expected->siblingPosition) << id;
        }
    }
    ExpectSame(Snapshot(lazyCopy, layout), Snapshot(eagerCopy, layout), "read back");
    KORVAX_CloseDB(lazyCopy);
    KORVAX_CloseDB(eagerCopy);
}

// What a host sees when it looks at the tree from inside the notifications
// of a delete, by database.
struct Watch {
    KORVAX_DB db = nullptr;
    Ids looked;   // entries whose number and child count are read
    std::vector<std::string> seen;
};
Watch g_watch[2];

int32_t LookInside(intptr_t, NotifyEvent* event)
{
    for (Watch& watch : g_watch) {
        if (watch.db != event->database)
            continue;
        std::string line = "kind " + std::to_string(event->kind) + " id " + std::to_string(event->entryId);
        for (int32_t id : watch.looked) {
            int32_t number = -9, shown = -9;
            CategoryInfo request{};
            request.runningNumber = &number;
            request.childCount = &shown;
            KORVAX_GetCategoryInfo(event->database, id, &request);
            line += " " + std::to_string(number) + "/" + std::to_string(shown);
        }
        line += " step " + std::to_string(KORVAX_Seek(event->database, -4, -1, 1, 1, 1, nullptr, 3, 1));
        watch.seen.push_back(line);
    }
    return 1;
}

TEST_F(DeleteSequenceTest, AHostLookingDuringTheDeletesSeesWhatALookAfterEachShows)
{
    const Layout& at = layout;
    const Ids looked{-2, at.C1, at.c1.back(), at.topMiddle.back(), at.topLast.back()};
    g_watch[0] = {db, looked, {}};
    g_watch[1] = {eager, looked, {}};
    KORVAX_SetNotification(LookInside, 0);
    for (int32_t id : Concat({EverySecond(at.c1), EverySecond(at.topMiddle)})) {
        EXPECT_EQ(KORVAX_DeleteRecord(db, id, 0, 1, nullptr, 0), 1) << id;
        EXPECT_EQ(KORVAX_DeleteRecord(eager, id, 0, 1, nullptr, 0), 1) << id;
        settle(eager);
    }
    KORVAX_SetNotification(nullptr, 0);
    EXPECT_EQ(g_watch[0].seen, g_watch[1].seen);
    EXPECT_FALSE(g_watch[0].seen.empty());
    ExpectSame(Snapshot(db, layout), Snapshot(eager, layout), "after the deletes");
}

TEST_F(DeleteSequenceTest, RunningNumbersCountTheShownEntriesInTreeOrder)
{
    // After deletes without tidying, the default view numbers what is shown
    // 0, 1, 2, ... in tree order; records and categories count apart.
    const Layout& at = layout;
    for (int32_t id : Concat({EverySecond(at.c1), EverySecond(at.topMiddle), EverySecond(at.c2)}))
        ASSERT_EQ(KORVAX_DeleteRecord(db, id, 0, 0, nullptr, 0), 1) << id;

    const auto isCategory = [&](int32_t id) {
        return id == at.C1 || id == at.C1a || id == at.C1b || id == at.C2 || id == at.C3;
    };
    Ids shown;
    int32_t count = 0;
    int32_t* ids = nullptr;
    ASSERT_EQ(KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 1, &count, &ids, 3, nullptr, 0), 1);
    shown.assign(ids, ids + count);
    KORVAX_GetCategoryDeleteChildList(ids);
    int32_t overall = -1, records = -1, categories = -1;
    for (int32_t id : shown) {
        ++overall;
        isCategory(id) ? ++categories : ++records;
        int32_t number = -9;
        CategoryInfo request{};
        request.runningNumber = &number;
        ASSERT_EQ(KORVAX_GetCategoryInfo(db, id, &request), 1);
        EXPECT_EQ(number, overall) << id;
    }
    EXPECT_EQ(categories, 4) << "C1, C1a, C1b, C2 and C3, counted from 0";
    EXPECT_EQ(records, overall - 5);
}

} // namespace
} // namespace korvax::test
