// KORVAX_PrintTable and KORVAX_PrintTableDeleteOption as a host calls them,
// with the print callback recorded call by call. A scripted preview presses
// the settings and date-range buttons the way the window does.

#include "print_test_support.h"

#include <functional>

#include "korvax/print/layout/print_run.h"
#include "korvax/print/layout/hooks.h"
#include "korvax/print/print_setup_file.h"

namespace korvax::test {
namespace {

// The record as the host got it (copied out of the packed record).
struct Call {
    int32_t code;
    std::string title1;      // what word 1 showed
    const char* filter;
    const char* title1Text;
    void* extraPage;
    int32_t idCount;
    int32_t* ids;
};

// What the host answers, per code.
struct Host {
    std::vector<Call> calls;
    std::function<bool(PrintRequest&, int32_t)> answer = [](PrintRequest&, int32_t) { return false; };
};
Host* g_host = nullptr;

int32_t Callback(PrintRequest* request, int32_t code)
{
    g_host->calls.push_back({code, request->title1Template ? request->title1Template : "<null>", request->filter,
                             request->title1Text, request->extraPage, request->idCount, request->ids});
    return g_host->answer(*request, code) ? 0x101 : 0x100;   // only the low byte counts
}

std::function<void(PrintRun&)> g_preview;
void ScriptedPreview(PrintRun& run) { g_preview(run); }

std::vector<int32_t> Codes(const Host& h)
{
    std::vector<int32_t> codes;
    for (const Call& c : h.calls) codes.push_back(c.code);
    return codes;
}

class PrintTableTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        g_host = &host;
        a = addRow("A", "1");
        b = addRow("B", "2");
        c = addRow("C", "3");
    }
    void TearDown() override
    {
        SetPrintPreviewRunner(nullptr);
        g_preview = nullptr;
        g_host = nullptr;
        PrintTest::TearDown();
    }
    // Runs a print whose preview keeps what the print-out would print.
    int32_t print(const char* name, const char* filter, bool withCallback, std::vector<int32_t>* ids = nullptr,
                  int32_t count = -1, int32_t flags = 0)
    {
        printed.clear();
        g_preview = [this](PrintRun& run) {
            run.Start();
            if (script) script(run);
            printed = run.NewPrintOut()->Entries();
        };
        SetPrintPreviewRunner(&ScriptedPreview);
        return KORVAX_PrintTable(db, name, filter, withCallback ? &Callback : nullptr,
                                 count >= 0 ? count : (ids ? int32_t(ids->size()) : 0), ids ? ids->data() : nullptr,
                                 -1, flags);
    }
    std::vector<TPrintData>& setups() { return manager().blocks.printSetups; }

    Host host;
    std::function<void(PrintRun&)> script;
    std::vector<int32_t> printed;
    int32_t a = -1, b = -1, c = -1;
};

TEST_F(PrintTableTest, WithoutCallbackANewNameIsStoredWithDefaults)
{
    manager().ClearModified();
    ASSERT_EQ(print("Neu", "\\eval{Betrag|>=|2}", false), 1);
    EXPECT_EQ(printed, (std::vector<int32_t>{b, c}));
    ASSERT_EQ(setups().size(), 1u);
    EXPECT_EQ(setups()[0].Name, "Neu");
    EXPECT_TRUE(setups()[0].Items.empty());
    EXPECT_TRUE(manager().IsModified());
    // Without any preview runner the run is set up and closed as well.
    SetPrintPreviewRunner(nullptr);
    EXPECT_EQ(KORVAX_PrintTable(db, "Neu", nullptr, nullptr, 0, nullptr, -1, 0), 1);
    EXPECT_EQ(setups().size(), 1u);
}

TEST_F(PrintTableTest, EmptyNameAddsAndStoresNothing)
{
    script = [](PrintRun& run) { run.Setup().Landscape = 1; };
    ASSERT_EQ(print(nullptr, nullptr, false), 1);
    EXPECT_TRUE(setups().empty());
    ASSERT_EQ(print("", nullptr, false), 1);
    EXPECT_TRUE(setups().empty());
}

