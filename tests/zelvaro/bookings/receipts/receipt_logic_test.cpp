// The receipt buttons of the booking form on a company: fake scans stored
// under the booking's identifier, the overwrite question, refused
// identifiers and automatic asset bookings, a second scan while one runs,
// failures reported, viewing and removing; and a scan through SANE's test
// backend from a private configuration.
#include <dlfcn.h>
#include <sys/stat.h>

#include <sane/sane.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>

#include "../assets/asset_fixture.h"
#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/temp_files.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/picture/dib.h"
#include "zelvaro/base/picture/jpeg_reader.h"
#include "zelvaro/bookings/receipts/receipt_logic.h"
#include "zelvaro/bookings/receipts/sane_scanner.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {
namespace {

using namespace zelvaro;
using namespace zelvaro::receipts;

class ScriptedReceiptPrompts : public ReceiptPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void OpenFile(const std::string& path) override { opened.push_back(path); }
    std::string Last() const { return messages.empty() ? std::string() : messages.back(); }
    std::vector<std::string> messages, questions, opened;
    std::deque<bool> answers;
};

// Delivers the pages it is given, at once or when told.
class FakeScanner : public ReceiptScanner {
public:
    bool SetUp() override
    {
        ++setUps;
        return setUpOk;
    }
    bool SourceManagerAvailable() const override { return managerAvailable; }
    bool SourceChosen() const override { return chosen; }
    void SelectSource() override
    {
        ++selections;
        chosen = true;
    }
    bool Acquire(int count) override
    {
        if (running) return false;
        EXPECT_EQ(count, 1);
        if (deferred) {
            running = true;
            return true;
        }
        Deliver();
        return true;
    }
    void Deliver()
    {
        running = false;
        if (onPage) onPage(page);
    }
    ScannedPage page;
    bool setUpOk = true, managerAvailable = true, chosen = false, deferred = false, running = false;
    int setUps = 0, selections = 0;
};

ScannedPage Page(int bits, int width, int height)
{
    CDIB dib;
    dib.Create(width, height, bits);
    if (bits <= 8) {
        std::vector<uint8_t> palette(4 * CDIB::PaletteSizeFor(bits), 0);
        for (size_t i = 0; i < palette.size(); i += 4) palette[i] = palette[i + 1] = palette[i + 2] = 200;
        dib.SetPalette(palette.data());
    }
    return {dib.PackedCopy(), bits};
}

class ReceiptTest : public AssetCompanyTest {
protected:
    void SetUp() override
    {
        AssetCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        OpenCompany(0);
        booking = ImportBuchung("15.06.2007", "Papier", "11.90", "1200", "4930", false, false, true, -1, -1);
        ASSERT_GE(booking, 0);
        actions = std::make_unique<ReceiptActions>(prompts, scanner);
        actions->Select(booking);
    }
    void TearDown() override
    {
        actions.reset();
        AssetCompanyTest::TearDown();
    }
    std::string File(int32_t id)
    {
        std::string name;
        EXPECT_TRUE(ReceiptFileName(id, name));
        return SystemPath(name);
    }
    static bool Exists(const std::string& path)
    {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0;
    }

    int32_t booking = -1;
    ScriptedReceiptPrompts prompts;
    FakeScanner scanner;
    std::unique_ptr<ReceiptActions> actions;
};

