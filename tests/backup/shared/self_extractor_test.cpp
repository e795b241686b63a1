// The archive written and read back: its byte layout against a hand-made
// table, its streams against python3's zlib, and the reader's answers to
// damaged, hostile and ordinary archives.
#include "archive_fixture.h"

#include "backup/shared/archive_names.h"
#include "platform/text.h"

#include <sys/stat.h>

using namespace backup;
using namespace backup_test;

namespace {

// The stand-in for the restore program's image, as large as the real one was.
const std::string& Stub()
{
    // Runs once, on the first call, and also registers the bytes under kSfxResourceId. The string
    // is too long for a small-string buffer, so its bytes keep their registered address when it is
    // returned, and as a static it lives until the program ends.
    static const std::string stub = [] {
        std::string bytes(262144, '\0');
        // 7 is odd, so each run of 256 bytes holds every byte value once (3, 10, 17 and so on). A
        // copy that stops at a zero byte or changes line ends would therefore differ from the
        // stub.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        RegisterSfxResource(kSfxResourceId, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return bytes;
    }();
    return stub;
}

// Reads a little-endian field byte by byte, so neither alignment nor the host's byte order
// matters: 00 00 04 00 gives 4 << 16 = 262144. The caller must make sure that four bytes follow
// the position, as nothing is checked here.
uint32_t U32At(const std::string& bytes, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Keeps the BEGIN and DONE calls in order, so a run over n entries that is not stopped leaves 2 *
// n records. A test passes Callback as the function and the Recorder itself as the user pointer.
struct Recorder {
    std::vector<std::pair<int, std::string>> calls;
    // The default of -1 matches no call, because begins starts at 0 and only grows.
    int stopAtBegin = -1;   // index of the BEGIN call that answers false
    int begins = 0;
    static bool Callback(int code, void* data, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        // The code decides what data points to: an int for progress, a CSEFileInfo for the other
        // calls. This branch must return before the cast below.
        if (code == SFX_CB_PROGRESS) {
            const int percent = *static_cast<int*>(data);
            EXPECT_GE(percent, 0);
            EXPECT_LE(percent, 100);
            return true;
        }
        self->calls.emplace_back(code, static_cast<CSEFileInfo*>(data)->GetFilename());
        // begins goes up only on BEGIN calls, and the old value is compared, so stopAtBegin = 2
        // refuses the third entry. The refused call is already in the record by then.
        if (code == SFX_CB_BEGIN && self->begins++ == self->stopAtBegin) return false;
        return true;
    }
};

} // namespace

// One entry "a.txt" below the extraction path "\Prog\x\" (8 bytes): 58 bytes
// of table of contents and trailer, the stream right behind the stub, and the
// stream is what python3's zlib makes of the file at level 6.
TEST(SelfExtractorWrite, OneEntryArchiveHasTheSpecifiedTail)
{
    TestFolder folder;
    // 16 + 5000 bytes that compress very well, so the stored size and the compressed size are far
    // apart and a swap of the two fields would show.
    const std::string content = "Soll und Haben\r\n" + std::string(5000, 'x');
    WriteFile(folder.file("data/a.txt"), content);
    SetFileTicks(folder.file("data/a.txt"), kSomeTicks);

    CSelfExtractor writer(folder.file("Zelvaro-Backup"));
    ASSERT_TRUE(writer.SetExtractionFolder("/Prog/x/"));
    EXPECT_EQ(writer.GetExtractionPath(), "\\Prog\\x\\");
    ASSERT_TRUE(writer.AddFile(folder.file("data/a.txt"), folder.file("data/")));
    // Called for its side effect: Create finds the image by its resource id, which is registered
    // on the first call of Stub.
    Stub();
    ASSERT_EQ(writer.Create(kSfxResourceId, folder.file("backup/out.exe"), nullptr, nullptr), SFX_OUTPUT_ERROR)
        << "the output folder does not exist yet";
    // CreateFolders is given the path of the file and makes the folders above it; Create does not
    // make them, as the failure before shows.
    ASSERT_TRUE(CreateFolders(folder.file("backup/out.exe")));
    ASSERT_EQ(writer.Create(kSfxResourceId, folder.file("backup/out.exe"), nullptr, nullptr), SFX_SUCCESS);

    const std::string archive = ReadFile(folder.file("backup/out.exe"));
    ASSERT_EQ(archive.compare(0, Stub().size(), Stub()), 0);
    ASSERT_GT(archive.size(), Stub().size() + 58);
    // Counted from here: three sizes (12), the name (5), its length (4), the time (8), the entry
    // count (4), the path (8), its length (4) and the signature with its version (13), together
    // 58. The offsets 17, 21, 29, 33, 41 and 45 below are running sums of these.
    const size_t tail = archive.size() - 58;
    const uint32_t compressed = U32At(archive, tail + 8);
    EXPECT_EQ(U32At(archive, tail), Stub().size()) << "first data offset = length of the image";
    EXPECT_EQ(U32At(archive, tail + 4), content.size());
    EXPECT_EQ(Stub().size() + compressed, tail) << "the stream ends where the table begins";
    EXPECT_EQ(archive.substr(tail + 12, 5), "a.txt");
    EXPECT_EQ(U32At(archive, tail + 17), 5u);
    // The 64-bit time is stored as two 32-bit halves, the low one first. The widening to uint64_t
    // must come before the shift by 32.
    EXPECT_EQ(U32At(archive, tail + 21) | uint64_t(U32At(archive, tail + 25)) << 32, kSomeTicks);
    EXPECT_EQ(U32At(archive, tail + 29), 1u);
    EXPECT_EQ(archive.substr(tail + 33, 8), "\\Prog\\x\\");
    EXPECT_EQ(U32At(archive, tail + 41), 8u);
    EXPECT_EQ(archive.substr(tail + 45), "1.10!ZLV_SFX!");

    struct stat st {};
    ASSERT_EQ(::stat(folder.file("backup/out.exe").c_str(), &st), 0);
    // The mask keeps the set-id and sticky bits too, so the check fails if one of them is set as
    // well as when group or others get access.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "the archive holds the data in clear";
    EXPECT_EQ(std::filesystem::directory_entry(folder.file("backup")).exists() &&
                  std::distance(std::filesystem::directory_iterator(folder.file("backup")), {}) == 1,
              true)
        << "no temporary file is left beside the archive";

    // The skip ends the test here, so the layout checks stand above it and also run on a machine
    // without python3.
    if (!HavePython()) GTEST_SKIP() << "python3 missing: no outside zlib";
    WriteFile(folder.file("stream"), archive.substr(Stub().size(), compressed));
    ASSERT_TRUE(PythonZlib("decompress", folder.file("stream"), folder.file("inflated")));
    EXPECT_EQ(ReadFile(folder.file("inflated")), content);
    ASSERT_TRUE(PythonZlib("compress", folder.file("data/a.txt"), folder.file("deflated")));
    // This compares the compressed bytes, not just the content, so it holds only while the writer
    // compresses at level 6 with zlib's default settings, as the script does.
    EXPECT_EQ(ReadFile(folder.file("deflated")), archive.substr(Stub().size(), compressed));
}

// An empty file is a complete zlib stream of 8 bytes and comes back empty
// with its time.
TEST(SelfExtractorWrite, EmptyFileIsAnEightByteStream)
{
    TestFolder folder;
    WriteFile(folder.file("data/leer.txt"), "");
    SetFileTicks(folder.file("data/leer.txt"), kSomeTicks);
    CSelfExtractor writer(folder.file("x"));
    ASSERT_TRUE(writer.AddFile(folder.file("data/leer.txt"), folder.file("data/")));
    Stub();
    ASSERT_EQ(writer.Create(kSfxResourceId, folder.file("a.exe"), nullptr, nullptr), SFX_SUCCESS);
    // The 8 bytes are zlib's 2-byte header, a final deflate block of 2 bytes without data, and the
    // 4-byte Adler-32 checksum.
    EXPECT_EQ(writer.GetItem(0).GetCompressedSize(), 8u);
    EXPECT_EQ(writer.GetItem(0).GetFileSize(), 0u);
    if (HavePython()) {
        WriteFile(folder.file("stream"), ReadFile(folder.file("a.exe")).substr(Stub().size(), 8));
        ASSERT_TRUE(PythonZlib("decompress", folder.file("stream"), folder.file("inflated")));
        EXPECT_EQ(ReadFile(folder.file("inflated")), "");
    }
    CSelfExtractor reader(folder.file("a.exe"));
    // ReadTOC is not called first: ExtractAll loads the table itself. It also makes the folder
    // out, which does not exist yet.
    ASSERT_EQ(reader.ExtractAll(folder.file("out"), nullptr, nullptr), SFX_SUCCESS);
    EXPECT_EQ(ReadFile(folder.file("out/leer.txt")), "");
    EXPECT_EQ(FileTicks(folder.file("out/leer.txt")), kSomeTicks);
}

// A tree with umlauts, nested folders and an empty file comes back equal,
// times included; entries go from the last to the first.
TEST(SelfExtractorRoundTrip, TreeComesBackEqualLastEntryFirst)
{
    TestFolder folder;
    // The first file is larger than 64 KiB, the third has a zero byte and 0xFF in its content, and
    // the names use letters and a dash that exist in code page 1252. The order matters: the checks
    // below refer to entries by their index here.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Müller GmbH/buchungen.dbd", std::string(70000, 'b') + "ende"},
        {"Müller GmbH/belege/Quittung Nr. 1 – März.txt", "Beleg"},
        {"Standard/skr-03.dbd", std::string(1, '\0') + "\xff\x01"},
        {"leer", ""},
    };
    uint64_t ticks = kSomeTicks;
    for (const auto& [name, bytes] : files) {
        WriteFile(folder.file("data/" + name), bytes);
        // Each step is one second and one tick, so no two files share a time, and a restore that
        // rounds to whole seconds or mixes up entries is noticed.
        SetFileTicks(folder.file("data/" + name), ticks += 10'000'001);
    }
    CSelfExtractor writer(folder.file("x"));
    for (const auto& [name, bytes] : files) ASSERT_TRUE(writer.AddFile(folder.file("data/" + name), folder.file("data/")));
    EXPECT_EQ(writer.GetItem(0).GetFilename(), "M\xFCller GmbH\\buchungen.dbd") << "stored in 1252 with backslashes";
    Stub();
    Recorder packing;
    ASSERT_EQ(writer.Create(kSfxResourceId, folder.file("a.exe"), &Recorder::Callback, &packing), SFX_SUCCESS);
    // Four entries with one BEGIN and one DONE each; progress calls are not recorded.
    ASSERT_EQ(packing.calls.size(), 8u);
    // Packing goes forward through the table, from item 0, while the restore below starts with the
    // last entry.
    EXPECT_EQ(packing.calls[0], std::make_pair(int(SFX_CB_BEGIN), writer.GetItem(0).GetFilename()));

