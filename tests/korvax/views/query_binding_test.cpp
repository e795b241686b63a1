// The query language bound to a real database must answer what the test
// double of the query tests answers: named filters and calculation settings
// are found through the database's own lists. Also the filter forms hosts
// build: long flat and/or chains, raw links, the entry-name field, and the
// two text orders of sort settings.

#include <string>
#include <vector>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/query/database_binding.h"
#include "korvax/query/memory_database.h"
#include "korvax/query/query_cache.h"
#include "korvax/settings/config_container.h"
#include "korvax/views/filter_conditions.h"
#include "korvax/views/sorting.h"

namespace korvax::test {
namespace {

using query::QX_QueryCache;

std::string RunScript(query::QX_Database& database, const std::string& script, int32_t entry)
{
    QX_QueryCache runtime(database, "", true);
    if (const char* error = runtime.Parse(script))
        return std::string("parse: ") + error;
    runtime.setCurrentEntry(entry);
    std::string result;
    const char* error = runtime.EvaluateString(result);
    return error ? error : result;
}

class QueryBindingTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        name = addField("NAME");
        betrag = addField("BETRAG", KORVAX_FIELD_NUMBER);
        for (const char* person : {"Meier", "Schulz", "Obermeier"}) {
            const int32_t id = addRecord(-2, person);
            ids.push_back(id);
            EXPECT_EQ(KORVAX_SetData(db, name, person, id, 0, nullptr, nullptr), 1);
            EXPECT_EQ(KORVAX_SetData(db, betrag, "5", id, 0, nullptr, nullptr), 1);
        }
        FilterPartDesc meier{};
        meier.fieldName = "NAME";
        meier.op = 2;
        meier.value = "meier";
        EXPECT_EQ(KORVAX_SetFilter(db, "Meier", &meier), 1);
        FilterListOf(manager()).filters.push_back(std::make_unique<TDBFilterPartsItem>());
        FilterListOf(manager()).filters.back()->name = "Alle";
        TCalcContainer& calc = manager().blocks.settings.Calc;
        calc.OwnerFilter = 0;
        EXPECT_GE(calc.Add("Verdoppeln"), 0);
        calc.Entries.back().Script = "BETRAG := BETRAG * 2;";

        // The double holds what the database holds.
        twin.addField("NAME", query::kFieldText);
        twin.addField("BETRAG", query::kFieldNumber);
        for (const char* person : {"Meier", "Schulz", "Obermeier"})
            twin.addEntry(person, {{0, person}, {1, "5"}});
        twin.filters["Meier"] = KORVAX_GetFilter(db, "Meier");
        twin.filters["Alle"] = "";
        twin.scripts["Verdoppeln"] = "BETRAG := BETRAG * 2;";
    }
    TDBManager& manager() { return *FindDatabase(db); }

    int32_t name = -1;
    int32_t betrag = -1;
    std::vector<int32_t> ids;
    query::testing::MemoryDatabase twin;
};

TEST_F(QueryBindingTest, NamedFiltersAndCalculationSettingsAsTheDoubleFindsThem)
{
    const char* const scripts[] = {
        "DBInitResult(\"Meier\");",
        "DBInitResult(\"MEIER\") & DBSelectRecord(1) & NAME;",
        "DBInitResult(\"Alle\");",
        "DBInitResult(\"Fehlt\");",
        "DBInclude(\"meier\", 0);",
        "DBInclude(\"Alle\", 0);",
        "DBInclude(\"Fehlt\", 0);",
        "DBInclude(\"Verdoppeln\", 1);",
        "DBInclude(\"VERDOPPELN\", 1);",
        "DBInclude(\"Fehlt\", 1);",
        "DBInclude(\"Verdoppeln\", 2);",
    };
    query::TDBManagerQueryDatabase engine(manager());
    for (const char* script : scripts) {
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(std::string(script) + " entry " + std::to_string(i));
            EXPECT_EQ(RunScript(engine, script, ids[i]), RunScript(twin, script, static_cast<int32_t>(i + 1)));
        }
    }
    // The answers themselves, so that both agreeing on "not found" fails.
    EXPECT_EQ(RunScript(engine, "DBInitResult(\"Meier\");", ids[0]), "2");
    EXPECT_EQ(RunScript(engine, "DBInclude(\"Meier\", 0);", ids[1]), "0");
    EXPECT_EQ(RunScript(engine, "DBInclude(\"Meier\", 0);", ids[2]), "1");
    EXPECT_EQ(RunScript(engine, "DBInclude(\"verdoppeln\", 1);", ids[0]), "BETRAG := BETRAG * 2;");

    // A calculation setting is found only while the owner filter shows it.
    manager().blocks.settings.Calc.Entries.back().Owner = 7;
    EXPECT_EQ(RunScript(engine, "DBInclude(\"Verdoppeln\", 1);", ids[0]), "0");
    manager().blocks.settings.Calc.OwnerFilter = 7;
    EXPECT_EQ(RunScript(engine, "DBInclude(\"Verdoppeln\", 1);", ids[0]), "BETRAG := BETRAG * 2;");
}