TEST_F(ReceiptTest, PagesOfEveryDepthStoredAsJpegUnderTheIdentifier)
{
    std::string name;
    ASSERT_TRUE(ReceiptFileName(booking, name));
    char identifier[260] = {};
    ASSERT_EQ(theKorvaxApi.GetInternalData(theGlobal.m_dbBuchungen, booking, nullptr, nullptr, nullptr, identifier), 1);
    EXPECT_EQ(name, theGlobal.m_BelegePath + identifier + ".jpg");
    EXPECT_FALSE(actions->viewEnabled);
    int scans = 0;
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        scanner.page = Page(bits, 33, 17);
        prompts.answers = {true};
        actions->OnBelegEinscannen();
        ++scans;
        EXPECT_EQ(actions->scanTargetId, -1);
        EXPECT_TRUE(actions->viewEnabled);
        const PackedDib back = LoadJpegAsDIB(File(booking));
        CDIB picture;
        ASSERT_TRUE(picture.CreateFromHandle(&back));
        EXPECT_EQ(picture.GetBitCount(), 24);
        EXPECT_EQ(picture.GetWidth(), 33);
        EXPECT_EQ(picture.GetHeight(), 17);
    }
    // The scanner was set up and its source chosen once; every later scan
    // asked before replacing the picture.
    EXPECT_EQ(scanner.setUps, 1);
    EXPECT_EQ(scanner.selections, 1);
    EXPECT_EQ(prompts.questions.size(), 3u);
    EXPECT_TRUE(prompts.messages.empty());
    // No temporary file is left beside the picture.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SystemPath(theGlobal.m_BelegePath))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(ReceiptTest, OverwriteQuestionAndRunningScan)
{
    scanner.page = Page(8, 10, 10);
    actions->OnBelegEinscannen();
    ASSERT_TRUE(Exists(File(booking)));
    std::string before;
    ASSERT_TRUE(zlv::readWholeFile(File(booking), before));
    // "Nein" keeps the old picture and scans nothing.
    scanner.page = Page(24, 50, 50);
    actions->OnBelegEinscannen();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "Wollen Sie den vorhandenen Beleg \xFC" "berschreiben?");
    std::string after;
    ASSERT_TRUE(zlv::readWholeFile(File(booking), after));
    EXPECT_EQ(after, before);
    // A scan still running: the second is refused and the first keeps its target.
    const int32_t other = ImportBuchung("16.06.2007", "Toner", "20.00", "1200", "4930", false, false, true, -1, -1);
    actions->Select(other);
    scanner.deferred = true;
    actions->OnBelegEinscannen();
    EXPECT_EQ(actions->scanTargetId, other);
    actions->OnBelegEinscannen();
    EXPECT_EQ(prompts.Last(), "Bitte beenden Sie zuerst den vorherigen Scanvorgang.");
    EXPECT_EQ(actions->scanTargetId, other);
    scanner.Deliver();
    EXPECT_TRUE(Exists(File(other)));
    EXPECT_EQ(actions->scanTargetId, -1);
}

TEST_F(ReceiptTest, RefusedTargets)
{
    // No selection.
    actions->Select(-1);
    actions->OnBelegEinscannen();
    EXPECT_EQ(prompts.Last(), "Bitte w\xE4hlen Sie zuerst einen Eintrag aus");
    // Identifiers that would leave the folder or carry a separator name no receipt.
    EXPECT_FALSE(IsSafeReceiptIdentifier(""));
    EXPECT_FALSE(IsSafeReceiptIdentifier("{0123456789-0123456789-0123456789-01234}"));
    for (const char* bad : {"../../outside", "a/b", "a\\b", "x.y", "..", "a b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsSafeReceiptIdentifier(bad));
        ASSERT_EQ(theKorvaxApi.SetInternalData(theGlobal.m_dbBuchungen, booking, nullptr, nullptr, nullptr, bad), 1);
        std::string name;
        EXPECT_FALSE(ReceiptFileName(booking, name));
        actions->Select(booking);
        prompts.messages.clear();
        actions->OnBelegEinscannen();
        EXPECT_EQ(prompts.Last(), "F\xFCr diese Buchung kann kein Beleg gespeichert werden.");
        EXPECT_FALSE(actions->viewEnabled);
    }
    for (const char* good : {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "abc_DEF-09"})
        EXPECT_EQ(IsSafeReceiptIdentifier(good), std::string(good).size() <= 36) << good;
    EXPECT_FALSE(Exists(SystemPath(theGlobal.m_FirmenPath) + "outside.jpg"));
    // Automatic asset bookings are made anew at every rebuild: no receipts.
    const int32_t automatic = ImportBuchung("31.07.2007", "AfA", "25.00", "490", "4830", false, false, false, -1, -1);
    theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, "7", automatic, 0, nullptr, nullptr);
    actions->Select(automatic);
    actions->OnBelegEinscannen();
    EXPECT_EQ(prompts.Last(), "Automatisch erstellte Anlagenbuchungen k\xF6nnen keinen Beleg erhalten.");
    EXPECT_EQ(scanner.setUps, 0);
}

