/*
 * Checks the binary stream form of the settings records in both directions. The typed cases run
 * for each type in AllSettingsKinds, and the plain ones cover what belongs to single records, such
 * as address fields, definition lengths and separators. Expected bytes come from EntryHeader and
 * Sample<T>::Body and not from the records' own Write, so an error shared by Read and Write still
 * shows up. Fill loads a memory stream and rewinds it, Read consumes it, and Contents returns what
 * a Write left behind. A bad magic or a too new version makes Read return false, while a stream
 * that ends early makes it throw.
 */
#include "korvax/settings/settings_records.h"

#include <gtest/gtest.h>

#include "korvax/base/exceptions.h"
#include "korvax/base/file_ex.h"
#include "korvax/base/mem_file.h"
#include "korvax/settings/settings_samples.h"

namespace korvax {
namespace {

using test::Contents;
using test::EntryHeader;
using test::Fill;
using test::Sample;
using test::TestBytes;

// Holds no state. It only gives the typed suite a class to hang its cases on, and what differs
// between the kinds comes from Sample<T>.
template <class T>
class SettingsRecord : public ::testing::Test {};
TYPED_TEST_SUITE(SettingsRecord, test::AllSettingsKinds);

TYPED_TEST(SettingsRecord, DefaultEntry)
{
    const TypeParam entry;
    EXPECT_EQ(entry.EntryVersion, TypeParam::CurrentVersion);
    EXPECT_EQ(entry.HeaderVersion, 2);
    EXPECT_EQ(entry.Owner, -1);
    EXPECT_EQ(entry.Flags, 0);
    EXPECT_TRUE(entry.Name.empty());
    EXPECT_TRUE(entry.Description.empty());
}

TYPED_TEST(SettingsRecord, WriteGivesTheTabledBytes)
{
    TypeParam entry = test::MakeSample<TypeParam>("Kunden", 4);
    // Both version fields are set to outdated values on purpose. Write has to put the current
    // numbers on the stream and also into the entry, which the last two checks confirm.
    entry.EntryVersion = 0;
    entry.HeaderVersion = 1;
    TMemFile stream(64);
    entry.Write(stream);
    EXPECT_EQ(Contents(stream), test::SampleBytes<TypeParam>("Kunden", 4).bytes());
    EXPECT_EQ(entry.EntryVersion, TypeParam::CurrentVersion);
    EXPECT_EQ(entry.HeaderVersion, 2);
}

TYPED_TEST(SettingsRecord, ReadsEveryHeaderVersion)
{
    struct Case {
        int32_t headerVersion;
        int32_t owner;
        const char* name;
        int32_t flags;
    };
    // Version 1 has no flags word; from version 3 on no header fields at all.
    const Case cases[] = {{1, 7, "Name", 0}, {2, 7, "Name", 0x55}, {3, -1, "", 0}};
    for (const Case& c : cases) {
        // The same arguments are passed for each version, and EntryHeader drops those the version
        // does not store. That is why the expected owner falls back to -1 and the name to empty
        // for version 3, and the flags to 0 for version 1.
        const TestBytes bytes = EntryHeader(TypeParam::CurrentVersion, c.headerVersion, 7, "Name", "Text", 0x55)
                                    .append(Sample<TypeParam>::Body(TypeParam::CurrentVersion));
        TMemFile stream(64);
        Fill(stream, bytes.bytes());
        TypeParam entry;
        ASSERT_TRUE(entry.Read(stream)) << c.headerVersion;
        // Ending exactly at the end proves the header was taken apart correctly. A reader that
        // looked for a flags word in version 1 would swallow the first four bytes of the body
        // instead.
        EXPECT_EQ(stream.Position(), stream.Length()) << c.headerVersion;
        // Read keeps the header version found on the stream, and only Write moves it to 2.
        EXPECT_EQ(entry.HeaderVersion, c.headerVersion);
        EXPECT_EQ(entry.Owner, c.owner);
        EXPECT_EQ(entry.Name, c.name);
        EXPECT_EQ(entry.Description, c.headerVersion <= 2 ? "Text" : "");
        EXPECT_EQ(entry.Flags, c.flags);
        Sample<TypeParam>::Check(entry);

        // Written again it carries header version 2 and a flags word.
        TMemFile out(64);
        entry.Write(out);
        EXPECT_EQ(Contents(out), EntryHeader(TypeParam::CurrentVersion, 2, c.owner, c.name,
                                             c.headerVersion <= 2 ? "Text" : "", c.flags)
                                     .append(Sample<TypeParam>::Body(TypeParam::CurrentVersion))
                                     .bytes());
    }
}

TYPED_TEST(SettingsRecord, OlderEntryVersionsAreReadAndWrittenAsCurrent)
{
    // Both numbers lie below the current version of each kind. The negative one shows that Read
    // sets no lower limit.
    for (int32_t version : {0, -5}) {
        const TestBytes bytes = EntryHeader(version, 2, -1, "Alt", "", 0).append(Sample<TypeParam>::Body(version));
        TMemFile stream(64);
        Fill(stream, bytes.bytes());
        TypeParam entry;
        ASSERT_TRUE(entry.Read(stream)) << version;
        EXPECT_EQ(entry.EntryVersion, version);
        EXPECT_EQ(stream.Position(), stream.Length());
        // Has to run before the Write below. The check for TEmailData picks the expected address
        // list by EntryVersion, and Write raises that to the current version.
        Sample<TypeParam>::Check(entry);

        TMemFile out(64);
        entry.Write(out);
        EXPECT_EQ(entry.EntryVersion, TypeParam::CurrentVersion);
        // A second round trip shows that the upgraded form is itself readable and carries the new
        // version number.
        TMemFile back(64);
        Fill(back, Contents(out));
        TypeParam again;
        ASSERT_TRUE(again.Read(back));
        EXPECT_EQ(again.EntryVersion, TypeParam::CurrentVersion);
        EXPECT_EQ(again.Name, "Alt");
    }
}

TYPED_TEST(SettingsRecord, RefusesWrongMagicAndTooNewVersion)
{
    // The body is the valid current one, so the version number, one above the newest known, is the
    // only reason for Read to refuse.
    const TestBytes tooNew = EntryHeader(TypeParam::CurrentVersion + 1, 2, -1, "Neu", "", 0)
                                 .append(Sample<TypeParam>::Body(TypeParam::CurrentVersion));
    TMemFile stream(64);
    Fill(stream, tooNew.bytes());
    TypeParam entry;
    EXPECT_FALSE(entry.Read(stream));

    std::string wrongMagic = test::SampleBytes<TypeParam>("X").bytes();
    // The magic word comes first on the stream, so changing one byte of it is enough. The rest
    // stays complete, which keeps this case apart from a truncated stream, where Read throws
    // instead of returning false.
    wrongMagic[0] = 'Z';
    TMemFile other(64);
    Fill(other, wrongMagic);
    TypeParam second;
    EXPECT_FALSE(second.Read(other));
}

TYPED_TEST(SettingsRecord, CopiesAreDeepAndRoundTripsExact)
{
    const TypeParam original = test::MakeSample<TypeParam>("Original", 2);
    TypeParam copy = original;
    // Self-assignment must leave the entry as it was. An operator that cleared its lists or bytes
    // before copying would lose them here, and the comparison with the table bytes below would
    // fail.
    copy = copy;
    TypeParam assigned;
    assigned = original;
    TMemFile a(64), b(64);
    copy.Write(a);
    assigned.Write(b);
    EXPECT_EQ(Contents(a), test::SampleBytes<TypeParam>("Original", 2).bytes());
    // The copied entry has just been compared with the table bytes, so comparing the assigned one
    // with it covers both ways of copying.
    EXPECT_EQ(Contents(b), Contents(a));

    TMemFile back(64);
    Fill(back, Contents(a));
    TypeParam read;
    ASSERT_TRUE(read.Read(back));
    Sample<TypeParam>::Check(read);
    EXPECT_EQ(read.Name, "Original");
    EXPECT_EQ(read.Owner, 2);
    EXPECT_EQ(read.Flags, 0x40);
}

TYPED_TEST(SettingsRecord, EveryTruncationRaisesTheStreamException)
{
    const std::string bytes = test::SampleBytes<TypeParam>("Abgeschnitten").bytes();
    // Runs from the empty stream up to one byte short of the full entry. The full length is left
    // out because it reads without error. Each cut must throw and not return false, wherever it
    // falls: in the magic, inside a length word or in the middle of a text.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemFile stream(64);
        Fill(stream, std::string_view(bytes).substr(0, cut));
        TypeParam entry;
        EXPECT_THROW(entry.Read(stream), TMemFileReadWriteException) << cut;
    }
}

TEST(EmailRecord, VersionOneHasNoAddressFieldsAndIsWrittenWithAnEmptyList)
{
    const TestBytes bytes = EntryHeader(1, 2, -1, "Alt", "", 0).append(Sample<TEmailData>::Body(1));
    TMemFile stream(64);
    Fill(stream, bytes.bytes());
    TEmailData entry;
    ASSERT_TRUE(entry.Read(stream));
    EXPECT_EQ(stream.Position(), stream.Length());
    EXPECT_EQ(entry.AddressFields.Count(), 0);
    EXPECT_EQ(entry.Subject, "Rechnung");

    TMemFile out(64);
    entry.Write(out);
    // Spelled out by hand because Sample<TEmailData>::Body(2) would contain the address field
    // EMAIL. An empty list() writes just the count 0, which the version 1 stream did not have.
    const TestBytes expected =
        EntryHeader(2, 2, -1, "Alt", "", 0).list().str("Rechnung").str("Guten Tag").str("/tmp/r.pdf").i32(6);
    EXPECT_EQ(Contents(out), expected.bytes());
}

TEST(FieldLists, ARepeatedFieldNameIsHeldOnce)
{
    {
        TMemFile stream(64);
        // The stored count is 3 but the entry keeps two names, in the order of their first
        // appearance. Written again, the count has to be 2, or a later reader would expect a third
        // string.
        Fill(stream, EntryHeader(2, 2, -1, "V", "", 0).list("A", "B", "A").bytes());
        TDBFieldConfigData entry;
        ASSERT_TRUE(entry.Read(stream));
        EXPECT_EQ(entry.Fields.Items(), (std::vector<std::string>{"A", "B"}));
        TMemFile out(64);
        entry.Write(out);
        EXPECT_EQ(Contents(out), EntryHeader(2, 2, -1, "V", "", 0).list("A", "B").bytes());
    }
    {
        TMemFile stream(64);
        // The two single bytes are the record and field separators, which stand before the list in
        // this kind.
        Fill(stream, EntryHeader(2, 2, -1, "C", "", 0).u8(0).u8(0).list("X", "X").bytes());
        TClipBoardData entry;
        ASSERT_TRUE(entry.Read(stream));
        EXPECT_EQ(entry.Fields.Count(), 1);
    }
    {
        TMemFile stream(64);
        // The replace text and option follow the list, so all three stored names must be consumed
        // even though one is not kept. Stopping after two would take the G for the replace text
        // and miss the end of the stream.
        Fill(stream, EntryHeader(1, 2, -1, "R", "", 0).list("F", "F", "G").str("").i32(0).bytes());
        TReplaceData entry;
        ASSERT_TRUE(entry.Read(stream));
        EXPECT_EQ(entry.Fields.Count(), 2);
        EXPECT_EQ(stream.Position(), stream.Length());
    }
    {
        TMemFile stream(64);
        Fill(stream, EntryHeader(2, 2, -1, "E", "", 0).list("M", "M").str("").str("").str("").i32(0).bytes());
        TEmailData entry;
        ASSERT_TRUE(entry.Read(stream));
        EXPECT_EQ(entry.AddressFields.Count(), 1);
    }
}

TEST(FileExportRecord, DefinitionLengths)
{
    struct Case {
        const char* what;
        int32_t length;
        std::string after; // bytes following the length word
        bool throws;
        // Unused in the rows that throw, since the loop leaves them before it looks at a length.
        int32_t readLength;
    };
    // A length of zero or below means an empty definition, and a positive one must be covered by
    // the bytes that remain. With three bytes left, 3 is accepted and 4 throws. INT32_MIN has its
    // own row because its negation does not fit into 32 bits.
    const Case cases[] = {
        {"zero", 0, "", false, 0},
        {"negative", -7, "", false, 0},
        {"most negative", INT32_MIN, "", false, 0},
        {"exact", 3, "abc", false, 3},
        {"one more than remains", 4, "abc", true, 0},
        {"huge", 0x7FFFFFFF, "abc", true, 0},
    };
    for (const Case& c : cases) {
        TMemFile stream(64);
        Fill(stream, EntryHeader(1, 2, -1, "X", "", 0).i32(c.length).raw(c.after).bytes());
        TFileExpData entry;
        if (c.throws) {
            EXPECT_THROW(entry.Read(stream), TMemFileReadWriteException) << c.what;
            continue;
        }
        ASSERT_TRUE(entry.Read(stream)) << c.what;
        EXPECT_EQ(entry.DefinitionLength(), c.readLength) << c.what;
        EXPECT_EQ(stream.Position(), stream.Length()) << c.what;
        // Written back, an empty definition is the length 0 and no bytes.
        TMemFile out(64);
        entry.Write(out);
        EXPECT_EQ(Contents(out), EntryHeader(1, 2, -1, "X", "", 0).i32(c.readLength).raw(c.after).bytes()) << c.what;
    }
}

TEST(FileExportRecord, OversizeLengthInAFileRaisesTheFileException)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/fileexp-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string path = std::string(folderTemplate) + "/e.bin";
    {
        // The inner scope ends the writing object before the same path is opened for reading.
        TFileEx file;
        ASSERT_TRUE(file.Open(path, TFileEx::ModeWrite | TFileEx::ModeCreate));
        // The length word claims 1 << 30 bytes while only three follow. From a file this raises
        // TReadWriteException, where the memory stream in the previous test raises
        // TMemFileReadWriteException.
        const std::string bytes = EntryHeader(1, 2, -1, "X", "", 0).i32(1 << 30).raw("abc").bytes();
        file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    TFileEx file;
    ASSERT_TRUE(file.Open(path, TFileEx::ModeRead));
    TFileExpData entry;
    EXPECT_THROW(entry.Read(file), TReadWriteException);
    file.Close();
    // rmdir removes only empty folders, so the file has to go first.
    std::remove(path.c_str());
    rmdir(folderTemplate);
}

TEST(FileExportRecord, CopyOwnsItsBytesAndWriteDefinitionWritesThemRaw)
{
    // Held by pointer so that it can be destroyed before the copies are looked at. A copy that
    // shared the bytes would then refer to freed memory.
    auto source = std::make_unique<TFileExpData>();
    source->Definition.assign(100, 'q');
    source->Definition[99] = 'z';
    TFileExpData copy = *source;
    TFileExpData other;
    // Starts with three bytes so that CopyDefinition has to replace them. Appending would give a
    // length of 103 instead of 100.
    other.Definition.assign(3, 'x');
    other.CopyDefinition(*source);
    source.reset();
    EXPECT_EQ(copy.DefinitionLength(), 100);
    EXPECT_EQ(copy.Definition[99], 'z');
    EXPECT_EQ(other.DefinitionLength(), 100);

    TMemFile out(16);
    EXPECT_TRUE(copy.WriteDefinition(out));
    // Exactly the 100 bytes of the definition, without the length word that Write puts in front of
    // them.
    EXPECT_EQ(Contents(out), std::string(99, 'q') + "z");

    TMemFile closed(16);
    closed.Close();
    // A closed stream is reported by the return value and not by an exception.
    EXPECT_FALSE(copy.WriteDefinition(closed));
    TFileExpData empty;
    EXPECT_TRUE(empty.WriteDefinition(closed)); // nothing to write
}

TEST(Separators, IndexesGiveTheirCharactersAndUnknownOnesActAsLineBreak)
{
    // These are the indexes that TClipBoardData stores as single bytes. Its sample holds 3 and 1,
    // a semicolon after each record and a tab after each field. Index 5 is a valid choice that
    // gives an empty text, while 6 and 255 fall back to the line break of index 0.
    EXPECT_STREQ(SeparatorText(0), "\r\n");
    EXPECT_STREQ(SeparatorText(1), "\t");
    EXPECT_STREQ(SeparatorText(2), " ");
    EXPECT_STREQ(SeparatorText(3), ";");
    EXPECT_STREQ(SeparatorText(4), ",");
    EXPECT_STREQ(SeparatorText(5), "");
    EXPECT_STREQ(SeparatorText(6), "\r\n");
    EXPECT_STREQ(SeparatorText(255), "\r\n");
}

} // namespace
} // namespace korvax