TEST_F(PrintTableTest, CallbackProtocolOfAFirstPrint)
{
    setups().push_back({});
    setups().back().Name = "liste";
    setups().back().Title1Template = "Vorlage";
    setups().push_back({});
    setups().back().Name = "LISTE";   // the second of the same name is never used

    std::vector<int32_t> hostIds{c, a, b};
    host.answer = [&](PrintRequest& r, int32_t code) {
        if (code == KORVAX_PRINT_PREPARE) {
            r.filter = "\\eval{Betrag|<=|2}";
            r.title1Template = "Neue Vorlage";
            r.title2Text = "Erweitert 2";
            r.idCount = int32_t(hostIds.size());
            r.ids = hostIds.data();
        }
        if (code == KORVAX_PRINT_IDS_COPIED) hostIds.assign(3, -1);   // the host frees its array
        return true;
    };
    script = [](PrintRun& run) { run.Setup().Landscape = 1; };
    ASSERT_EQ(print("Liste", nullptr, true), 1);
    EXPECT_EQ(Codes(host), (std::vector<int32_t>{1, 3}));
    const Call& first = host.calls[0];
    EXPECT_EQ(host.calls[0].title1, "Vorlage");
    EXPECT_EQ(first.filter, nullptr);
    EXPECT_EQ(first.title1Text, nullptr);
    EXPECT_EQ(first.idCount, 0);
    EXPECT_EQ(first.ids, nullptr);
    // The host's list in its order, without the record its filter refused.
    EXPECT_EQ(printed, (std::vector<int32_t>{a, b}));
    // Stored back into the first of the two: template and orientation; the
    // expanded titles live on in memory only.
    EXPECT_EQ(setups()[0].Title1Template, "Neue Vorlage");
    EXPECT_EQ(setups()[0].Landscape, 1);
    EXPECT_EQ(setups()[0].Title2Text, "Erweitert 2");
    EXPECT_EQ(setups()[1].Title1Template, "");
}

TEST_F(PrintTableTest, AnswersThatChangeNothing)
{
    struct Case {
        const char* what;
        std::function<bool(PrintRequest&, int32_t)> answer;
        std::vector<int32_t> codes;
        std::vector<int32_t> printed;
    } cases[] = {
        {"false keeps the call's marks", [](PrintRequest& r, int32_t) { r.filter = "\\eval{Betrag|=|1}"; return false; },
         {1}, {b, c}},
        {"a count without ids is no list", [](PrintRequest& r, int32_t) { r.idCount = 5; return true; }, {1}, {a, b, c}},
        {"ids without a count is no list",
         [this](PrintRequest& r, int32_t) { static int32_t one[] = {0}; one[0] = c; r.ids = one; return true; },
         {1}, {a, b, c}},
    };
    for (const Case& k : cases) {
        host = {};
        host.answer = k.answer;
        ASSERT_EQ(print("Liste", "\\eval{Betrag|>=|2}", true), 1);
        EXPECT_EQ(Codes(host), k.codes) << k.what;
        EXPECT_EQ(printed, k.printed) << k.what;
    }
}

TEST_F(PrintTableTest, ExpandedTitlesOfAnEarlierPrintStay)
{
    host.answer = [](PrintRequest& r, int32_t) { r.title1Text = "Erster Druck"; return true; };
    ASSERT_EQ(print("Liste", nullptr, true), 1);
    host = {};
    host.answer = [](PrintRequest& r, int32_t) { r.title1Template = "nur Vorlage"; return true; };
    std::string title;
    script = [&](PrintRun& run) { title = run.PrintOut()->Setup().Title1Text; };
    ASSERT_EQ(print("Liste", nullptr, true), 1);
    EXPECT_EQ(title, "Erster Druck");
}

