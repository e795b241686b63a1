/*
 * Runs the folder scanner, the wildcard matcher and the temporary directory holder against real
 * files and folders. The fixture tests start from the tree built in SetUp, give a TFileFinder its
 * patterns, call Scan, and read the outcome from ResultCount, Result, Count and TotalSize. When
 * Scan gets a callback, the matching paths go to record instead, which collects them in a Seen and
 * decides whether the current folder goes on. Expected lists are compared in exact order, so a
 * change in sorting or in the order of the walk fails them.
 */
#include "korvax/base/file_finder.h"
#include "korvax/base/temp_directory.h"
#include "korvax/base/us_strings.h"
#include "temp_folder.h"

#include <unistd.h>
#include <vector>

using namespace korvax;

namespace {

// Gives the tests a tree whose names differ in case, extension and depth. It needs a
// case-sensitive file system: a.bak and a.BAK must be two files, or the counts below no longer
// hold.
class FileFinderTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base class must run first, since writeFile and makeFolder work inside the folder it
        // prepares.
        TempFolderTest::SetUp();
        // root: a.txt  a.bak  a.BAK  a.bak.txt  Big.DAT  s/b.txt  s/deep/c.txt  t/d.txt  empty/
        writeFile("a.txt", "12345");
        writeFile("a.bak", "x");
        writeFile("a.BAK", "x");
        writeFile("a.bak.txt", "x");
        writeFile("Big.DAT", std::string(100, 'b'));
        makeFolder("s");
        writeFile("s/b.txt", "123");
        makeFolder("s/deep");
        writeFile("s/deep/c.txt", "1");
        makeFolder("t");
        writeFile("t/d.txt", "12");
        makeFolder("empty");
    }
    // folder_ ends with a separator, which is cut off here so that the relative paths made by
    // results() begin with "/".
    std::string root() const { return folder_.substr(0, folder_.size() - 1); }
    // Cuts the root from the front of each result and keeps the finder's order. The root is taken
    // by length alone, so a result must start with root() spelled just as here.
    std::vector<std::string> results(const TFileFinder& finder) const
    {
        std::vector<std::string> paths;
        for (int32_t i = 0; i < finder.ResultCount(); ++i)
            paths.push_back(finder.Result(i)->substr(root().size()));
        return paths;
    }
};

TEST_F(FileFinderTest, PlainScanSeesFilesOnlyAndWalksSubfoldersAfterPatterns)
{
    TFileFinder finder(false, true, 10, true, false);
    finder.AddPattern("*.txt");
    // The extra separators must not reach the results: a path with "//" after the root would come
    // out of results() as "//a.txt" or worse.
    finder.Scan(folder_ + "//", false, nullptr, nullptr, nullptr);
    EXPECT_EQ(results(finder), (std::vector<std::string>{"/a.bak.txt", "/a.txt", "/s/b.txt", "/s/deep/c.txt",
                                                         "/t/d.txt"}));
    EXPECT_EQ(finder.Count(), 5);
    // Sizes of the five matches: a.bak.txt 1, a.txt 5, s/b.txt 3, s/deep/c.txt 1 and t/d.txt 2
    // make 12.
    EXPECT_EQ(finder.TotalSize(), 12.0L);
}

TEST_F(FileFinderTest, StarDotStarMatchesNamesWithoutPoint)
{
    writeFile("README", "r");
    TFileFinder finder(true, false, 0, true, false);
    finder.AddPattern("*.*");
    finder.Scan(root(), false, nullptr, nullptr, nullptr);
    // Five files of the fixture's top level plus README; the folders s, t and empty match the
    // pattern too but are not counted in a scan for files.
    EXPECT_EQ(finder.ResultCount(), 6);
    EXPECT_EQ(*finder.Result(5), root() + "/README");
}

TEST_F(FileFinderTest, PatternsAreTrimmedAndLowerCased)
{
    TFileFinder finder(false, false, 0, true, false);
    EXPECT_EQ(finder.AddPattern("*.TXT"), 0);
    // Trimmed, this equals the pattern already stored at index 0, so it is refused with -1 and
    // uses up no index; the next one gets 1.
    EXPECT_EQ(finder.AddPattern("  *.txt "), -1);
    EXPECT_EQ(finder.AddPattern("big.???"), 1);
    finder.Scan(root(), false, nullptr, nullptr, nullptr);
    EXPECT_EQ(results(finder), (std::vector<std::string>{"/a.bak.txt", "/a.txt", "/Big.DAT"}));
}

TEST_F(FileFinderTest, ExcludedExtensions)
{
    TUSStrings exclusions("bak", ';');
    TFileFinder finder(true, false, 0, true, false);
    finder.AddPattern("a.*");
    finder.Scan(root(), false, nullptr, nullptr, &exclusions);
    // The exclusion ignores case, as a.BAK is gone too, and looks at the last extension: a.bak.txt
    // counts as txt and stays.
    EXPECT_EQ(results(finder), (std::vector<std::string>{"/a.bak.txt", "/a.txt"}));
}

TEST_F(FileFinderTest, SortedLowerCasedResultsAndDuplicateRule)
{
    TFileFinder finder(true, false, 0, false, true);
    finder.AddPattern("a.bak");  // matches a.bak and a.BAK, both lower-cased to the same path
    finder.Scan(root(), false, nullptr, nullptr, nullptr);
    EXPECT_EQ(finder.ResultCount(), 1);
    EXPECT_EQ(finder.Count(), 2);  // both were accepted; the list refused the second
}

TEST_F(FileFinderTest, FoldersOnly)
{
    TFileFinder finder(true, true, 0, true, false);
    finder.AddPattern("*");
    // With true as second argument Scan reports folders instead of files. A folder comes right
    // before its own subfolders, hence /s/deep between /s and /t.
    finder.Scan(root(), true, nullptr, nullptr, nullptr);
    EXPECT_EQ(results(finder), (std::vector<std::string>{"/empty", "/s", "/s/deep", "/t"}));
}