    CSelfExtractor reader(folder.file("a.exe"));
    Recorder restoring;
    ASSERT_EQ(reader.ExtractAll(folder.file("out"), &Recorder::Callback, &restoring), SFX_SUCCESS);
    EXPECT_EQ(TreeOf(folder.file("out")), TreeOf(folder.file("data")));
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(FileTicks(folder.file("out/" + name)), FileTicks(folder.file("data/" + name))) << name;
    ASSERT_EQ(restoring.calls.size(), 8u);
    EXPECT_EQ(restoring.calls.front(), std::make_pair(int(SFX_CB_BEGIN), std::string("leer")));
    EXPECT_EQ(restoring.calls.back(), std::make_pair(int(SFX_CB_DONE), writer.GetItem(0).GetFilename()));

    // One entry on its own, into another folder.
    ASSERT_EQ(reader.ExtractOne(2, folder.file("one")), SFX_SUCCESS);
    // The index 2 counts in table order, not in the order of the restore, so it names the third
    // file added.
    EXPECT_EQ(ReadFile(folder.file("one/Standard/skr-03.dbd")), files[2].second);
}

TEST(SelfExtractorRoundTrip, StubFileVariantWritesTheSameArchive)
{
    TestFolder folder;
    WriteFile(folder.file("data/a"), "abc");
    // Stub registers the image and returns the same bytes, so the file and the resource hold one
    // image and both forms of Create must give equal archives.
    WriteFile(folder.file("stub"), Stub());
    CSelfExtractor writer(folder.file("x"));
    ASSERT_TRUE(writer.AddFile(folder.file("data/a"), folder.file("data/")));
    ASSERT_EQ(writer.Create(kSfxResourceId, folder.file("one.exe"), nullptr, nullptr), SFX_SUCCESS);
    // The same writer creates a second archive, so the first Create must leave its entries and
    // offsets in a state that can be used again.
    ASSERT_EQ(writer.Create(folder.file("stub"), folder.file("two.exe"), nullptr, nullptr), SFX_SUCCESS);
    EXPECT_EQ(ReadFile(folder.file("one.exe")), ReadFile(folder.file("two.exe")));
    EXPECT_EQ(writer.Create(folder.file("no-stub"), folder.file("three.exe"), nullptr, nullptr), SFX_COPY_FAILED);
    EXPECT_FALSE(std::filesystem::exists(folder.file("three.exe")));
}

