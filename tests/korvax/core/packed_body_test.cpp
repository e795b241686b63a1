// Compressed bodies are unpacked while they are read: damage anywhere in the
// stream or in the body refuses the file and leaves an open database as it
// was, and texts longer than the stream unpacks ahead still read back.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "korvax/core/bzip_body_stream.h"
#include "korvax/core/bzip_buffer.h"
#include "korvax/core/dbd_fixture.h"
#include "korvax/core/dbd_test_support.h"

namespace korvax::test {
namespace {

// Damages compressed database files in chosen ways and checks that opening or reloading them
// fails. The small cases wrap a fixture body in a handmade header, where the stated body size and
// the stream can disagree; the large ones let KORVAX_Save write the file and then alter its bytes.
// Both refusal tests also load an intact file, so a refusal can be put down to the damage and not
// to a badly built file. The last test drives TBzipBodyStream directly, without the engine.
class PackedBodyTest : public DbdTest {};

// A version 14 file whose payload is the given bzip2 stream, stating a body size.
std::string PackedFile(const std::string& packed, int32_t statedBodySize)
{
    // The fields lie without gaps: 4 bytes of magic, 2 of version and 4 of zero put the
    // compression flag at offset 10, the byte the reload test looks at in a saved file. The stream
    // has to follow the header directly.
    Bytes b;
    b.i32(kYmra).i16(14).i32(0).i8(1).i8(0).i32(statedBodySize).i32(int32_t(packed.size()));
    b.str(kFixtureGuid).i32(1).i8(1);
    return b.data + packed;
}

std::string Packed(const std::string& body)
{
    std::string packed;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(CompressBody(body, packed));
    return packed;
}

TEST_F(PackedBodyTest, CompressedFilesThatDoNotFitAreRefused)
{
    const std::string body = FixtureBody(FixtureOptions{});
    const std::string packed = Packed(body);
    const int32_t size = int32_t(body.size());
    FixtureOptions badEntry;
    badEntry.entryMagic = kNewMagic;
    FixtureOptions noEnd;
    noEnd.endMarker = false;
    std::string flipped = packed;
    flipped[packed.size() / 2] = char(flipped[packed.size() / 2] ^ 0x10);

    // The same builder first has to yield a file that opens; otherwise the refusals below would
    // prove nothing.
    writeFile("good.dbd", PackedFile(packed, size));
    KORVAX_DB good = Open("good.dbd");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(Value(good, 0, 1), "Meier GmbH");
    KORVAX_CloseAllDBs();

    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"body one byte longer than stated", PackedFile(packed, size - 1)},
        {"body one byte shorter than stated", PackedFile(packed, size + 1)},
        {"stated body far beyond the stream", PackedFile(packed, INT32_MAX)},
        {"stream cut in half", PackedFile(packed.substr(0, packed.size() / 2), size)},
        {"stream without its last bytes", PackedFile(packed.substr(0, packed.size() - 4), size)},
        {"a bit flipped in the stream", PackedFile(flipped, size)},
        {"entry magic", PackedFile(Packed(FixtureBody(badEntry)), int32_t(FixtureBody(badEntry).size()))},
        {"missing end marker", PackedFile(Packed(FixtureBody(noEnd)), int32_t(FixtureBody(noEnd).size()))},
        {"a title longer than the body", [&] {
             std::string damaged = body;
             // The search includes the length prefix, so it matches the title of 5 characters and
             // not the value "Meier GmbH", whose prefix is 10. The 4 bytes replaced are that
             // prefix. The new length is 255 less than the stated INT32_MAX, so it has to fail
             // against the bytes really present.
             const size_t title = damaged.rfind(Bytes().str("Meier").data);   // the record's title
             damaged.replace(title, 4, Bytes().i32(0x7FFFFF00).data);
             return PackedFile(Packed(damaged), INT32_MAX);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.file);
    }
}

TEST_F(PackedBodyTest, AReloadThatBreaksDeepInTheStreamKeepsTheDatabase)
{
    // Enough records that the body spans many bzip2 blocks and far more
    // than the stream unpacks ahead.
    KORVAX_DB db = MakeSample("big.dbd");
    // The padding alone brings 20000 * 400 = 8,000,000 bytes; titles, numbers and record data must
    // lift the body over the 10 MiB asserted below.
    const std::string padding(400, '.');
    for (int i = 0; i < 20000; ++i) {
        const int32_t id = KORVAX_AddRecord(db, -2, ("Eintrag " + std::to_string(i)).c_str(), 0, nullptr, -1, 0, nullptr);
        const std::string value = "Kunde " + std::to_string(i * 7919 % 100003) + padding;
        ASSERT_EQ(KORVAX_SetData(db, 0, value.c_str(), id, 0, nullptr, nullptr), 1);
    }
    ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "", 1), 1);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    const std::string file = readFile("big.dbd");
    ASSERT_EQ(file[10], 1);
    ASSERT_GT(Db(db).FileState().bodySize, 10 << 20);
    // Made after the save, so memory and file differ: record 1 reads "Meier GmbH" in the file and
    // "Ungespeichert" only in the open database.
    ASSERT_EQ(KORVAX_SetData(db, 0, "Ungespeichert", 1, 0, nullptr, nullptr), 1);

    std::string flipped = file;
    // So near the end that nearly the whole stream comes before the damage; a reload that replaced
    // the database while reading would already have overwritten it.
    flipped[file.size() - 200] = char(flipped[file.size() - 200] ^ 0x01);
    const std::string cases[] = {file.substr(0, file.size() * 9 / 10), flipped};
    for (const std::string& damaged : cases) {
        writeFile("big.dbd", damaged);
        EXPECT_EQ(KORVAX_Load(db, nullptr, 0), 0);
        EXPECT_EQ(KORVAX_GetLastError(), 25);
        EXPECT_EQ(Value(db, 0, 1), "Ungespeichert");
        EXPECT_EQ(KORVAX_GetFieldSize(db), 2);
        // The 20000 records added here and the 3 entries that MakeSample brought.
        EXPECT_EQ(Db(db).EntryCount(), 20003);
    }
    // The handle must still be usable after two failed loads, and a good load does discard the
    // unsaved value.
    writeFile("big.dbd", file);
    ASSERT_EQ(KORVAX_Load(db, nullptr, 0), 1);
    EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
    EXPECT_EQ(Db(db).EntryCount(), 20003);
}

