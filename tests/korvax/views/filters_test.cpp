// Named filters: their texts, the filter exports, automatic filters and the
// filter block of the database body.

#include <cstring>
#include <string>
#include <vector>

#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/query/database_binding.h"
#include "korvax/views/filter_conditions.h"

namespace korvax::test {
namespace {

// Runs named filters from a condition to the records it selects. Conditions enter through
// KORVAX_SetFilter or straight into FilterListOf(manager()). Both reach the same list, so a test
// can set through one and check through the other. KORVAX_GetFilter turns a filter into an \eval
// text, and selected() evaluates that text against the database. The tests at the end need no
// database: they write a TDBFilterList to a TMemFile, read it back, and feed it hand-made bytes of
// older or broken blocks.
class FiltersTest : public EngineTest {
protected:
    TDBManager& manager() { return *FindDatabase(db); }
    // Value initialisation leaves every member not set here at zero. The descriptor keeps the bare
    // pointers, so the name and value must outlive it; the callers pass literals.
    static FilterPartDesc part(const char* fieldName, uint8_t op, const char* value, uint8_t exact = 0,
                               uint8_t caseSensitive = 0)
    {
        FilterPartDesc d{};
        d.fieldName = fieldName;
        d.op = op;
        d.value = value;
        d.exact = exact;
        d.caseSensitive = caseSensitive;
        return d;
    }
    // A null answer becomes the text "<null>", because building a std::string from a null pointer
    // is undefined. It also keeps an unknown filter apart from a filter whose text is empty.
    std::string filterText(const char* name)
    {
        const char* text = KORVAX_GetFilter(db, name);
        return text ? text : "<null>";
    }
    // Candidates are the direct children of the default view's root, so records inside categories
    // are not tried. The result {-99} means the text could not be evaluated, which an empty result
    // would not show.
    std::vector<int32_t> selected(const std::string& filter)
    {
        std::vector<int32_t> all;
        for (const TDBNode* node : manager().DefaultView().root.children)
            all.push_back(node->id);
        std::vector<int32_t> result;
        if (!query::QX_SelectByFilter(manager(), filter, all, result))
            return {-99};
        return result;
    }
};

TEST_F(FiltersTest, SetFilterTwiceUnderOneNameKeepsTheSecondCondition)
{
    addField("NAME");
    const FilterPartDesc first = part("NAME", 2, "Meier");
    const FilterPartDesc second = part("NAME", 4, "M", 1, 1);
    // Cleared after the field was added, so the flag checked below can only come from
    // KORVAX_SetFilter.
    manager().ClearModified();
    ASSERT_EQ(KORVAX_SetFilter(db, "Kunden", &first), 1);
    EXPECT_TRUE(manager().IsModified());
    // Operator 2 without exact and case flags gives *= with a trailing 4. The second condition has
    // operator 4 and both flags set, which gives > with a trailing 0.
    EXPECT_EQ(filterText("kunden"), "   \\eval{NAME|*=|\"Meier\"|4} ");
    // The name differs only in case, so this replaces the condition of the existing filter. The
    // list stays at one entry and keeps the first spelling, "Kunden".
    ASSERT_EQ(KORVAX_SetFilter(db, "KUNDEN", &second), 1);
    ASSERT_EQ(FilterListOf(manager()).filters.size(), 1u);
    EXPECT_EQ(FilterListOf(manager()).filters[0]->name, "Kunden");
    EXPECT_EQ(filterText("Kunden"), "   \\eval{NAME|>|\"M\"|0} ");
}

TEST_F(FiltersTest, GetFilterAnswersNullForUnknownFiltersAndVanishedFields)
{
    addField("NAME");
    // Not finding a filter is an ordinary answer and sets no error code; only the null handle
    // further down does.
    EXPECT_EQ(filterText("fehlt"), "<null>");
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    const FilterPartDesc unknownField = part("GIBTSNICHT", 2, "x");
    // Setting a filter does not check the field name. The missing field shows only when the text
    // is built, and then the whole filter answers null.
    ASSERT_EQ(KORVAX_SetFilter(db, "kaputt", &unknownField), 1);
    EXPECT_EQ(filterText("kaputt"), "<null>");
    // A filter without conditions exists but has nothing to say, so its text is empty and not
    // null. It goes straight into the list because the export always brings a condition.
    FilterListOf(manager()).filters.push_back(std::make_unique<TDBFilterPartsItem>());
    FilterListOf(manager()).filters.back()->name = "leer";
    EXPECT_EQ(filterText("leer"), "");
    EXPECT_EQ(KORVAX_GetFilter(nullptr, "leer"), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorHandle);
    EXPECT_EQ(KORVAX_SetFilter(nullptr, "x", &unknownField), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorHandle);
}

TEST_F(FiltersTest, InternalParseStringTermsByFieldTypeAndFlags)
{
    addField("NAME");
    addField("Betrag", kTypeNumber);
    struct Case {
        int32_t field;
        const char* value;
        int32_t flags;
        const char* expected;
    };
    // Bit 2 selects *= instead of = and does not appear in the trailing number. Bits 4, 8 and 16
    // are passed on there for a text field, so 8 | 4 gives = with 12. A number field ignores all
    // of them: its value stands without quotes, the operator is = and the number is 0. In the last
    // row the quote and the backslash each get a backslash in front.
    const Case cases[] = {
        {0, "Mei", 6, "   \\eval{NAME|*=|\"Mei\"|4} "},
        {0, "Mei", 0, "   \\eval{NAME|=|\"Mei\"|0} "},
        {0, "M*i", 2 | 16, "   \\eval{NAME|*=|\"M*i\"|16} "},
        {0, "Me", 8 | 4, "   \\eval{NAME|=|\"Me\"|12} "},
        {1, "12", 8, "   \\eval{Betrag|=|12|0} "},
        {1, "12", 2 | 4 | 16, "   \\eval{Betrag|=|12|0} "},
        {0, "a\"b\\c", 0, "   \\eval{NAME|=|\"a\\\"b\\\\c\"|0} "},
    };
    for (const Case& c : cases) {
        const char* text = KORVAX_GetInternalParseString(db, c.field, c.value, c.flags);
        ASSERT_NE(text, nullptr) << c.value;
        EXPECT_STREQ(text, c.expected) << c.value << " flags " << c.flags;
    }
    // Only fields 0 and 1 exist. An index outside them gives null without an error code, like an
    // unknown filter name.
    EXPECT_EQ(KORVAX_GetInternalParseString(db, 7, "x", 0), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

// The value is a literal of its own: a quote inside does not end it, so
// the filter finds exactly the record that holds the quote.
TEST_F(FiltersTest, AQuoteInAValueStaysInsideTheLiteral)
{
    const int32_t name = addField("NAME");
    const int32_t quoted = addRecord();
    KORVAX_SetData(db, name, "Er sagt \"ja\"", quoted, 0, nullptr, nullptr);
    // A near miss: it holds the same words without the quoted part. A literal that ended at the
    // first inner quote could not tell the two records apart reliably.
    const int32_t plain = addRecord();
    KORVAX_SetData(db, name, "Er sagt", plain, 0, nullptr, nullptr);
    const FilterPartDesc condition = part("NAME", 2, "Er sagt \"ja\"", 1, 1);
    ASSERT_EQ(KORVAX_SetFilter(db, "Zitat", &condition), 1);
    EXPECT_EQ(selected(filterText("Zitat")), std::vector<int32_t>{quoted});
}

TEST_F(FiltersTest, ConditionsJoinInOrderAndALeadingConnectiveDoesNotParse)
{
    const int32_t name = addField("NAME");
    const int32_t amount = addField("Betrag", kTypeNumber);
    const int32_t meier = addRecord();
    KORVAX_SetData(db, name, "Meier", meier, 0, nullptr, nullptr);
    KORVAX_SetData(db, amount, "50", meier, 0, nullptr, nullptr);
    const int32_t big = addRecord();
    KORVAX_SetData(db, name, "Schulz", big, 0, nullptr, nullptr);
    KORVAX_SetData(db, amount, "500", big, 0, nullptr, nullptr);

    // The reference stays good while the list grows, because the list holds pointers to the items
    // and not the items themselves.
    TDBFilterPartsItem& filter = *FilterListOf(manager()).filters.emplace_back(std::make_unique<TDBFilterPartsItem>());
    filter.name = "zwei";
    TDBFilterParts first;
    first.fieldName = "NAME";
    first.value = "meier";
    TDBFilterParts second;
    // Connective 2 is written as "or" in front of its own condition. The first condition keeps the
    // default connective and writes none.
    second.connective = 2;
    second.fieldName = "Betrag";
    second.op = 4;
    second.value = "100";
    filter.conditions = {first, second};
    const std::string text = filterText("zwei");
    EXPECT_EQ(text, "   \\eval{NAME|*=|\"meier\"|4}  or  \\eval{Betrag|>|100|0} ");
    // The first record matches by name, since "meier" ignores case, although its 50 is not above
    // 100. The second matches only by 500 > 100, so both sides of the "or" are needed for this
    // result.
    EXPECT_EQ(selected(text), (std::vector<int32_t>{meier, big}));

    // The connective belongs to the condition and is written even when no condition stands before
    // it. The text then begins with " or ", and the evaluation refuses it.
    filter.conditions = {second};
    // A reverse search limited to position 0 tests whether the text starts with " or ".
    EXPECT_EQ(filterText("zwei").rfind(" or ", 0), 0u);
    EXPECT_EQ(selected(filterText("zwei")), std::vector<int32_t>{-99});
}

TEST_F(FiltersTest, ReadableFormNamesFieldsAndClampsOutOfRangeCodes)
{
    FieldDesc d = desc("NAME");
    d.caption = "Nachname";
    KORVAX_AddField(db, &d, -1, 1);
    TDBFilterParts condition;
    condition.connective = 1;
    condition.fieldName = "NAME";
    condition.value = "Meier";
    std::string text;
    // The last argument chooses between the field's name and its caption. ConditionText replaces
    // the text on each call, so one string serves for all of them.
    ASSERT_TRUE(ConditionText(condition, manager(), text, false, false));
    EXPECT_EQ(text, "und  NAME gleich Meier ");
    ASSERT_TRUE(ConditionText(condition, manager(), text, false, true));
    EXPECT_EQ(text, "und  Nachname gleich Meier ");

    // Codes outside the range move to its nearest end: connective 7 becomes 2 ("oder") and
    // operator -3 becomes 0 ("kleiner"). The corrected codes are written back into the condition,
    // which is why it is checked after the call.
    condition.connective = 7;
    condition.op = -3;
    condition.fieldName = "weg";
    ASSERT_TRUE(ConditionText(condition, manager(), text, false, true));
    EXPECT_EQ(text, "oder  ??? kleiner Meier ");
    EXPECT_EQ(condition.connective, 2);
    EXPECT_EQ(condition.op, 0);
    EXPECT_FALSE(ConditionText(condition, manager(), text, true, false));
}

TEST_F(FiltersTest, AutoFilterMakesOneFilterPerDistinctValue)
{
    const int32_t city = addField("Ort");
    FilterListOf(manager()).defaultName = "Standard";
    const FilterPartDesc old = part("Ort", 2, "x");
    KORVAX_SetFilter(db, "alt", &old);
    // "Bonn" and "bonn " differ only in case and a trailing blank, so they must count as one
    // value. "Aachen" comes last here to show that the filters are not in record order.
    for (const char* value : {"Bonn", "bonn ", "Aachen"})
        KORVAX_SetData(db, city, value, addRecord(), 0, nullptr, nullptr);
    manager().ClearModified();

    ASSERT_EQ(KORVAX_AutoFilter(db, city, "Alle"), 1);
    EXPECT_TRUE(manager().IsModified());
    const TDBFilterList& list = FilterListOf(manager());
    std::vector<std::string> names;
    for (const auto& filter : list.filters)
        names.push_back(filter->name);
    // The old filter "alt" is gone: the call rebuilds the whole list. The unconditioned filter
    // stands first and the values follow in sorted order, while the default name is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"Alle", "Aachen", "Bonn"}));
    EXPECT_EQ(list.defaultName, "Standard");
    EXPECT_TRUE(list.filters[0]->conditions.empty());
    EXPECT_EQ(filterText("Bonn"), "   \\eval{Ort|*=|\"Bonn\"|4} ");

    // A value equal to the unconditioned filter's name gives it the condition.
    KORVAX_SetData(db, city, "alle", addRecord(), 0, nullptr, nullptr);
    // Three values now exist: Aachen, alle and Bonn. "alle" meets the filter "Alle" without regard
    // to case, so the list stays at three instead of growing to four.
    ASSERT_EQ(KORVAX_AutoFilter(db, city, "Alle"), 1);
    EXPECT_EQ(list.filters.size(), 3u);
    EXPECT_EQ(list.filters[0]->conditions.size(), 1u);

    EXPECT_EQ(KORVAX_AutoFilter(db, 5, "Alle"), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFieldIndex);
}

// Takes the length from the file, since the blocks contain zero bytes that would end a C string.
std::string Bytes(TMemFile& file) { return std::string(file.Data(), static_cast<size_t>(file.Length())); }

TEST(FilterBlockTest, WritesAndReadsBackEveryCondition)
{
    TDBFilterList list;
    list.defaultName = "Standard";
    auto filter = std::make_unique<TDBFilterPartsItem>();
    filter->name = "Kunden";
    TDBFilterParts condition;
    condition.connective = 1;
    condition.openingText = "(";
    condition.closingText = ")";
    condition.fieldName = "NAME";
    condition.op = 5;
    condition.value = "M";
    condition.exact = 1;
    condition.reserved = 9;
    condition.startsWith = 1;
    condition.wildcard = 1;
    // The second condition has only default values, so the round trip also covers empty texts and
    // cleared flags.
    filter->conditions = {condition, TDBFilterParts{}};
    list.filters.push_back(std::move(filter));
    TMemFile file(64);
    list.Write(file);
    const std::string written = Bytes(file);

    TDBFilterList read;
    // Writing leaves the position at the end, so the file must be rewound before it is read.
    file.SeekToBegin();
    read.Read(file);
    ASSERT_EQ(read.filters.size(), 1u);
    EXPECT_EQ(read.defaultName, "Standard");
    const TDBFilterParts& back = read.filters[0]->conditions[0];
    EXPECT_EQ(back.openingText, "(");
    EXPECT_EQ(back.closingText, ")");
    EXPECT_EQ(back.reserved, 9);
    EXPECT_EQ(back.wildcard, 1);
    TMemFile again(64);
    read.Write(again);
    // Comparing the bytes of a second write catches the loss of any stored member, including those
    // not checked one by one above.
    EXPECT_EQ(Bytes(again), written);
    // The fixed part of a condition: version 3, connective, operator, flags.
    const std::string head("\x03\x01\x00\x05\x00\x01\x00\x09\x01\x01", 10);
    // Connective and operator take two bytes each, low byte first: 01 00 is 1 and 05 00 is 5. The
    // five single bytes after them end with reserved 9, starts-with 1 and wildcard 1. The literal
    // needs its length of 10 because it contains zeros.
    EXPECT_NE(written.find(head), std::string::npos);
}

TEST(FilterBlockTest, EmptyListsAndOlderConditionsReadBack)
{
    TDBFilterList empty;
    empty.defaultName = "nur Name";
    TMemFile file(64);
    empty.Write(file);
    TDBFilterList read;
    // The target starts with a filter of its own, which shows that Read replaces the list even
    // when the block holds none.
    read.filters.push_back(std::make_unique<TDBFilterPartsItem>());
    file.SeekToBegin();
    read.Read(file);
    EXPECT_TRUE(read.filters.empty());
    EXPECT_EQ(read.defaultName, "nur Name");

    // One filter with one condition of version 1 (no starts-with, no wildcard).
    std::string bytes("\x01\x00\x00\x00\x00\x01\x00\x00\x00", 9);
    bytes += std::string("\x01\x01\x00\x00\x00", 5) + "F";
    bytes += std::string("\x01\x00\x00\x00", 4);
    // Version 1, connective 0, operator 2, then three single bytes of which the first is the exact
    // flag. That makes 8 bytes against the 10 of version 3; reading the two absent flags anyway
    // would take bytes from the first text.
    bytes += std::string("\x01\x00\x00\x02\x00\x01\x01\x00", 8);
    for (const char* text : {"(", ")", "NAME", "x"}) {
        // Each text follows a four-byte length, low byte first. One byte is enough here because
        // the texts are far shorter than 128 characters.
        const char length[4] = {static_cast<char>(std::strlen(text)), 0, 0, 0};
        bytes += std::string(length, 4) + text;
    }
    TMemFile old(64);
    old.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    old.SeekToBegin();
    read.Read(old);
    ASSERT_EQ(read.filters.size(), 1u);
    const TDBFilterParts& condition = read.filters[0]->conditions.at(0);
    EXPECT_EQ(condition.version, 1);
    EXPECT_EQ(condition.startsWith, 0);
    EXPECT_EQ(condition.wildcard, 0);
    EXPECT_EQ(condition.exact, 1);
    EXPECT_EQ(condition.fieldName, "NAME");
    // Nothing may be left over: a reader that took too few or too many bytes for version 1 would
    // not end exactly here.
    EXPECT_EQ(old.Remaining(), 0);
}

TEST(FilterBlockTest, CountsBeyondTheStreamAreRefusedBeforeAnythingIsMade)
{
    // Both blocks have an empty default name and then a filter count: 0x7FFFFFFF in the first and
    // -1 in the second. No filter data follows either of them.
    const std::string huge("\x01\x00\x00\x00\x00\xFF\xFF\xFF\x7F", 9);
    const std::string negative("\x01\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 9);
    // The third block breaks off inside the length of the default name, after two of its four
    // bytes.
    for (const std::string& bytes : {huge, negative, std::string("\x01\x05\x00", 3)}) {
        TMemFile file(64);
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        file.SeekToBegin();
        TDBFilterList list;
        EXPECT_THROW(list.Read(file), std::exception);
    }
}

} // namespace
} // namespace korvax::test
