/*
 * Checks the file stream, the stored forms read and written through it, and the memory buffer that
 * can spill into such a stream. The TFileEx tests open files in a fresh folder and compare what
 * Open, Read, Write, the seeks and the locks return with what is then on disk. Sharing and lock
 * tests use two streams on one file, so the order in which they open or lock decides the outcome.
 * The buffer tests write past a small limit, once without and once with a fallback file, and check
 * which bytes survive.
 */
#include "korvax/base/exceptions.h"
#include "korvax/base/file_ex.h"
#include "korvax/base/spill_mem_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/base/us_strings.h"
#include "temp_folder.h"

#include "platform/ui_services.h"

#include <sys/stat.h>

using namespace korvax;
using namespace std::string_literals;

namespace {

using FileEx = TempFolderTest;

TEST_F(FileEx, CreatesWritesAndReadsRawBytes)
{
    TFileEx file;
    ASSERT_TRUE(file.Open(path("a.bin"), 770, 0x80));
    // The s suffix keeps the zero byte inside the literal, making seven bytes. Line ends and the
    // zero must come back unchanged, so no text translation may take place.
    EXPECT_EQ(file.Write("ab\r\ncd\0"s.data(), 7), 7);
    EXPECT_EQ(file.Length(), 7);
    EXPECT_EQ(file.Position(), 7);
    EXPECT_EQ(file.SeekToBegin(), 0);
    char back[7];
    file.Read(back, 7);
    EXPECT_EQ(std::string(back, 7), "ab\r\ncd\0"s);
    // From the end, 7 - 2 = 5; then from the current position, 5 + 1 = 6. Seek(3) counts from the
    // start and leaves 4 bytes, one less than the next Read asks for.
    EXPECT_EQ(file.SeekFrom(-2, 2), 5);
    EXPECT_EQ(file.SeekFrom(1, 1), 6);
    EXPECT_EQ(file.Seek(3), 3);
    EXPECT_THROW(file.Read(back, 5), TReadWriteException);  // only 4 remain
    EXPECT_TRUE(file.SetLength(2));
    EXPECT_EQ(file.Length(), 2);
    EXPECT_TRUE(file.Close());
    // A second Close reports false, as there is no longer a handle to give back.
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.Handle(), -1);
}

TEST_F(FileEx, OpenOnAnOpenStreamKeepsTheOpenFile)
{
    writeFile("one", "1");
    writeFile("two", "2");
    TFileEx file;
    ASSERT_TRUE(file.Open(path("one"), 0));
    const int handle = file.Handle();
    EXPECT_FALSE(file.Open(path("two"), 0));
    EXPECT_EQ(file.Handle(), handle);
    char c;
    // Reading '1' proves that the refused Open neither replaced the handle nor moved it to the
    // other file.
    file.Read(&c, 1);
    EXPECT_EQ(c, '1');
}

TEST_F(FileEx, CreationModes)
{
    writeFile("old", "content");
    // The rows run in order on the same folder and build on each other: "old" still has its
    // content in the first row and is emptied by the third, and "new4" must have been made before
    // creating it anew can fail. A null in the last column means that the file must not exist
    // afterwards.
    const struct { const char* name; int mode; bool opens; const char* after; } cases[] = {
        {"old", 0, true, "content"},
        {"missing", 0, false, nullptr},
        {"old", 0x0200 | 2, true, ""},           // empty an existing file
        {"missing2", 0x0200 | 2, false, nullptr}, // ... fails when it is missing
        {"new3", 0x0100 | 2, true, ""},
        {"new4", 768, true, ""},
        {"new4", 0x0500 | 2, false, ""},           // create new fails when it exists
        {"new5", 0x0500 | 2, true, ""},
    };
    for (const auto& c : cases) {
        TFileEx file;
        EXPECT_EQ(file.Open(path(c.name), c.mode), c.opens) << c.name << " " << c.mode;
        file.Close();
        if (c.after)
            EXPECT_EQ(readFile(c.name), c.after) << c.name;
        else
            EXPECT_FALSE(exists(c.name)) << c.name;
    }
}

