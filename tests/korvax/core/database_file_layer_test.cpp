#include "korvax/core/database_file_layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korvax/base/mem_file.h"
#include "korvax/base/temp_folder.h"
#include "korvax/core/fault_file_layer.h"

namespace korvax::test {
namespace {

class FileLayerTest : public TempFolderTest {};

TEST_F(FileLayerTest, ReplacesTheTargetAndLeavesNoTemporaryFile)
{
    writeFile("a.dbd", "old");
    ::chmod(path("a.dbd").c_str(), 0640);
    ASSERT_TRUE(ReplaceFileAtomically(SystemFileLayer(), path("a.dbd"), path("~a.dbd"), "new bytes"));
    EXPECT_EQ(readFile("a.dbd"), "new bytes");
    EXPECT_FALSE(exists("~a.dbd"));
    struct stat info {};
    ASSERT_EQ(::stat(path("a.dbd").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a save keeps the file's permissions";
}

TEST_F(FileLayerTest, ALinkInPlaceOfTheTemporaryFileIsReplacedNotFollowed)
{
    writeFile("a.dbd", "old");
    writeFile("victim", "keep");
    ASSERT_EQ(::symlink(path("victim").c_str(), path("~a.dbd").c_str()), 0);
    ASSERT_TRUE(ReplaceFileAtomically(SystemFileLayer(), path("a.dbd"), path("~a.dbd"), "new"));
    EXPECT_EQ(readFile("victim"), "keep");
    EXPECT_EQ(readFile("a.dbd"), "new");
}

// Every step of the replacement fails once, and the process stops once at
// every step: the target always holds either the old or the new bytes.
TEST_F(FileLayerTest, EveryInjectedFailureLeavesTheOldOrTheNewFile)
{
    FaultFileLayer layer;
    layer.Arm(0, FaultFileLayer::Mode::Fail);
    writeFile("a.dbd", "old content");
    ASSERT_TRUE(ReplaceFileAtomically(layer, path("a.dbd"), path("~a.dbd"), "new content"));
    const int steps = layer.Steps();
    ASSERT_EQ(steps, 6);
    for (auto mode : {FaultFileLayer::Mode::Fail, FaultFileLayer::Mode::Stop}) {
        for (int step = 1; step <= steps; ++step) {
            writeFile("a.dbd", "old content");
            layer.Arm(step, mode);
            const bool ok = ReplaceFileAtomically(layer, path("a.dbd"), path("~a.dbd"), "new content");
            const std::string now = readFile("a.dbd");
            EXPECT_TRUE(now == "old content" || now == "new content") << step << ": " << now;
            if (ok) {
                EXPECT_EQ(now, "new content");
            }
            // Only a failure after the rename may leave the new file while
            // reporting failure.
            if (!ok && step < 5) {
                EXPECT_EQ(now, "old content") << step;
            }
            if (mode == FaultFileLayer::Mode::Fail) {
                EXPECT_FALSE(exists("~a.dbd")) << step;
            }
            ::unlink(path("~a.dbd").c_str());
        }
    }
}

// The stream that writes a file as it is made holds the same bytes a memory
// stream holds after the same writes, also where bytes are written again
// behind what already went to the file, whatever the size of its pieces.
TEST_F(FileLayerTest, AFileWrittenInPiecesHoldsWhatAMemoryStreamHolds)
{
    const auto put = [](TBaseFile& out, const std::string& bytes) {
        out.Write(bytes.data(), int64_t(bytes.size()));
    };
    const struct {
        const char* what;
        std::function<void(TBaseFile&)> writes;
    } cases[] = {
        {"only forward", [&](TBaseFile& out) { put(out, "abcdefghijklmnopqrstuvwxyz"); }},
        {"a size at the start filled in last",
         [&](TBaseFile& out) {
             put(out, "0000");
             put(out, std::string(3000, 'x'));
             out.Seek(0);
             put(out, "SIZE");
             out.SeekToEnd();
             put(out, "end");
         }},
        {"a patch across what went out and what did not",
         [&](TBaseFile& out) {
             put(out, std::string(100, 'a'));
             out.Seek(90);
             put(out, std::string(20, 'b'));
             put(out, "tail");
         }},
        {"nothing", [](TBaseFile&) {}},
    };
    for (const size_t piece : {size_t(1), size_t(7), size_t(64), TLayerFileStream::kPiece}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << piece);
            TMemFile memory(16);
            c.writes(memory);
            const int handle = ::open(path("f").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(handle, 0);
            TLayerFileStream file(SystemFileLayer(), handle, piece);
            c.writes(file);
            EXPECT_EQ(file.Length(), memory.Length());
            EXPECT_TRUE(file.Finish());
            ::close(handle);
            EXPECT_EQ(readFile("f"), std::string(memory.Data(), size_t(memory.Length())));
        }
    }
}

// A write of the layer that fails fails the stream: the write raises, or
// Finish answers false, and nothing later is written.
TEST_F(FileLayerTest, AFailedWriteOfTheLayerFailsTheStream)
{
    // Step 1 is the create; then the first piece, the rest, the bytes
    // written again.
    for (int step = 2; step <= 4; ++step) {
        SCOPED_TRACE(step);
        FaultFileLayer layer;
        layer.Arm(step, FaultFileLayer::Mode::Fail);
        const int handle = layer.Create(path("f"), "");
        ASSERT_GE(handle, 0);
        bool failed = false;
        {
            TLayerFileStream file(layer, handle, 8);
            try {
                file.Write("0123456789", 10);   // a whole piece goes out at once
                file.Seek(0);
                file.Write("AB", 2);            // kept for Finish
                file.SeekToEnd();
                file.Write("xyz", 3);
                failed = !file.Finish();
            } catch (...) {
                failed = true;
            }
        }
        layer.CloseFile(handle);
        EXPECT_TRUE(failed);
        EXPECT_EQ(layer.Steps(), step + 1) << "nothing is written after the failure but the close";
    }
}

// A layer that can make no second name of a file: the backup is copied.
class NoLinks : public TFileLayer {
public:
    int Create(const std::string& path, const std::string& model) override { return sys().Create(path, model); }
    bool Write(int handle, const char* data, size_t count) override { return sys().Write(handle, data, count); }
    bool WriteAt(int handle, int64_t offset, const char* data, size_t count) override
    {
        return sys().WriteAt(handle, offset, data, count);
    }
    bool Sync(int handle) override { return sys().Sync(handle); }
    bool CloseFile(int handle) override { return sys().CloseFile(handle); }
    bool Rename(const std::string& from, const std::string& to) override { return sys().Rename(from, to); }
    bool SyncFolder(const std::string& path) override { return sys().SyncFolder(path); }
    bool Remove(const std::string& path) override { return sys().Remove(path); }
    bool ReadAll(const std::string& path, std::string& bytes) override { return sys().ReadAll(path, bytes); }
    bool Exists(const std::string& path) override { return sys().Exists(path); }

private:
    static TFileLayer& sys() { return SystemFileLayer(); }
};

TEST_F(FileLayerTest, AFileKeptAsideIsASecondNameOrElseACopy)
{
    struct Case {
        const char* what;
        TFileLayer* layer;
        bool sameFile;
    };
    NoLinks noLinks;
    const Case cases[] = {{"a second name", &SystemFileLayer(), true}, {"a copy", &noLinks, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("a.dbd", "previous");
        writeFile("a.dbd_backup", "older");
        writeFile("victim", "keep");
        // A link left at the temporary name is replaced, never followed.
        ::unlink(path("~a.dbd_backup").c_str());
        ASSERT_EQ(::symlink(path("victim").c_str(), path("~a.dbd_backup").c_str()), 0);
        struct stat source {};
        ASSERT_EQ(::stat(path("a.dbd").c_str(), &source), 0);
        ASSERT_TRUE(KeepFileAside(*c.layer, path("a.dbd"), path("a.dbd_backup"), path("~a.dbd_backup")));
        ASSERT_TRUE(ReplaceFileAtomically(*c.layer, path("a.dbd"), path("~a.dbd"), "new"));
        EXPECT_EQ(readFile("a.dbd_backup"), "previous");
        EXPECT_EQ(readFile("a.dbd"), "new");
        EXPECT_EQ(readFile("victim"), "keep");
        EXPECT_FALSE(exists("~a.dbd_backup"));
        struct stat backup {};
        ASSERT_EQ(::stat(path("a.dbd_backup").c_str(), &backup), 0);
        EXPECT_EQ(backup.st_ino == source.st_ino, c.sameFile);
    }
}

// A link in place of the file is never given a second name: its target's
// bytes are copied, the target itself stays as it is.
TEST_F(FileLayerTest, ALinkedFileIsCopiedAsideNotLinked)
{
    writeFile("real", "bytes");
    ASSERT_EQ(::symlink(path("real").c_str(), path("a.dbd").c_str()), 0);
    ASSERT_TRUE(KeepFileAside(SystemFileLayer(), path("a.dbd"), path("a.dbd_backup"), path("~a.dbd_backup")));
    EXPECT_EQ(readFile("a.dbd_backup"), "bytes");
    struct stat backup {}, real {};
    ASSERT_EQ(::lstat(path("a.dbd_backup").c_str(), &backup), 0);
    ASSERT_EQ(::stat(path("real").c_str(), &real), 0);
    EXPECT_TRUE(S_ISREG(backup.st_mode));
    EXPECT_NE(backup.st_ino, real.st_ino);
}

} // namespace
} // namespace korvax::test
