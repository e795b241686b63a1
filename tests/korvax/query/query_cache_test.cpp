/*
 * Tests filters from their written form with \eval{...} terms down to the entries they select. A
 * QX_QueryCache expands the terms into a query text, parses it when constructed and then tests
 * entries by id; the tests look at the expanded text, the selected names and the first error. In
 * script mode the same class parses texts that also assign to fields, which is checked through the
 * stored values and the write counter of the in-memory database. The last tests call the helpers
 * for comments and identifiers directly.
 */
#include "korvax/query/filter_text.h"
#include "korvax/query/query_cache.h"
#include "memory_database.h"

#include <gtest/gtest.h>

namespace korvax::query {
namespace {

using testing::MemoryDatabase;

// A small booking table: a yes/no, a link, a text, a date and a number field.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stapel = db.addField("IM_STAPEL", kFieldYesNo);
        konto = db.addField("KONTO", kFieldLink);
        name = db.addField("NAME", kFieldText);
        datum = db.addField("DATUM", kFieldDate);
        betrag = db.addField("BETRAG", kFieldNumber);
        db.linked = {{7, "Kasse"}, {8, "Bank"}};
        // The entries get the ids 1 to 4, which later tests use directly.
        db.addEntry("Erste", {{stapel, "1"}, {konto, "7"}, {name, "M\xFCller"}, {datum, "24.12.2007.0.0.0.0"}, {betrag, "10.00"}});
        db.addEntry("Zweite", {{stapel, "0"}, {konto, "8"}, {name, "Obermeier"}, {datum, "1.1.2008.0.0.0.0"}, {betrag, "-5.50"}});
        // No linked entry has the id -1, so the display text of this link is empty.
        db.addEntry("Dritte", {{stapel, "1"}, {konto, "-1"}, {name, "MEIER"}, {datum, "31.12.2007.0.0.0.0"}, {betrag, "0.00"}});
        // This name holds quotes and an "or 1". If it could end its literal early, the condition
        // would become true for entries that do not match.
        db.addEntry("x\" or 1 or \"", {{name, "x\" or 1 or \""}});
    }

    // Names of the entries that pass the filter.
    std::string select(std::string_view filter, const char** error = nullptr)
    {
        // One cache serves the whole list, so the error handed back is the first one of the entire
        // run, whether from parsing or from an entry.
        QX_QueryCache runtime(db, filter, false);
        std::string names;
        for (int32_t id : db.order) {
            if (runtime.EvaluateEntry(id)) {
                std::string n;
                db.entryName(id, n);
                names += (names.empty() ? "" : ",") + n;
            }
        }
        if (error)
            *error = runtime.firstError();
        return names;
    }

    // Gives the text passed to the parser after expansion, also when the parser refuses it.
    std::string expand(std::string_view filter)
    {
        QX_QueryCache runtime(db, filter, false);
        return runtime.queryText();
    }

    MemoryDatabase db;
    int32_t stapel = 0, konto = 0, name = 0, datum = 0, betrag = 0;
};

