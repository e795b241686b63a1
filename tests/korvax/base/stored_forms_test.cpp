/*
 * Pins the byte layout of stored strings, string lists and font records, and the rules of the
 * memory stream that carries them. The expected bytes are written out by hand, so the layout is
 * checked independently of the readers. A test that writes has to rewind before it reads, because
 * writing leaves the position at the end. One exception type reports short data, negative sizes
 * and use of a closed stream, and several tests also check what the target or the stream holds
 * after such a failure.
 */
#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/base/us_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace korvax;

namespace {

// Takes the whole contents, whatever the position is. The explicit length keeps zero bytes, at
// which construction from a plain char pointer would stop.
std::string bytesOf(TMemFile& stream)
{
    return std::string(stream.Data(), static_cast<std::size_t>(stream.Length()));
}

// A stream holding the bytes, positioned at its start.
struct Filled : TMemFile {
    // 16 is only the first block size; longer input makes Write enlarge the block.
    explicit Filled(const std::string& bytes) : TMemFile(16)
    {
        Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Write leaves the position behind the last byte, where a reader would find nothing.
        SeekToBegin();
    }
};

using namespace std::string_literals;

TEST(StoredString, ByteFixtures)
{
    // The stored length is four bytes, lowest first: 300 is 0x012C and becomes 2C 01 00 00. The s
    // suffix keeps the zero bytes inside the literals.
    const struct { std::string text, stored; } cases[] = {
        {"", "\0\0\0\0"s},
        {"abc", "\x03\0\0\0abc"s},
        {"ab\0cd"s, "\x02\0\0\0ab"s},                  // stored up to the zero byte
        {"\xE4\x80", "\x02\0\0\0\xE4\x80"s},           // 1252 bytes as they are
        {std::string(300, 'x'), "\x2C\x01\0\0"s + std::string(300, 'x')},
    };
    for (const auto& c : cases) {
        TMemFile stream(4);
        WriteString(c.text, stream);
        EXPECT_EQ(bytesOf(stream), c.stored);

        // The old text shows that reading replaces the target instead of appending, even when the
        // stored string is empty.
        std::string back = "old";
        stream.SeekToBegin();
        ReadString(back, stream);
        // Without a zero byte find gives npos and substr takes the whole text; in the third case
        // it gives 2, so only ab is expected back.
        EXPECT_EQ(back, c.text.substr(0, c.text.find('\0')));
        EXPECT_EQ(stream.Position(), static_cast<int64_t>(c.stored.size()));
    }
}

TEST(StoredString, ZeroByteAmongStoredBytesEndsTheText)
{
    // The length 4 covers a, the zero byte, b and c, while Z lies behind the string. A reader that
    // stopped at the zero byte would leave the next read starting at b.
    Filled stream("\x04\0\0\0a\0bcZ"s);
    std::string text;
    ReadString(text, stream);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(stream.Position(), 8);  // all four stored bytes are taken
}

TEST(StoredString, BadLengthsRaiseAndKeepTheOldText)
{
    const std::string cases[] = {
        "\xE8\x03\0\0" + std::string(10, 'x'),  // 1000 promised, 10 there
        "\xFF\xFF\xFF\xFF"s + "abc",            // -1
        "\0\0\0\x80"s,                          // INT32_MIN
        "\xFF\xFF\xFF\x7F"s,                    // INT32_MAX
        "\x03\0"s,                              // the length itself is cut
        "\x05\0\0\0abcd"s,                      // one byte short
    };
    for (const auto& bytes : cases) {
        Filled stream(bytes);
        std::string text = "keep";
        EXPECT_THROW(ReadString(text, stream), TMemFileReadWriteException);
        // The target may change only once the whole string has been read.
        EXPECT_EQ(text, "keep");
    }
}

TEST(StoredString, WriteStringHandleWritesTheSameForm)
{
    // The pipe buffers these few bytes, so one thread can write first and read afterwards.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_TRUE(WriteStringHandle("ab\0c"s, fds[1]));
    close(fds[1]);
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    // The text ends at its zero byte here too: four length bytes and two text bytes arrive.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "\x02\0\0\0ab"s);
}

TEST(StoredStringList, ByteFixtures)
{
    TUSStrings empty;
    TMemFile a(8);
    empty.WriteStream(a);
    EXPECT_EQ(bytesOf(a), "\0\0\0\0"s);

    TUSStrings list;
    list.Add("a");
    list.Add("");
    TMemFile b(8);
    list.WriteStream(b);
    // The count comes first, then every string in its own stored form: count 2, length 1 with a,
    // length 0 with nothing.
    EXPECT_EQ(bytesOf(b), "\x02\0\0\0\x01\0\0\0a\0\0\0\0"s);

    TUSStrings back;
    back.Add("old");
    b.SeekToBegin();
    back.ReadStream(b);
    EXPECT_EQ(back.Items(), (std::vector<std::string>{"a", ""}));
}

TEST(StoredStringList, ReadingFollowsTheListsDuplicateRule)
{
    // Count 2, then x twice. By default the list drops the second x without raising.
    const std::string stored = "\x02\0\0\0\x01\0\0\0x\x01\0\0\0x"s;
    Filled s1(stored);
    TUSStrings refusing;
    refusing.ReadStream(s1);
    EXPECT_EQ(refusing.Count(), 1);

    Filled s2(stored);
    TUSStrings allowing;
    // Has to be set before reading, since a refused string is not kept for later.
    allowing.SetAllowDuplicates(true);
    allowing.ReadStream(s2);
    EXPECT_EQ(allowing.Count(), 2);
}

TEST(StoredStringList, CountsAndTruncation)
{
    // Count 0 or less reads nothing and empties the list.
    for (const std::string& stored : {"\0\0\0\0"s, "\xFF\xFF\xFF\xFF\x01\0\0\0a"s}) {
        Filled stream(stored);
        TUSStrings list;
        list.Add("old");
        list.ReadStream(stream);
        EXPECT_EQ(list.Count(), 0);
        // Only the count is consumed; in the second case the string behind it stays unread.
        EXPECT_EQ(stream.Position(), 4);
    }
    // A huge count over few bytes is never trusted: the first missing string
    // raises and the strings read before it stay.
    Filled stream("\xFF\xFF\xFF\x7F\x01\0\0\0a\x01\0\0\0b\x09\0\0\0c"s);
    TUSStrings list;
    // The count claims 2147483647 strings. a and b are complete, but the third promises 9 bytes
    // and has one, so reading raises there.
    EXPECT_THROW(list.ReadStream(stream), TMemFileReadWriteException);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "b"}));
}

