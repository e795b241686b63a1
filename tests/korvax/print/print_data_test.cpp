/*
 * Pins the byte layout of print set-up and item records and the rules for reading them back.
 * Expected records are put together by hand in small builder functions and then either compared
 * with what Write produces or placed in a stream for Read, so a changed field order, width or
 * default shows up as a byte difference. The version tests leave out fields that older records
 * lack, and further tests cover round trips, copying, truncated data and bad item counts.
 * SetupHead also feeds the version and count tests, so a change to it reaches well beyond the
 * default record.
 */
#include "korvax/print/print_data.h"

#include <gtest/gtest.h>

#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/settings/test_bytes.h"

namespace korvax {
namespace {

using test::Contents;
using test::Fill;
using test::TestBytes;

// Set-up record fields 1-15 as the table gives them, for a set-up that
// carries `version` and otherwise default values apart from the name.
TestBytes SetupHead(int32_t version, std::string_view name, uint8_t printType = 2)
{
    // Stops just before the first field that depends on the version, so callers append the tail
    // they need. A string is a 4-byte length plus its characters, so an empty one still takes 4
    // bytes.
    TestBytes b;
    b.i32(version).i32(0).u8(printType).str("").str("").str(name);
    b.font(10, true).font(10, false).font(8, false).font(10, false).font(12, true);
    b.i32(0);
    b.f64(10.0).f64(10.0).f64(10.0).f64(10.0);
    b.f64(70.0).f64(42.0).f64(210.0).f64(302.0);
    for (int i = 0; i < 6; ++i)
        b.f64(0.0);
    b.i16(3).i16(7).i16(2).i16(2).i16(2);
    b.u8(1).u8(1).u8(1).u8(0);
    b.f64(0.1).f64(0.1);
    b.i16(0);
    b.u8(0).u8(1).u8(0);
    return b;
}

// A whole default version-5 set-up record.
TestBytes DefaultSetup(std::string_view name, int32_t itemCount = 0)
{
    TestBytes b = SetupHead(5, name);
    // The tail is Landscape, Description, IgnoreText, SortName and the item count. itemCount
    // writes only the number; the caller has to append that many item records.
    b.u8(0).str("").str("").str("").i32(itemCount);
    return b;
}

// The three strings are field name, column title and heading, in that order, and the 255 is the
// default Alignment. Version 4 is the item's own number, independent of the set-up's 5.
TestBytes DefaultItem(std::string_view fieldName)
{
    TestBytes b;
    b.i32(4).str(fieldName).str("").str("").font(10, false);
    b.f64(40.0).f64(40.0).u8(1).u8(1).i16(255).u8(0).u8(0).u8(0).u8(0).u8(0);
    return b;
}

TEST(PrintDataStream, DefaultSetupAndItemMatchTheTablesByteForByte)
{
    // With empty strings the sizes are fixed: five fonts of 82 bytes make 410 and the other fields
    // 189, together 599. An item has one font and 41 other bytes, which gives 123.
    EXPECT_EQ(DefaultSetup("").size(), 599u);
    EXPECT_EQ(DefaultItem("").size(), 123u);

    TPrintData setup;
    TMemFile stream(64);
    setup.Write(stream);
    EXPECT_EQ(Contents(stream), DefaultSetup("").bytes());

    TPrintItem item;
    TMemFile itemStream(64);
    item.Write(itemStream);
    EXPECT_EQ(Contents(itemStream), DefaultItem("").bytes());
}

TEST(PrintDataStream, SetupWithItemsIsRecordThenCountThenItems)
{
    TPrintData setup;
    setup.Name = "Liste";
    setup.Items.resize(2);
    setup.Items[0].FieldName = "NAME";
    setup.Items[1].FieldName = "BETRAG";
    TMemFile stream(64);
    setup.Write(stream);
    // The items follow the count directly, with no padding or separator: 604 bytes for the set-up,
    // then 127 and 129 for the items, 860 in total.
    const TestBytes expected = DefaultSetup("Liste", 2).append(DefaultItem("NAME")).append(DefaultItem("BETRAG"));
    EXPECT_EQ(Contents(stream), expected.bytes());
}

// Each flag tells whether a record of that version contains the field. Landscape arrives with
// version 2, then one string with each of 3, 4 and 5; the 9 in the list below shows that a higher
// number is read with the version-5 layout.
struct SetupVersionCase {
    int32_t version;
    bool hasLandscape, hasDescription, hasIgnoreText, hasSortName;
};

class PrintDataVersions : public ::testing::TestWithParam<SetupVersionCase> {};

TEST_P(PrintDataVersions, OlderRecordsKeepDefaultsForMissingTail)
{
    const SetupVersionCase c = GetParam();
    TestBytes b = SetupHead(c.version, "Alt");
    if (c.hasLandscape)
        b.u8(1);
    if (c.hasDescription)
        b.str("Beschreibung");
    if (c.hasIgnoreText)
        b.str("ignorieren");
    if (c.hasSortName)
        b.str("Nach Datum");
    // The item count comes right after the last field the version has, so a reader that expected
    // one field too many would take these bytes for it.
    b.i32(0);

    TMemFile stream(64);
    Fill(stream, b.bytes());
    TPrintData setup;
    setup.Read(stream);
    // Ending exactly at the end proves that the reader took neither too few nor too many fields
    // for this version.
    EXPECT_EQ(stream.Position(), stream.Length());
    // Read keeps the number found in the stream. Only Write changes it, and it does so in the
    // object itself, which is why a 9 also turns into 5 further down.
    EXPECT_EQ(setup.Version, c.version);
    EXPECT_EQ(setup.Name, "Alt");
    EXPECT_EQ(setup.Landscape, c.hasLandscape ? 1 : 0);
    EXPECT_EQ(setup.Description, c.hasDescription ? "Beschreibung" : "");
    EXPECT_EQ(setup.IgnoreText, c.hasIgnoreText ? "ignorieren" : "");
    EXPECT_EQ(setup.SortName, c.hasSortName ? "Nach Datum" : "");

    // Written again it is a full version-5 record.
    TMemFile out(64);
    setup.Write(out);
    EXPECT_EQ(setup.Version, 5);
    // The 599 already includes the Landscape byte and the length prefixes, so only characters add
    // to it: version 1 gives 599 + 3 = 602 and version 5 gives 599 + 3 + 12 + 10 + 10 = 634.
    EXPECT_EQ(Contents(out).size(), 599u + setup.Name.size() + setup.Description.size() + setup.IgnoreText.size() +
                                        setup.SortName.size());
}

INSTANTIATE_TEST_SUITE_P(AllVersions, PrintDataVersions,
                         ::testing::Values(SetupVersionCase{1, false, false, false, false},
                                           SetupVersionCase{2, true, false, false, false},
                                           SetupVersionCase{3, true, true, false, false},
                                           SetupVersionCase{4, true, true, true, false},
                                           SetupVersionCase{5, true, true, true, true},
                                           SetupVersionCase{9, true, true, true, true}));

// Heading exists from item version 2, the two maximum flags from 3 and Centered from 4. Version 7
// is read like 4.
struct ItemVersionCase {
    int32_t version;
    bool hasHeading, hasMaximum, hasCentered;
};

class PrintItemVersions : public ::testing::TestWithParam<ItemVersionCase> {};

TEST_P(PrintItemVersions, OlderItemsGetEmptyHeadingAndFalseFlags)
{
    const ItemVersionCase c = GetParam();
    TestBytes b = SetupHead(5, "S");
    b.u8(0).str("").str("").str("").i32(1);
    b.i32(c.version).str("FELD").str("Titel");
    // Heading sits in the middle of the record, between title and font, not at its end. Reading it
    // for a version-1 item would take the first font bytes for a string length.
    if (c.hasHeading)
        b.str("Kopf");
    b.font(9, false).f64(25.5).f64(12.0).u8(0).u8(1).i16(1).u8(1).u8(1);
    if (c.hasMaximum)
        b.u8(1).u8(1);
    if (c.hasCentered)
        b.u8(1);

    TMemFile stream(64);
    Fill(stream, b.bytes());
    TPrintData setup;
    setup.Read(stream);
    EXPECT_EQ(stream.Position(), stream.Length());
    // Must be an ASSERT: with an empty list the reference to Items[0] below would be invalid.
    ASSERT_EQ(setup.Items.size(), 1u);
    const TPrintItem& item = setup.Items[0];
    EXPECT_EQ(item.Version, c.version);
    EXPECT_EQ(item.FieldName, "FELD");
    EXPECT_EQ(item.ColumnTitle, "Titel");
    EXPECT_EQ(item.Heading, c.hasHeading ? "Kopf" : "");
    // PointSize counts tenths of a point, so the 9-point font reads as 90.
    EXPECT_EQ(item.Font.PointSize, 90);
    EXPECT_EQ(item.Width, 25.5);
    EXPECT_EQ(item.Height, 12.0);
    EXPECT_EQ(item.AutoWidth, 0);
    EXPECT_EQ(item.AutoHeight, 1);
    EXPECT_EQ(item.Alignment, 1);
    EXPECT_EQ(item.Sum, 1);
    EXPECT_EQ(item.Subtotals, 1);
    EXPECT_EQ(item.WidthIsMaximum, c.hasMaximum ? 1 : 0);
    EXPECT_EQ(item.HeightIsMaximum, c.hasMaximum ? 1 : 0);
    EXPECT_EQ(item.Centered, c.hasCentered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, PrintItemVersions,
                         ::testing::Values(ItemVersionCase{1, false, false, false},
                                           ItemVersionCase{2, true, false, false},
                                           ItemVersionCase{3, true, true, false},
                                           ItemVersionCase{4, true, true, true},
                                           ItemVersionCase{7, true, true, true}));

// Fills strings, numbers, flags, array elements and items with distinctive values so that a lost
// or swapped field becomes visible. Title1Text and Title2Text are set as well, although they are
// not part of the stored record.
TPrintData UnusualSetup()
{
    TPrintData setup;
    setup.Options = TPrintData::OptionSingleLine | TPrintData::OptionIgnoreText;
    setup.Title1Template = "Kontenblatt %s";
    setup.Title2Template = "Zeitraum";
    setup.Title1Text = "Kontenblatt 1200";
    setup.Title2Text = "Januar";
    setup.Name = "Kontenblatt";
    setup.Description = "fuer den Steuerberater";
    setup.IgnoreText = "---";
    setup.SortName = "Datum";
    setup.FieldFont.LogFont.lfItalic = 1;
    setup.LineColor = 0x0000FF;
    setup.MarginLeft = 25.0;
    setup.MarginBottom = 15.5;
    setup.SheetSize[2] = 297.0;
    setup.SheetOffsets[5] = 1.25;
    setup.SheetCounts[1] = 9;
    setup.Title1Align = 0;
    setup.PageNumberAlign = 1;
    setup.DateAlign = 2;
    setup.ShowTitle2 = 0;
    setup.Reserved1 = 7;
    setup.Reserved2 = 8;
    setup.ShowDate = 0;
    setup.SeparatorLine = 1;
    setup.LineWidth = 0.3;
    setup.Spacing = 1.5;
    setup.Landscape = 1;
    setup.Items.resize(2);
    setup.Items[0].FieldName = "DATUM";
    setup.Items[0].Heading = "Beleg";
    setup.Items[0].Centered = 1;
    setup.Items[1].FieldName = "BETRAG";
    setup.Items[1].Sum = 1;
    setup.Items[1].Alignment = 1;
    setup.Items[1].Width = 22.0;
    return setup;
}

TEST(PrintDataStream, RoundTripKeepsEveryStoredFieldAndDropsExpandedTitles)
{
    TPrintData original = UnusualSetup();
    TMemFile stream(64);
    original.Write(stream);
    const std::string written = Contents(stream);

    stream.SeekToBegin();
    TPrintData copy;
    copy.Read(stream);
    EXPECT_EQ(stream.Position(), stream.Length());
    // The expanded titles are not in the stream, so the copy gets only the templates.
    EXPECT_TRUE(copy.Title1Text.empty());
    EXPECT_TRUE(copy.Title2Text.empty());
    EXPECT_EQ(copy.Title1Template, "Kontenblatt %s");
    EXPECT_EQ(copy.Reserved1, 7);
    EXPECT_EQ(copy.Reserved2, 8);
    EXPECT_EQ(copy.SheetOffsets[5], 1.25);
    ASSERT_EQ(copy.Items.size(), 2u);
    EXPECT_EQ(copy.Items[0].Heading, "Beleg");
    EXPECT_EQ(copy.Items[1].Width, 22.0);

    TMemFile again(64);
    copy.Write(again);
    // Comparing the second output with the first also covers the fields that have no check of
    // their own: one that Read dropped would be written with a different value.
    EXPECT_EQ(Contents(again), written);
}

// The target starts with two items and the stream holds none, so a Read that only appended would
// leave the old ones behind.
TEST(PrintDataStream, ReadReplacesItemsOfTheTarget)
{
    TPrintData target = UnusualSetup();
    TMemFile stream(64);
    Fill(stream, DefaultSetup("Leer").bytes());
    target.Read(stream);
    EXPECT_TRUE(target.Items.empty());
    EXPECT_EQ(target.Name, "Leer");
}

TEST(PrintDataCopy, AssignmentCopiesEverythingAndSelfAssignmentKeepsItems)
{
    const TPrintData source = UnusualSetup();
    TPrintData target;
    // Five items against the source's two: the assignment has to shrink the list, not just
    // overwrite its front.
    target.Items.resize(5);
    target = source;
    EXPECT_EQ(target.Items.size(), 2u);
    EXPECT_EQ(target.Title1Text, "Kontenblatt 1200");
    EXPECT_EQ(target.Reserved1, 7);

    TPrintData& alias = target;
    // Both sides are the same object here. A copy that cleared Items before reading from the
    // source would lose both entries.
    target = alias;
    ASSERT_EQ(target.Items.size(), 2u);
    EXPECT_EQ(target.Items[1].FieldName, "BETRAG");
}

TEST(PrintDataStream, EveryTruncationRaisesTheStreamException)
{
    TPrintData setup = UnusualSetup();
    TMemFile stream(64);
    setup.Write(stream);
    const std::string bytes = Contents(stream);
    // Tries each proper prefix, from no bytes up to one byte short. The set-up has two items, so
    // the cuts also fall inside item records, and there too Read must throw instead of returning a
    // partial set-up.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemFile shortStream(64);
        Fill(shortStream, std::string_view(bytes).substr(0, cut));
        TPrintData target;
        EXPECT_THROW(target.Read(shortStream), TMemFileReadWriteException) << "cut at " << cut;
    }
}

TEST(PrintDataStream, ItemCountBeyondTheStreamIsRefusedBeforeReading)
{
    // Only one item follows, so a count of 2 is already too high. With 0x7FFFFFFF, sizing the list
    // from the count alone would ask for memory for over two billion items.
    for (int32_t count : {2, 1000000, 0x7FFFFFFF}) {
        TestBytes b = SetupHead(5, "S");
        b.u8(0).str("").str("").str("").i32(count).append(DefaultItem("A"));
        TMemFile stream(64);
        Fill(stream, b.bytes());
        TPrintData setup;
        EXPECT_THROW(setup.Read(stream), TMemFileReadWriteException) << count;
    }
}

TEST(PrintDataStream, NegativeItemCountReadsNoItems)
{
    TestBytes b = SetupHead(5, "S");
    b.u8(0).str("").str("").str("").i32(-3);
    TMemFile stream(64);
    Fill(stream, b.bytes());
    TPrintData setup;
    // The leftover item shows that a negative count empties the list and does not merely skip the
    // reading loop.
    setup.Items.resize(1);
    setup.Read(stream);
    EXPECT_TRUE(setup.Items.empty());
}

} // namespace
} // namespace korvax
