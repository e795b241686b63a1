#include "platform/test_folder.h"
#include "platform/ui_services.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/system_helpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace zelvaro;

namespace {

// Records what would reach the user and answers as scripted.
class RecordingUi : public zlv::HeadlessUiServices {
public:
    // The registration lasts as long as the object, so the services never keep a pointer to a dead
    // local. The destructor installs null rather than the previous services, so two of these must
    // not overlap.
    RecordingUi() { zlv::installUiServices(this); }
    ~RecordingUi() override { zlv::installUiServices(nullptr); }
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                  zlv::MessageButtons buttons, void*) override
    {
        // Copied into strings, because a view may point into a buffer that is gone when the test
        // looks.
        texts.emplace_back(text);
        captions.emplace_back(caption);
        lastIcon = icon;
        lastButtons = buttons;
        // The scripted answer comes back whatever buttons were asked for, so a test sets one that
        // fits.
        return answer;
    }
    bool openWithDesktop(const std::string& what) override
    {
        opened.push_back(what);
        return true;
    }
    std::vector<std::string> texts, captions, opened;
    zlv::MessageIcon lastIcon = zlv::MessageIcon::None;
    zlv::MessageButtons lastButtons = zlv::MessageButtons::Ok;
    zlv::MessageAnswer answer = zlv::MessageAnswer::Ok;
};

TEST(SystemHelpers, MessagesAndErrorRecords)
{
    RecordingUi ui;
    ui.answer = zlv::MessageAnswer::No;
    EXPECT_EQ(ShowMessageBox(nullptr, "Wirklich l\xF6schen?", "Zelvaro",
                             MessageStyle::YesNo | MessageStyle::IconQuestion),
              IDNO);
    EXPECT_EQ(ui.lastButtons, zlv::MessageButtons::YesNo);
    EXPECT_EQ(ui.lastIcon, zlv::MessageIcon::Question);

    EXPECT_EQ(CheckResult(1, 2, 0, "x"), 0);
    EXPECT_EQ(CheckResult(1, 2, 7, nullptr), 7);
    try {
        // The temporary string dies during unwinding, before the handler runs, so GetText() must
        // read the record's own text. Of the 2000 characters, 1023 are kept.
        CheckResult(1, 2, -5, std::string(2000, 'e').c_str());
        FAIL() << "no record thrown";
    } catch (const hr_message& e) {
        EXPECT_EQ(e.GetResult(), -5);
        EXPECT_EQ(std::string(e.GetText()).size(), 1023u);
        ui.answer = zlv::MessageAnswer::Ok;
        // Returns the result held in the record, not the user's answer.
        EXPECT_EQ(ShowHrMessage(e, "Fehler"), -5);
        EXPECT_EQ(ui.captions.back(), "Fehler");
        EXPECT_EQ(ui.lastButtons, zlv::MessageButtons::Ok);
    }
    try {
        CheckResult(0, 0, -1, nullptr);
    } catch (const hr_message& e) {
        EXPECT_STREQ(e.GetText(), "");
    }
}

TEST(SystemHelpers, FitRectKeepAspect)
{
    struct Case { double w0, h0, W, H; bool enlarge; Rect want; };
    // Worked rows: 100x50 in 400x400 keeps its size unless enlarging is allowed, and is centred,
    // so left is (400-100)/2 = 150 and top (400-50)/2 = 175. With enlarging it grows to 400x200,
    // which leaves 100 above. 400x100 in 200x20 first becomes 200x50, then 80x20, with left at 60.
    const Case cases[] = {
        {100, 50, 400, 400, false, {150, 175, 250, 225}},
        {100, 50, 400, 400, true, {0, 100, 400, 300}},
        {300, 600, 200, 200, false, {50, 0, 150, 200}},
        {400, 100, 200, 20, false, {60, 0, 140, 20}},   // landscape, then cut to the height
        {100, 100, 50, 80, false, {0, 15, 50, 65}},     // square, then cut to the width
    };
    for (const auto& c : cases) {
        Rect r;
        ASSERT_TRUE(FitRectKeepAspect(c.w0, c.h0, c.W, c.H, c.enlarge, r));
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
    // A zero width is refused and the caller's rectangle keeps its old values.
    Rect r{1, 2, 3, 4};
    EXPECT_FALSE(FitRectKeepAspect(0, 10, 10, 10, true, r));
    EXPECT_EQ(r.right, 3);
}

TEST(SystemHelpers, GuidTextForm)
{
    // 8-4-4-4-12 hex digits, the third group in lower case, the rest upper.
    const auto wellFormed = [](const std::string& g) {
        if (g.size() != 36) return false;
        for (size_t i = 0; i < g.size(); ++i) {
            const char c = g[i];
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                if (c != '-') return false;
                continue;
            }
            // Positions 14 to 17 are the third group, between the dashes at 13 and 18.
            const bool lower = i > 13 && i < 18;
            const bool hex = (c >= '0' && c <= '9') || (lower ? (c >= 'a' && c <= 'f') : (c >= 'A' && c <= 'F'));
            if (!hex) return false;
        }
        return true;
    };
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        mystring g;
        CreateGuidString(g);
        EXPECT_EQ(g.GetLength(), 36);
        EXPECT_TRUE(wellFormed(g.str())) << g.c_str();
        // insert() reports false for a text already in the set, so a repeated GUID fails here.
        EXPECT_TRUE(seen.insert(g.str()).second);
    }
}