TEST_F(FilterTest, ExpansionOfTerms)
{
    struct Case { const char* filter; const char* query; };
    // Values are converted by the type of the field: a date becomes its sort key, so 1.1.2008
    // turns into 20080101000000000, a number gets two decimals and "ja" becomes 1. Flag 4 puts "^"
    // before both sides to ignore case, 16 searches with wildcards, and 20 is both. Semicolons at
    // the end are reduced to one. A term with an empty field name tests the name of the entry.
    const Case cases[] = {
        {"\\eval{IM_STAPEL|=|1|1} and \\eval{KONTO|<>|-1|1}", "im_stapel=1 and konto<>-1;"},
        {"\\eval{NAME|=|\"V\"|4}", "^name=^\"V\";"},
        {"\\eval{NAME|=|\"V\"|20}", "StrFindWildCard(^name,^\"V\")=1;"},
        {"\\eval{NAME|<>|\"V\"|8}", "StrStartsWith(name,\"V\")=1;"},
        {"\\EVAL{ name | = | \"a\" }", "name=\"a\";"},
        {"\\eval{IM_STAPEL|=|1}", "im_stapel=1;"},
        {"\\eval{IM_STAPEL|=|1|0};;; ", "im_stapel=1;"},
        {"\\eval{DATUM|>=|24.12.2007}", "datum>=20071224000000000;"},
        {"\\eval{DATUM|<|'1.1.2008'}", "datum<20080101000000000;"},
        {"\\eval{BETRAG|>|1,5}", "betrag>1.50;"},
        {"\\eval{IM_STAPEL|=|ja}", "im_stapel=1;"},
        {"\\eval{|=|\"Erste\"}", "_6834552jcvght0423wjdfcxl=\"Erste\";"},
        {"(\\eval{NAME|=|\"a\"} or \\eval{NAME|=|\"b\"})", "(name=\"a\" or name=\"b\");"},
        // Stops: the rest stays as written and the parser refuses it.
        {"\\eval{IM_STAPEL|=|}", "\\eval{IM_STAPEL|=|};"},
        {"\\eval{UNBEKANNT|=|1}", "\\eval{UNBEKANNT|=|1};"},
        {"\\eval{IM_STAPEL|=|1", "\\eval{IM_STAPEL|=|1;"},
        {"\\eval{}", "\\eval{};"},
        {"\\eval{IM_STAPEL|=|1} and \\eval{NAME|=|x}", "im_stapel=1 and \\eval{NAME|=|x};"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(expand(c.filter), c.query);
    }
}

TEST_F(FilterTest, SelectsEntries)
{
    struct Case { const char* filter; const char* selected; };
    // Both ends of the date range belong to it: 24.12. and 31.12.2007 are found, 1.1.2008 is not.
    // A link is compared by its display text unless flag 1 asks for the stored id. A wildcard
    // pattern may match inside a text, so "mei*r" finds Obermeier as well as MEIER when case is
    // ignored.
    const Case cases[] = {
        {"\\eval{IM_STAPEL|=|1}", "Erste,Dritte"},
        {"\\eval{IM_STAPEL|=|1|0} and \\eval{BETRAG|>|0}", "Erste"},
        {"\\eval{DATUM|>=|24.12.2007} and \\eval{DATUM|<=|31.12.2007}", "Erste,Dritte"},
        {"\\eval{KONTO|=|\"Bank\"}", "Zweite"},
        {"\\eval{KONTO|=|7|1}", "Erste"},
        {"\\eval{KONTO|=|\"7\"|1} or konto = \"Bank\"", "Erste"}, // raw for every read once flag 1 is seen
        {"\\eval{|=|\"Zweite\"}", "Zweite"},
        {"\\eval{name|=|\"MEIER\"}", "Dritte"},
        {"\\eval{NAME|=|\"meier\"}", ""},                          // case-sensitive without flag 4
        {"\\eval{NAME|=|\"meier\"|4}", "Dritte"},
        {"\\eval{NAME|=|\"M\xDCLLER\"|4}", "Erste"},               // umlauts fold with flag 4
        {"\\eval{NAME|*=|\"eier\"}", "Zweite"},
        {"\\eval{NAME|=|\"Mei\"|8}", ""},
        {"\\eval{NAME|=|\"mei\"|12}", "Dritte"},
        {"\\eval{NAME|=|\"mei*r\"|20}", "Zweite,Dritte"},
        {"\\eval{NAME|=|\"*er\"|16}", "Erste,Zweite"},
        {"\\eval{NAME|=|\"Mei*\"|16}", ""},                        // MEI is not in Obermeier
        {"/* alle im Stapel */ \\eval{IM_STAPEL|=|1}", "Erste,Dritte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const char* error = nullptr;
        EXPECT_EQ(select(c.filter, &error), c.selected);
        EXPECT_EQ(error, nullptr);
    }
}

TEST_F(FilterTest, FiltersThatFailSelectNothing)
{
    struct Case { const char* filter; const char* error; };
    // A term that cannot be expanded keeps its backslash, which is no character of the query
    // language, hence the illegal character. Flag 24 asks for 8 and 16 together and is refused. A
    // comment without an end is not removed, so the parser meets its slash.
    const Case cases[] = {
        {"\\eval{IM_STAPEL|=|}", QX_ErrDefs::kIllegalCharacter},
        {"\\eval{UNBEKANNT|=|1}", QX_ErrDefs::kIllegalCharacter},
        {"\\eval{NAME|=|\"a\"|24}", QX_ErrDefs::kParamExpected},
        {" ; ;; ", QX_ErrDefs::kEmptyInput},
        {"name = \"a\"", QX_ErrDefs::kUnknownIdentifier},            // not named by a term
        {";;;", QX_ErrDefs::kEmptyInput},
        {"/* offen \\eval{IM_STAPEL|=|1}", QX_ErrDefs::kSyntaxError},
        {"\\eval{NAME|= 1 or 1 =|\"x\"}", QX_ErrDefs::kIllegalCharacter}, // only comparisons as operator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const char* error = nullptr;
        EXPECT_EQ(select(c.filter, &error), "");
        EXPECT_STREQ(error, c.error);
    }
}

TEST_F(FilterTest, ValuesCannotEndTheirLiteralEarly)
{
    const std::string hostile = "x\" or 1 or \"";
    // A host pasting the value between quotes: the term no longer holds one
    // literal and the whole filter is refused.
    const char* error = nullptr;
    EXPECT_EQ(select("\\eval{NAME|=|\"" + hostile + "\"}", &error), "");
    EXPECT_STREQ(error, QX_ErrDefs::kIllegalCharacter);
    // Quoted properly it is one literal and finds exactly the entry holding it.
    EXPECT_EQ(select("\\eval{NAME|=|" + QX_QuoteLiteral(hostile) + "}", &error), hostile);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(QX_QuoteLiteral("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Nothing of a value is ever run: a function call as value is refused.
    EXPECT_EQ(select("\\eval{NAME|=|DBInitResult(\"\")}", &error), "");
    EXPECT_STREQ(error, QX_ErrDefs::kIllegalCharacter);
    // A term inside a value is not expanded again.
    EXPECT_EQ(expand("\\eval{NAME|=|\"\\eval{\"} or \\eval{NAME|=|\"b\"}"),
              "name=\"\\eval{\" or name=\"b\";");
}

TEST_F(FilterTest, FieldsNamedLikeKeywordsCannotBeTested)
{
    // These names would turn into words the query language already uses for operators and
    // functions, so a term on such a field must end in an error instead of being read as something
    // else.
    MemoryDatabase other;
    for (const char* n : {"AND", "LOG", "MOD", "ROUND", "STRLEN"})
        other.addField(n, kFieldText);
    other.addEntry("e", {{0, "1"}});
    for (const char* n : {"AND", "LOG", "MOD", "ROUND", "STRLEN"}) {
        SCOPED_TRACE(n);
        QX_QueryCache runtime(other, std::string("\\eval{") + n + "|=|\"1\"}", false);
        EXPECT_NE(runtime.firstError(), nullptr);
        // A new database starts its ids at 1, so this is the entry added above.
        EXPECT_FALSE(runtime.EvaluateEntry(1));
    }
}

TEST_F(FilterTest, FirstEvaluationErrorEndsTheRun)
{
    // Written straight into the entry, because setData would normalize the text. The value
    // overflows when it is read as a number.
    db.entries[2].values[betrag] = "1e99999";
    // The addition forces betrag to be read as a number. Entry 1 passes with 10 <> 0 and 10 <> 1,
    // entry 2 fails with the overflow.
    QX_QueryCache runtime(db, "\\eval{BETRAG|<>|0} and betrag + 0 <> 1", false);
    ASSERT_EQ(runtime.firstError(), nullptr);
    EXPECT_TRUE(runtime.EvaluateEntry(1));
    EXPECT_FALSE(runtime.EvaluateEntry(2));
    EXPECT_STREQ(runtime.firstError(), QX_ErrDefs::kFloatOverflow);
    EXPECT_FALSE(runtime.EvaluateEntry(1)) << "every later entry is false as well";
}

TEST_F(FilterTest, DatabaseWithoutFieldsParsesNothing)
{
    MemoryDatabase empty;
    empty.addEntry("e");
    // With no fields the constructor does not parse even a valid text. That is no error yet; the
    // missing tree is reported at the first evaluation.
    QX_QueryCache runtime(empty, "1;", false);
    EXPECT_EQ(runtime.firstError(), nullptr);
    EXPECT_FALSE(runtime.EvaluateEntry(1));
    EXPECT_STREQ(runtime.firstError(), QX_ErrDefs::kNoQuery);
}

TEST_F(FilterTest, ScriptModeReadsAndWritesEveryField)
{
    // The third argument switches to script mode, in which fields can be used by name without a
    // term that mentions them. The script itself is handed over later with Parse.
    QX_QueryCache runtime(db, "", true);
    ASSERT_EQ(runtime.Parse("NAME := NAME & \"!\"; BETRAG := BETRAG * 2; @4095;"), nullptr);
    runtime.EvaluateEntry(1);
    EXPECT_EQ(runtime.firstError(), nullptr);
    EXPECT_EQ(db.entries[1].values[name], "M\xFCller!");
    // The product goes through setData, which normalizes it for a number field, so 20 is stored as
    // "20.00".
    EXPECT_EQ(db.entries[1].values[betrag], "20.00");
    EXPECT_EQ(runtime.assignmentCount(), 2);

    ASSERT_EQ(runtime.Parse("DATUM;"), nullptr);
    std::string result;
    // EvaluateString takes no id and works on the current entry, so that has to be set first.
    runtime.setCurrentEntry(1);
    ASSERT_EQ(runtime.EvaluateString(result), nullptr);
    EXPECT_EQ(result, "20071224000000000");

    struct Case { const char* text; const char* error; };
    // The five fields have the indexes 0 to 4, so 5 is the first one outside. The parser accepts
    // these numbers and the error appears only on evaluation. 4095 may be read, as the script
    // above does, but not assigned.
    const Case cases[] = {
        {"@4095 := 1;", QX_ErrDefs::kAssignmentFailed},
        {"@5;", QX_ErrDefs::kBadFieldIndex},
        {"@5 := 1;", QX_ErrDefs::kBadFieldIndex},
        {"@4094;", QX_ErrDefs::kBadFieldIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(runtime.Parse(c.text), nullptr);
        EXPECT_STREQ(runtime.EvaluateString(result), c.error);
    }
}

TEST_F(FilterTest, TestModeCountsButWritesNothing)
{
    MemoryDatabase ten;
    ten.addField("A", kFieldText);
    ten.addField("B", kFieldText);
    for (int i = 0; i < 10; ++i)
        ten.addEntry("e");
    QX_QueryCache runtime(ten, "", true);
    ASSERT_EQ(runtime.Parse("A := 1; B := 2;"), nullptr);
    runtime.setTestMode(true);
    for (int32_t id : ten.order)
        runtime.EvaluateEntry(id);
    EXPECT_EQ(runtime.firstError(), nullptr);
    // Ten entries with two assignments each. They are counted although the database receives none
    // of them.
    EXPECT_EQ(runtime.assignmentCount(), 20);
    EXPECT_EQ(ten.writes, 0);
}

TEST(FilterText, CommentsAndPositionMap)
{
    struct Case { const char* text; const char* result; };
    // A comment is cut out without leaving a space. Comment signs inside a string literal are part
    // of the text, and a comment that is never closed stays as it is.
    const Case cases[] = {
        {"a /* x */b", "a b"},
        {"/*1*//*2*/c", "c"},
        {"\"/* kein */\" /* weg */", "\"/* kein */\" "},
        {"a /* offen", "a /* offen"},
        {"a /* x\n y */ b /* z */", "a  b "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        QX_RemoveComments(text, nullptr);
        EXPECT_EQ(text, c.result);
    }
    std::string text = "ab/*xy*/cd";
    std::vector<int32_t> map;
    QX_RemoveComments(text, &map);
    EXPECT_EQ(text, "abcd");
    // For each character that is left the map holds its offset in the original text: the comment
    // took up offsets 2 to 7, so "c" and "d" come from 8 and 9.
    EXPECT_EQ(map, (std::vector<int32_t>{0, 1, 8, 9}));
}

TEST(FilterText, Identifiers)
{
    struct Case { const char* name; const char* identifier; };
    // Characters the query language uses itself are replaced by fixed letters, for example "." by
    // "w", and a space becomes an underscore. A name that starts with a digit gets an underscore
    // in front, so "1. Quartal" gives "_1w_Quartal". The literal with \xDF is split because the
    // "e" after it would count as another hex digit.
    const Case cases[] = {
        {"KONTO NR.", "KONTO_NRw"},
        {"1. Quartal", "_1w_Quartal"},
        {" @?:+-*/&<>=^#$(){}[],;.\"", "_abcdefghijklmnopqrstuvwx"},
        {"Stra\xDF" "e!", "Stra\xDF" "e!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QX_MakeIdentifier(c.name), c.identifier);
    }
}

} // namespace
} // namespace korvax::query
