// A restore run against the world around it: a company another program
// holds keeps every file, each restored file goes through the file layer and
// is synced before it takes its name, a fault at any step leaves old or new
// files only, and the partial files of a killed run go at the next one.
#include "archive_fixture.h"

#include "backup/shared/target_guard.h"
#include "platform/fault_file_layer.h"
#include "platform/file_sharing.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/base/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

using namespace backup;
using namespace backup_test;

namespace {

std::map<std::string, uint64_t> TicksOf(const std::string& folder)
{
    std::map<std::string, uint64_t> ticks;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        ticks[std::filesystem::relative(item.path(), folder).string()] =
            item.is_regular_file() ? FileTicks(item.path().string()) : 0;
    return ticks;
}

std::vector<std::string> PartialFiles(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.path().filename().string().rfind(kRestorePartialPrefix, 0) == 0)
            found.push_back(std::filesystem::relative(item.path(), folder).string());
    return found;
}

// The file layer as the system has it, with every step written down by the
// last part of its path (the folder part names a descriptor).
class RecordingLayer : public zlv::FileLayer {
public:
    std::vector<std::pair<std::string, std::string>> steps;   // step, name

    int Create(const std::string& path, const std::string& from) override
    {
        const int handle = system().Create(path, from);
        if (handle >= 0) names_[handle] = Name(path);
        steps.emplace_back("create", Name(path));
        return handle;
    }
    bool Write(int handle, const char* data, size_t count) override
    {
        steps.emplace_back("write", names_[handle]);
        return system().Write(handle, data, count);
    }
    bool WriteAt(int handle, int64_t offset, const char* data, size_t count) override
    {
        steps.emplace_back("write", names_[handle]);
        return system().WriteAt(handle, offset, data, count);
    }
    bool Sync(int handle) override
    {
        steps.emplace_back("sync", names_[handle]);
        return system().Sync(handle);
    }
    bool CloseFile(int handle) override
    {
        steps.emplace_back("close", names_[handle]);
        return system().CloseFile(handle);
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        steps.emplace_back("rename", Name(from) + " " + Name(to));
        return system().Rename(from, to);
    }
    bool SyncFolder(const std::string& path) override
    {
        steps.emplace_back("sync folder", Name(path));
        return system().SyncFolder(path);
    }
    bool Remove(const std::string& path) override { return system().Remove(path); }
    bool ReadAll(const std::string& path, std::string& bytes) override { return system().ReadAll(path, bytes); }
    bool Exists(const std::string& path) override { return system().Exists(path); }

private:
    static zlv::FileLayer& system() { return zlv::systemFileLayer(); }
    static std::string Name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
    std::map<int, std::string> names_;
};

struct InstalledLayer {
    explicit InstalledLayer(zlv::FileLayer& layer) { zlv::installFileLayer(&layer); }
    ~InstalledLayer() { zlv::installFileLayer(nullptr); }
};

} // namespace