// Fills the record with mostly distinct values, so that swapped or missing fields show up. Error,
// DC and Style are set although they are not stored, which lets a test see that reading clears
// them. The face name and its zero must fit into 32 bytes.
TFontRecord sampleFont(const char* face)
{
    TFontRecord font;
    font.Flags = 0x01020304;
    font.Error = 7;
    // Static, so that the address kept in DC stays valid after the return.
    static int dc;
    font.DC = &dc;
    font.LogFont.lfHeight = -13;
    font.LogFont.lfWidth = 2;
    font.LogFont.lfEscapement = 3;
    font.LogFont.lfOrientation = 4;
    font.LogFont.lfWeight = 700;
    font.LogFont.lfItalic = 1;
    font.LogFont.lfUnderline = 0;
    font.LogFont.lfStrikeOut = 1;
    font.LogFont.lfCharSet = 0xEE;
    font.LogFont.lfOutPrecision = 5;
    font.LogFont.lfClipPrecision = 6;
    font.LogFont.lfQuality = 7;
    font.LogFont.lfPitchAndFamily = 0x22;
    std::memset(font.LogFont.lfFaceName, 'Q', sizeof font.LogFont.lfFaceName);  // bytes after the zero kept
    std::strcpy(font.LogFont.lfFaceName, face);
    font.PointSize = 100;
    font.Color = 0x00FF8000;
    font.Style = "Bold";
    font.FontType = 0x2001;
    font.SizeMin = 8;
    font.SizeMax = 72;
    return font;
}