TEST_F(FileEx, FoldersAndReadOnlyCreation)
{
    makeFolder("dir");
    TFileEx folder;
    EXPECT_FALSE(folder.Open(path("dir"), 0));

    TFileEx file;
    // With 0 as third argument the new file gets no write permission for anybody, yet this stream
    // is open. The first test passes 0x80 there.
    ASSERT_TRUE(file.Open(path("ro"), 770, 0));
    struct stat info {};
    ASSERT_EQ(stat(path("ro").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
}

TEST_F(FileEx, BackslashesAndCaseOfStoredPathsAreAccepted)
{
    makeFolder("Daten");
    writeFile("Daten/Firma.dbd", "x");
    // Folder and file name both differ in case from what is on disk, and the separator is a
    // backslash, so each part of the path has to be looked up.
    std::string stored = path("daten\\FIRMA.DBD");
    TFileEx file;
    EXPECT_TRUE(file.Open(stored, 0));
}

TEST_F(FileEx, SharingModesBetweenOpeners)
{
    writeFile("f", "data");
    // Each row opens the same file twice and tells whether the second opener gets in. A refusal
    // works both ways: the second fails if the first denies its access, or if it denies what the
    // first already does. Both streams end with the loop body, which frees the file for the next
    // row.
    const struct { int first, second; bool secondOpens; } cases[] = {
        {0, 0, true},
        {2, 2, true},
        {16, 0, false},   // deny all
        {0, 16, false},   // ... also when it comes second
        {34, 0, true},    // deny writers lets readers in
        {34, 2, false},
        {2, 34, false},   // cannot deny writing while someone writes
        {0x32, 0, false}, // deny readers
        {0x32, 1, true},
        {0x42, 2, true},  // explicit share-all
    };
    for (const auto& c : cases) {
        TFileEx first, second;
        ASSERT_TRUE(first.Open(path("f"), c.first)) << c.first;
        EXPECT_EQ(second.Open(path("f"), c.second), c.secondOpens) << c.first << " then " << c.second;
    }
    // A refused opener that asked to empty the file destroys nothing.
    TFileEx holder, other;
    // The mode is 0x312: the creating 770 (0x302) plus the 16 that denies all others.
    ASSERT_TRUE(holder.Open(path("f"), 786));
    holder.Write("kept", 4);
    // The emptying has to wait until the sharing check has passed; done earlier, it would wipe
    // "kept" before the refusal.
    EXPECT_FALSE(other.Open(path("f"), 770));
    EXPECT_EQ(readFile("f"), "kept");
    holder.Close();
    EXPECT_TRUE(other.Open(path("f"), 770));  // the lock goes with the handle
}

TEST_F(FileEx, ByteRangeLocks)
{
    writeFile("f", "0123456789");
    TFileEx a, b;
    ASSERT_TRUE(a.Open(path("f"), 2));
    ASSERT_TRUE(b.Open(path("f"), 2));
    EXPECT_TRUE(a.Lock(0, 4));
    // Bytes 2 to 5 overlap the 0 to 3 held by a, while 4 to 7 do not. The clash arises inside one
    // process, so locks must belong to the open file; classic POSIX record locks belong to the
    // process and would let b in.
    EXPECT_FALSE(b.Lock(2, 4));
    EXPECT_TRUE(b.Lock(4, 4));
    EXPECT_TRUE(a.Unlock(0, 4));
    EXPECT_TRUE(b.Lock(0, 4));
    // A range of no bytes is refused.
    EXPECT_FALSE(a.Lock(0, 0));
}

TEST_F(FileEx, StoredFormsThroughAFile)
{
    TFileEx file;
    ASSERT_TRUE(file.Open(path("s"), 770));
    TUSStrings list;
    list.Add("eins");
    list.Add("zwei");
    list.WriteStream(file);
    // Serves as the length in front of a string: 1000 bytes announced, 5 delivered. ReadString
    // must throw and leave its target as it was. The list before it must be read to its exact end,
    // or this length would be taken from the wrong place.
    WriteInt32(1000, file);
    file.Write("short", 5);
    file.SeekToBegin();
    TUSStrings back;
    back.ReadStream(file);
    EXPECT_EQ(back.Items(), list.Items());
    std::string text = "keep";
    EXPECT_THROW(ReadString(text, file), TReadWriteException);
    EXPECT_EQ(text, "keep");
}

TEST(FileExPipe, LengthsFromAStreamWithoutEndAreReadPieceByPiece)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Two strings, each behind a four-byte length with the low byte first: 3 and "abc", then
    // 0x7FFFFFFF and ten bytes.
    const std::string bytes = "\x03\0\0\0abc\xFF\xFF\xFF\x7F"s + std::string(10, 'x');
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // With the write end closed, the reader finds the end of the data instead of waiting for more.
    close(fds[1]);
    TFileEx stream(fds[0], true);
    // A pipe has no known length, so -1 stands for unknown and ReadString cannot check the
    // announced size beforehand.
    EXPECT_EQ(stream.Remaining(), -1);
    std::string text;
    ReadString(text, stream);
    EXPECT_EQ(text, "abc");
    EXPECT_THROW(ReadString(text, stream), TReadWriteException);  // 2 GiB promised, 10 bytes there
    EXPECT_EQ(text, "abc");
}

TEST_F(FileEx, UnownedHandleStaysOpen)
{
    writeFile("f", "x");
    TFileEx owner;
    ASSERT_TRUE(owner.Open(path("f"), 0));
    {
        // With false the destructor must leave the handle open, as the read through owner below
        // shows.
        TFileEx borrowed(owner.Handle(), false);
        EXPECT_TRUE(borrowed.IsOpen());
    }
    char c;
    EXPECT_EQ(owner.Read(&c, 1), 1);
}

struct CountingBeeps : zlv::HeadlessUiServices {
    void beep() override { ++beeps; }
    int beeps = 0;
};

TEST(SpillMemFile, ClipboardBufferIsCutWhenMemoryIsGivenUp)
{
    CountingBeeps services;
    // Installed for the whole process and kept as a pointer, so it is taken out again before
    // services goes out of scope.
    zlv::installUiServices(&services);
    // Starts with 4 bytes and may grow to 8. "abcd" and "efgh" fill it; the ninth byte is refused
    // with one beep, and from then on nothing more is accepted, but the first eight bytes can
    // still be fetched.
    TSpillMemFile buffer(4, 4, 8, true);
    EXPECT_EQ(buffer.Write("abcd", 4), 4);
    EXPECT_EQ(buffer.Write("efgh", 4), 4);
    EXPECT_EQ(buffer.Write("i", 1), -1);  // past the limit, no fallback file
    EXPECT_EQ(services.beeps, 1);
    EXPECT_FALSE(buffer.InMemory());
    EXPECT_EQ(buffer.Write("j", 1), -1);
    EXPECT_EQ(buffer.TakeText(), "abcdefgh");
    zlv::installUiServices(nullptr);
}

TEST(SpillMemFile, WriteResults)
{
    TSpillMemFile fixed(4, 4, 0, false);
    EXPECT_EQ(fixed.Write("x", 0), 0);
    EXPECT_EQ(fixed.Write("x", -1), -1);
    EXPECT_EQ(fixed.Write("abcde", 5), -1);  // not extendable

    // Same five bytes, but this buffer may grow, and a limit of 0 does not stop it.
    TSpillMemFile growing(2, 100, 0, true);
    EXPECT_EQ(growing.Write("abcde", 5), 5);
    EXPECT_EQ(growing.Length(), 5);
}

using SpillFile = TempFolderTest;

TEST_F(SpillFile, SpillsToTheFallbackFileWithoutLosingBytes)
{
    TFileEx* file = new TFileEx;
    ASSERT_TRUE(file->Open(path("spill"), 770));
    {
        TSpillMemFile buffer(4, 4, 8, true, file, path("spill"), true);
        // The limit is 8: 6 bytes fit, 6 + 4 = 10 do not, so the held 6 go to the file and the new
        // 4 stay in memory. The next 6 again make 10 and push out those 4.
        EXPECT_EQ(buffer.Write("abcdef", 6), 6);
        EXPECT_EQ(buffer.Write("ghij", 4), 4);  // spills abcdef, keeps ghij
        EXPECT_TRUE(buffer.InMemory());
        EXPECT_EQ(buffer.Write("klmnop", 6), 6);  // spills ghij, keeps klmnop
        // Ten bytes exceed the limit by themselves. The held "klmnop" must be written before them
        // to keep the order, and later writes go straight to the file.
        EXPECT_EQ(buffer.Write("0123456789", 10), 10);  // too big: goes to the file
        EXPECT_FALSE(buffer.InMemory());
        EXPECT_EQ(buffer.Write("!", 1), 1);
    }
    EXPECT_EQ(readFile("spill"), "abcdefghijklmnop0123456789!");
    // The buffer does not own the stream, which has to live until the buffer is gone.
    delete file;
}

} // namespace
