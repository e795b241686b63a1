// The copy run on temporary trees: where files go, which are copied or
// skipped, what the questions do, the error log and the summary.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backup_fixture.h"
#include "korvax/backup/copy_run.h"
#include "korvax/base/file_helpers.h"

namespace korvax::test {
namespace {

using zlv::MessageAnswer;

TEST(BackupTargetPath, KeepsTheListedFolderAndWhatLiesBelowIt)
{
    const struct {
        const char* root;
        const char* source;
        const char* target;   // null: passed over
    } cases[] = {
        {"/daten/", "/daten/x/y.txt", "/sich/daten/x/y.txt"},
        {"/home/u/Daten", "/home/u/Daten/x/y.txt", "/sich/Daten/x/y.txt"},
        {"/home/u/Daten/", "/home/u/Daten/y.txt", "/sich/Daten/y.txt"},
        {"", "/home/u/a.txt", "/sich/a.txt"},
        {"/", "/b.txt", "/sich/b.txt"},
        {"/", "/x/c.txt", "/sich/x/c.txt"},
        {"C:\\Daten\\", "C:\\Daten\\Sub\\a.txt", "/sich/Daten/Sub/a.txt"},
        {"/daten/", "relativ.txt", nullptr},
    };
    for (const auto& c : cases) {
        std::string target;
        const bool mapped = BackupTargetPath({c.root, c.source}, "/sich/", target);
        EXPECT_EQ(mapped, c.target != nullptr) << c.source;
        if (c.target) {
            EXPECT_EQ(target, c.target) << c.source;
        }
    }
}

TEST(BackupProgress, TextsOfTheRun)
{
    // Hours neither wrap at a day nor stop at two digits: 3725 s is 1 h 2 min 5 s, and 360000 s is
    // 100 h.
    const struct {
        int64_t seconds;
        const char* text;
    } durations[] = {{0, "00:00:00"}, {3, "00:00:03"}, {3725, "01:02:05"}, {360000, "100:00:00"}};
    for (const auto& d : durations)
        EXPECT_EQ(FormatRunDuration(d.seconds), d.text);
    // The position counts from zero, so position 1 of 4 is the second file and gives (1 + 1) / 4 =
    // 50%.
    EXPECT_EQ(BackupProgressText("/q/a.txt", "/z/a.txt", 1, 4, 1, 0, 0, 3),
              "Kopiere Datei \r\n/q/a.txt\r\n nach \r\n/z/a.txt\r\nFortschritt: 50%, Kopiert: 1, \xDC" "bersprungen: 0, "
              "Fehler: 0, Dauer: 00:00:03");
    EXPECT_EQ(BackupSummaryText(false, 3, 2, 1),
              "Der Vorgang wurde beendet!\r\nAnzahl an Quelldateien:3, davon wurden 2 Dateien kopiert, 1 Dateien wurden "
              "aufgrund des Dateidatums \xFC" "bersprungen.");
    EXPECT_EQ(BackupSummaryText(true, 0, 0, 0).substr(0, 30), "Der Vorgang wurde abgebrochen!");
}

// A test sets options, host and the two replaceable steps before it calls Run, which copies
// options and steps into a new request each time. host and cancel are passed on themselves, so
// what they hold carries over to the next run of the same test.
class CopyRunTest : public BackupTree {
protected:
    BackupRunResult Run(const std::vector<std::string>& lines)
    {
        BackupRunRequest request;
        request.options = options;
        request.lines = lines;
        request.errorLogFolder = Path("prog/");
        // Assigning an empty function would wipe out the step the request already has, so it is
        // set only when the test supplies one.
        if (copy)
            request.steps.copy = copy;
        if (freeBytes)
            request.steps.freeBytes = freeBytes;
        BackupRunResult result = RunBackup(request, host, cancel);
        EXPECT_EQ(cancel.load(), 0) << "the flag is clear after every run";
        return result;
    }
    void SetUp() override
    {
        BackupTree::SetUp();
        std::filesystem::create_directories(Path("prog"));
        options.backupPath = Path("sich/");
        // A silent run asks nothing after an error, and compare has each copy checked against its
        // source. Tests that need it otherwise change it.
        options.silent = 1;
        options.compare = 1;
    }