// Another program holds the company (its lock file, or one of its tables as
// the engine holds an open table): no file of it is replaced, nothing is
// added to it, and the run names it. The other company and the file at the
// top are restored, and the restore holds their company while it works.
TEST(RestoreRun, CompanyHeldByAnotherProgramKeepsEveryFile)
{
    const struct {
        const char* what;
        bool holdLock;   // else a table is held
        std::string user, domain;
    } cases[] = {
        {"company lock held", true, "anna", "BUERO"},
        {"table held open", false, "", ""},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        const std::string firma = folder.file("target/Firma/");
        WriteFile(firma + "Buchungen.dbd", "alte Buchungen");
        WriteFile(firma + "Konten.dbd", "alte Konten");
        WriteFile(firma + ".current_user", std::string("\x04\0otto\x03\0PC1", 11));
        WriteFile(folder.file("target/Andere/buchungen.dbd"), "andere alt");   // any case names the table
        for (const char* name : {"Buchungen.dbd", "Konten.dbd", ".current_user"})
            SetFileTicks(firma + name, kSomeTicks - 5);

        zelvaro::CFileHandle lock;
        backup::Fd table;
        if (c.holdLock) {
            ASSERT_TRUE(zelvaro::TakeCompanyLock(lock, firma, c.user, c.domain));
            SetFileTicks(firma + ".current_user", kSomeTicks - 5);
        } else {
            table.reset(::open((firma + "Konten.dbd").c_str(), O_RDWR | O_CLOEXEC));
            ASSERT_TRUE(zlv::claimFileSharing(table.get(), {true, true, false, true}));
        }
        const auto before = TreeOf(firma);
        const auto ticksBefore = TicksOf(firma);

        WriteFile(folder.file("a.exe"), RawArchive({{"Firma\\Buchungen.dbd", "neue Buchungen"},
                                                    {"Firma\\Konten.dbd", "neue Konten"},
                                                    {"Firma\\belege\\1.jpg", "JPEG"},
                                                    {"Firma\\.current_user", std::string("\x02\0ab\0\0", 6)},
                                                    {"Andere\\buchungen.dbd", "andere neu"},
                                                    {"oben.txt", "neu"}}));
        CSelfExtractor reader(folder.file("a.exe"));
        reader.SetKeepNewer(false);
        struct Probe {
            std::string other;
            int tries = 0, taken = 0;
            static bool Callback(int code, void*, void* user)
            {
                auto* self = static_cast<Probe*>(user);
                if (code != SFX_CB_BEGIN) return true;
                zelvaro::CFileHandle attempt;
                ++self->tries;
                if (zelvaro::TakeCompanyLock(attempt, self->other, "eva", "PC2")) ++self->taken;
                return true;
            }
        } probe{folder.file("target/Andere/")};
        EXPECT_EQ(reader.ExtractAll(folder.file("target"), &Probe::Callback, &probe), SFX_OUTPUT_ERROR) << c.what;
        EXPECT_EQ(probe.taken, 0) << c.what << ": the restore holds the company it restores";
        EXPECT_EQ(probe.tries, 6);

        EXPECT_EQ(TreeOf(firma), before) << c.what;
        EXPECT_EQ(TicksOf(firma), ticksBefore) << c.what;
        EXPECT_EQ(ReadFile(folder.file("target/Andere/buchungen.dbd")), "andere neu") << c.what;
        EXPECT_EQ(ReadFile(folder.file("target/oben.txt")), "neu") << c.what;
        EXPECT_EQ(reader.GetFailedCount(), 4u) << c.what;
        EXPECT_EQ(reader.GetWrittenCount(), 2u) << c.what;
        ASSERT_EQ(reader.CompaniesInUse().size(), 1u) << c.what;
        EXPECT_EQ(reader.CompaniesInUse()[0].company, "Firma");
        EXPECT_EQ(reader.CompaniesInUse()[0].user, c.user);
        EXPECT_EQ(reader.CompaniesInUse()[0].domain, c.domain);
        EXPECT_TRUE(PartialFiles(folder.file("target")).empty()) << c.what;

        // After the run the other company is free again.
        std::string user, domain;
        EXPECT_EQ(zelvaro::TestCompanyLock(folder.file("target/Andere/"), user, domain), zelvaro::CompanyLockState::Free);
    }
}

// Every restored file is written through the file layer beside its target
// and synced before it takes its name, the folder is synced after; no file
// takes its name before every file of the run is written.
TEST(RestoreRun, EachFileIsSyncedBeforeItsRename)
{
    TestFolder folder;
    WriteFile(folder.file("target/Firma/a.dbd"), "alt");
    SetFileTicks(folder.file("target/Firma/a.dbd"), kSomeTicks - 1);
    const std::vector<RawEntry> entries = {
        {"Firma\\a.dbd", std::string(10000, 'a')}, {"Firma\\b\\c.dbd", "c"}, {"d.txt", ""}};
    WriteFile(folder.file("a.exe"), RawArchive(entries));
    RecordingLayer layer;
    {
        InstalledLayer installed(layer);
        CSelfExtractor reader(folder.file("a.exe"));
        ASSERT_EQ(reader.ExtractAll(folder.file("target"), nullptr, nullptr), SFX_SUCCESS);
    }
    EXPECT_EQ(ReadFile(folder.file("target/Firma/a.dbd")), std::string(10000, 'a'));
    EXPECT_EQ(ReadFile(folder.file("target/Firma/b/c.dbd")), "c");
    EXPECT_EQ(ReadFile(folder.file("target/d.txt")), "");

    const auto& steps = layer.steps;
    auto last = [&](const std::string& step, const std::string& name) {
        int at = -1;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i] == std::make_pair(step, name)) at = static_cast<int>(i);
        return at;
    };
    int firstRename = -1, lastClose = -1;
    std::set<std::string> renamedTo;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].first == "close") lastClose = static_cast<int>(i);
        if (steps[i].first != "rename") continue;
        if (firstRename < 0) firstRename = static_cast<int>(i);
        const std::string partial = steps[i].second.substr(0, steps[i].second.find(' '));
        const std::string target = steps[i].second.substr(steps[i].second.find(' ') + 1);
        renamedTo.insert(target);
        EXPECT_EQ(partial.rfind(kRestorePartialPrefix, 0), 0u) << partial;
        const int created = last("create", partial), synced = last("sync", partial), closed = last("close", partial);
        EXPECT_GE(created, 0) << target;
        EXPECT_GT(synced, created) << target;
        EXPECT_GT(synced, last("write", partial)) << target << ": synced after its last write";
        EXPECT_GT(closed, synced) << target;
        ASSERT_LT(i + 1, steps.size());
        EXPECT_EQ(steps[i + 1], std::make_pair(std::string("sync folder"), target));
    }
    EXPECT_EQ(renamedTo, (std::set<std::string>{"a.dbd", "c.dbd", "d.txt"}));
    EXPECT_GT(firstRename, lastClose) << "every file is written before the first takes its name";
}