TEST_F(QueryBindingTest, FlatChainsOfTenThousandTermsWork)
{
    // Hosts join lists of ids or account numbers: only real nesting counts
    // towards the depth limit.
    for (const char* joiner : {" or ", " and "}) {
        std::string filter;
        for (int i = 0; i < 10000; ++i) {
            if (i)
                filter += joiner;
            filter += std::string(joiner[1] == 'o' ? "\\eval{NAME|=|\"" : "\\eval{NAME|<>|\"") + "X" +
                      std::to_string(i) + "\"|0}";
        }
        filter += joiner;
        filter += "\\eval{NAME|=|\"Schulz\"|0}";
        std::vector<int32_t> selected;
        const char* error = nullptr;
        ASSERT_TRUE(query::QX_SelectByFilter(manager(), filter, ids, selected, &error)) << joiner << error;
        EXPECT_EQ(selected, std::vector<int32_t>{ids[1]}) << joiner;
    }
    // Real nesting still has its limit.
    std::string nested = "\\eval{NAME|=|\"Schulz\"|0}";
    for (int i = 0; i < 2100; ++i) nested = "not " + nested;
    std::vector<int32_t> selected;
    EXPECT_FALSE(query::QX_SelectByFilter(manager(), nested, ids, selected));
}

TEST_F(QueryBindingTest, FlatChainsThroughTheExpressionTree)
{
    // A script is never compiled into a filter program: the tree's own
    // chain walk answers.
    query::TDBManagerQueryDatabase engine(manager());
    std::string either = "BETRAG = 1";
    for (int i = 0; i < 10000; ++i) either += " or BETRAG = " + std::to_string(100 + i);
    EXPECT_EQ(RunScript(engine, either + " or NAME = \"Schulz\";", ids[1]), "1");
    EXPECT_EQ(RunScript(engine, either + " or NAME = \"Schulz\";", ids[0]), "0");
    std::string both = "BETRAG = 5";
    for (int i = 0; i < 10000; ++i) both += " and BETRAG <> " + std::to_string(100 + i);
    EXPECT_EQ(RunScript(engine, both + ";", ids[0]), "1");
    EXPECT_EQ(RunScript(engine, both + " and NAME = \"Schulz\";", ids[0]), "0");
}

TEST_F(QueryBindingTest, EntryNameFieldReadsTheTextBeforeTheName)
{
    // A category whose name and fallback name differ: the filter's entry
    // name is the fallback name first.
    const int32_t category = KORVAX_AddCategory(db, -2, "Alt");
    ASSERT_GE(category, 0);
    ASSERT_TRUE(manager().SetEntryName(category, "Neu", false));
    std::vector<int32_t> candidates = {category, ids[0]};
    std::vector<int32_t> selected;
    ASSERT_TRUE(query::QX_SelectByFilter(manager(), "\\eval{|=|\"Alt\"|0}", candidates, selected));
    EXPECT_EQ(selected, std::vector<int32_t>{category});
    ASSERT_TRUE(query::QX_SelectByFilter(manager(), "\\eval{|=|\"Neu\"|0}", candidates, selected));
    EXPECT_TRUE(selected.empty());
    // A record's title.
    ASSERT_TRUE(query::QX_SelectByFilter(manager(), "\\eval{|=|\"Meier\"|0}", candidates, selected));
    EXPECT_EQ(selected, std::vector<int32_t>{ids[0]});
}

