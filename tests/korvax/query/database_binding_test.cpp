/*
 * Runs filters and scripts against a real TDBManager. The fixture builds a small database through
 * the KORVAX exports, and the tests reach it through TDBManagerQueryDatabase, comparing lists of
 * record ids or stored texts. Two tests take a slower path as their reference: evaluation entry by
 * entry for selections in batches, and the field comparison for the quick date key. Open
 * databases, regional settings and the path mapper are set through free functions and outlast a
 * test unless they are reset, so SetUp and TearDown bracket each one.
 */
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/field_info.h"
#include "korvax/core/number_text.h"
#include "korvax/korvax.h"
#include "korvax/query/database_binding.h"
#include "korvax/query/query_cache.h"
#include "platform/regional.h"
#include "platform/temp_files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace korvax::query {
namespace {

// A database made through the exports: a category with three bookings.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zlv::setRegionalSettings(&regional);
        // Databases left open by an earlier test are closed first, so this one starts from a known
        // state.
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with
        // a null handle.
        ASSERT_NE(handle, nullptr);
        // The handle is the manager's own address, which lets tests mix exports and internal calls
        // on one database.
        db = reinterpret_cast<TDBManager*>(handle);
        name = addField("NAME", 0);
        datum = addField("BELEG DATUM", 5);
        betrag = addField("BETRAG", 1);
        category = KORVAX_AddCategory(handle, -2, "Kasse");
        first = addBooking(category, "Erste", "M\xFCller", "24.12.2007", "10,50");
        second = addBooking(category, "Zweite", "Obermeier", "01.01.2008", "-3");
        // This booking takes the same parent value as the category, so it is the category's
        // sibling and not its child.
        third = addBooking(-2, "Dritte", "MEIER", "31.12.2007", "0");
    }
    void TearDown() override
    {
        KORVAX_SetPathMapper(nullptr);
        KORVAX_CloseAllDBs();
        // The settings object is a fixture member, so the pointer to it is withdrawn before the
        // fixture goes away, and only after the databases are closed.
        zlv::setRegionalSettings(nullptr);
    }

    int32_t addField(const char* fieldName, int16_t type)
    {
        FieldDesc d{};
        d.type = type;
        d.maxLength = -1;
        d.decimals = 2;
        d.allowEmpty = 1;
        d.allowDuplicates = 1;
        d.dateFormat = "%d.%m.%Y";
        d.name = fieldName;
        d.caption = fieldName;
        EXPECT_EQ(KORVAX_AddField(handle, &d, -1, 1), 1);
        // KORVAX_AddField writes the new field's index into the description, and that is what
        // callers keep.
        return d.fieldIndex;
    }
    // The title belongs to the record itself and is separate from the NAME field; filters with an
    // empty field name test the title.
    int32_t addBooking(int32_t parent, const char* title, const char* n, const char* d, const char* b)
    {
        const int32_t id = KORVAX_AddRecord(handle, parent, title, 0, nullptr, -1, 0, nullptr);
        EXPECT_EQ(KORVAX_SetData(handle, name, n, id, 0, nullptr, nullptr), 1);
        EXPECT_EQ(KORVAX_SetData(handle, datum, d, id, 0, nullptr, nullptr), 1);
        EXPECT_EQ(KORVAX_SetData(handle, betrag, b, id, 0, nullptr, nullptr), 1);
        return id;
    }
    std::vector<int32_t> select(std::string_view filter, bool expectOk = true)
    {
        TDBManagerQueryDatabase binding(*db);
        std::vector<int32_t> selected;
        const char* error = nullptr;
        // On failure the list is still returned, so callers can check that nothing partial is left
        // in it.
        EXPECT_EQ(QX_SelectByFilter(*db, filter, binding.collectEntries(), selected, &error), expectOk)
            << (error ? error : "");
        return selected;
    }

    zlv::RegionalSettings regional;
    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
    int32_t name = 0, datum = 0, betrag = 0;
    int32_t category = 0, first = 0, second = 0, third = 0;
};

TEST_F(BindingTest, CollectsTheDefaultViewInTreeOrder)
{
    TDBManagerQueryDatabase binding(*db);
    EXPECT_EQ(binding.collectEntries(), (std::vector<int32_t>{category, first, second, third}));
}

