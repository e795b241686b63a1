#include "korvax/core/database_file_layer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

} // namespace
} // namespace korvax::test