TEST(SelfExtractorWrite, TableHoldsAtMostTenThousandEntries)
{
    TestFolder folder;
    WriteFile(folder.file("data/a"), "a");
    CSelfExtractor writer(folder.file("x"));
    // The same file is added each time: the table accepts duplicate names, and the limit is on the
    // number of entries. The 10000th still fits and the next one is refused.
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(writer.AddFile(folder.file("data/a"), folder.file("data/")));
    EntryProblem problem = EntryProblem::None;
    EXPECT_FALSE(writer.AddFile(folder.file("data/a"), folder.file("data/"), &problem));
    EXPECT_EQ(problem, EntryProblem::TableFull);
    EXPECT_EQ(writer.GetFileCount(), 10000u);
}

TEST(SelfExtractorWrite, FilesThatCannotBeStoredAreRefusedWithTheirReason)
{
    TestFolder folder;
    WriteFile(folder.file("data/ok.txt"), "x");
    WriteFile(folder.file("data/日本.txt"), "x");
    WriteFile(folder.file("data/a\\b.txt"), "x");
    // Five parts of 200 letters and four slashes make 1004 bytes, more than the 999 a stored name
    // may have, while each part alone stays below the usual 255-byte limit of a file system.
    WriteFile(folder.file("data/" + std::string(200, 'n') + "/" + std::string(200, 'n') + "/" +
                          std::string(200, 'n') + "/" + std::string(200, 'n') + "/" + std::string(200, 'n')),
              "x");
    std::filesystem::create_directories(folder.file("data/folder"));
    // Sparse files: the sizes the 32-bit fields can and cannot hold.
    std::filesystem::resize_file(folder.file("data/ok.txt"), 0xFFFFFFFFull);
    // 0x100000000 is one more than the largest 32-bit value, so this size would be stored as 0.
    // The file ok.txt has exactly the largest value and is still accepted.
    WriteFile(folder.file("data/4GiB"), "");
    std::filesystem::resize_file(folder.file("data/4GiB"), 0x100000000ull);
    const struct {
        std::string path;
        std::string root;
        EntryProblem problem;
    } cases[] = {
        {folder.file("data/ok.txt"), folder.file("data/"), EntryProblem::None},
        {folder.file("data/日本.txt"), folder.file("data/"), EntryProblem::NameNotStorable},
        {folder.file("data/a\\b.txt"), folder.file("data/"), EntryProblem::NameNotStorable},
        {folder.file("data/" + std::string(200, 'n') + "/" + std::string(200, 'n') + "/" + std::string(200, 'n') +
                     "/" + std::string(200, 'n') + "/" + std::string(200, 'n')),
         folder.file("data/"), EntryProblem::NameNotStorable},
        {folder.file("data/4GiB"), folder.file("data/"), EntryProblem::TooLarge},
        {folder.file("data/missing"), folder.file("data/"), EntryProblem::Unreadable},
        {folder.file("data/folder"), folder.file("data/"), EntryProblem::Unreadable},
        {folder.file("data/ok.txt"), folder.file("other/"), EntryProblem::OutsideRoot},
    };
    for (const auto& c : cases) {
        CSelfExtractor writer(folder.file("x"));
        // Starts with a value that no case expects, so AddFile has to set the reason in each case,
        // including None on success.
        EntryProblem problem = EntryProblem::TableFull;
        EXPECT_EQ(writer.AddFile(c.path, c.root, &problem), c.problem == EntryProblem::None) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
        EXPECT_EQ(writer.GetFileCount(), c.problem == EntryProblem::None ? 1u : 0u);
    }
}

