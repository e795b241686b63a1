// Reading and writing whole .dbd files: fixtures of every file version built
// byte by byte, the rewrite in the newest version, and the files the reader
// must refuse.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "korvax/base/mem_file.h"
#include "korvax/core/database_file.h"
#include "korvax/core/database_file_format.h"
#include "korvax/core/database_view_stream.h"
#include "korvax/core/dbd_fixture.h"
#include "korvax/core/dbd_test_support.h"

namespace korvax::test {
namespace {

class DatabaseFileTest : public DbdTest {};

// The version is stored low byte first at offsets 4 and 5: 0E 00 gives 14. The casts to uint8_t
// keep a byte such as FF from being sign-extended where char is signed.
int16_t VersionOf(const std::string& file) { return int16_t(uint8_t(file[4]) | (uint8_t(file[5]) << 8)); }

TEST_F(DatabaseFileTest, EveryFileVersionIsReadAndRewrittenAsVersion14)
{
    for (int16_t version : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
        SCOPED_TRACE(version);
        FixtureOptions options;
        options.version = version;
        // In this test files up to version 5 carry the older record data, later ones the current
        // form.
        options.oldRecordForm = version <= 5;
        const std::string name = "v" + std::to_string(version) + ".dbd";
        writeFile(name, FixtureFile(options));
        KORVAX_DB db = Open(name);
        ASSERT_NE(db, nullptr) << KORVAX_GetLastError();
        TDBManager& m = Db(db);
        EXPECT_EQ(m.FileState().version, version);
        ASSERT_EQ(KORVAX_GetFieldSize(db), 1);
        EXPECT_STREQ(KORVAX_GetFieldName(db, 0), "Name");
        EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
        EXPECT_EQ(KORVAX_HasMember(db, 0), 1);
        EXPECT_EQ(KORVAX_IsChildOf(db, 0, 1), 1) << "the record stands in its category";
        EXPECT_EQ(KORVAX_GetSpecialData(db, 2, 1), 7);
        char identifier[40] = {};
        ASSERT_EQ(KORVAX_GetDBIdentifier(db, identifier), 1);
        if (version >= 11) {
            // Versions from 11 on bring their identifier along; for older files one is made on
            // opening, so only its length can be checked.
            EXPECT_EQ(std::string(identifier), kFixtureGuid);
        } else {
            EXPECT_EQ(std::string(identifier).size(), 36u) << "a new identifier";
        }
        // A stored current entry exists from version 12 on; before that the database opens with
        // -2, the root.
        EXPECT_EQ(m.CurrentEntry(), version >= 12 ? 1 : -2) << "the root stays current while categories exist";
        // The expanded state of the root is read from version 13 on; older files open with it
        // collapsed.
        EXPECT_EQ(m.DefaultView().root.expanded, version >= 13);
        // Blocks a version lacks are empty; those it has are kept.
        EXPECT_EQ(m.blocks.defaultPrintSetup, version >= 4 ? "Standard" : "");
        EXPECT_EQ(m.StoredFilters() == nullptr, version < 5);
        // The fixture holds ids 0 and 1, so the next free id is 2.
        EXPECT_EQ(m.Counters().entryId, 2) << "counters never fall behind the stored ids";

        m.MarkModified();
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        const std::string saved = readFile(name);
        EXPECT_EQ(VersionOf(saved), 14);
        ASSERT_EQ(KORVAX_CloseDB(db), 1);

        db = Open(name);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
        EXPECT_EQ(Db(db).blocks.defaultPrintSetup, version >= 4 ? "Standard" : "");
        Db(db).MarkModified();
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        // For files older than version 11 this also shows that the identifier made on the first
        // opening was stored: a new one on the second would change the bytes.
        EXPECT_EQ(readFile(name), saved) << "a file the engine wrote is rewritten byte for byte";
        KORVAX_CloseDB(db);
    }
}

// The writer against the fixture built byte by byte: a newest-version file
// read and saved again is the same file, whatever the values hold (a value
// is stored up to its first zero byte, as the reader takes it).
TEST_F(DatabaseFileTest, ASavedFileIsTheFixtureByteForByte)
{
    using namespace std::string_view_literals;
    // The positions are the value positions of the fields, in field order: {2, 0, 1} puts the
    // first field's value third. An empty value leaves the record as the fixture built it.
    const struct {
        const char* name;
        std::vector<int16_t> positions;
        std::string_view value;   // put in place of the record's first value before the save
    } cases[] = {
        {"one field", {0}, ""sv},
        {"three fields, two empty values", {0, 1, 2}, ""sv},
        {"fields out of order", {2, 0, 1}, ""sv},
        {"value with a zero byte", {0, 1}, "Meier GmbH\0und Rest"sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureOptions options;
        options.fieldPositions = c.positions;
        const std::string fixture = FixtureFile(options);
        writeFile("f.dbd", fixture);
        KORVAX_DB db = Open("f.dbd");
        ASSERT_NE(db, nullptr) << KORVAX_GetLastError();
        // The sv suffix keeps the length past the zero byte, so SetValue gets the whole text. The
        // expected file still holds just "Meier GmbH", since the writer stops at the zero.
        if (!c.value.empty()) {
            TDBRecordData* data = Db(db).GetRecordData(1);
            ASSERT_NE(data, nullptr);
            ASSERT_TRUE(data->SetValue(c.positions[0], c.value));
        }
        Db(db).MarkModified();
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        // The one thing the writer puts its own way: the category under the
        // root names its parent -1 where the fixture has -2.
        std::string expected = fixture;
        // Magic, id 0 and parent -2 together pick out the category; -2 alone could match
        // elsewhere.
        const std::string rootParent = Bytes().i32(kYmra).i32(0).i32(-2).data;
        const size_t at = expected.find(rootParent);
        ASSERT_NE(at, std::string::npos);
        // The replacement has the same length, so the sizes in the header stay right.
        expected.replace(at, rootParent.size(), Bytes().i32(kYmra).i32(0).i32(-1).data);
        EXPECT_EQ(readFile("f.dbd"), expected);
        ASSERT_EQ(KORVAX_CloseDB(db), 1);
    }
}

TEST_F(DatabaseFileTest, AWrittenDatabaseReadsBackWithEverything)
{
    KORVAX_DB db = MakeSample("a.dbd");
    TDBManager& m = Db(db);
    // Categories three deep, the deepest made first under a later parent.
    const int32_t top = KORVAX_AddCategory(db, -2, "Oben");
    const int32_t middle = KORVAX_AddCategory(db, top, "Mitte");
    const int32_t deep = KORVAX_AddCategory(db, middle, "Unten");
    // The record sits three categories down, so the IsChildOf checks below have to follow more
    // than one parent link.
    const int32_t inner = KORVAX_AddRecord(db, deep, "Innen", 0, nullptr, -1, 0, nullptr);
    m.DefaultView().root.expanded = true;
    m.blocks.defaultPrintSetup = "Liste";
    m.blocks.printSetups.resize(2);
    m.MarkModified();
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    // Taken before the close, because m refers to the manager behind this handle.
    const std::string identifier = m.FileState().identifier;
    const int32_t current = m.CurrentEntry();
    ASSERT_EQ(KORVAX_CloseDB(db), 1);

    db = Open("a.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Db(db).FileState().identifier, identifier);
    EXPECT_EQ(Db(db).CurrentEntry(), current);
    EXPECT_TRUE(Db(db).DefaultView().root.expanded);
    EXPECT_EQ(Db(db).blocks.defaultPrintSetup, "Liste");
    EXPECT_EQ(Db(db).blocks.printSetups.size(), 2u);
    EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
    EXPECT_EQ(Value(db, 1, 1), "12.50");
    // C4 is a single byte outside ASCII and not valid UTF-8 in this place; it has to come back
    // unchanged.
    EXPECT_EQ(Value(db, 0, 2), "Schulze \xC4pfel");
    EXPECT_STREQ(KORVAX_GetFieldName(db, 1), "Betrag");
    // The ids from before the save are used with the new handle, so they must survive it. Being a
    // child counts through the levels between: inner is below top by way of middle and deep.
    EXPECT_EQ(KORVAX_IsChildOf(db, top, inner), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, middle, deep), 1);
    EXPECT_EQ(KORVAX_IsChildOf(db, deep, middle), 0);
    EXPECT_EQ(KORVAX_IsChildOf(db, 0, inner), 0);
}

// Damaged fixtures: each one is refused with error 25, and no database is
// left open.
TEST_F(DatabaseFileTest, FilesThatDoNotFitAreRefused)
{
    const std::string good = FixtureFile(FixtureOptions{});
    // Overwrites bytes in place, so the rest of the file keeps its offsets.
    auto patched = [&](size_t offset, const std::string& bytes) {
        std::string file = good;
        file.replace(offset, bytes.size(), bytes);
        return file;
    };
    FixtureOptions noEnd;
    noEnd.endMarker = false;
    FixtureOptions badCategory;
    badCategory.categoryMagic = 0x12345678;
    FixtureOptions badEntry;
    badEntry.entryMagic = kNewMagic;
    FixtureOptions sharedPositions;
    sharedPositions.fieldPositions = {0, 0};
    FixtureOptions negativePosition;
    negativePosition.fieldPositions = {-1};
    // The body is the end of the file, so its start follows from the two sizes and the header
    // length need not be known.
    const size_t bodyStart = good.size() - FixtureBody(FixtureOptions{}).size();
    // Built only to measure it: the list and sort block starts behind the 12 leading bytes, the
    // two-byte field count and this one field, which must be the same as the fixture's.
    Bytes field;
    AppendField(field, "Name", 0);
    const size_t listStart = bodyStart + 12 + 2 + field.data.size();
    // The number 1 alone could occur in many places; together with the start of the first category
    // it marks the count.
    const size_t categoryCount = good.find(Bytes().i32(1).i32(kYmra).i32(0).i32(-2).data);
    // Without this check a changed fixture would hand npos to replace, which throws
    // std::out_of_range before the first case runs.
    ASSERT_NE(categoryCount, std::string::npos);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"version 15", patched(4, std::string("\x0F\x00", 2))},
        {"file magic", patched(0, "YMRB")},
        {"missing end marker", FixtureFile(noEnd)},
        {"category magic", FixtureFile(badCategory)},
        {"entry magic", FixtureFile(badEntry)},
        {"field magic", patched(bodyStart + 14, "XXXX")},
        {"negative field count", patched(bodyStart + 12, std::string("\xFF\xFF", 2))},
        {"field positions shared", FixtureFile(sharedPositions)},
        {"negative field position", FixtureFile(negativePosition)},
        {"cut in the tables", good.substr(0, good.size() - 30)},
        {"empty file", std::string()},
        {"list and sort magic", patched(listStart, "XXXX")},
        {"category count beyond the file", patched(categoryCount, std::string("\xFF\xFF\xFF\x7F", 4))},
        {"negative record count", patched(good.find(Bytes().i32(2).i32(kNewMagic).data), std::string("\xFF\xFF\xFF\xFF", 4))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.file);
    }
}

TEST_F(DatabaseFileTest, InvalidValuePositionsGetTheLowestFreeOnes)
{
    // With three fields the valid positions are 0 to 2. In {0, 7, 2} the 0 and the 2 stay, and 7
    // becomes 1, the lowest one left; {2, 1, 0} is in range and stays as it is. Shared or negative
    // positions are not repaired but refused, as FilesThatDoNotFitAreRefused shows.
    const struct {
        std::vector<int16_t> stored, repaired;
    } cases[] = {
        {{0, 7, 9}, {0, 1, 2}},
        {{0, 7, 2}, {0, 1, 2}},
        {{2, 1, 0}, {2, 1, 0}},
    };
    for (const auto& c : cases) {
        FixtureOptions options;
        options.fieldPositions = c.stored;
        writeFile("p.dbd", FixtureFile(options));
        KORVAX_DB db = Open("p.dbd");
        ASSERT_NE(db, nullptr);
        for (size_t i = 0; i < c.repaired.size(); ++i)
            EXPECT_EQ(Db(db).Field(int32_t(i))->valuePosition, c.repaired[i]) << i;
        KORVAX_CloseDB(db);
    }
}

TEST_F(DatabaseFileTest, ASiblingPositionFarBeyondItsSiblingsPlacesTheEntryLast)
{
    FixtureOptions options;
    // Just below the largest int32: used as an index it would need about two billion places, and
    // counting on from it could overflow.
    options.recordSiblingPosition = 0x7FFFFFF0;
    writeFile("s.dbd", FixtureFile(options));
    KORVAX_DB db = Open("s.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_IsChildOf(db, 0, 1), 1);
    EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
}

TEST_F(DatabaseFileTest, OlderRecordDataGetsAnIdentifierAndIsWrittenInTheCurrentForm)
{
    FixtureOptions options;
    options.oldRecordForm = true;
    writeFile("old.dbd", FixtureFile(options));
    KORVAX_DB db = Open("old.dbd");
    ASSERT_NE(db, nullptr);
    const TDBRecordData* data = Db(db).GetRecordData(1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->storedFormVersion, 0);
    // The older form brings no identifier, so the 36 characters are made on reading.
    EXPECT_EQ(data->identifier.size(), 36u);
    EXPECT_EQ(data->changeTime.wYear, 2024);
    EXPECT_EQ(data->creationTime.wYear, 2023);
    // A copy to look for in the saved file: the identifier must be made once and then kept, not
    // made again by the writer.
    const std::string identifier = data->identifier;
    Db(db).MarkModified();
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    const std::string saved = readFile("old.dbd");
    EXPECT_NE(saved.find(identifier), std::string::npos);
    EXPECT_NE(saved.find(std::string("\xF3\xEE\x27\x04\x02", 5)), std::string::npos);
}

TEST_F(DatabaseFileTest, TemporaryRecordsAreNeitherWrittenNorCounted)
{
    KORVAX_DB db = MakeSample("t.dbd");
    // The 1 makes the record temporary; the record in AWrittenDatabaseReadsBackWithEverything
    // passes 0 there and is saved.
    const int32_t temporary = KORVAX_AddRecord(db, -2, "Entwurf", 1, nullptr, -1, 0, nullptr);
    ASSERT_GE(temporary, 0);
    Db(db).MarkModified();
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_EQ(readFile("t.dbd").find("Entwurf"), std::string::npos);
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    db = Open("t.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_HasMember(db, temporary), 0);
    EXPECT_EQ(Db(db).EntryCount(), 3);
}

TEST_F(DatabaseFileTest, CompressedAndEncryptedFilesReadBack)
{
    const struct {
        const char* password;
        int32_t compress;
        uint8_t compressedByte, encryptedByte;
    } cases[] = {{"", 1, 1, 0}, {"geheim", 0, 0, 1}, {"geheim", 1, 1, 1}, {"", 0, 0, 0}};
    for (const auto& c : cases) {
        KORVAX_DB db = MakeSample("c.dbd");
        ASSERT_EQ(KORVAX_SetPWDAndCompression(db, c.password, c.compress), 1);
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        const std::string file = readFile("c.dbd");
        // Offsets 10 and 11 of the header hold the compressed and the encrypted flag, in front of
        // the packed body and readable without a password.
        EXPECT_EQ(uint8_t(file[10]), c.compressedByte);
        EXPECT_EQ(uint8_t(file[11]), c.encryptedByte);
        if (c.encryptedByte) {
            EXPECT_EQ(file.find("Meier"), std::string::npos) << "no clear text in an encrypted file";
        }
        ASSERT_EQ(KORVAX_CloseDB(db), 1);
        // The pool remembers the password of the file: no prompt.
        db = Open("c.dbd");
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
        EXPECT_EQ(ui.asked, 0);
        KORVAX_CloseDB(db);
        ::unlink(path("c.dbd").c_str());
        ::unlink(path("c.dbd_backup").c_str());
    }
}

// The compressor refuses, as bzip2 does for a body beyond its one-call buffer.
bool RefuseToCompress(std::string_view, std::string& out)
{
    // Cleared so that nothing half packed stays behind; the false is what makes the save fall back
    // to the plain body.
    out.clear();
    return false;
}

// The body of a whole file image, unpacked.
std::string BodyOf(const std::string& image)
{
    TDbdHeader header;
    std::string storage;
    SecretText accepted;
    std::string_view body;
    // No password source is given, so this helper is for unencrypted images only.
    EXPECT_EQ(DecodeFileImage(image, header, nullptr, storage, body, accepted), DecodeResult::Ok);
    return std::string(body);
}

TEST_F(DatabaseFileTest, AFailedCompressionSavesPlainAndKeepsTheWish)
{
    KORVAX_DB db = MakeSample("z.dbd");
    ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "", 1), 1);
    // The compressor is not tied to one database, so the old one is put back before the result is
    // checked: an ASSERT that left the test earlier would leave later tests without compression.
    const BodyCompressor previous = SetBodyCompressor(&RefuseToCompress);
    const bool saved = KORVAX_Save(db, nullptr) == 1;
    SetBodyCompressor(previous);
    ASSERT_TRUE(saved) << "the save itself succeeds";
    EXPECT_FALSE(Db(db).IsModified());

    const std::string plain = readFile("z.dbd");
    TDbdHeader header;
    TByteViewStream stream(plain);
    ASSERT_TRUE(ReadHeader(header, stream));
    EXPECT_EQ(header.compressed, 0);
    EXPECT_EQ(header.bodySize, header.storedSize);
    // After ReadHeader the stream stands at the first byte of the body, so header plus body must
    // be the whole file.
    EXPECT_EQ(plain.size(), size_t(stream.Position()) + size_t(header.bodySize)) << "the body as it is";
    EXPECT_NE(plain.find("Meier GmbH"), std::string::npos);

    // Starts at -1 to tell an untouched value from a 0 that was written.
    int32_t compressed = -1;
    ASSERT_EQ(KORVAX_GetPWDAndCompression(db, nullptr, &compressed), 1);
    EXPECT_EQ(compressed, 1) << "the user's choice stays for the next save";

    writeFile("kopie.dbd", plain);
    KORVAX_DB copy = Open("kopie.dbd");
    ASSERT_NE(copy, nullptr) << KORVAX_GetLastError();
    EXPECT_EQ(Value(copy, 0, 1), "Meier GmbH");
    // The first database is still open, so the copy can be compared with the data in memory, value
    // by value.
    for (int32_t id : {0, 1, 2})
        for (int32_t field : {0, 1})
            EXPECT_EQ(Value(copy, field, id), Value(db, field, id)) << id << ' ' << field;
    EXPECT_EQ(KORVAX_IsChildOf(copy, 0, 1), 1);
    ASSERT_EQ(KORVAX_CloseDB(copy), 1);

    // With compression working again the next save packs the same body.
    Db(db).MarkModified();
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    const std::string packed = readFile("z.dbd");
    EXPECT_EQ(uint8_t(packed[10]), 1);
    EXPECT_LT(packed.size(), plain.size());
    EXPECT_EQ(BodyOf(packed), BodyOf(plain));
}

TEST_F(DatabaseFileTest, EncryptionWithoutAPasswordSavesUnencrypted)
{
    KORVAX_DB db = MakeSample("e.dbd");
    // The flag is set by hand to get a database that is to be encrypted but has no password.
    TDBFileState state = Db(db).FileState();
    state.encrypted = true;
    Db(db).SetFileState(state);
    Db(db).MarkModified();
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    // Unlike a failed compression, which keeps the wish, this clears the flag in memory as well.
    EXPECT_FALSE(Db(db).FileState().encrypted);
    EXPECT_EQ(readFile("e.dbd")[11], '\0');
}

} // namespace
} // namespace korvax::test

