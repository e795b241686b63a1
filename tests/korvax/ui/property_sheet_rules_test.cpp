// The sheet's rules, driven without any widget or application object.
#include "korvax/ui/property_sheet_rules.h"

#include "platform/regional.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace korvax {
namespace {

using Log = std::vector<std::string>;

// Calls made on the page land in a log shared by all pages of a test, so one vector shows the
// order across pages. Title and HasHelp stay out of it, and the public flags can be changed after
// the sheet has taken the page.
class FakePage : public SheetPage {
public:
    FakePage(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    ~FakePage() override { log_.push_back(name_ + ".destroyed"); }

    std::string Title() const override { return name_; }
    bool HasHelp() const override { return hasHelp; }
    void SetupWindow() override { log_.push_back(name_ + ".SetupWindow"); }
    void SetActive() override { log_.push_back(name_ + ".SetActive"); }
    bool KillActive() override
    {
        log_.push_back(name_ + ".KillActive");
        return mayLeave;
    }
    bool Apply() override
    {
        log_.push_back(name_ + ".Apply");
        return applies;
    }
    void Help() override { log_.push_back(name_ + ".Help"); }

    bool mayLeave = true;
    bool applies = true;
    bool hasHelp = false;

private:
    std::string name_;
    Log& log_;
};

class SheetRules : public ::testing::Test {
protected:
    // The raw pointer is taken before the move and stays usable only while the sheet keeps the
    // page.
    FakePage* Add(const std::string& name)
    {
        auto page = std::make_unique<FakePage>(name, log);
        FakePage* raw = page.get();
        sheet.AddPage(std::move(page));
        return raw;
    }

