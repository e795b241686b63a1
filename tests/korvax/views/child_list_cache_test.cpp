// Filtered child lists that keep their walk and answer a first key test
// from the values' numbers select, before and after every kind of change,
// what evaluating the filter on every entry selects; searches for a value
// that keep the values by text find what the walk finds.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "korvax/views/tree_test_support.h"
#include "platform/temp_files.h"

namespace korvax::test {
namespace {

class ChildListCacheTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        buildTree();
        nummer = addField("NUMMER");
        betrag = addField("BETRAG", KORVAX_FIELD_NUMBER);
        // Values that read as 7 in other spellings, as 0 (empty, no
        // number, minus zero), and others.
        const struct {
            int32_t id;
            const char* nummer;
            const char* betrag;
        } values[] = {
            {a1, "7", "5"}, {b1, "007", "100"}, {a2, " 7.0", ""}, {r1, "", "5"},
        };
        for (const auto& v : values) {
            set(nummer, v.id, v.nummer);
            set(betrag, v.id, v.betrag);
        }
        for (const char* text : {"abc", "-0", "8", "7e0"})
            set(nummer, addRecord(A), text);
    }

    void set(int32_t field, int32_t id, const char* value)
    {
        ASSERT_EQ(KORVAX_SetData(db, field, value, id, 0, nullptr, nullptr), 1) << id;
    }

    // The list of a filter and of the same filter behind a first test that
    // is no key test, so that every entry is evaluated.
    void expectSameAsEveryEntry(const std::string& filter, const char* what)
    {
        ListArgs args;
        args.recursive = true;
        const std::string everyEntry = "1 = 1 and (" + filter + ")";
        args.filter = everyEntry.c_str();
        const Ids expected = children(-2, args);
        args.filter = filter.c_str();
        EXPECT_EQ(children(-2, args), expected) << what << ": " << filter;
        EXPECT_EQ(children(-2, args), expected) << what << " (again): " << filter;
    }

    // The walk itself, past every kept list: what an unfiltered list is.
    Ids walked(int32_t parent, const ListArgs& args)
    {
        TDBManager& manager = *reinterpret_cast<TDBManager*>(db);
        TDBNode* node = manager.FindNode(manager.GetEntry(manager.ResolveId(parent)), args.view);
        if (!node)
            return {-1};
        const int32_t kind = args.kind == KORVAX_KIND_VIEW ? manager.View(args.view)->kind : args.kind;
        Ids ids;
        manager.CollectChildIds(*node, ids, kind, args.recursive, args.onlyExpanded, nullptr, args.includeSelf);
        if (args.reverse)
            std::reverse(ids.begin(), ids.end());
        return ids;
    }

    int32_t nummer = 0, betrag = 0;
};

TEST_F(ChildListCacheTest, KeyTestsSelectWhatEveryEntrySelects)
{
    ListArgs args;
    args.recursive = true;
    const auto list = [&](const char* filter) {
        args.filter = filter;
        return children(-2, args);
    };
    EXPECT_EQ(list("\\eval{NUMMER|=|7}"), (Ids{a1, b1, a2, 10}));
    EXPECT_EQ(list("\\eval{NUMMER|=|0}"), (Ids{A, B, 7, 8, r1, E}));
    EXPECT_EQ(list("\\eval{NUMMER|=|7} or \\eval{BETRAG|=|5}"), (Ids{a1, b1, a2, 10, r1}));
    EXPECT_EQ(list("(\\eval{NUMMER|=|7} or \\eval{BETRAG|=|5}) and \\eval{BETRAG|<|100}"), (Ids{a1, a2, 10, r1}));
    for (const char* filter :
         {"\\eval{NUMMER|=|7}", "\\eval{NUMMER|=|0}", "\\eval{NUMMER|=|8} or \\eval{BETRAG|=|5}",
          "\\eval{BETRAG|=|5} and \\eval{NUMMER|=|7}", "\\eval{BETRAG|=|0} and \\eval{NUMMER|<>|7}",
          "7 = nummer and \\eval{BETRAG|>=|0}", "\\eval{NUMMER|=|-7}", "\\eval{NUMMER|=|7|0} or betrag"})
        expectSameAsEveryEntry(filter, "as built");
    args.kind = 2;
    args.filter = "\\eval{NUMMER|=|7}";
    EXPECT_EQ(children(-2, args), (Ids{a1, b1, a2, 10})) << "another walk";
    args.recursive = false;
    EXPECT_EQ(children(A, args), (Ids{a1, a2, 10}));
    args.reverse = true;
    EXPECT_EQ(children(A, args), (Ids{10, a2, a1}));
}