TEST_F(PackedBodyTest, TextsLongerThanTheLookaheadReadBack)
{
    KORVAX_DB db = MakeSample("long.dbd");
    std::string title(12 << 20, 'T');
    std::string value(6 << 20, 'v');
    // Varying letters make a lost, repeated or shifted piece visible, which a run of one letter
    // would hide. 1000 % 26 is 12, so title[1000] is 'm' and title[2000] is 'y'.
    for (size_t i = 0; i < title.size(); i += 1000)
        title[i] = char('a' + i % 26);
    for (size_t i = 0; i < value.size(); i += 777)
        value[i] = char('A' + i % 26);
    const int32_t id = KORVAX_AddRecord(db, -2, title.c_str(), 0, nullptr, -1, 0, nullptr);
    ASSERT_EQ(KORVAX_SetData(db, 0, value.c_str(), id, 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "", 1), 1);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    // Closing first forces the texts to come from the file and not from memory.
    KORVAX_CloseAllDBs();

    db = Open("long.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Value(db, 0, id), value);
    const char* name = Db(db).GetEntryName(id, true);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), title);
    EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
}

TEST(BzipBodyStream, CountsOnlyUnpackedBytesAsRemaining)
{
    const std::string body = "Kopf" + std::string(100, 'x') + "Ende";
    const std::string packed = Packed(body);

    TBzipBodyStream stated(packed, INT32_MAX);
    EXPECT_EQ(stated.StatedRemaining(), INT32_MAX);
    // 4 + 100 + 4 = 108 bytes, however much was stated.
    EXPECT_EQ(stated.Remaining(), int64_t(body.size())) << "what a header states is not what is there";
    EXPECT_TRUE(stated.Damaged()) << "the stream ended short of the stated size";
    char head[4];
    // Although 108 bytes were unpacked, a damaged stream does not hand out even the first 4.
    EXPECT_THROW(stated.Read(head, 4), std::exception);
    EXPECT_FALSE(stated.Finish());

    TBzipBodyStream exact(packed, int32_t(body.size()));
    exact.Read(head, 4);
    // The copy takes in only what is read from here on, so "Kopf" is not part of it.
    exact.StartCopy();
    std::string middle(100, '\0');
    exact.Read(middle.data(), 100);
    EXPECT_EQ(exact.TakeCopy(), std::string(100, 'x'));
    EXPECT_EQ(exact.Remaining(), 4);
    // One byte more than the 4 left. The read throws, but asking for too much is not damage to the
    // stream, so Finish still succeeds below.
    EXPECT_THROW(exact.Read(middle.data(), 5), std::exception);
    EXPECT_TRUE(exact.Finish());
    EXPECT_FALSE(exact.Damaged());
}

} // namespace
} // namespace korvax::test