// Failed writes leave no archive behind and name the file that failed.
TEST(SelfExtractorWrite, FailedWritesLeaveNothingAndNameTheFile)
{
    TestFolder folder;
    WriteFile(folder.file("data/a"), "a");
    WriteFile(folder.file("data/b"), "b");
    // Stands at the path of a later Create, to show that a failed run does not replace or cut an
    // archive that is already there.
    WriteFile(folder.file("old.exe"), "the previous backup");
    Stub();
    {
        CSelfExtractor empty(folder.file("x"));
        EXPECT_EQ(empty.Create(kSfxResourceId, folder.file("none.exe"), nullptr, nullptr), SFX_NO_ENTRIES);
        EXPECT_FALSE(std::filesystem::exists(folder.file("none.exe")));
    }
    {
        CSelfExtractor writer(folder.file("x"));
        ASSERT_TRUE(writer.AddFile(folder.file("data/a"), folder.file("data/")));
        EXPECT_EQ(writer.Create(4711, folder.file("none.exe"), nullptr, nullptr), SFX_NO_RESOURCE);
        EXPECT_FALSE(std::filesystem::exists(folder.file("none.exe")));
    }
    {
        CSelfExtractor writer(folder.file("x"));
        ASSERT_TRUE(writer.AddFile(folder.file("data/a"), folder.file("data/")));
        ASSERT_TRUE(writer.AddFile(folder.file("data/b"), folder.file("data/")));
        // The file goes after AddFile has accepted it, so the fault appears only inside Create, at
        // the second entry, when the image and the first stream have had their turn.
        std::filesystem::remove(folder.file("data/b"));
        EXPECT_EQ(writer.Create(kSfxResourceId, folder.file("old.exe"), nullptr, nullptr), SFX_INPUT_ERROR);
        EXPECT_EQ(writer.LastFailure(), SfxFailure::CannotOpenInput);
        EXPECT_EQ(writer.LastFailurePath(), folder.file("data/b"));
        EXPECT_EQ(ReadFile(folder.file("old.exe")), "the previous backup") << "the old archive stays whole";
        // The two files are data/a and old.exe; data/b was removed above, and a partly written
        // archive would be a third.
        EXPECT_EQ(TreeOf(folder.path()).size(), 2u) << "no temporary file is left";
    }
    {
        CSelfExtractor writer(folder.file("x"));
        ASSERT_TRUE(writer.AddFile(folder.file("data/a"), folder.file("data/")));
        // No folder can be made below /proc, even by root, so this fails for whichever user runs
        // the tests.
        EXPECT_EQ(writer.Create(kSfxResourceId, "/proc/zlv-no-such-folder/a.exe", nullptr, nullptr), SFX_OUTPUT_ERROR);
        EXPECT_EQ(writer.LastFailure(), SfxFailure::CannotCreateOutput);
        EXPECT_EQ(writer.LastFailurePath(), "/proc/zlv-no-such-folder/a.exe");
    }
}