    TBackupOptions options;
    ScriptedBackupHost host;
    std::atomic<int> cancel{0};
    std::function<bool(const std::string&, const std::string&)> copy;
    std::function<long double(const std::string&)> freeBytes;
};

TEST_F(CopyRunTest, CopiesListedFilesAndFoldersKeepingTheFolders)
{
    // This makes five sources: b.bak, which is listed itself, and a.dbd, y.txt, Gross.TXT and
    // gross.txt below Daten. alt.BAK is filtered out, and the line for a path that does not exist
    // counts neither as a source nor as an error.
    Write("quelle/Daten/a.dbd", "A");
    Write("quelle/Daten/x/y.txt", "Y");
    Write("quelle/Daten/x/alt.BAK", "old");
    Write("quelle/b.bak", "B");
    // Needs a file system that tells case apart; elsewhere this write and the next would hit one
    // file.
    Write("quelle/Daten/x/Gross.TXT", "upper");
    Write("quelle/Daten/x/gross.txt", "lower");
    options.ignoreFilter = "bak";
    const BackupRunResult result = Run({Path("quelle/b.bak"), Path("quelle/Daten"), "", Path("quelle/fehlt")});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.sources, 5);
    EXPECT_EQ(result.copied, 5);
    EXPECT_EQ(result.errors, 0);
    EXPECT_FALSE(result.errorsOccurred);
    EXPECT_EQ(Read("sich/b.bak"), "B") << "a file listed itself is copied whatever the filter";
    EXPECT_EQ(Read("sich/Daten/a.dbd"), "A");
    EXPECT_EQ(Read("sich/Daten/x/y.txt"), "Y");
    EXPECT_EQ(Read("sich/Daten/x/Gross.TXT"), "upper") << "names differing in case stay two files";
    EXPECT_EQ(Read("sich/Daten/x/gross.txt"), "lower");
    EXPECT_FALSE(Exists("sich/Daten/x/alt.BAK"));
    EXPECT_EQ(result.summary, BackupSummaryText(false, 5, 5, 0));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].caption, "Info:");
    EXPECT_EQ(host.questions[0].text, result.summary);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), "") << "the progress is emptied at the end";
    // The last text but one must already count the fifth file as copied.
    EXPECT_NE(host.progress[host.progress.size() - 2].find("Fortschritt: 100%, Kopiert: 5,"), std::string::npos);
    EXPECT_FALSE(Exists("prog/error.txt"));
}

TEST_F(CopyRunTest, NoLinesNoRun)
{
    const BackupRunResult result = Run({});
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(host.progress.empty());
}

TEST_F(CopyRunTest, OnlyNewerFilesComparesStampAndLength)
{
    // An even number of seconds: DOS stamps hold two-second steps, so stamp and stamp + 1 fall
    // into the same step.
    const time_t stamp = 1700000000;
    const struct {
        const char* what;
        const char* target;
        time_t targetTime;
        bool copied;
    } cases[] = {
        {"same stamp, same length", "SAME", stamp, false},
        {"same stamp, other length", "LONGER", stamp, true},
        {"target older", "SAME", stamp - 60, true},
        {"target newer", "XX", stamp + 60, false},
        {"one second apart is the same DOS stamp", "NEW?", stamp + 1, false},
    };
    // A file is copied when the target is older, or when the stamps are equal and the lengths
    // differ. A newer target is skipped even with another length, as the two bytes of XX against
    // the four of NEW! show.
    options.onlyNewer = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("q/f.txt", "NEW!");
        SetTime("q/f.txt", stamp);
        Write("sich/f.txt", c.target);
        // The time is set after the write, which would otherwise replace it with the current one.
        SetTime("sich/f.txt", c.targetTime);
        const BackupRunResult result = Run({Path("q/f.txt")});
        EXPECT_EQ(result.copied, c.copied ? 1 : 0);
        EXPECT_EQ(result.skipped, c.copied ? 0 : 1);
        EXPECT_EQ(Read("sich/f.txt"), c.copied ? "NEW!" : c.target);
    }
}