TEST_F(PrintTableTest, SettingsAndDateRangeButtons)
{
    int extraPage = 0;
    std::vector<int32_t> list{b};
    host.answer = [&](PrintRequest& r, int32_t code) {
        switch (code) {
        case KORVAX_PRINT_SETTINGS_OPENING: r.extraPage = &extraPage; return true;
        case KORVAX_PRINT_PREPARE: r.idCount = 1; r.ids = list.data(); return true;
        case KORVAX_PRINT_DATE_RANGE: return true;
        default: return false;
        }
    };
    void* page = nullptr;
    std::vector<int32_t> afterSettings;
    script = [&](PrintRun& run) {
        page = run.SettingsOpening();
        run.SettingsClosed();
        afterSettings = run.PrintOut()->Entries();
        list = {c};
        EXPECT_TRUE(run.DateRange());
    };
    ASSERT_EQ(print("Liste", nullptr, true, nullptr, -1, KORVAX_PRINT_DATE_BUTTON), 1);
    EXPECT_EQ(Codes(host), (std::vector<int32_t>{1, 3, 0, 1, 2, 3, 4, 1, 3}));
    EXPECT_EQ(page, &extraPage);
    // Code 1 after the sheet sees what code 0 left, ids reset, titles set.
    const Call& again = host.calls[3];
    EXPECT_EQ(again.extraPage, &extraPage);
    EXPECT_EQ(again.idCount, 0);
    EXPECT_EQ(again.ids, nullptr);
    EXPECT_EQ(host.calls[3].title1, "");
    EXPECT_EQ(host.calls[6].extraPage, nullptr);   // code 4 starts from zero
    EXPECT_EQ(afterSettings, (std::vector<int32_t>{b}));
    EXPECT_EQ(printed, (std::vector<int32_t>{c}));

    // A date range the host refuses rebuilds nothing; without a callback
    // the button does nothing.
    host = {};
    host.answer = [](PrintRequest&, int32_t code) { return code != KORVAX_PRINT_DATE_RANGE; };
    bool rebuilt = true;
    script = [&](PrintRun& run) { rebuilt = run.DateRange(); };
    ASSERT_EQ(print("Liste", nullptr, true), 1);
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(Codes(host), (std::vector<int32_t>{1, 4}));
    rebuilt = true;
    ASSERT_EQ(print("Liste", nullptr, false), 1);
    EXPECT_FALSE(rebuilt);
}

TEST_F(PrintTableTest, IdArraysMarkEverythingAndAreSortedInPlace)
{
    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Absteigend", amount, 0, 0), 1);
    setups().push_back({});
    setups().back().Name = "Liste";
    setups().back().SortName = "Absteigend";
    std::vector<int32_t> ids{a, c, b};
    ASSERT_EQ(print("Liste", "\\eval{Betrag|=|1}", false, &ids), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{c, b, a}));   // the caller's array, sorted
    EXPECT_EQ(printed, (std::vector<int32_t>{c, b, a}));   // the filter is not used

    std::vector<int32_t> some{a};
    ASSERT_EQ(print("Liste", nullptr, false, &some, 0), 1);   // a count of 0 prints nothing
    EXPECT_TRUE(printed.empty());

    // Without ids every record comes in the setting's order.
    ASSERT_EQ(print("Liste", nullptr, false), 1);
    EXPECT_EQ(printed, (std::vector<int32_t>{c, b, a}));
}

TEST_F(PrintTableTest, BadHandlesAndDeletingSetups)
{
    KORVAX_DB stale = reinterpret_cast<KORVAX_DB>(&host);
    EXPECT_EQ(KORVAX_PrintTable(stale, "Liste", nullptr, nullptr, 0, nullptr, -1, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);

    for (const char* n : {"Erste", "Zweite", "ERSTE"}) {
        setups().push_back({});
        setups().back().Name = n;
    }
    KORVAX_GetFieldSize(stale);   // error 1 stays: delete leaves it alone
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(stale, "Erste"), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    manager().ClearModified();
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(db, "erste"), 1);
    EXPECT_TRUE(manager().IsModified());
    ASSERT_EQ(setups().size(), 2u);
    EXPECT_EQ(setups()[0].Name, "Zweite");
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(db, "erste"), 1);   // the other one
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(db, "erste"), -2);
    EXPECT_EQ(KORVAX_PrintTableDeleteOption(db, nullptr), -2);
    EXPECT_EQ(setups().size(), 1u);
}

} // namespace
} // namespace korvax::test