TEST_F(ChildListCacheTest, EveryChangeIsSeenByTheNextList)
{
    const std::string filter = "\\eval{NUMMER|=|7} or \\eval{BETRAG|=|5}";
    expectSameAsEveryEntry(filter, "as built");
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    int32_t added = -1, temporary = -1;
    const Step steps[] = {
        {"a value set", [&] { set(nummer, 8, "7"); }},
        {"a value cleared", [&] { set(nummer, a1, ""); }},
        {"another field", [&] { set(betrag, b1, "5"); }},
        {"a record added with a value", [&] { added = addRecord(B); set(nummer, added, "7"); }},
        {"a temporary record", [&] { temporary = KORVAX_AddRecord(db, -2, nullptr, 1, nullptr, -1, 0, nullptr); }},
        {"the temporary record gets a value", [&] { set(betrag, temporary, "5"); }},
        {"a record moved", [&] { ASSERT_EQ(KORVAX_MoveChild(db, a2, -2, 3), 1); }},
        {"a record deleted", [&] { ASSERT_EQ(KORVAX_DeleteRecord(db, added, 0, 0, nullptr, 1), 1); }},
        {"a category deleted with its records", [&] { ASSERT_EQ(KORVAX_DeleteRecord(db, B, 6, 0, nullptr, 1), 1); }},
    };
    for (const Step& step : steps) {
        step.change();
        expectSameAsEveryEntry(filter, step.what);
        expectSameAsEveryEntry("\\eval{NUMMER|=|7}", step.what);
    }
}

TEST_F(ChildListCacheTest, AValueThatIsNoNumberFailsTheListAsBefore)
{
    ListArgs args;
    args.recursive = true;
    args.filter = "\\eval{NUMMER|=|7}";
    EXPECT_EQ(children(-2, args).size(), 4u);
    set(nummer, r1, "1e99999");
    EXPECT_EQ(children(-2, args), Ids{-113}) << "error 13, no partial list";
    args.filter = "\\eval{BETRAG|=|100} and \\eval{NUMMER|=|7}";
    EXPECT_EQ(children(-2, args), (Ids{b1})) << "the first test stops before the value is read";
    set(nummer, r1, "7");
    args.filter = "\\eval{NUMMER|=|7}";
    EXPECT_EQ(children(-2, args), (Ids{a1, b1, a2, 10, r1}));
}

