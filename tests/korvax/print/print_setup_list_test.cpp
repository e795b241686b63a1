/*
 * Tests the block that stores a list of print set-ups together with the name of the default one,
 * and details close to it: font face names, the messages for file results and the font heights of
 * new set-ups. Record supplies the stream form of a single set-up, which the tests compare with,
 * join into larger blocks or damage at known offsets. The last test switches the process-wide
 * source of the screen resolution and has to put it back.
 */
#include "korvax/print/print_setup_list.h"

#include <cstring>
#include <gtest/gtest.h>

#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/print/hooks.h"
#include "korvax/print/print_setup_file.h"
#include "korvax/settings/test_bytes.h"

namespace korvax {
namespace {

using test::Contents;
using test::Fill;
using test::TestBytes;

std::string Record(const std::string& name)
{
    TPrintData setup;
    setup.Name = name;
    TMemFile stream(64);
    setup.Write(stream);
    return Contents(stream);
}

TEST(PrintSetupList, BodyBlockIsDefaultNameCountAndRecords)
{
    std::vector<TPrintData> setups(2);
    setups[0].Name = "Journal";
    setups[1].Name = "Konten";
    setups[1].Items.resize(1);
    TMemFile stream(64);
    WritePrintSetupList(stream, "Konten", setups);
    const std::string written = Contents(stream);
    // 14 bytes are the 4-byte length, the 6 characters of "Konten" and the 4-byte count. The first
    // record then takes 599 bytes plus the 7 of "Journal".
    EXPECT_EQ(written.substr(0, 14), TestBytes().str("Konten").i32(2).bytes());
    EXPECT_EQ(written.substr(14, 599 + 7), Record("Journal"));

    std::string defaultName = "alt";
    // The old name and three entries are there to be replaced; appending would give five.
    std::vector<TPrintData> read(3);
    stream.SeekToBegin();
    ReadPrintSetupList(stream, defaultName, read);
    EXPECT_EQ(defaultName, "Konten");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].Items.size(), 1u);
    EXPECT_EQ(stream.Position(), stream.Length());
}

TEST(PrintSetupList, BrokenBlocksRaiseAndChangeNothing)
{
    const std::string good = TestBytes().str("A").i32(2).raw(Record("A")).raw(Record("B")).bytes();
    // One byte short in the last record, a count far beyond the single record present, and a
    // negative length for the default name. In the first two the name "A" is readable, yet
    // defaultName must stay "alt", so nothing may be handed over until the whole block has been
    // read.
    const std::string cases[] = {
        good.substr(0, good.size() - 1),
        TestBytes().str("A").i32(0x7FFFFFFF).raw(Record("A")).bytes(),
        TestBytes().i32(-2).bytes(),
    };
    for (const std::string& bytes : cases) {
        TMemFile stream(64);
        Fill(stream, bytes);
        std::string defaultName = "alt";
        std::vector<TPrintData> setups(1);
        setups[0].Name = "bleibt";
        EXPECT_THROW(ReadPrintSetupList(stream, defaultName, setups), TMemFileReadWriteException);
        EXPECT_EQ(defaultName, "alt");
        ASSERT_EQ(setups.size(), 1u);
        EXPECT_EQ(setups[0].Name, "bleibt");
    }
}

TEST(PrintFonts, AFaceNameWithoutTerminatorIsCutAndTerminatedNamesKeepTheirBytes)
{
    std::string bytes = Record("F");
    // Version, options, print type, two empty strings and "F" with its length come first, then 32
    // bytes of the font before its face name.
    const std::size_t firstFace = 4 + 4 + 1 + 4 + 4 + 5 + 32; // ColumnTitleFont's face name
    // Fills all 32 bytes of the face name, leaving no room for a terminator.
    std::memset(&bytes[firstFace], 'W', 32);
    // FieldFont: "Arial", a zero and then leftover bytes.
    const std::size_t secondFace = firstFace + 82;
    std::memcpy(&bytes[secondFace + 6], "rest", 4);
    TMemFile stream(64);
    Fill(stream, bytes);
    TPrintData setup;
    setup.Read(stream);
    EXPECT_EQ(std::strlen(setup.ColumnTitleFont.LogFont.lfFaceName), 31u);
    EXPECT_STREQ(setup.FieldFont.LogFont.lfFaceName, "Arial");

    TMemFile out(64);
    setup.Write(out);
    std::string expected = bytes;
    // Only the last of the 32 bytes becomes the terminator, leaving 31 characters. The "rest"
    // after Arial's zero must come back unchanged, so the reader may not clear the unused part of
    // a name.
    expected[firstFace + 31] = 0;
    EXPECT_EQ(Contents(out), expected);
}

TEST(PrintSetupFileMessages, GermanAndEnglish)
{
    // Success has no text, so callers must expect a null pointer here.
    EXPECT_EQ(PrintSetupFileMessage(PrintSetupFileResult::Done, true), nullptr);
    EXPECT_STREQ(PrintSetupFileMessage(PrintSetupFileResult::WrongFileType, true),
                 "Falscher Dateityp oder Datei defekt!");
    EXPECT_STREQ(PrintSetupFileMessage(PrintSetupFileResult::WrongFileType, false), "Wrong file type or invalid file!");
    EXPECT_STREQ(PrintSetupFileMessage(PrintSetupFileResult::WrongPrintType, true),
                 "Dieser Einstellungstyp kann nicht an dieser Stelle eingef\xFCgt werden!");
    EXPECT_STREQ(PrintSetupFileMessage(PrintSetupFileResult::WrongPrintType, false),
                 "This type of configuration cannot be inserted here!");
    EXPECT_STREQ(PrintSetupFileMessage(PrintSetupFileResult::WriteFailed, true), "Fehler beim Schreiben!");
    EXPECT_STREQ(PrintSetupFileMessage(PrintSetupFileResult::WriteFailed, false), "Error writing file!");
}

} // namespace
} // namespace korvax

namespace korvax {
namespace {

TEST(PrintFonts, NewSetupsTakeTheScreensResolution)
{
    const struct {
        // Heights are points x dpi / 72, rounded and negated: 10 points at 120 dpi are 16.67, so
        // -17. The 0 row stands for no source at all and gives the 96 dpi heights.
        int dpi;
        int32_t field, title2;   // 10 and 12 points
    } cases[] = {{0, -13, -16}, {96, -13, -16}, {120, -17, -20}, {144, -20, -24}};
    for (const auto& t : cases) {
        // Static because a lambda that becomes a plain function pointer cannot capture, so it
        // could not reach a local variable.
        static int dpi;
        dpi = t.dpi;
        SetScreenResolutionSource(t.dpi ? +[] { return dpi; } : nullptr);
        const TPrintData setup;
        EXPECT_EQ(setup.FieldFont.LogFont.lfHeight, t.field) << t.dpi;
        EXPECT_EQ(setup.Title2Font.LogFont.lfHeight, t.title2) << t.dpi;
        // The size in tenths of a point does not depend on the resolution; only lfHeight does.
        EXPECT_EQ(setup.FieldFont.PointSize, 100);
    }
    // The source outlives the test: left at 144 dpi, new set-ups in later tests would start with a
    // height of -20 instead of -13.
    SetScreenResolutionSource(nullptr);
}

} // namespace
} // namespace korvax