namespace korvax::test {
namespace {

// Writes the seed corpus of the reader's fuzz target into $DBD_SEED_DIR:
// run by hand with --gtest_also_run_disabled_tests.
TEST_F(DatabaseFileTest, DISABLED_WriteFuzzSeeds)
{
    const char* folder = std::getenv("DBD_SEED_DIR");
    ASSERT_NE(folder, nullptr);
    auto put = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, which flushes the bytes.
        // The folder has to exist, since ofstream makes none.
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << bytes;
    };
    // Includes versions at which the stored content changes: filters from 5, the identifier from
    // 11, the root's expanded state from 13.
    for (int16_t version : {1, 3, 5, 6, 11, 13, 14}) {
        FixtureOptions options;
        options.version = version;
        options.oldRecordForm = version < 5;
        put("v" + std::to_string(version), FixtureFile(options));
    }
    const struct {
        const char* name;
        const char* password;
        int32_t compress;
    } forms[] = {{"compressed", "", 1}, {"encrypted", "fuzzpass", 0}, {"compressed_encrypted", "fuzzpass", 1}};
    // Compressed and encrypted seeds come from the engine's own save in the test folder and are
    // then copied to the seed folder.
    for (const auto& form : forms) {
        KORVAX_DB db = MakeSample(std::string(form.name) + ".dbd");
        KORVAX_SetPWDAndCompression(db, form.password, form.compress);
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        put(form.name, readFile(std::string(form.name) + ".dbd"));
        KORVAX_CloseDB(db);
    }
}

} // namespace
} // namespace korvax::test
