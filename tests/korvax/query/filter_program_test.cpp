/*
 * Checks that a filter gives the same answers whichever way it is evaluated. Both tests take their
 * entries from one small in-memory table. The first sets the result of walking the tree for one
 * entry beside that of EvaluateEntry on a second cache. The second takes EvaluateEntry over the
 * whole list as the reference for SelectEntries. A cache keeps its first error and answers false
 * from then on, so how long one cache lives decides what a test sees.
 */
#include "korvax/query/filter_text.h"
#include "korvax/query/query_cache.h"
#include "memory_database.h"

#include <gtest/gtest.h>

namespace korvax::query {
namespace {

using testing::MemoryDatabase;

// A compiled filter must give, entry by entry, the truth and the error that
// walking the tree gives. Values cover missing and empty fields, texts that
// are no numbers or overflow, long runs of digits, dates that are no plain
// date, keys beyond 10^18 and keys with fractions (rounded to whole numbers
// in their text).
class FilterProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        name = db.addField("NAME", kFieldText);
        datum = db.addField("DATUM", kFieldDate);
        zeit = db.addField("ZEIT", kFieldTime);
        betrag = db.addField("BETRAG", kFieldNumber);
        konto = db.addField("KONTO", kFieldLink);
        // Id 7 is the one link target with a display text. displayText reads "007" as 7 and so
        // gives "Kasse" too, while "abc" and "0042" lead to an empty text.
        db.linked = {{7, "Kasse"}};
        db.addEntry("Erste", {{name, "M\xFCller"}, {datum, "24.12.2007.0.0.0.0"}, {zeit, "0.0.0.10.30.0.0"},
                              {betrag, "10.00"}, {konto, "7"}});
        // The seventh part of a stored time goes into the sort key unscaled, so 15e-1 makes the
        // key 1.5. Together with 2.5 and -0.5 in later entries this gives keys that no integer can
        // hold.
        db.addEntry("Zweite", {{name, "Obermeier"}, {datum, "1.1.2008.0.0.0.0"}, {zeit, "0.0.0.0.0.0.15e-1"},
                               {betrag, "-5.50"}});
        db.addEntry("Dritte", {{name, "MEIER"}, {datum, "31.12.2007.0.0.0.0"}, {zeit, "0.0.0.0.0.0.25e-1"},
                               {betrag, "0.00"}});
        db.addEntry("Leer");
        db.addEntry("Vierte", {{name, "Meiners"}, {datum, "irgendwann"}, {zeit, "0.0.0.0.0.0.-5e-1"},
                               {betrag, "1e99999"}});
        // A day of 1e30 is weighted with 1e9, which puts the key near 1e39, far outside the range
        // of a 64-bit integer.
        db.addEntry("Fuenfte", {{name, "1e99999"}, {datum, "1e30.1.2007.0.0.0.0"}, {betrag, "abc"}});
        db.addEntry("Sechste", {{name, "7"}, {betrag, "7"}, {konto, "007"}});
        db.addEntry("Siebte", {{konto, "abc"}});
        // Digits alone, up to 18 of them and beyond.
        db.addEntry("Achte", {{name, "1234567890123456789"}, {betrag, "123456789012345678"}, {konto, "0042"}});
    }

    MemoryDatabase db;
    int32_t name = 0, datum = 0, zeit = 0, betrag = 0, konto = 0;
};