// What the reader answers for archives that are cut, bent or invalid.
TEST(SelfExtractorRead, DamagedTablesAreRefusedBeforeUse)
{
    TestFolder folder;
    const RawEntry good{"a.txt", "Inhalt"};
    // 1 + 258 + 1 = 260 bytes, which is refused as too long.
    std::string longPath = "\\" + std::string(258, 'p') + "\\";
    // The last 13 bytes are the signature, and the first 4 of them are the version, so only the
    // version changes.
    const auto withVersion = [&](std::string archive, const char* version) {
        archive.replace(archive.size() - 13, 4, version);
        return archive;
    };
    const auto withCount = [&](uint32_t count) {
        std::string bytes = RawArchive({good});
        // Counted from the end: 13 bytes of signature and 4 of path length make 17, then the path
        // with 16, then the count itself with 4. The count thus starts 37 bytes before the end.
        const size_t countAt = bytes.size() - 17 - std::string("\\home\\zlv\\daten\\").size() - 4;
        for (int i = 0; i < 4; ++i) bytes[countAt + i] = char((count >> (8 * i)) & 0xFF);
        return bytes;
    };
    // Some cases keep a valid signature and fail on the numbers. The cut archive loses 40 of its
    // 64 stub bytes, so the stored offset 64 now points 40 bytes too far and the stream would run
    // into the table. A compressed size one too large does the same by a single byte.
    const struct {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"a good archive", RawArchive({good}), SFX_SUCCESS},
        {"a bare program", std::string(5000, 'S'), SFX_NO_SIGNATURE},
        {"version 1.11", withVersion(RawArchive({good}), "1.11"), SFX_NO_SIGNATURE},
        {"too short for the trailer", "1.10!ZLV_SFX!", SFX_NO_SIGNATURE},
        {"cut in the middle", RawArchive({good}).substr(40), SFX_NO_SIGNATURE},
        {"no entries", RawArchive({}), SFX_NO_ENTRIES},
        {"count 10001", withCount(10001), SFX_NO_SIGNATURE},
        {"count larger than the table", withCount(2), SFX_NO_SIGNATURE},
        {"path of 260 bytes", RawArchive({good}, longPath), SFX_NO_SIGNATURE},
        {"name of 1000 bytes", RawArchive({{std::string(1000, 'n'), "x"}}), SFX_NO_SIGNATURE},
        {"name of 999 bytes", RawArchive({{std::string(999, 'n'), "x"}}), SFX_SUCCESS},
        {"stream past the table", RawArchive({{"a", "x", kSomeTicks, {}, 0, 0, 1}}), SFX_NO_SIGNATURE},
        {"offset past the file", RawArchive({{"a", "x", kSomeTicks, {}, 0x7FFFFFFF}}), SFX_NO_SIGNATURE},
    };
    for (const auto& c : cases) {
        WriteFile(folder.file("a.exe"), c.bytes);
        CSelfExtractor reader(folder.file("a.exe"));
        EXPECT_EQ(reader.ReadTOC(folder.file("a.exe")), c.result) << c.what;
        // A refused table leaves no entries behind, not even those that were read before the fault
        // was found.
        EXPECT_EQ(reader.GetFileCount(), c.result == SFX_SUCCESS ? 1u : 0u) << c.what;
    }
    CSelfExtractor reader(folder.file("missing.exe"));
    EXPECT_EQ(reader.ReadTOC(folder.file("missing.exe")), SFX_CANNOT_OPEN);
    // ExtractAll passes on the reason why the table could not be read.
    EXPECT_EQ(reader.ExtractAll(folder.file("out"), nullptr, nullptr), SFX_CANNOT_OPEN);
}