TEST_F(CopyRunTest, TheOverwriteQuestion)
{
    options.overwritePrompt = 1;
    // Only a.txt exists in the target, so each run asks once. Yes copies both files, No leaves
    // a.txt alone and still copies b.txt, and Cancel ends the run before b.txt is reached.
    const struct {
        MessageAnswer answer;
        int32_t copied;
        bool cancelled;
        const char* content;
    } cases[] = {
        {MessageAnswer::Yes, 2, false, "neu"},
        {MessageAnswer::No, 1, false, "alt"},
        {MessageAnswer::Cancel, 0, true, "alt"},
    };
    for (const auto& c : cases) {
        host = ScriptedBackupHost();
        Write("q/a.txt", "neu");
        Write("q/b.txt", "b");
        Write("sich/a.txt", "alt");
        // The case before may have copied b.txt; left in place, it would raise a second question
        // here.
        std::filesystem::remove(Path("sich/b.txt"));
        host.answers = {c.answer};
        const BackupRunResult result = Run({Path("q/a.txt"), Path("q/b.txt")});
        EXPECT_EQ(result.copied, c.copied);
        EXPECT_EQ(result.skipped, 0) << "a No counts neither as copied nor as skipped";
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_EQ(Read("sich/a.txt"), c.content);
        // Decisions() leaves out the summary box, which questions also holds.
        ASSERT_EQ(host.Decisions().size(), 1u);
        EXPECT_EQ(host.Decisions()[0], "Die Datei " + Path("sich/a.txt") + " existiert bereits! \xDC" "berschreiben?");
        EXPECT_EQ(host.questions[0].caption, "Frage:");
        if (c.cancelled) {
            EXPECT_FALSE(Exists("sich/b.txt"));
            EXPECT_EQ(host.progress[host.progress.size() - 2], "Vorgang abgebrochen!");
            EXPECT_EQ(result.summary.substr(0, 30), "Der Vorgang wurde abgebrochen!");
        }
    }
}