TEST_F(ReceiptTest, ScannerSetUpAndFailuresAreReported)
{
    // No scanner system: nothing happens, nothing is said.
    scanner.setUpOk = false;
    actions->OnBelegEinscannen();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(actions->scannerReady);
    // A system without its driver is reported and the scan still runs.
    scanner.setUpOk = true;
    scanner.managerAvailable = false;
    scanner.page = Page(8, 4, 4);
    actions->OnBelegEinscannen();
    EXPECT_EQ(prompts.messages.front(), "Der zum Scannen notwendige Treiber kann nicht ermittelt werden.");
    EXPECT_TRUE(actions->scannerReady);
    // A receipt folder that cannot be made: the failure is reported.
    const std::string folder = SystemPath(theGlobal.m_BelegePath);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(zlv::writeFileAtomically(folder.substr(0, folder.size() - 1), "no folder"));
    prompts.messages.clear();
    const int32_t other = ImportBuchung("16.06.2007", "Toner", "20.00", "1200", "4930", false, false, true, -1, -1);
    actions->Select(other);
    actions->OnBelegEinscannen();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("konnte nicht angelegt werden"), std::string::npos);
    EXPECT_FALSE(actions->viewEnabled);
    std::filesystem::remove(folder.substr(0, folder.size() - 1));
    // A page that is no picture.
    scanner.page = ScannedPage{PackedDib{1, 2, 3}, 8};
    prompts.messages.clear();
    actions->OnBelegEinscannen();
    EXPECT_EQ(prompts.Last(), "Die gescannte Seite ist kein lesbares Bild.");
    EXPECT_FALSE(actions->viewEnabled);
}

TEST_F(ReceiptTest, ViewingAndRemoving)
{
    actions->OnBelegAnschauen();
    EXPECT_TRUE(prompts.opened.empty());
    scanner.page = Page(24, 8, 8);
    actions->OnBelegEinscannen();
    actions->OnBelegAnschauen();
    ASSERT_EQ(prompts.opened.size(), 1u);
    EXPECT_EQ(prompts.opened[0], File(booking));
    // "Nein" keeps it, "Ja" removes it and the buttons go off.
    actions->OnBelegEntfernen();
    EXPECT_TRUE(Exists(File(booking)));
    prompts.answers = {true};
    actions->OnBelegEntfernen();
    EXPECT_EQ(prompts.questions.back(), "Wollen Sie den Beleg wirklich l\xF6schen?");
    EXPECT_FALSE(Exists(File(booking)));
    EXPECT_FALSE(actions->viewEnabled);
    EXPECT_FALSE(HasReceipt(booking));
}

// SANE's test backend from a private configuration folder.
class SaneTestBackend : public ReceiptTest {
protected:
    void SetUp() override
    {
        config = zlv::makeTempFolder("zlv-sane-");
        ASSERT_FALSE(config.empty());
        std::ofstream(config + "/dll.conf") << "test\n";
        std::ofstream(config + "/test.conf") << "number_of_devices 1\n";
        ::setenv("SANE_CONFIG_DIR", config.c_str(), 1);
        KeepTestBackendResident();
        ReceiptTest::SetUp();
    }
    void TearDown() override
    {
        ReceiptTest::TearDown();
        ::unsetenv("SANE_CONFIG_DIR");
        zlv::removeTree(config);
    }
    std::string config;

private:
    // The test backend's reader thread can leave its buffer behind when the
    // machine is busy, and SANE unloads the backend on exit, so the leak
    // report could not name it. Kept loaded, it is named and suppressed as
    // the outside library it is.
    static void KeepTestBackendResident()
    {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&sane_init), &info) == 0 || info.dli_fname == nullptr)
            return;
        const std::string folder = std::filesystem::path(info.dli_fname).parent_path().string();
        dlopen((folder + "/sane/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE);
    }
};

TEST_F(SaneTestBackend, ScansAPageEndToEnd)
{
    SaneScanner sane;
    ReceiptActions withSane(prompts, sane);
    ASSERT_TRUE(sane.SetUp());
    const std::vector<std::string> devices = sane.Devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().rfind("test:", 0), 0u) << devices.front();
    withSane.Select(booking);
    withSane.OnBelegEinscannen();
    EXPECT_TRUE(prompts.messages.empty()) << prompts.Last();
    EXPECT_EQ(sane.Device(), devices.front());
    ASSERT_TRUE(withSane.viewEnabled);
    const PackedDib back = LoadJpegAsDIB(File(booking));
    CDIB picture;
    ASSERT_TRUE(picture.CreateFromHandle(&back));
    EXPECT_EQ(picture.GetBitCount(), 24);
    EXPECT_GT(picture.GetWidth(), 0);
    EXPECT_GT(picture.GetHeight(), 0);
}

} // namespace
} // namespace zlvtest