// No stored name reaches outside the chosen folder: each hostile entry
// fails on its own (1005), the plain one beside it is restored.
TEST(SelfExtractorRead, NamesThatLeaveTheTargetAreRefused)
{
    // Covers parent steps, rooted paths, drive letters, shares, and empty or dot parts, with
    // either kind of slash. The name with a zero byte is given its length, or the string would end
    // at the zero and be the ordinary name "a".
    const std::string hostile[] = {
        "..\\outside.txt", "a\\..\\..\\outside.txt", "\\outside.txt", "/outside.txt", "C:\\outside.txt",
        "c:outside.txt",   "\\\\server\\share\\outside.txt", "a\\\\outside.txt", "a\\.\\outside.txt",
        "outside.txt\\",   std::string("a\0b", 3),  "",  "..",  "a/../../outside.txt",
    };
    for (const auto& name : hostile) {
        TestFolder folder;
        // The hostile entry is last in the table and so comes first in the restore; the plain file
        // must still be written after that failure.
        WriteFile(folder.file("a.exe"), RawArchive({{"plain.txt", "ok"}, {name, "evil"}}));
        CSelfExtractor reader(folder.file("a.exe"));
        EXPECT_EQ(reader.ExtractAll(folder.file("sub/target"), nullptr, nullptr), SFX_OUTPUT_ERROR) << name;
        EXPECT_EQ(reader.GetFailedCount(), 1u);
        EXPECT_EQ(reader.LastFailure(), SfxFailure::UnsafeName);
        // The tree is taken one level above the target, because "..\outside.txt" would land there,
        // in sub.
        EXPECT_EQ(TreeOf(folder.file("sub")), (std::map<std::string, std::string>{{"target/plain.txt", "ok"}}))
            << name;
    }
}

// A symbolic link inside the target is never followed: neither a folder
// link on the way nor a file link at the end.
TEST(SelfExtractorRead, LinksInTheTargetAreNotFollowed)
{
    TestFolder folder;
    std::filesystem::create_directories(folder.file("target"));
    std::filesystem::create_directories(folder.file("elsewhere"));
    WriteFile(folder.file("elsewhere/f.txt"), "keep");
    std::filesystem::create_directory_symlink(folder.file("elsewhere"), folder.file("target/dir"));
    std::filesystem::create_symlink(folder.file("elsewhere/f.txt"), folder.file("target/f.txt"));
    WriteFile(folder.file("a.exe"), RawArchive({{"dir\\g.txt", "evil"}, {"f.txt", "evil"}}));
    CSelfExtractor reader(folder.file("a.exe"));
    // With keep-newer on, the linked file, which was written just now, could count as newer than
    // the stored time and be skipped instead of failing.
    reader.SetKeepNewer(false);
    EXPECT_EQ(reader.ExtractAll(folder.file("target"), nullptr, nullptr), SFX_OUTPUT_ERROR);
    EXPECT_EQ(reader.GetFailedCount(), 2u);
    EXPECT_EQ(TreeOf(folder.file("elsewhere")), (std::map<std::string, std::string>{{"f.txt", "keep"}}));
}

// A damaged archive replaces nothing: every stream is checked before the
// first file takes its name, so the entries restored before the damaged one
// (the last entry comes first) leave the target byte for byte as it was.
TEST(SelfExtractorRead, DamagedArchiveLeavesTheTargetByteIdentical)
{
    std::string content;
    // The numbers vary (0, 7919, 5831 and so on), so the compressed stream stays long and its
    // middle byte, flipped below, lies in the packed data and not in the header or the checksum.
    for (int i = 0; content.size() < 20000; ++i) content += "Buchung " + std::to_string(i * 7919 % 10007) + ";";
    std::string flipped = Deflate(content);
    flipped[flipped.size() / 2] ^= 0x55;
    std::string badCheck = Deflate(content);
    // The last four bytes of a zlib stream are its checksum. The content still inflates in full,
    // and only the comparison at the end can find this fault.
    badCheck.back() ^= 1;
    const struct {
        const char* what;
        RawEntry entry;
    } cases[] = {
        {"flipped byte", {"f.txt", content, kSomeTicks, flipped}},
        {"wrong Adler-32", {"f.txt", content, kSomeTicks, badCheck}},
        {"size too small", {"f.txt", content, kSomeTicks, {}, 0, -1}},
        {"size too large", {"f.txt", content, kSomeTicks, {}, 0, 1}},
        {"stream cut short", {"f.txt", content, kSomeTicks, {}, 0, 0, -3}},
        {"not a zlib stream", {"f.txt", content, kSomeTicks, std::string(40, '\x13')}},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        WriteFile(folder.file("target/f.txt"), "old and good");
        WriteFile(folder.file("target/Firma/g.txt"), "old g");
        // One tick older than the stored time, so keep-newer would let these files be replaced.
        // With the current time they might stay merely because they are newer, and the test would
        // prove nothing.
        SetFileTicks(folder.file("target/f.txt"), kSomeTicks - 1);
        SetFileTicks(folder.file("target/Firma/g.txt"), kSomeTicks - 1);
        const auto before = TreeOf(folder.file("target"));
        // The damaged entry is first in the table and so is handled last, after i.txt, h.txt and
        // g.txt have been unpacked without a fault.
        WriteFile(folder.file("a.exe"),
                  RawArchive({c.entry, {"Firma\\g.txt", "new g"}, {"Firma\\h.txt", "new h"}, {"i.txt", "new i"}}));
        CSelfExtractor reader(folder.file("a.exe"));
        EXPECT_EQ(reader.ExtractAll(folder.file("target"), nullptr, nullptr), SFX_OUTPUT_ERROR) << c.what;
        EXPECT_EQ(reader.LastFailure(), SfxFailure::DamagedEntry) << c.what;
        EXPECT_EQ(reader.LastFailurePath(), "f.txt") << c.what;
        EXPECT_EQ(reader.GetWrittenCount(), 0u) << c.what;
        EXPECT_EQ(TreeOf(folder.file("target")), before) << c.what << ": no file replaced, no partial file left";
        EXPECT_EQ(FileTicks(folder.file("target/f.txt")), kSomeTicks - 1);
        EXPECT_EQ(FileTicks(folder.file("target/Firma/g.txt")), kSomeTicks - 1);
    }
}