// Context for record. It must outlive the Scan call it is passed to, because record gets it as a
// bare pointer.
struct Seen {
    std::vector<std::string> paths;
    std::string stopAt;
};

// Notes the path, then returns 0 to stop when it ends with stopAt, otherwise 1 to go on. The
// length test comes first because the subtraction would wrap around for a path shorter than
// stopAt. With "/r/s/b.txt" (10 characters) and "/s/b.txt" (8), the comparison starts at index 2
// and matches.
int record(void* context, const std::string& path)
{
    auto* seen = static_cast<Seen*>(context);
    seen->paths.push_back(path);
    return path.size() >= seen->stopAt.size() &&
                   path.compare(path.size() - seen->stopAt.size(), seen->stopAt.size(), seen->stopAt) == 0
               ? 0
               : 1;
}

TEST_F(FileFinderTest, CallbackStopsOnlyTheFolderBeingWalked)
{
    writeFile("s/b2.txt", "x");
    Seen seen;
    seen.stopAt = "/s/b.txt";  // the first entry of s
    TFileFinder finder(false, true, 0, true, false);
    finder.AddPattern("*.txt");
    finder.Scan(root(), false, &seen, record, nullptr);
    std::vector<std::string> relative;
    for (const auto& p : seen.paths)
        relative.push_back(p.substr(root().size()));
    // s/b2.txt and s/deep are skipped; t is still walked.
    EXPECT_EQ(relative, (std::vector<std::string>{"/a.bak.txt", "/a.txt", "/s/b.txt", "/t/d.txt"}));
    // Paths given to a callback are not stored in the finder as well.
    EXPECT_EQ(finder.ResultCount(), 0);
}

TEST_F(FileFinderTest, EmptyCasesAndBadIndexes)
{
    TFileFinder finder(false, true, 0, true, false);
    finder.AddPattern("*");
    finder.Scan(path("empty"), false, nullptr, nullptr, nullptr);
    EXPECT_EQ(finder.ResultCount(), 0);
    EXPECT_EQ(finder.Count(), 0);
    EXPECT_EQ(finder.TotalSize(), 0.0L);
    // An index outside the list gives a null pointer, below zero as well as past the end.
    EXPECT_EQ(finder.Result(-1), nullptr);
    EXPECT_EQ(finder.Result(0), nullptr);

    finder.Scan(path("missing"), false, nullptr, nullptr, nullptr);
    EXPECT_EQ(finder.Count(), 0);
    finder.Scan("", false, nullptr, nullptr, nullptr);  // no folder: nothing, never the root
    EXPECT_EQ(finder.Count(), 0);

    // Without patterns nothing is accepted, but every subfolder is walked.
    TFileFinder none(false, true, 0, true, false);
    Seen seen;
    none.Scan(root(), false, &seen, record, nullptr);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(seen.paths.empty());
}

TEST_F(FileFinderTest, LinksToFoldersAreNotWalked)
{
    // The link leads back to the top of the tree, so a walk that followed it would meet the same
    // files again. The expected five are the .txt files of the plain scan.
    ASSERT_EQ(::symlink(folder_.c_str(), path("s/loop").c_str()), 0);
    TFileFinder finder(false, true, 0, true, false);
    finder.AddPattern("*.txt");
    finder.Scan(root(), false, nullptr, nullptr, nullptr);
    EXPECT_EQ(finder.ResultCount(), 5);
}

TEST(FileFinder, RootIsWalkedWithoutItsSeparator)
{
    TFileFinder finder(true, false, 0, true, false);
    finder.AddPattern("*");
    finder.Scan("/", true, nullptr, nullptr, nullptr);
    ASSERT_GT(finder.ResultCount(), 0);
    EXPECT_EQ(finder.Result(0)->rfind("/", 0), 0u);
    // A prefix test: rfind from position 0 can match at the start alone. Joining "/" and a name
    // with another separator would give "//name".
    EXPECT_NE(finder.Result(0)->rfind("//", 0), 0u);
}

TEST(Wildcards, MatchTable)
{
    // The last row needs much backtracking in a naive matcher, as each star can take up any share
    // of the run of a's before the missing b is noticed.
    const struct { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "readme", true}, {"*.txt", "a.txt", true}, {"*.txt", "a.txt.bak", false}, {"a?c", "abc", true},
        {"a?c", "ac", false}, {"*", "", true}, {"a**b", "ab", true}, {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(TempDirectory, UniqueFolderRemovedWithEverythingInIt)
{
    // Holds the path beyond the inner block, where the directory object no longer exists to be
    // asked.
    std::string kept;
    {
        TTempDirectory work("korvax/");
        ASSERT_TRUE(work.Created());
        EXPECT_EQ(TTempDirectory::InstanceCount(), 1);
        kept = work.Path();
        EXPECT_EQ(kept.back(), '/');
        EXPECT_NE(kept.find("/korvax."), std::string::npos);
        TTempDirectory other("korvax/");
        EXPECT_NE(other.Path(), kept);
        EXPECT_EQ(TTempDirectory::InstanceCount(), 2);
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the directory is removed.
        std::ofstream(kept + "file") << "x";
        ::mkdir((kept + "sub").c_str(), 0700);
        std::ofstream(kept + "sub/inner") << "y";
    }
    EXPECT_EQ(TTempDirectory::InstanceCount(), 0);
    struct stat info {};
    // stat has to fail: the folder went with its object, although it still held a file and a
    // subfolder with content.
    EXPECT_NE(::stat(kept.c_str(), &info), 0);
}

} // namespace