TEST(FontRecord, StoredFormIs82BytesAtTheGivenOffsets)
{
    const TFontRecord font = sampleFont("Arial");
    TMemFile stream(8);
    WriteFontRecord(font, stream);
    const std::string bytes = bytesOf(stream);
    // Flags takes 4 bytes, LogFont 60 including 32 for the name, PointSize and Color 4 each,
    // FontType 2 and the two sizes 4 each. There is no padding, so SizeMin starts at 74.
    ASSERT_EQ(bytes.size(), 82u);
    EXPECT_EQ(bytes.substr(0, 4), "\x04\x03\x02\x01"s);
    // -13 in two's complement, lowest byte first.
    EXPECT_EQ(bytes.substr(4, 4), "\xF3\xFF\xFF\xFF"s);
    EXPECT_EQ(bytes.substr(20, 4), "\xBC\x02\0\0"s);
    EXPECT_EQ(bytes.substr(24, 8), "\x01\x00\x01\xEE\x05\x06\x07\x22"s);
    EXPECT_EQ(bytes.substr(32, 32), "Arial\0"s + std::string(26, 'Q'));
    EXPECT_EQ(bytes.substr(64, 4), "\x64\0\0\0"s);
    EXPECT_EQ(bytes.substr(68, 4), "\x00\x80\xFF\x00"s);
    EXPECT_EQ(bytes.substr(72, 2), "\x01\x20"s);
    EXPECT_EQ(bytes.substr(74, 4), "\x08\0\0\0"s);
    EXPECT_EQ(bytes.substr(78, 4), "\x48\0\0\0"s);

    TMemFile longName(8);
    // 31 characters and the zero fill the name field exactly.
    WriteFontRecord(sampleFont("A face name of 31 characters..."), longName);
    EXPECT_EQ(longName.Length(), 82);
}

TEST(FontRecord, ReadsBackWithUnstoredFieldsZero)
{
    const TFontRecord font = sampleFont("Times New Roman");
    TMemFile stream(8);
    WriteFontRecord(font, stream);
    stream.SeekToBegin();
    // Starts from a filled record, so the zeros checked below must come from reading.
    TFontRecord back = sampleFont("x");
    ReadFontRecord(back, stream);
    EXPECT_EQ(back.Error, 0u);
    EXPECT_EQ(back.DC, nullptr);
    EXPECT_EQ(back.Style, nullptr);
    EXPECT_EQ(back.Flags, font.Flags);
    // Compares the full name field, so the Q bytes behind the zero have to survive as well.
    EXPECT_EQ(std::memcmp(&back.LogFont, &font.LogFont, sizeof font.LogFont), 0);
    EXPECT_EQ(FaceName(back.LogFont), "Times New Roman");
    EXPECT_EQ(back.PointSize, 100);
    EXPECT_EQ(back.Color, font.Color);
    EXPECT_EQ(back.FontType, font.FontType);
    EXPECT_EQ(back.SizeMin, 8);
    EXPECT_EQ(back.SizeMax, 72);
}

TEST(FontRecord, ShortRecordRaisesAndKeepsTheOldRecord)
{
    // One byte less than a record needs.
    Filled stream(std::string(81, '\x01'));
    TFontRecord font = sampleFont("Keep");
    EXPECT_THROW(ReadFontRecord(font, stream), TMemFileReadWriteException);
    EXPECT_EQ(FaceName(font.LogFont), "Keep");
    EXPECT_EQ(font.PointSize, 100);

    TLogFont unterminated;
    // With no zero in the field, FaceName has to stop at the end of the array.
    std::memset(unterminated.lfFaceName, 'F', 32);
    EXPECT_EQ(FaceName(unterminated), std::string(32, 'F'));
}