TEST(SystemHelpers, HelpGoesToTheDesktopOnlyWhenInstalled)
{
    RecordingUi ui;
    TestFolder dir;
    EXPECT_EQ(ShowHelp(nullptr, dir.path() + "zlv.chm", 17), 0);   // nothing installed
    EXPECT_EQ(ShowHelp(nullptr, "", -1), 0);
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_TRUE(ui.texts.empty());

    ASSERT_TRUE(std::filesystem::create_directories(dir.path() + "zlv"));
    dir.write("zlv/index.html", "<html/>");
    dir.write("zlv/17.html", "<html/>");
    // The help file itself does not exist; its name without the extension gives the folder, and
    // the number gives the page. The trailing blank is tolerated too. An unknown page, or -1,
    // falls back to index.html.
    EXPECT_EQ(ShowHelp(nullptr, dir.path() + "zlv.CHM ", 17), 1);   // capitals count as ".chm"
    EXPECT_EQ(ui.opened.back(), dir.path() + "zlv/17.html");
    EXPECT_EQ(ShowHelp(nullptr, dir.path() + "zlv.chm", 99), 1);
    EXPECT_EQ(ui.opened.back(), dir.path() + "zlv/index.html");
    EXPECT_EQ(ShowHelp(nullptr, dir.path() + "zlv.chm", -1), 1);
    EXPECT_EQ(ui.opened.back(), dir.path() + "zlv/index.html");
    // A file of another type is opened itself, and the page number has no effect.
    const std::string plain = dir.write("hilfe.txt", "text");
    EXPECT_EQ(ShowHelp(nullptr, plain, 3), 1);
    EXPECT_EQ(ui.opened.back(), plain);
    // The program's own pages: the shell's tests, beside the built program.
}

TEST(SystemHelpers, OpenUrlOnlyOpensWebAndMailAddresses)
{
    RecordingUi ui;
    struct Case { const char* address; bool opened; };
    const Case cases[] = {
        {"https://www.example.de/update", true}, {"HTTP://example.de", true}, {"mailto:info@example.de", true},
        {"file:///etc/passwd", false}, {"/usr/bin/xterm", false}, {"javascript:alert(1)", false},
        {"-x https://example.de", false}, {"https://a\nb", false}, {"", false},
    };
    for (const auto& c : cases) {
        // The recorder collects over all rows, so each one is judged by the growth: one more entry
        // if opened, none if refused.
        const size_t before = ui.opened.size();
        EXPECT_EQ(OpenUrl(c.address, false), c.opened) << c.address;
        EXPECT_EQ(ui.opened.size(), before + (c.opened ? 1 : 0)) << c.address;
    }
    EXPECT_EQ(ui.opened[0], "https://www.example.de/update");
}

TEST(SystemHelpers, ShiftKeyComesFromTheInstalledQuery)
{
    EXPECT_FALSE(IsShiftDown());
    SetShiftKeyQuery([] { return true; });
    EXPECT_TRUE(IsShiftDown());
    EXPECT_FALSE(IsCtrlKeyDown());
    // Reset so that later tests in this process do not see Shift as held down.
    SetShiftKeyQuery(nullptr);
    EXPECT_FALSE(IsShiftDown());
    SetCtrlKeyQuery([] { return true; });
    EXPECT_TRUE(IsCtrlKeyDown());
    SetCtrlKeyQuery(nullptr);
}

} // namespace