TEST_F(BindingTest, FiltersOverStoredValues)
{
    using Ids = std::vector<int32_t>;
    // Dates must compare as dates: as texts "01.01.2008" would sort before "24.12.2007" and
    // wrongly pass the upper bound.
    EXPECT_EQ(select("\\eval{BELEG DATUM|>=|24.12.2007} and \\eval{BELEG DATUM|<=|31.12.2007}"), (Ids{first, third}));
    EXPECT_EQ(select("\\eval{beleg datum|<|1.1.08}"), (Ids{category, first, third})) << "a category has no date: 0";
    EXPECT_EQ(select("\\eval{BETRAG|>|10,4}"), (Ids{first}));
    EXPECT_EQ(select("\\eval{BETRAG|<|0}"), (Ids{second}));
    EXPECT_EQ(select("\\eval{NAME|=|\"mei\"|12}"), (Ids{third}));
    EXPECT_EQ(select("\\eval{NAME|=|\"m\xDC*\"|20}"), (Ids{first}));
    EXPECT_EQ(select("\\eval{|=|\"Kasse\"} or \\eval{|=|\"Zweite\"}"), (Ids{category, second}));
    EXPECT_EQ(select(""), (Ids{category, first, second, third}));
    EXPECT_EQ(select("\\eval{NAME|=|\"x\" or 1 or \"\"}", false), Ids{}) << "refused, not a partial list";
    // This one parses and fails only while running: the left side is false for the category, true
    // for the first booking, and there the division stops the selection.
    EXPECT_EQ(select("\\eval{BETRAG|>|0} and betrag / 0", false), Ids{});
}

TEST_F(BindingTest, ScriptsWriteThroughTheExports)
{
    TDBManagerQueryDatabase binding(*db);
    QX_QueryCache runtime(binding, "", true);
    // The second statement already sees the first one's result: 10.50 * 2 is stored as "21.00",
    // while DBDisplayText gives the regional form "21,00". The field BELEG DATUM is written with
    // an underscore as an identifier.
    ASSERT_EQ(runtime.Parse("BETRAG := BETRAG * 2; NAME := DBDisplayText(\"BETRAG\") & \"/\" & BELEG_DATUM;"),
              nullptr);
    EXPECT_TRUE(runtime.EvaluateEntry(first));
    EXPECT_EQ(runtime.firstError(), nullptr);
    EXPECT_STREQ(KORVAX_GetData(handle, betrag, first, 1, 0), "21.00");
    EXPECT_STREQ(KORVAX_GetData(handle, name, first, 1, 0), "21,00/20071224000000000");
    // The assignment parses without complaint; the refusal comes only when it is carried out.
    ASSERT_EQ(runtime.Parse("@4095 := \"neu\";"), nullptr);
    EXPECT_FALSE(runtime.EvaluateEntry(first)) << "the entry's name cannot be written";
    EXPECT_STREQ(runtime.firstError(), QX_ErrDefs::kAssignmentFailed);
}

TEST_F(BindingTest, ScriptFilesGoThroughTheHostsPathMapper)
{
    // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
    static std::string folder;
    folder = zlv::makeTempFolder("zlv-query-map-");
    KORVAX_SetPathMapper([](char* path) {
        const std::string mapped = folder + (path + 4);
        // The path is rewritten in place. 259 characters and the terminating zero fill the 260
        // bytes named below; a longer result leaves the path unchanged.
        if (std::string_view(path).starts_with("MAP:") && mapped.size() <= 259)
            std::snprintf(path, 260, "%s", mapped.c_str());
    });
    KORVAX_SetApplicationName("Zelvaro");
    {
        // The scope ends the runtime before the file is read back.
        TDBManagerQueryDatabase binding(*db);
        EXPECT_EQ(binding.applicationTitle(), "Zelvaro");
        QX_QueryCache runtime(binding, "", true);
        // Parsed once and evaluated for three entries, so each evaluation adds a line to the same
        // file. CR supplies both characters of the line end.
        ASSERT_EQ(runtime.Parse("WriteTextFile(\"MAP:export.txt\", NAME & CR, 1);"), nullptr);
        for (int32_t id : {first, second, third})
            runtime.EvaluateEntry(id);
        EXPECT_EQ(runtime.firstError(), nullptr);
    }
    std::ifstream in(folder + "export.txt", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "M\xFCller\r\nObermeier\r\nMEIER\r\n");
    // TearDown does not reset the name, so it is done here to keep it from later tests.
    KORVAX_SetApplicationName(nullptr);
    zlv::removeTree(folder);
}