TEST_F(FilterProgramTest, GivesTheTreesTruthAndErrors)
{
    // compiled is what filterCompiled() must report. A row with false must still give the tree's
    // truth and error, just without a compiled form.
    struct Case { const char* filter; bool compiled; };
    // Flags add up: 12 is 8 + 4 and 20 is 16 + 4. A bare lower-case name such as datum can be used
    // because a term in the same filter names that field; without such a term it would be an
    // unknown identifier.
    const Case cases[] = {
        {"\\eval{DATUM|>=|24.12.2007} and \\eval{DATUM|<=|31.12.2007}", true},
        {"\\eval{DATUM|=|\"24.12.2007\"}", true},
        {"\\eval{DATUM|>|1.1.2007} or not \\eval{BETRAG|<|0}", true},
        {"\\eval{DATUM|>|0} and datum = \"20071224000000000\"", true},
        {"\\eval{DATUM|>|0} and \"20071224000000000\" < datum", true},
        {"\\eval{DATUM|>|0} and datum", true},
        {"(\\eval{DATUM|>|1.1.2007}) = 1", true},
        {"\\eval{ZEIT|=|2}", true},
        {"\\eval{ZEIT|=|0} or zeit = \"2\" or zeit = \"-0\"", true},
        {"\\eval{ZEIT|<|1} and 1 > zeit", true},
        {"\\eval{ZEIT|>=|0} and zeit = 2", true},
        {"\\eval{ZEIT|>=|0} and zeit < 2", true},
        {"\\eval{ZEIT|>=|0} and 2 > zeit", true},
        {"\\eval{NAME|=|\"Mei\"|8}", true},
        {"\\eval{NAME|=|\"mei\"|12}", true},
        {"\\eval{NAME|=|\"*er\"|16}", true},
        {"\\eval{NAME|=|\"m\xDC*\"|20}", true},
        {"\\eval{NAME|>|\"M\"} and \\eval{NAME|<=|\"Obermeier\"}", true},
        {"\\eval{NAME|<>|\"\"}", true},
        {"\\eval{NAME|=|\"x\"} or name > 0", true},
        {"(\\eval{NAME|=|\"x\"}) = 0 or name", true},
        {"\\eval{BETRAG|>|0}", true},
        {"\\eval{BETRAG|<>|0} and \\eval{NAME|=|\"Obermeier\"}", true},
        {"\\eval{NAME|*=|\"eier\"}", false},
        {"\\eval{KONTO|=|\"Kasse\"}", false},
        {"\\eval{KONTO|=|7|1}", true},
        {"\\eval{KONTO|=|\"7\"|1}", true},
        {"\\eval{KONTO|<>|7|1}", true},
        {"\\eval{KONTO|<|8|1} or \\eval{KONTO|>=|8|1}", true},
        {"(\\eval{KONTO|=|7|1} or \\eval{BETRAG|=|7}) and \\eval{NAME|<>|\"\"}", true},
        {"\\eval{KONTO|=|7|1} or konto = \"007\" or konto", true},
        {"\\eval{KONTO|=|0|1} or 0 = konto or konto <> 0", true},
        {"\\eval{KONTO|>|0|1} and (konto = 7) = 1", true},
        {"\\eval{KONTO|=|7|1} or \\eval{KONTO|=|\"Kasse\"}", true},
        {"\\eval{KONTO|=|7|1} or ^konto = \"ABC\" or StrStartsWith(konto, \"00\") = 1", true},
        {"\\eval{|=|\"Zweite\"}", false},
        {"\\eval{BETRAG|>|0} and betrag + 0 > 1", false},
    };
    for (const Case& c : cases) {
        for (int32_t id : db.order) {
            SCOPED_TRACE(std::string(c.filter) + " / entry " + std::to_string(id));
            // Both caches are made anew for each pair of filter and entry. A shared one would
            // answer false for the entries after the first error and hide their own results.
            QX_QueryCache tree(db, c.filter, false);
            ASSERT_EQ(tree.firstError(), nullptr);
            tree.setCurrentEntry(id);
            bool expected = false;
            const char* error = tree.EvaluateBool(expected);

            QX_QueryCache compiled(db, c.filter, false);
            EXPECT_EQ(compiled.filterCompiled(), c.compiled);
            // EvaluateEntry has no error result of its own: a failing entry counts as not
            // selected, and the message is read from firstError() afterwards.
            EXPECT_EQ(compiled.EvaluateEntry(id), error ? false : expected);
            if (error)
                EXPECT_STREQ(compiled.firstError(), error);
            else
                EXPECT_EQ(compiled.firstError(), nullptr);
        }
    }
}

// Selecting a list at once gives what testing its entries one by one gives,
// up to and after the first error; also when the fields are read from the
// columns a database keeps (dates without a whole key among them).
TEST_F(FilterProgramTest, SelectingAListMatchesEntryByEntry)
{
    // The row with betrag + 0 has no compiled form, as the test above expects, so the match must
    // also hold for filters that are not compiled. The last row reads four different fields in one
    // filter.
    const char* const filters[] = {
        "\\eval{BETRAG|>|0}",
        "\\eval{NAME|=|\"x\"} or name > 0",
        "\\eval{NAME|=|\"Mei\"|8}",
        "\\eval{NAME|=|\"mei\"|12}",
        "\\eval{NAME|=|\"m\xDC*\"|20}",
        "\\eval{BETRAG|>|0} and betrag + 0 > 1",
        "\\eval{DATUM|>=|24.12.2007} and \\eval{DATUM|<=|31.12.2007}",
        "\\eval{DATUM|>|1.1.2007} or not \\eval{BETRAG|<|0}",
        "\\eval{DATUM|>|0} and datum = \"20071224000000000\"",
        "\\eval{ZEIT|=|0} or zeit = \"2\" or zeit = \"-0\"",
        "\\eval{ZEIT|<|1} and 1 > zeit",
        "\\eval{DATUM|>|0} and \\eval{DATUM|<|0.5}",
        "(\\eval{NAME|=|\"Mei\"|8}) = \"1\" or StrStartsWith(name, \"M\") > 0.5",
        "\\eval{KONTO|<|8|1} or \\eval{KONTO|>=|8|1}",
        "\\eval{NAME|<>|\"\"} and \\eval{BETRAG|<>|0} and \\eval{ZEIT|>=|0} and \\eval{DATUM|>|0}",
    };
    for (const char* filter : filters) {
        SCOPED_TRACE(filter);
        // One cache runs through the whole list here, so an error on one entry turns the answers
        // for the later ones to false, and SelectEntries has to stop selecting at the same place.
        QX_QueryCache oneByOne(db, filter, false);
        std::vector<int32_t> expected;
        for (int32_t id : db.order)
            if (oneByOne.EvaluateEntry(id))
                expected.push_back(id);
        for (const bool columns : {false, true}) {
            SCOPED_TRACE(columns ? "from columns" : "entry values");
            // With false, fieldColumn() returns null and the values have to come from the entries;
            // with true it hands out columns. The expected list is the same for both.
            db.giveColumns = columns;
            QX_QueryCache atOnce(db, filter, false);
            std::vector<int32_t> selected;
            atOnce.SelectEntries(db.order, selected);
            EXPECT_EQ(selected, expected);
            // This compares the pointers, not the texts: both caches must report the very same
            // message constant, or both null.
            EXPECT_EQ(atOnce.firstError(), oneByOne.firstError());
            // The current entry is state that stays visible after a run, so selecting at once must
            // leave it where the loop over single entries left it.
            EXPECT_EQ(atOnce.currentEntry(), oneByOne.currentEntry());
        }
    }
}

} // namespace
} // namespace korvax::query