TEST_F(QueryBindingTest, EmptyRawLinkIsNoAccountNumber)
{
    // A second table whose entries the link field points at.
    const std::string file = "/daten/konten.dbd";
    auto target = std::make_unique<TDBManager>(1);
    target->SetFileName(file);
    KORVAX_DB accounts = reinterpret_cast<KORVAX_DB>(TDBPoolManager::Instance().Add(file, std::move(target)));
    FieldDesc accountName = desc("KONTONAME");
    ASSERT_EQ(KORVAX_AddField(accounts, &accountName, -1, 1), 1);
    // Entry 0 of the target exists, so account number 0 is real.
    ASSERT_EQ(KORVAX_AddRecord(accounts, -2, "", 0, nullptr, -1, 0, nullptr), 0);
    const int32_t account = KORVAX_AddRecord(accounts, -2, "", 0, nullptr, -1, 0, nullptr);
    ASSERT_GT(account, 0);
    KORVAX_SetData(accounts, 0, "Kasse", account, 0, nullptr, nullptr);
    FieldDesc link = desc("KONTO", KORVAX_FIELD_LINK);
    link.linkDatabaseFile = file.c_str();
    link.linkDisplayField = "KONTONAME";
    ASSERT_EQ(KORVAX_AddField(db, &link, -1, 1), 1);
    const std::string linked = std::to_string(account);
    ASSERT_EQ(KORVAX_SetData(db, link.fieldIndex, linked.c_str(), ids[0], 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_SetData(db, link.fieldIndex, "0", ids[1], 0, nullptr, nullptr), 1);
    // ids[2] has no link.

    struct Case { std::string filter; std::vector<int32_t> expected; };
    const Case cases[] = {
        {"\\eval{KONTO|=|0|1}", {ids[1]}},
        {"\\eval{KONTO|<>|0|1}", {ids[0], ids[2]}},
        {"\\eval{KONTO|>|0|1}", {ids[0]}},
        {"\\eval{KONTO|<|1|1}", {ids[1]}},
        {"\\eval{KONTO|=|" + linked + "|1}", {ids[0]}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> selected;
        ASSERT_TRUE(query::QX_SelectByFilter(manager(), c.filter, ids, selected)) << c.filter;
        EXPECT_EQ(selected, c.expected) << c.filter;
    }
}

// What the expression tree gives entry by entry: the answer every faster
// way of selecting must give.
std::vector<int32_t> TreeSelection(TDBManager& manager, const std::string& filter, const std::vector<int32_t>& ids)
{
    query::TDBManagerQueryDatabase binding(manager);
    QX_QueryCache tree(binding, filter, false);
    EXPECT_EQ(tree.firstError(), nullptr) << filter;
    std::vector<int32_t> selected;
    for (int32_t id : ids) {
        tree.setCurrentEntry(id);
        bool truth = false;
        if (!tree.EvaluateBool(truth) && truth)
            selected.push_back(id);
    }
    return selected;
}

std::vector<int32_t> ChildListByFilter(KORVAX_DB db, const std::string& filter)
{
    int32_t count = 0;
    int32_t* ids = nullptr;
    EXPECT_EQ(KORVAX_GetCategoryChildList(db, -2, 0, 0, 1, 0, &count, &ids, 2, filter.c_str(), 0), 1) << filter;
    std::vector<int32_t> listed(ids, ids + count);
    KORVAX_GetCategoryDeleteChildList(ids);
    return listed;
}

// Date ranges at month and year ends, empty and missing dates, prefixes with
// and without case (umlauts folded as letters), the empty prefix; run again
// after values, records and the candidates change, so that nothing a run
// derives outlives the data it came from.
TEST_F(QueryBindingTest, DateAndPrefixFiltersFollowEveryChangeBetweenRuns)
{
    const int32_t datum = addField("DATUM", KORVAX_FIELD_DATE);
    struct Row { const char* name; const char* date; };
    const Row rows[] = {
        {"Meier", "28.2.2008"}, {"Mei", "29.2.2008"}, {"meier", "1.3.2008"},       {"M\xFCller", "31.12.2007"},
        {"m\xFCller", "1.1.2008"}, {"M\xDCLLER", "31.1.2008"}, {"", "1.2.2008"}, {"Meiners", ""},
        {"Ob", "30.6.2008"},    {"MEI", "1.7.2008"},
    };
    // The fixture's three records have no date at all.
    std::vector<int32_t> all = ids;
    for (const Row& row : rows) {
        const int32_t id = addRecord(-2, row.name);
        ASSERT_EQ(KORVAX_SetData(db, name, row.name, id, 0, nullptr, nullptr), 1);
        ASSERT_EQ(KORVAX_SetData(db, datum, row.date, id, 0, nullptr, nullptr), 1) << row.date;
        all.push_back(id);
    }
    const auto at = [&](std::initializer_list<size_t> rowsAt) {
        std::vector<int32_t> out;
        for (size_t i : rowsAt)
            out.push_back(all[3 + i]);
        return out;
    };
    struct Case { const char* filter; std::vector<int32_t> expected; bool known; };
    const Case cases[] = {
        {"\\eval{DATUM|>=|1.3.2008} and \\eval{DATUM|<=|30.6.2008}", at({2, 8}), true},
        {"\\eval{DATUM|>=|1.1.2008} and \\eval{DATUM|<|1.3.2008}", at({0, 1, 4, 5, 6}), true},
        {"\\eval{DATUM|=|29.2.2008}", at({1}), true},
        {"\\eval{DATUM|>|31.12.2007} and \\eval{DATUM|<=|1.1.2008}", at({4}), true},
        {"\\eval{DATUM|<|1.1.2008}", {}, false},
        {"\\eval{DATUM|=|\"\"}", {}, false},
        {"\\eval{DATUM|<>|1.3.2008} and \\eval{DATUM|>|0}", {}, false},
        {"\\eval{NAME|=|\"Mei\"|8}", {ids[0], all[3], all[4], all[10]}, true},
        {"\\eval{NAME|=|\"mei\"|12}", {ids[0], all[3], all[4], all[5], all[10], all[12]}, true},
        {"\\eval{NAME|=|\"m\xFC\"|12}", at({3, 4, 5}), true},
        {"\\eval{NAME|=|\"M\xFC\"|8}", at({3}), true},
        {"\\eval{NAME|=|\"\"|8}", {}, false},
        {"\\eval{NAME|=|\"\"|12}", {}, false},
        {"\\eval{NAME|=|\"mei\"|12} and \\eval{DATUM|>=|1.3.2008}", at({2, 9}), true},
        {"\\eval{NAME|=|\"Ob\"} or \\eval{DATUM|=|1.7.2008}", at({8, 9}), true},
    };
    const auto check = [&](const char* stage, const std::vector<int32_t>& candidates, bool againstKnown) {
        const std::vector<int32_t> walked = query::TDBManagerQueryDatabase(manager()).collectEntries();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stage) + ": " + c.filter);
            const std::vector<int32_t> expected = TreeSelection(manager(), c.filter, candidates);
            if (againstKnown && c.known) {
                EXPECT_EQ(expected, c.expected);
            }
            // Three times: later runs may use what earlier ones kept.
            for (int run = 0; run < 3; ++run) {
                std::vector<int32_t> selected;
                ASSERT_TRUE(query::QX_SelectByFilter(manager(), c.filter, candidates, selected));
                EXPECT_EQ(selected, expected);
                EXPECT_EQ(ChildListByFilter(db, c.filter), TreeSelection(manager(), c.filter, walked));
            }
        }
    };
    check("first", all, true);

    // Same data, other candidates: a subset in another order.
    std::vector<int32_t> some(all.rbegin(), all.rend());
    some.erase(some.begin() + 2, some.begin() + 5);
    check("subset", some, false);

    // A date moves across the month end, a name gains the prefix, a date
    // goes: the same candidates.
    ASSERT_EQ(KORVAX_SetData(db, datum, "1.3.2008", all[4], 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_SetData(db, name, "Meise", all[11], 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_SetData(db, datum, "", all[12], 0, nullptr, nullptr), 1);
    check("values changed", all, false);
    std::vector<int32_t> moved;
    ASSERT_TRUE(query::QX_SelectByFilter(manager(), "\\eval{DATUM|=|1.3.2008}", all, moved));
    EXPECT_EQ(moved, (std::vector<int32_t>{all[4], all[5]}));

    // A record goes, one comes.
    ASSERT_EQ(KORVAX_DeleteRecord(db, all[5], 0, 0, nullptr, 1), 1);
    all.erase(all.begin() + 5);
    const int32_t added = addRecord(-2, "Meiler");
    ASSERT_EQ(KORVAX_SetData(db, name, "Meiler", added, 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_SetData(db, datum, "29.2.2008", added, 0, nullptr, nullptr), 1);
    all.push_back(added);
    check("records changed", all, false);
    std::vector<int32_t> selected;
    ASSERT_TRUE(query::QX_SelectByFilter(manager(), "\\eval{DATUM|=|29.2.2008}", all, selected));
    EXPECT_EQ(selected, std::vector<int32_t>{added});
    ASSERT_TRUE(query::QX_SelectByFilter(manager(), "\\eval{NAME|=|\"Mei\"|8}", all, selected));
    EXPECT_EQ(selected, (std::vector<int32_t>{ids[0], all[3], all[4], all[9], all[10], added}));
}

TEST(SortTextOrder, PunctuationAsSymbolsOnlyWithTheStringSortFlag)
{
    // Word sort leaves hyphens and apostrophes out first; string sort puts
    // them before letters as symbols.
    struct Case { const char* first; const char* second; int wordSort; int stringSort; };
    const Case cases[] = {
        {"co-p", "coa", 1, -1},
        {"co-op", "coop", -1, -1},
        {"O'Neil", "Oakley", 1, -1},
        {"Meier", "Meier", 0, 0},
        {"Abc", "abd", -1, -1},
        {"co-op", "cop", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(CompareSortText(c.first, c.second, false), c.wordSort);
        EXPECT_EQ(CompareSortText(c.first, c.second, true), c.stringSort);
        EXPECT_EQ(CompareSortText(c.second, c.first, false), -c.wordSort);
    }
}

} // namespace
} // namespace korvax::test