// Keep-newer: an existing file that is not older stays and counts as skipped.
TEST(SelfExtractorRead, KeepNewerLeavesFilesThatAreNotOlder)
{
    const struct {
        const char* what;
        bool keepNewer;
        int64_t existingShift;   // existing time minus stored time, in ticks
        bool written;
    } cases[] = {
        {"same time", true, 0, false},
        {"existing newer", true, 1, false},
        {"existing one tick older", true, -1, true},
        {"flag clear, same time", false, 0, true},
        {"flag clear, existing newer", false, 10'000'000, true},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        WriteFile(folder.file("target/f.txt"), "existing");
        // A shift of -1 is converted to unsigned and wraps, which gives exactly kSomeTicks - 1.
        SetFileTicks(folder.file("target/f.txt"), kSomeTicks + c.existingShift);
        WriteFile(folder.file("a.exe"), RawArchive({{"f.txt", "stored", kSomeTicks}}));
        CSelfExtractor reader(folder.file("a.exe"));
        reader.SetKeepNewer(c.keepNewer);
        Recorder recorder;
        EXPECT_EQ(reader.ExtractAll(folder.file("target"), &Recorder::Callback, &recorder), SFX_SUCCESS) << c.what;
        EXPECT_EQ(ReadFile(folder.file("target/f.txt")), c.written ? "stored" : "existing") << c.what;
        EXPECT_EQ(reader.GetSkippedCount(), c.written ? 0u : 1u) << c.what;
        // A skipped file gets its DONE call too, so a caller cannot tell from the calls alone
        // whether a file was written.
        EXPECT_EQ(recorder.calls.back(), std::make_pair(int(SFX_CB_DONE), std::string("f.txt"))) << c.what;
        EXPECT_EQ(FileTicks(folder.file("target/f.txt")), c.written ? kSomeTicks : kSomeTicks + c.existingShift);
    }
}