// A search repeated without a change is answered from the values kept by
// text; every change in between is seen by the next search.
TEST_F(ChildListCacheTest, RepeatedSearchesSeeEveryChange)
{
    const int32_t kennung = addField("KENNUNG");
    for (int32_t id : {A, a1, b1, r1})
        set(kennung, id, "4711");
    // Each search three times: the plain walk first, then the kept values.
    const auto find = [&](const char* text, int32_t categories, int32_t skip) {
        int32_t results[3];
        for (int32_t& found : results)
            if (KORVAX_HasDataMember(db, kennung, text, 0, categories, &found, skip) != 1)
                found = -1;
        EXPECT_EQ(results[0], results[1]) << text;
        EXPECT_EQ(results[0], results[2]) << text;
        return results[0];
    };
    EXPECT_EQ(find("4711", 0, -1), a1);
    EXPECT_EQ(find("4711", 1, -1), A);
    EXPECT_EQ(find("4711", 0, a1), b1);
    EXPECT_EQ(find("4712", 1, -1), -1);
    set(kennung, a1, "4712");
    EXPECT_EQ(find("4711", 0, -1), b1) << "a value changed";
    EXPECT_EQ(find("4712", 0, -1), a1);
    ASSERT_EQ(KORVAX_MoveChild(db, r1, a1, 3), 1);
    EXPECT_EQ(find("4711", 0, -1), r1) << "a record moved in front";
    ASSERT_EQ(KORVAX_DeleteRecord(db, r1, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(find("4711", 0, -1), b1) << "a record deleted";
    const int32_t temporary = KORVAX_AddRecord(db, -2, nullptr, 1, nullptr, -1, 0, nullptr);
    EXPECT_EQ(find("4713", 0, -1), -1);
    set(kennung, temporary, "4713");
    EXPECT_EQ(find("4713", 0, -1), temporary) << "a temporary record that got its value";
}

// The values kept by text of one field hold while other fields of kept
// entries change; a change of the field itself, and an entry that stops
// being temporary, are seen by the next search.
TEST_F(ChildListCacheTest, SearchesKeepTheirValuesWhileOtherFieldsChange)
{
    const int32_t kennung = addField("KENNUNG");
    const Ids all = tree();
    for (size_t i = 0; i < all.size(); ++i)
        set(kennung, all[i], ("K" + std::to_string(i % 3)).c_str());
    const auto find = [&](const char* text) {
        int32_t results[3];
        for (int32_t& found : results)
            if (KORVAX_HasDataMember(db, kennung, text, 0, 1, &found, -1) != 1)
                found = -1;
        EXPECT_EQ(results[0], results[1]) << text;
        EXPECT_EQ(results[0], results[2]) << text;
        return results[0];
    };
    EXPECT_EQ(find("K1"), all[1]);
    set(nummer, all[1], "99");
    EXPECT_EQ(find("K1"), all[1]) << "another field changed";
    set(kennung, all[1], "K0");
    EXPECT_EQ(find("K1"), all[4]) << "the field itself changed";
    set(betrag, all[4], "1");
    set(kennung, all[0], "K1");
    EXPECT_EQ(find("K1"), all[0]) << "the field changed after another";
    // A temporary entry is never found; once another field gives it a
    // value it is kept, and its empty value can be found.
    const int32_t temporary = KORVAX_AddRecord(db, -2, nullptr, 1, nullptr, -1, 0, nullptr);
    EXPECT_EQ(find(""), -1);
    set(nummer, temporary, "5");
    EXPECT_EQ(find(""), temporary) << "a temporary record that got another value";
}

// Reading the entries of a filtered list in list order takes their values
// from the list; any other order, and every change between two reads, reads
// what the entries hold.
TEST_F(ChildListCacheTest, ReadingAListInOrderSeesEveryChange)
{
    ListArgs args;
    args.recursive = true;
    args.filter = "\\eval{NUMMER|=|7} or \\eval{BETRAG|=|5}";
    const Ids listed = children(-2, args);
    ASSERT_GE(listed.size(), 4u);
    auto read = [&](int32_t field, int32_t id) {
        const char* value = KORVAX_GetData(db, field, id, 1, 0);
        return std::string(value ? value : "?");
    };
    std::vector<std::string> first;
    for (int32_t id : listed)
        first.push_back(read(nummer, id) + "/" + read(betrag, id));
    EXPECT_EQ(first[0], "7/5.00");
    EXPECT_EQ(first[1], "007/100.00");
    // The same in reverse and skipping entries.
    for (size_t i = listed.size(); i-- > 0;)
        EXPECT_EQ(read(nummer, listed[i]) + "/" + read(betrag, listed[i]), first[i]) << i;
    for (size_t i = 0; i < listed.size(); i += 2)
        EXPECT_EQ(read(nummer, listed[i]) + "/" + read(betrag, listed[i]), first[i]) << i;
    // A change between reading one entry and the next.
    children(-2, args);
    EXPECT_EQ(read(nummer, listed[0]), "7");
    set(betrag, listed[1], "6");
    EXPECT_EQ(read(betrag, listed[1]), "6.00");
    children(-2, args);
    EXPECT_EQ(read(nummer, listed[0]), "7");
    set(nummer, listed[0], "71");
    EXPECT_EQ(read(nummer, listed[0]), "71") << "the entry read last";
    args.reverse = true;
    const Ids reversed = children(-2, args);
    ASSERT_EQ(reversed.front(), listed.back());
    EXPECT_EQ(read(nummer, reversed[0]), first.back().substr(0, first.back().find('/')));
    ASSERT_EQ(KORVAX_DeleteRecord(db, reversed[1], 0, 0, nullptr, 1), 1);
    EXPECT_EQ(KORVAX_GetData(db, nummer, reversed[1], 1, 0), nullptr) << "a deleted entry";
}

// The count a host keeps its own derived data by: it moves with every
// change, and reading or listing moves it not.
TEST_F(ChildListCacheTest, TheDataChangeCountMovesWithEveryChangeAndOnlyThen)
{
    ListArgs args;
    args.recursive = true;
    args.filter = "\\eval{NUMMER|=|7}";
    int64_t before = KORVAX_GetDataChangeCount();
    children(-2, args);
    children(-2, args);
    EXPECT_NE(KORVAX_GetData(db, nummer, a1, 0, 0), nullptr);
    int32_t found = -1;
    KORVAX_HasDataMember(db, nummer, "7", 0, 0, &found, -1);
    EXPECT_EQ(KORVAX_GetDataChangeCount(), before) << "reading";
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    int32_t added = -1;
    const Step steps[] = {
        {"a value set", [&] { set(nummer, a1, "8"); }},
        {"a record added", [&] { added = addRecord(B); }},
        {"a record moved", [&] { ASSERT_EQ(KORVAX_MoveChild(db, a2, -2, 3), 1); }},
        {"a record deleted", [&] { ASSERT_EQ(KORVAX_DeleteRecord(db, added, 0, 0, nullptr, 1), 1); }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_NE(KORVAX_GetDataChangeCount(), before) << step.what;
        before = KORVAX_GetDataChangeCount();
    }
}

// Each database keeps what it derived while only other databases change;
// a change of its own, also one made by another database's export, drops
// it, and so does a change not known to belong to one database.
TEST_F(ChildListCacheTest, ADatabaseKeepsItsCountWhileOthersChange)
{
    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(other, nullptr);
    FieldDesc d = desc("TEXT");
    ASSERT_EQ(KORVAX_AddField(other, &d, -1, 1), 1);
    const int32_t otherRecord = KORVAX_AddRecord(other, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    ASSERT_EQ(KORVAX_SetData(other, 0, "x", otherRecord, 0, nullptr, nullptr), 1);
    const auto count = [](KORVAX_DB handle) { return reinterpret_cast<TDBManager*>(handle)->ChangeCount(); };
    int32_t found = -1;
    // Searched twice, the values are kept by text.
    KORVAX_HasDataMember(db, nummer, "8", 0, 0, &found, -1);
    KORVAX_HasDataMember(db, nummer, "8", 0, 0, &found, -1);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool ownChange;
    };
    int32_t added = -1;
    const Step steps[] = {
        {"a value set in the other", [&] { KORVAX_SetData(other, 0, "y", otherRecord, 0, nullptr, nullptr); }, false},
        {"a record added to the other", [&] { added = KORVAX_AddRecord(other, -2, nullptr, 0, nullptr, -1, 0, nullptr); },
         false},
        {"a record deleted in the other", [&] { KORVAX_DeleteRecord(other, added, 0, 0, nullptr, 1); }, false},
        {"the other looked at after the delete", [&] { KORVAX_GetItemCount(other); }, false},
        {"a sort setting of the other", [&] { ASSERT_EQ(KORVAX_SetListSortTopInfo(other, "Liste#1", 0, 1, 0), 1); },
         false},
        {"a sort setting here", [&] { ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Liste#1", nummer, 0, 0), 1); }, true},
        {"a value set here", [&] { set(nummer, a1, "9"); }, true},
        {"a record added here", [&] { added = addRecord(B); }, true},
        {"a record deleted here", [&] { KORVAX_DeleteRecord(db, added, 0, 0, nullptr, 1); }, true},
        {"a database opened", [&] { KORVAX_CloseDB(KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0)); }, true},
        {"a record moved here", [&] { ASSERT_EQ(KORVAX_MoveChild(db, a2, -2, 3), 1); }, true},
    };
    for (const Step& step : steps) {
        const uint64_t before = count(db);
        step.change();
        EXPECT_EQ(count(db) != before, step.ownChange) << step.what;
        // What the search finds is what is stored, kept or not.
        found = -1;
        const int32_t has = KORVAX_HasDataMember(db, nummer, "9", 0, 0, &found, -1);
        EXPECT_EQ(has > 0 ? found : -1, KORVAX_GetData(db, nummer, a1, 1, 0) == std::string("9") ? a1 : -1)
            << step.what;
    }
    // A change another database's export makes here counts here too.
    const uint64_t before = count(db);
    reinterpret_cast<TDBManager*>(db)->MarkModified();
    EXPECT_NE(count(db), before);
    KORVAX_CloseDB(other);
}


// The kept walk and value numbers follow what is reported to them (values
// set, records added at the end or elsewhere, temporary records, deletes
// with and without tidying, reloads and reopening): after every step of a
// long mixed run each list is what reading every entry's stored value
// gives, in the same order.
TEST_F(ChildListCacheTest, KeptListsFollowAMixedRunOfChanges)
{
    const int32_t stapel = addField("STAPEL", KORVAX_FIELD_YESNO);
    const std::string folder = zlv::makeTempFolder("korvax-lists-");
    ASSERT_FALSE(folder.empty());
    const struct Removal {
        const std::string& folder;
        ~Removal() { zlv::removeTree(folder); }
    } removal{folder};
    const std::string file = folder + "lists.dbd";
    std::mt19937 random(51);
    const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    const auto records = [&] {
        ListArgs args;
        args.recursive = true;
        args.kind = 2;
        return children(-2, args);
    };
    // The oracle: the unfiltered walk, each entry's stored value read back.
    const auto expected = [&](const ListArgs& args, int flag, bool amountAbove50) {
        ListArgs plain = args;
        plain.filter = nullptr;
        Ids ids;
        for (int32_t id : children(args.recursive ? -2 : A, plain)) {
            const std::string text = raw(stapel, id), amount = raw(betrag, id);
            if ((text.empty() ? 0 : std::atoi(text.c_str())) == flag
                && (!amountAbove50 || (!amount.empty() && std::atof(amount.c_str()) > 50)))
                ids.push_back(id);
        }
        return ids;
    };
    // The walk of the bookings' lists, and now and then other walks (one
    // walk is kept at a time, so those make the next list walk anew).
    const auto check = [&](const std::string& step, bool otherWalks) {
        for (bool recursive : {true, false})
            for (int32_t kind : {2, 3}) {
                if (!(recursive && kind == 2) && !otherWalks)
                    continue;
                {
                    // The unfiltered list keeps its walk as well.
                    ListArgs plain;
                    plain.recursive = recursive;
                    plain.kind = kind;
                    const int32_t parent = recursive ? -2 : A;
                    ASSERT_EQ(children(parent, plain), walked(parent, plain)) << step << ": no filter";
                    ASSERT_EQ(children(parent, plain), walked(parent, plain)) << step << " (again): no filter";
                }
                for (int flag : {0, 1})
                    for (bool amount : {false, true}) {
                        ListArgs args;
                        args.recursive = recursive;
                        args.kind = kind;
                        const std::string filter = "\\eval{STAPEL|=|" + std::to_string(flag) + "}"
                                                   + (amount ? " and \\eval{BETRAG|>|50}" : "");
                        args.filter = filter.c_str();
                        const Ids want = expected(args, flag, amount);
                        const int32_t parent = recursive ? -2 : A;
                        ASSERT_EQ(children(parent, args), want) << step << ": " << filter;
                        ASSERT_EQ(children(parent, args), want) << step << " (again): " << filter;
                    }
            }
        // The bookings' walk is the one kept into the next step.
        ListArgs args;
        args.recursive = true;
        args.kind = 2;
        args.filter = "\\eval{STAPEL|=|1}";
        ASSERT_EQ(children(-2, args), expected(args, 1, false)) << step;
    };
    for (int i = 0; i < 40; ++i) {
        const int32_t id = addRecord(i % 4 == 0 ? A : -2);
        set(stapel, id, i % 3 == 0 ? "1" : "0");
        set(betrag, id, std::to_string(i * 7 % 100).c_str());
    }
    ASSERT_EQ(KORVAX_Save(db, file.c_str()), 1);
    check("as built", true);
    int32_t temporary = -1;
    for (int step = 0; step < 300; ++step) {
        const Ids live = records();
        ASSERT_FALSE(live.empty());
        const int32_t someone = live[pick(live.size())];
        std::string what;
        switch (pick(12)) {
        case 0: case 1: case 2:
            what = "batch flag set";
            set(stapel, someone, pick(5) == 0 ? "" : pick(2) ? "1" : "0");
            break;
        case 3:
            what = "amount set";
            set(betrag, someone, std::to_string(pick(100)).c_str());
            break;
        case 4: case 5: {
            what = "record added at the end";
            const int32_t id = addRecord(-2);
            set(betrag, id, std::to_string(pick(100)).c_str());
            set(stapel, id, "1");
            break;
        }
        case 6:
            what = "record added in a category";
            set(stapel, addRecord(pick(2) ? A : B), "1");
            break;
        case 7:
            if (temporary < 0) {
                what = "temporary record";
                temporary = KORVAX_AddRecord(db, -2, nullptr, 1, nullptr, -1, 0, nullptr);
            } else {
                what = "temporary record gets its first value";
                set(stapel, temporary, "1");
                temporary = -1;
            }
            break;
        case 8: case 9:
            what = "record deleted, tidying later";
            ASSERT_EQ(KORVAX_DeleteRecord(db, someone, 6, 0, nullptr, 1), 1);
            break;
        case 10:
            what = "record deleted";
            ASSERT_EQ(KORVAX_DeleteRecord(db, someone, 6, 0, nullptr, 0), 1);
            break;
        default:
            temporary = -1;
            if (pick(2)) {
                what = "changes undone by reading the file again";
                ASSERT_EQ(KORVAX_Load(db, file.c_str(), 0), 1);
            } else {
                what = "saved and opened again";
                ASSERT_EQ(KORVAX_Save(db, file.c_str()), 1);
                ASSERT_EQ(KORVAX_CloseDB(db), 1);
                db = KORVAX_OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
                ASSERT_NE(db, nullptr);
            }
            break;
        }
        // Changes also pile up between lists.
        if (pick(3))
            check("step " + std::to_string(step) + ", " + what, step % 40 == 39);
        if (HasFatalFailure())
            return;
    }
    check("at the end", true);
}

} // namespace
} // namespace korvax::test