// A fault at any step of the file layer, a failing step or a process that
// dies there: the target holds old or new files only, a company keeps its
// old set unless the fault came while its files were renamed, a failed run
// leaves no partial file, and the next run removes what a dead one left and
// restores everything.
TEST(RestoreRun, FaultAtEveryStepLeavesOldOrNewFiles)
{
    const std::map<std::string, std::string> oldFiles = {
        {"Firma/a.dbd", "alt a"}, {"Firma/b.dbd", "alt b"}, {"c.txt", "alt c"}};
    const std::map<std::string, std::string> newFiles = {
        {"Firma/a.dbd", "neu a"}, {"Firma/b.dbd", "neu b"}, {"c.txt", "neu c"}};
    TestFolder folder;
    WriteFile(folder.file("a.exe"), RawArchive({{"Firma\\a.dbd", "neu a"}, {"Firma\\b.dbd", "neu b"}, {"c.txt", "neu c"}}));
    auto freshTarget = [&](const std::string& name) {
        for (const auto& [file, bytes] : oldFiles) WriteFile(folder.file(name + "/" + file), bytes);
        return folder.file(name);
    };

    int steps = 0;
    {
        zlv::test::FaultFileLayer layer;
        layer.Arm(0, zlv::test::FaultFileLayer::Mode::Fail);
        InstalledLayer installed(layer);
        CSelfExtractor reader(folder.file("a.exe"));
        reader.SetKeepNewer(false);
        ASSERT_EQ(reader.ExtractAll(freshTarget("clean"), nullptr, nullptr), SFX_SUCCESS);
        steps = layer.Steps();
    }
    const int firstRename = steps - 2 * 3 + 1;   // each file: rename, sync folder
    ASSERT_GT(firstRename, 3 * 4 - 1);

    int run = 0;
    for (const auto mode : {zlv::test::FaultFileLayer::Mode::Fail, zlv::test::FaultFileLayer::Mode::Stop}) {
        for (int step = 1; step <= steps; ++step) {
            const std::string target = freshTarget("t" + std::to_string(++run));
            const std::string what = (mode == zlv::test::FaultFileLayer::Mode::Fail ? "fail at " : "stop at ") +
                                     std::to_string(step);
            {
                zlv::test::FaultFileLayer layer;
                layer.Arm(step, mode);
                InstalledLayer installed(layer);
                CSelfExtractor reader(folder.file("a.exe"));
                reader.SetKeepNewer(false);
                EXPECT_EQ(reader.ExtractAll(target, nullptr, nullptr), SFX_OUTPUT_ERROR) << what;
            }
            auto files = TreeOf(target);
            for (const auto& partial : PartialFiles(target)) files.erase(partial);
            ASSERT_EQ(files.size(), 3u) << what;
            for (const auto& [file, bytes] : files)
                EXPECT_TRUE(bytes == oldFiles.at(file) || bytes == newFiles.at(file)) << what << " " << file;
            if (step < firstRename) {
                EXPECT_EQ(files["Firma/a.dbd"].substr(0, 3), files["Firma/b.dbd"].substr(0, 3)) << what;
            }
            if (mode == zlv::test::FaultFileLayer::Mode::Fail) {
                EXPECT_TRUE(PartialFiles(target).empty()) << what;
            }

            CSelfExtractor again(folder.file("a.exe"));
            again.SetKeepNewer(false);
            EXPECT_EQ(again.ExtractAll(target, nullptr, nullptr), SFX_SUCCESS) << what;
            EXPECT_EQ(TreeOf(target), newFiles) << what << ": the next run leaves no partial file";
        }
    }
}

// The partial files a killed run left anywhere below the target go; a
// linked folder is not walked into, and no other file is touched.
TEST(RestoreRun, PartialFilesOfAKilledRunAreRemoved)
{
    TestFolder folder;
    WriteFile(folder.file("target/.zlv-restore-Ab12Cd"), "half");
    WriteFile(folder.file("target/Firma/belege/.zlv-restore-xY98zZ"), "half");
    WriteFile(folder.file("target/Firma/.zlv-restore"), "a file of the user's");
    WriteFile(folder.file("target/Firma/konten.dbd"), "bleibt");
    WriteFile(folder.file("elsewhere/.zlv-restore-QQQQQQ"), "not below the target");
    std::filesystem::create_directory_symlink(folder.file("elsewhere"), folder.file("target/link"));
    WriteFile(folder.file("a.exe"), RawArchive({{"neu.txt", "neu"}}));
    CSelfExtractor reader(folder.file("a.exe"));
    ASSERT_EQ(reader.ExtractAll(folder.file("target"), nullptr, nullptr), SFX_SUCCESS);
    EXPECT_EQ(TreeOf(folder.file("target")), (std::map<std::string, std::string>{
                                                  {"Firma/.zlv-restore", "a file of the user's"},
                                                  {"Firma/konten.dbd", "bleibt"},
                                                  {"neu.txt", "neu"}}));
    EXPECT_TRUE(std::filesystem::exists(folder.file("elsewhere/.zlv-restore-QQQQQQ")));
}