TEST_F(CopyRunTest, TheComparisonFindsBadCopies)
{
    Write("q/a.txt", "original");
    // Both copy functions report success, so only the comparison that follows the copy can find
    // the fault.
    const struct {
        const char* what;
        std::function<bool(const std::string&, const std::string&)> copy;
        const char* log;
        bool targetLeft;
    } cases[] = {
        {"a copy with other bytes",
         [](const std::string&, const std::string& target) {
             std::ofstream(target, std::ios::binary) << "verdorben";
             return true;
         },
         "\r\nFehlerhafte Checksumme '%'", true},
        {"a copy that cannot be read back", [](const std::string&, const std::string&) { return true; },
         "Datei konnte nicht ge\xF6" "ffnet werden:", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = ScriptedBackupHost();
        // The first case leaves its bad copy in place. With that file still there, the second case
        // would have something to read back and would not fail at opening it.
        std::filesystem::remove(Path("sich/a.txt"));
        copy = c.copy;
        const BackupRunResult result = Run({Path("q/a.txt")});
        std::string log = c.log;
        // The '%' in the table marks the target path, which is known only once the temporary tree
        // exists.
        if (log.find('%') != std::string::npos)
            log.replace(log.find('%'), 1, Path("sich/a.txt"));
        EXPECT_EQ(result.errorLog, log);
        EXPECT_EQ(result.errors, 1);
        EXPECT_EQ(result.copied, 0);
        EXPECT_EQ(Exists("sich/a.txt"), c.targetLeft);
        // The case before left its log under the same name, so equality also shows that a run
        // writes the file anew and does not append.
        EXPECT_EQ(Read("prog/error.txt"), log) << "the log file holds the text as collected";
        EXPECT_EQ(host.opened, std::vector<std::string>{Path("prog/error.txt")});
        ASSERT_EQ(host.questions.size(), 2u) << "summary, then the errors box";
        EXPECT_EQ(host.questions[1].text, "Es sind Fehler aufgetreten!");
    }
}

TEST_F(CopyRunTest, ErrorQuestionsWhenNotSilent)
{
    options.silent = 0;
    Write("q/a.txt", "a");
    Write("q/b.txt", "b");
    Write("q/c.txt", "c");
    copy = [](const std::string&, const std::string& target) {
        std::ofstream(target, std::ios::binary) << "falsch";
        return true;
    };
    // All three copies fail the comparison. Yes keeps the questions coming, one per error. No
    // silences the rest of the run, yet its errors are still counted. Cancel stops at the first
    // error, so b.txt and c.txt add none.
    const struct {
        const char* what;
        std::deque<MessageAnswer> answers;
        size_t questions;
        bool cancelled;
        int32_t errors;
    } cases[] = {
        {"Yes asks again", {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes}, 3, false, 3},
        {"No goes on silently", {MessageAnswer::No}, 1, false, 3},
        {"Cancel ends the run as cancelled", {MessageAnswer::Cancel}, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = ScriptedBackupHost();
        host.answers = c.answers;
        const BackupRunResult result = Run({Path("q/a.txt"), Path("q/b.txt"), Path("q/c.txt")});
        EXPECT_EQ(host.Decisions().size(), c.questions);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(host.Decisions()[0],
                  "\r\nFehlerhafte Checksumme '" + Path("sich/a.txt") + "'\r\n\r\nSollen weitere Fehler angezeigt werden?");
    }
}

TEST_F(CopyRunTest, AFullTargetAsksForAnotherFolder)
{
    Write("q/a.txt", "0123456789");
    // Four bytes are too few for the ten of a.txt, so the run takes the failed copy for a full
    // target and asks for another folder.
    freeBytes = [](const std::string&) -> long double { return 4; };
    int copies = 0;
    // Fails once and then copies for real, so the run has to try the same file again in the new
    // folder.
    copy = [&copies](const std::string& source, const std::string& target) {
        return ++copies > 1 && CopyFileExact(source, target, true);
    };
    host.answers = {MessageAnswer::Yes};
    host.newTarget = Path("anders/");
    BackupRunResult result = Run({Path("q/a.txt")});
    ASSERT_EQ(host.Decisions().size(), 1u);
    EXPECT_EQ(host.Decisions()[0], "Auf dem Ziellaufwerk steht nicht mehr gen\xFCgend Speicherplatz (4 Byte) zur "
                                   "Verf\xFCgung!\r\nWollen Sie ein anderes Verzeichnis ausw\xE4hlen um den Vorgang "
                                   "fortzusetzen?");
    EXPECT_EQ(Read("anders/a.txt"), "0123456789");
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.backupPath, Path("anders/"));

    host = ScriptedBackupHost();
    host.answers = {MessageAnswer::No};
    // The lambda holds copies by reference. Counting from -10, the value stays at 1 or below for
    // eleven calls, so a retry would not succeed either.
    copies = -10;
    Write("q/b.txt", "b");
    // options still names sich/, because the new folder came back only in result.backupPath.
    // Answering No ends the whole run, not just the file in hand.
    result = Run({Path("q/a.txt"), Path("q/b.txt")});
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.copied, 0);
    EXPECT_FALSE(Exists("sich/b.txt"));
}

TEST_F(CopyRunTest, AFailedCopyIsNeverCounted)
{
    Write("q/a.txt", "a");
    copy = [](const std::string&, const std::string&) { return false; };
    // With this much space free, the failed copy counts as an error of its own and not as a full
    // target.
    freeBytes = [](const std::string&) -> long double { return 1e12L; };
    const BackupRunResult result = Run({Path("q/a.txt")});
    EXPECT_EQ(result.copied, 0);
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(result.errorLog, "\r\nFehler beim Kopieren von '" + Path("q/a.txt") + "' nach '" + Path("sich/a.txt") + "'.");
    EXPECT_FALSE(Exists("sich/a.txt")) << "the write test leaves nothing behind";
}