    // Declared before the sheet so that it is destroyed after it: pages still in the sheet write
    // to the log from their destructors.
    Log log;
    PropertySheetRules sheet{"Datenfelder", false};
};

TEST_F(SheetRules, OpensOnTheStartPageAndSetsEachPageUpOnce)
{
    PropertySheetRules second("Sortierung", false, 1);
    auto a = std::make_unique<FakePage>("a", log);
    auto b = std::make_unique<FakePage>("b", log);
    second.AddPage(std::move(a));
    second.AddPage(std::move(b));
    second.Start();
    EXPECT_EQ(second.CurrentPage(), 1);
    EXPECT_TRUE(second.SelectPage(0));
    EXPECT_TRUE(second.SelectPage(1));
    // Page b is set up at the start and on its return gets SetActive alone. The page being left is
    // asked before the next one is set up.
    EXPECT_EQ(log, (Log{"b.SetupWindow", "b.SetActive", "b.KillActive", "a.SetupWindow", "a.SetActive",
                        "a.KillActive", "b.SetActive"}));
}

TEST_F(SheetRules, AStartPageBeyondThePagesOpensTheFirst)
{
    PropertySheetRules other("x", false, 5);
    other.AddPage(std::make_unique<FakePage>("a", log));
    other.Start();
    EXPECT_EQ(other.CurrentPage(), 0);
}

TEST_F(SheetRules, APageThatRefusesToBeLeftStaysShown)
{
    FakePage* a = Add("a");
    Add("b");
    sheet.Start();
    // Leaving by a page change and closing with OK both ask KillActive, so this one flag blocks
    // both. A result of 0 means the sheet has not closed.
    a->mayLeave = false;
    EXPECT_FALSE(sheet.SelectPage(1));
    EXPECT_EQ(sheet.CurrentPage(), 0);
    EXPECT_FALSE(sheet.Ok());
    EXPECT_EQ(sheet.Result(), 0);
}

TEST_F(SheetRules, OkLeavesTheShownPageThenAppliesEveryPageThatWasShown)
{
    Add("a");
    Add("b");
    Add("c");
    sheet.Start();
    // Going straight from page 0 to page 2 leaves b unshown, which is why no b.Apply is expected
    // below.
    sheet.SelectPage(2);
    log.clear();
    EXPECT_TRUE(sheet.Ok());
    EXPECT_EQ(sheet.Result(), PropertySheetRules::kResultOk);
    EXPECT_EQ(log, (Log{"c.KillActive", "a.Apply", "c.Apply"}));
}

TEST_F(SheetRules, APageThatRefusesToApplyKeepsTheSheetOpenOnIt)
{
    FakePage* a = Add("a");
    Add("b");
    sheet.Start();
    sheet.SelectPage(1);
    a->applies = false;
    log.clear();
    EXPECT_FALSE(sheet.Ok());
    EXPECT_EQ(sheet.Result(), 0);
    EXPECT_EQ(sheet.CurrentPage(), 0);
    // Page b lets itself be left, then a refuses and is shown again. There is no b.Apply because
    // the pass stops at the refusal, and no a.SetupWindow because Start already did that.
    EXPECT_EQ(log, (Log{"b.KillActive", "a.Apply", "a.SetActive"}));
}

TEST_F(SheetRules, CancelClosesWithoutLeavingOrApplying)
{
    Add("a");
    sheet.Start();
    log.clear();
    sheet.Cancel();
    EXPECT_EQ(sheet.Result(), PropertySheetRules::kResultCancel);
    EXPECT_TRUE(log.empty());
}

// The named-settings page keeps itself first and puts the pages of the
// chosen entry behind it: remove the page at 1 until only it is left, then
// add what the entry gives.
TEST_F(SheetRules, APageReplacesThePagesBehindIt)
{
    Add("list");
    Add("old1");
    Add("old2");
    sheet.Start();
    log.clear();
    while (sheet.PageCount() > 1) sheet.RemovePage(1);
    Add("new1");
    Add("new2");
    // Index 1 is enough for both removals, since old2 moves down once old1 is gone. Neither was
    // shown, so no KillActive appears.
    EXPECT_EQ(log, (Log{"old1.destroyed", "old2.destroyed"}));
    // An assertion that ends the test, because the next lines dereference pages 1 and 2.
    ASSERT_EQ(sheet.PageCount(), 3);
    EXPECT_EQ(sheet.Page(1)->Title(), "new1");
    EXPECT_EQ(sheet.Page(2)->Title(), "new2");
    EXPECT_EQ(sheet.CurrentPage(), 0);
    EXPECT_TRUE(sheet.SelectPage(2));
    EXPECT_EQ(log.back(), "new2.SetActive");
}

TEST_F(SheetRules, RemovingTheShownPageShowsTheOneInItsPlace)
{
    Add("a");
    Add("b");
    Add("c");
    sheet.Start();
    sheet.SelectPage(2);
    log.clear();
    EXPECT_TRUE(sheet.RemovePage(2));
    EXPECT_EQ(sheet.CurrentPage(), 1);
    // Nothing follows c, so the index drops from 2 to 1. Page c is not asked whether it may be
    // left, and b needs its setup now because the jump to 2 passed it by.
    EXPECT_EQ(log, (Log{"c.destroyed", "b.SetupWindow", "b.SetActive"}));
    EXPECT_TRUE(sheet.RemovePage(0));
    EXPECT_EQ(sheet.CurrentPage(), 0);  // b moved up and stays shown
    EXPECT_FALSE(sheet.RemovePage(3));
    EXPECT_TRUE(sheet.RemovePage(0));
    EXPECT_EQ(sheet.CurrentPage(), -1);
    EXPECT_TRUE(sheet.Ok());  // an empty sheet still closes
}

TEST_F(SheetRules, CancelToCloseDisablesCancelAndRenamesOk)
{
    zlv::RegionalSettings german;
    zlv::setRegionalSettings(&german);
    EXPECT_EQ(sheet.OkText(), "OK");
    EXPECT_TRUE(sheet.CancelEnabled());
    sheet.CancelToClose();
    EXPECT_FALSE(sheet.CancelEnabled());
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would become part of it.
    EXPECT_EQ(sheet.OkText(), "Schlie\xDF" "en");
    zlv::RegionalSettings english;
    english.languageId = 1033;
    zlv::setRegionalSettings(&english);
    // The text changes without a second CancelToClose, so it has to be worked out from the current
    // settings at each call.
    EXPECT_EQ(sheet.OkText(), "Close");
    zlv::setRegionalSettings(nullptr);
}

TEST_F(SheetRules, HelpFollowsThePages)
{
    FakePage* a = Add("a");
    Add("b");
    EXPECT_FALSE(sheet.HelpShown());
    // Set after the page was added, so HelpShown has to ask the pages again and not keep an answer
    // from AddPage.
    a->hasHelp = true;
    sheet.Start();
    EXPECT_TRUE(sheet.HelpShown());
    EXPECT_TRUE(sheet.HelpEnabled());
    sheet.Help();
    EXPECT_EQ(log.back(), "a.Help");
    sheet.SelectPage(1);
    EXPECT_FALSE(sheet.HelpEnabled());
    sheet.Help();
    // The last entry is still b's activation, which shows that Help was not passed on to a page
    // without help.
    EXPECT_EQ(log.back(), "b.SetActive");
    EXPECT_FALSE(PropertySheetRules("x", true).CancelShown());
}

} // namespace
} // namespace korvax