// Selections test entries in batches over the stored values; across batch
// ends, and up to and after an error, they select what walking the tree
// entry by entry selects.
TEST_F(BindingTest, SelectionsOverManyEntriesMatchEntryByEntry)
{
    for (int i = 0; i < 150; ++i) {
        // Entry 100 holds a number too large for a long double, so converting it fails in the
        // middle of the list.
        const std::string text = i == 100 ? "1e99999" : std::to_string(i);
        const std::string day = std::to_string(1 + i % 28) + ".1.2008";
        addBooking(category, text.c_str(), text.c_str(), day.c_str(), "1");
    }
    TDBManagerQueryDatabase binding(*db);
    const std::vector<int32_t> candidates = binding.collectEntries();
    // The first filter never turns a name into a number and runs through. The second does: it
    // selects 61 to 99 and then stops with an overflow at entry 100.
    for (const char* filter : {"\\eval{NAME|=|\"1\"|8} and \\eval{BELEG DATUM|<=|10.1.2008}",
                               "\\eval{NAME|=|\"x\"} or name > 60"}) {
        SCOPED_TRACE(filter);
        // The tree walked entry by entry, stopping at its first error.
        QX_QueryCache tree(binding, filter, false);
        std::vector<int32_t> expected;
        const char* error = nullptr;
        for (int32_t id : candidates) {
            tree.setCurrentEntry(id);
            bool truth = false;
            // After an error the loop still moves the current entry but evaluates nothing more,
            // just as the batch run is expected to end on the last candidate.
            if (!error && !(error = tree.EvaluateBool(truth)) && truth)
                expected.push_back(id);
        }
        QX_QueryCache atOnce(binding, filter, false);
        // Without this check the test could pass with both runs walking the tree.
        EXPECT_TRUE(atOnce.filterCompiled());
        std::vector<int32_t> selected;
        atOnce.SelectEntries(candidates, selected);
        EXPECT_EQ(selected, expected);
        // This compares addresses, so both ways must report the very same message constant, or
        // both none.
        EXPECT_EQ(atOnce.firstError(), error);
        EXPECT_EQ(atOnce.currentEntry(), candidates.back());
        // Two empty lists would agree without proving anything.
        EXPECT_FALSE(expected.empty());
    }
}

} // namespace
} // namespace korvax::query

namespace korvax::query {
namespace {

// The filters' quick reading of a stored date gives the very key of the
// field comparison, for every stored form it takes and for the ones it
// leaves to the comparison.
TEST_F(BindingTest, TheQuickDateKeyIsTheComparisonsKey)
{
    const int32_t time = addField("ZEIT", 6);
    const int32_t stamp = addField("STEMPEL", 4);
    TDBManagerQueryDatabase binding(*db);
    // The full form is seven numbers: day, month, year, hour, minute, second and milliseconds. The
    // other texts are too short, empty, end in a point, or hold a ten-digit or signed number.
    const char* const stored[] = {
        "24.12.2007.0.0.0.0", "1.1.1601.0.0.0.0", "31.12.9999.23.59.59.999", "24.12.2007.13.45.7.250",
        "999.999.899999.999999999.999999999.999999999.999999999",   // the widest whole-number case
        "1.1.900000.0.0.0.0", "999999999.999999999.999999999.0.0.0.0",   // the extended sum
        "0.0.0.0.0.0.0", "24.12.2007", "24.12.2007.0.0.0", "x", "", "24.12.2007.0.0.0.0.",
        "1234567890.1.2007.0.0.0.0", "24.12.2007.0.0.0.-1",
    };
    for (const int32_t field : {datum, time, stamp}) {
        for (const char* text : stored) {
            SCOPED_TRACE(std::to_string(field) + " \"" + text + "\"");
            long double slow = 0;
            // Only the sort value written to slow is wanted here; the result of comparing with the
            // empty text is ignored.
            TDataTypeInfo::Compare(db->Field(field), std::string(text), std::string(), false, false, true, &slow, db);
            EXPECT_EQ(binding.dateSortKey(field, text, false), slow);
            long double quick = 0;
            // The quick reading may decline a text. When it accepts, the result must match
            // exactly, without tolerance, since the value serves as a sort key.
            if (PlainDateSortForm(text, db->Field(field)->Type(), quick)) {
                EXPECT_EQ(quick, SplitDateSortForm(text, db->Field(field)->Type()));
            }
        }
    }
}

} // namespace
} // namespace korvax::query