TEST_F(CopyRunTest, TheCancelButtonStopsAfterTheCurrentFile)
{
    Write("q/a.txt", "a");
    Write("q/b.txt", "b");
    Write("q/c.txt", "c");
    // The flag is set with the first progress text, while a.txt is being handled. The run finishes
    // that file and stops before b.txt; the summary still counts all three sources.
    host.onProgress = [this](const std::string&) { cancel = 1; };
    const BackupRunResult result = Run({Path("q/a.txt"), Path("q/b.txt"), Path("q/c.txt")});
    EXPECT_EQ(result.copied, 1);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(Exists("sich/a.txt")) << "what was copied stays";
    EXPECT_FALSE(Exists("sich/b.txt"));
    EXPECT_EQ(result.summary, BackupSummaryText(true, 3, 1, 0));
}

} // namespace
} // namespace korvax::test

namespace korvax::test {
namespace {

// The way the dialog runs it: the run on a worker thread, its questions
// answered on the calling thread, which also sets the cancel flag while the
// run goes on. Run under ThreadSanitizer by "make tsan".
class ThreadedHost : public BackupRunHost {
public:
    void ShowProgress(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        progress_.push_back(text);
    }
    zlv::MessageAnswer Ask(const std::string& text, const std::string&, zlv::MessageIcon,
                           zlv::MessageButtons) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A text in question_ tells Serve that the worker is waiting. answered_ is cleared under
        // the same lock, so the answer to an earlier question cannot end this wait.
        question_ = text;
        answered_ = false;
        changed_.notify_all();
        // wait gives up the mutex while it sleeps, which lets Serve in; the predicate covers
        // wakeups that bring no answer.
        changed_.wait(lock, [this] { return answered_; });
        return answer_;
    }
    bool ChooseTargetFolder(std::string&) override { return false; }
    void OpenErrorLog(const std::string&) override {}

    // Serves questions on this thread until the run has ended; the second
    // question sets the cancel flag before it is answered.
    void Serve(std::atomic<int>& cancel, const std::atomic<bool>& ended)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!ended) {
            // The end of the run notifies nobody, so the wait times out every 10 ms to look at
            // ended again.
            if (!changed_.wait_for(lock, std::chrono::milliseconds(10), [this] { return !question_.empty(); }))
                continue;
            questions.push_back(question_);
            // Emptied so that the predicate above does not take the same question a second time.
            question_.clear();
            // Set before the answer is given, so the worker finds the flag as soon as this
            // question lets it go on.
            if (questions.size() == 2)
                cancel = 1;
            answer_ = zlv::MessageAnswer::Yes;
            answered_ = true;
            changed_.notify_all();
        }
    }

    std::vector<std::string> questions;

private:
    // Guards question_, answered_ and answer_, which pass between the two threads, and progress_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string question_;
    bool answered_ = false;
    zlv::MessageAnswer answer_ = zlv::MessageAnswer::Cancel;
    std::vector<std::string> progress_;
};

// The first question is answered Yes and a.txt is copied. The second sets the flag and is answered
// Yes too, so b.txt is still copied, and c.txt is not started: two copies in all.
TEST_F(CopyRunTest, ARunOnAWorkerThreadAsksAndIsCancelledFromTheCallersThread)
{
    for (const char* name : {"a", "b", "c", "d"}) {
        Write(std::string("q/") + name + ".txt", "neu");
        // q/ is listed as a folder and keeps its name, so its files land in sich/q/. They exist
        // there already, which is what raises the questions.
        Write(std::string("sich/q/") + name + ".txt", "alt");
    }
    options.overwritePrompt = 1;
    BackupRunRequest request;
    request.options = options;
    request.lines = {Path("q/")};
    request.errorLogFolder = Path("prog/");
    ThreadedHost threaded;
    std::atomic<bool> ended{false};
    BackupRunResult result;
    std::thread worker([&] {
        // result is written before ended is set, and the test reads it only after join, so it
        // needs no lock.
        result = RunBackup(request, threaded, cancel);
        ended = true;
    });
    threaded.Serve(cancel, ended);
    worker.join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.copied, 2) << "the file asked about when the flag was set is still finished";
    EXPECT_EQ(Read("sich/q/c.txt"), "alt");
    EXPECT_EQ(cancel.load(), 0);
}

} // namespace
} // namespace korvax::test