// Stopping before an entry ends the run with an outcome of its own, and
// like any interruption before the renames it leaves the old files.
TEST(SelfExtractorRead, StoppedRunHasItsOwnOutcome)
{
    // With three entries the restore begins c, then b, then a. stopAt 2 therefore refuses a when c
    // and b are already unpacked, and still neither of them may appear in the target.
    const struct {
        int stopAt;
        std::map<std::string, std::string> restored;
    } cases[] = {
        {0, {}},
        {2, {}},
        {-1, {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        std::filesystem::create_directories(folder.file("target"));
        WriteFile(folder.file("a.exe"), RawArchive({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
        CSelfExtractor reader(folder.file("a.exe"));
        Recorder recorder;
        recorder.stopAtBegin = c.stopAt;
        EXPECT_EQ(reader.ExtractAll(folder.file("target"), &Recorder::Callback, &recorder),
                  c.stopAt < 0 ? SFX_SUCCESS : SFX_STOPPED);
        EXPECT_EQ(TreeOf(folder.file("target")), c.restored) << c.stopAt;
    }
}

TEST(SelfExtractorProgress, PercentFollowsTheUnsignedFormula)
{
    // A total of 0 counts as finished, which avoids a division by zero. Up to 10,000,000 the
    // product consumed * 100 is at most 1,000,000,000 and fits 32 bits; above that, consumed is
    // divided by total / 100 instead. So 1,999,999 of 20,000,000 gives 1,999,999 / 200,000 = 9.
    const struct {
        uint32_t total;
        uint32_t consumed;
        int percent;
    } cases[] = {
        {0, 0, 100},
        {0, 5, 100},
        {3, 1, 33},
        {3, 2, 66},
        {10'000'000, 3'333'333, 33},          // consumed * 100 / total
        {10'000'000, 10'000'000, 100},
        {20'000'000, 1'999'999, 9},           // consumed / 200,000
        {20'000'000, 19'999'999, 99},
        {4'000'000'000u, 4'000'000'000u, 100},
        {10'000'001, 100'000, 1},             // 100,000 / 100,000
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.total, c.consumed), c.percent) << c.total << " " << c.consumed;
}

TEST(ArchiveNames, StoredNamesAndFolders)
{
    // The euro sign is 0x80 and the sharp s 0xDF in code page 1252. Names are refused if a letter
    // has no place there, if they hold a backslash or a colon, or if they reach 1000 bytes.
    const struct {
        std::string relative;
        std::string stored;   // empty: refused
    } names[] = {
        {"a.txt", "a.txt"},
        {"Müller GmbH/buch.dbd", "M\xFCller GmbH\\buch.dbd"},
        {"€uro/ß", "\x80uro\\\xDF"},
        {"日本.txt", ""},
        {"a\\b", ""},
        {"C:x", ""},
        {std::string(999, 'n'), std::string(999, 'n')},
        {std::string(1000, 'n'), ""},
    };
    for (const auto& n : names) {
        EXPECT_EQ(StoredNameFromRelative(n.relative), n.stored) << n.relative;
        std::vector<std::string> parts;
        if (!n.stored.empty()) {
            // The way back gives UTF-8 parts without separators; joined with slashes they must
            // equal the name the test began with.
            ASSERT_TRUE(SplitStoredName(n.stored, parts));
            std::string joined;
            for (const auto& part : parts) joined += (joined.empty() ? "" : "/") + part;
            EXPECT_EQ(joined, n.relative);
        }
    }
    // A stored folder ends with a backslash even if the given one has no slash at the end. The
    // literal for Bücher is split because the c after \xFC is a hex digit and would be read as
    // part of the escape.
    const struct {
        std::string folder;
        std::string stored;
    } folders[] = {
        {"/home/anna/daten/", "\\home\\anna\\daten\\"},
        {"/home/anna/Bücher", "\\home\\anna\\B\xFC" "cher\\"},
        {"relative/", ""},
        {"/a/../etc/", ""},
        {"/", ""},
    };
    for (const auto& f : folders) {
        EXPECT_EQ(StoredPathFromFolder(f.folder), f.stored) << f.folder;
        if (!f.stored.empty()) {
            EXPECT_EQ(FolderFromStoredPath(f.stored), f.folder.back() == '/' ? f.folder : f.folder + "/");
        }
    }
    // An empty result means refused: drive and share paths, relative paths, parent steps, and a
    // path that names no folder at all.
    for (const std::string bad : {"C:\\Prog\\", "\\\\srv\\x\\", "daten\\", "\\a\\..\\b\\", "", "\\"})
        EXPECT_EQ(FolderFromStoredPath(bad), "") << bad;
}

// Offsets are 32 bits: an archive that would reach 4 GiB is refused. The
// archive starts as a sparse file just below the limit.
TEST(SelfExtractorWrite, ArchiveReachingFourGiBIsRefused)
{
    TestFolder folder;
    WriteFile(folder.file("data/a"), std::string(100, 'a'));
    // Each start leaves a known room below the limit. The entry needs 12 + 1 + 4 + 8 = 25 bytes in
    // the table and the trailer at least 4 + 4 + 13 = 21, so 40 bytes cannot hold both. In 5 bytes
    // not even zlib's 2-byte header and 4-byte checksum fit.
    const struct {
        uint64_t start;
        int result;
    } cases[] = {
        {0xFFFFFFFFull - 200, SFX_DATA_WRITTEN},
        {0xFFFFFFFFull - 40, SFX_OUTPUT_ERROR},     // the table of contents no longer fits
        {0xFFFFFFFFull - 5, SFX_OUTPUT_ERROR},      // the stream no longer fits
        {0x100000000ull, SFX_OUTPUT_ERROR},         // not even the first offset fits
    };
    for (const auto& c : cases) {
        CSelfExtractor writer(folder.file("x"));
        ASSERT_TRUE(writer.AddFile(folder.file("data/a"), folder.file("data/")));
        const int fd = ::open(folder.file("big").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Moving the position past the end writes nothing, so the gap takes no disk space.
        // WriteData carries on from the descriptor's current position and takes its offsets from
        // there.
        ASSERT_EQ(::lseek(fd, static_cast<off_t>(c.start), SEEK_SET), static_cast<off_t>(c.start));
        EXPECT_EQ(writer.WriteData(fd, nullptr, nullptr), c.result) << c.start;
        if (c.result != SFX_DATA_WRITTEN) {
            EXPECT_EQ(writer.LastFailure(), SfxFailure::ArchiveTooLarge) << c.start;
        }
        ::close(fd);
        std::filesystem::remove(folder.file("big"));
    }
}