TEST(MemFile, GrowsAndReadsBack)
{
    TMemFile stream(10);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.Write("abcd", 4), 4);
    // 4 + 8 = 12 bytes do not fit into 10, so the block grows by one step to 20.
    EXPECT_EQ(stream.Write("efghijkl", 8), 8);
    EXPECT_EQ(stream.Length(), 12);
    EXPECT_EQ(stream.Position(), 12);
    EXPECT_EQ(stream.Allocated(), 20);  // grows by at least one construction size
    EXPECT_EQ(stream.Seek(0), 0);
    char back[12];
    stream.Read(back, 12);
    EXPECT_EQ(std::string(back, 12), "abcdefghijkl");
}

TEST(MemFile, GrowthTakesTheLargerOfStepAndNeed)
{
    // The first write needs 5000, more than 2000 + 2000, and gets exactly that. The next needs
    // 5001 and gets the larger 5000 + 2000 = 7000.
    TMemFile stream(2000);
    const std::vector<char> big(5000, 'z');
    stream.Write(big.data(), 5000);
    EXPECT_EQ(stream.Allocated(), 5000);
    stream.Write("y", 1);
    EXPECT_EQ(stream.Allocated(), 7000);
}

TEST(MemFile, SeekRules)
{
    TMemFile stream(10);
    stream.Write("abcdef", 6);
    EXPECT_EQ(stream.Seek(2), 2);
    EXPECT_EQ(stream.Seek(6), 6);   // to the length
    EXPECT_EQ(stream.Seek(7), -1);  // past it: unchanged
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(stream.Seek(-1), -1);
    EXPECT_EQ(stream.SeekToBegin(), 0);
    EXPECT_EQ(stream.SeekToEnd(), 6);
}

TEST(MemFile, ReadAtTheEnd)
{
    TMemFile stream(10);
    stream.Write("ab", 2);
    char c;
    // Reading nothing at the end is allowed; asking for one byte there raises.
    EXPECT_EQ(stream.Read(&c, 0), 0);
    EXPECT_THROW(stream.Read(&c, 1), TMemFileReadWriteException);
    stream.SeekToBegin();
    EXPECT_THROW(stream.Read(&c, -1), TMemFileReadWriteException);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_THROW(stream.Write("x", -1), TMemFileReadWriteException);
    EXPECT_EQ(stream.Write("x", 0), 0);
}

TEST(MemFile, SetLengthNeverGrowsTheBlock)
{
    TMemFile stream(10);
    stream.Write("abcdef", 6);
    EXPECT_TRUE(stream.SetLength(3));
    EXPECT_EQ(stream.Length(), 3);
    // The old position 6 would lie beyond the new length, so it is pulled back to 3.
    EXPECT_EQ(stream.Position(), 3);
    // 11 exceeds the block of 10, and a refused call leaves the length as it was.
    EXPECT_FALSE(stream.SetLength(11));
    EXPECT_FALSE(stream.SetLength(-1));
    EXPECT_EQ(stream.Length(), 3);
}

TEST(MemFile, ClosedStreamRaisesAndGivesMinusOne)
{
    TMemFile stream(10);
    stream.Write("ab", 2);
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.Close());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Data(), nullptr);
    EXPECT_EQ(stream.Position(), -1);
    EXPECT_EQ(stream.Seek(0), -1);
    char c;
    // Once closed, even a read of zero bytes raises, which an open stream answers with 0.
    EXPECT_THROW(stream.Read(&c, 0), TMemFileReadWriteException);
    EXPECT_THROW(stream.Write("x", 1), TMemFileReadWriteException);

    // A negative size gives a stream that does not open, and writing to it raises as it does after
    // Close.
    TMemFile refused(-1);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_THROW(refused.Write("x", 1), TMemFileReadWriteException);
}

} // namespace
