// The filter page: its rules headless on a database's filter list, and the
// page in a sheet with the user acting on it offscreen.

#include "korvax/ui/filter_page.h"

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/qt_ui_services.h"
#include "korvax/settings/filter_list.h"
#include "platform/regional.h"
#include "scripted_ui.h"
#include "widget_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korvax {
namespace {

using Page = TFilterDialog;

// Fields: Betrag (caption "Betrag (EUR)"), Kunde (caption "Kundenname").
class FilterPage : public testing::Test {
protected:
    // The regional settings are handed over as a pointer to the fixture's own german_, so TearDown
    // has to take them away again before the fixture dies. Databases are closed first so that each
    // test starts on a fresh one.
    void SetUp() override
    {
        zlv::setRegionalSettings(&german_);
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        // The handle is the manager's address, so the C interface and the C++ objects reach the
        // same database.
        db = reinterpret_cast<TDBManager*>(handle);
        // The order here fixes the field numbers: Betrag becomes 0 and Kunde 1. Tests read these
        // numbers back as the data of the field box items.
        for (const auto& [name, caption] : {std::pair{"Betrag", "Betrag (EUR)"}, std::pair{"Kunde", "Kundenname"}}) {
            FieldDesc desc{};
            desc.maxLength = -1;
            desc.allowEmpty = desc.allowDuplicates = 1;
            desc.name = name;
            desc.caption = caption;
            KORVAX_AddField(handle, &desc, -1, 1);
        }
    }
    // Runs after the test body's page is destroyed, so no page still refers to the database that
    // is closed here.
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        zlv::setRegionalSettings(nullptr);
    }

    // Brings the page to the state it has when first shown: SetupWindow, then SetActive, which a
    // test may call again to imitate coming back from another page. Filters a test wants to see
    // have to be added before this call.
    std::unique_ptr<Page> Open()
    {
        auto page = std::make_unique<Page>(*db);
        page->SetupWindow();
        page->SetActive();
        return page;
    }
    TDBFilterList& Filters() { return FilterListOf(*db); }
    // Appends straight to the database's list, past the page and its name rules. The position in
    // the list is the order of the calls, which the tests use as the index of a filter.
    void AddFilter(const char* name, std::vector<TDBFilterParts> conditions)
    {
        auto filter = std::make_unique<TDBFilterPartsItem>();
        filter->name = name;
        filter->conditions = std::move(conditions);
        Filters().filters.push_back(std::move(filter));
    }
    // Members not named here keep their defaults. The lines checked below show op 2 as "gleich"
    // and op 4 as "größer".
    static TDBFilterParts Condition(const char* field, int16_t op, const char* value)
    {
        TDBFilterParts part;
        part.fieldName = field;
        part.op = op;
        part.value = value;
        return part;
    }

    zlv::RegionalSettings german_;
    // Stands in for message boxes: it records texts and icons and replies from answers, so nothing
    // here waits for a user.
    test::ScriptedUi ui;
    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
};

// Opening the page is enough to create the filter; no command is called. It is written to the
// database's list at once, which is why Filters() already holds it.
TEST_F(FilterPage, ADatabaseWithoutFiltersGetsANewFilterWithOneCondition)
{
    auto page = Open();
    ASSERT_EQ(Filters().filters.size(), 1u);
    EXPECT_EQ(Filters().filters[0]->name, "Neuer Filter");
    ASSERT_EQ(Filters().filters[0]->conditions.size(), 1u);
    const Page::Controls& c = page->State();
    EXPECT_EQ(c.names, std::vector<std::string>{"Neuer Filter"});
    EXPECT_EQ(c.nameSelection, 0);
    EXPECT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lineSelection, 0);
    EXPECT_EQ(page->CurrentCondition(), 0);
    EXPECT_TRUE(c.renameEnabled && c.deleteFilterEnabled && c.newPartEnabled && c.deletePartEnabled);
    // The field box sorts the captions.
    ASSERT_EQ(c.fields.size(), 2u);
    // Data is the field number, not the place in the box: "Kundenname" stands for field 1.
    EXPECT_EQ(c.fields[0].text, "Betrag (EUR)");
    EXPECT_EQ(c.fields[1].data, 1);
}

TEST_F(FilterPage, FilterNamesMustBeNewAndNotEmpty)
{
    AddFilter("Offene Posten", {Condition("Betrag", 4, "0")});
    AddFilter("Kunden", {});
    // Written in lower case to show that the default is matched to "Kunden" without regard to
    // case, giving index 1.
    Filters().defaultName = "kunden";
    auto page = Open();
    Page::Controls& c = page->State();
    EXPECT_EQ(c.nameSelection, 1) << "the default filter is chosen";
    // The flag chooses between renaming the selected filter and making a new one. Names are
    // compared without case, and a name of blanks only counts as empty. Texts are Windows-1252
    // bytes, so \xFC is "ü".
    struct Case {
        const char* typed;
        bool rename;
        const char* message;
    } cases[] = {
        {"offene posten", false, "Dieser Titel existiert bereits"},
        {"   ", false, "Ung\xFCltiger Titel"},
        {"KUNDEN", true, "Dieser Titel existiert bereits"},   // its own name counts too
        {"", true, "Ung\xFCltiger Titel"},
    };
    for (const Case& k : cases) {
        // Cleared in every round, so a size of 1 proves that this one command gave exactly one
        // message.
        ui.messages.clear();
        c.nameText = k.typed;
        k.rename ? page->CmRenameFilter() : page->CmNewFilter();
        ASSERT_EQ(ui.messages.size(), 1u) << k.typed;
        EXPECT_EQ(ui.messages[0], k.message);
        EXPECT_EQ(ui.icons[0], zlv::MessageIcon::Information);
    }
    // Four refusals later the list still has its two filters: a refused name changes nothing.
    EXPECT_EQ(Filters().filters.size(), 2u);

    // The blanks around the name are cut before it is stored. Renaming works on the selected
    // filter, index 1, and updates both the stored name and the name box.
    c.nameText = "  Stammkunden ";
    page->CmRenameFilter();
    EXPECT_EQ(Filters().filters[1]->name, "Stammkunden");
    EXPECT_EQ(c.names[1], "Stammkunden");
    c.nameText = "Neu";
    // The new filter goes to the end, index 2, is selected, and starts with one condition like the
    // filter made for an empty database.
    page->CmNewFilter();
    EXPECT_EQ(c.names.back(), "Neu");
    EXPECT_EQ(c.nameSelection, 2);
    EXPECT_EQ(Filters().filters[2]->conditions.size(), 1u);
}

TEST_F(FilterPage, RemovingTheLastFilterLeavesNoSelection)
{
    AddFilter("Einziger", {Condition("Betrag", 2, "5")});
    auto page = Open();
    // Only one answer is scripted. The first deletion is declined and leaves the filter; the
    // second finds no scripted answer left and goes through.
    ui.answers = {zlv::MessageAnswer::No};
    page->CmDeleteFilter();
    EXPECT_EQ(Filters().filters.size(), 1u);
    EXPECT_EQ(ui.messages.back(), "Soll dieser Eintrag wirklich gel\xF6scht werden?");
    page->CmDeleteFilter();
    EXPECT_TRUE(Filters().filters.empty());
    const Page::Controls& c = page->State();
    // Unlike opening the page on an empty list, deleting the last filter does not create a new
    // one. The selection becomes -1 and the four buttons that need a filter are disabled.
    EXPECT_EQ(c.nameSelection, -1);
    EXPECT_TRUE(c.lines.empty());
    EXPECT_FALSE(c.renameEnabled || c.deleteFilterEnabled || c.newPartEnabled || c.deletePartEnabled);
    page->CmNewPart();   // does nothing without a filter
    EXPECT_TRUE(c.lines.empty());
}

TEST_F(FilterPage, AChangedControlRewritesItsLineButChoosingAnotherLineDoesNot)
{
    AddFilter("F", {Condition("Betrag", 4, "100"), Condition("Kunde", 2, "Meier")});
    auto page = Open();
    Page::Controls& c = page->State();
    // The literal is split after \xDF because a hex escape takes in all hex digits that follow,
    // and the "e" of "er" would be one of them.
    EXPECT_EQ(c.lines[0], "  Betrag (EUR) gr\xF6\xDF" "er 100 ");
    const std::string secondBefore = c.lines[1];
    // c refers to the page's own state, so writing to it and then calling the handler imitates a
    // user's change followed by its notification.
    c.value = "200";
    page->EvPartChanged();
    EXPECT_EQ(Filters().filters[0]->conditions[0].value, "200");
    EXPECT_EQ(c.lines[0], "  Betrag (EUR) gr\xF6\xDF" "er 200 ");
    // The selection is already 1 when the handler runs, yet "300" has to go to condition 0. The
    // page therefore has to remember which condition its boxes belong to and store that one before
    // it loads "Meier" for the new line.
    c.lineSelection = 1;
    c.value = "300";   // typed, then the other line chosen: stored, line kept
    page->EvPartSelChange();
    EXPECT_EQ(Filters().filters[0]->conditions[0].value, "300");
    EXPECT_EQ(c.lines[0], "  Betrag (EUR) gr\xF6\xDF" "er 200 ");
    EXPECT_EQ(c.lines[1], secondBefore);
    EXPECT_EQ(c.value, "Meier");
    EXPECT_EQ(c.fields[static_cast<size_t>(c.fieldItem)].text, "Kundenname");
}

TEST_F(FilterPage, AnEmptyValueMakesTheConditionExactWhileTheBoxShowsOtherwise)
{
    AddFilter("F", {Condition("Kunde", 2, "Meier")});
    auto page = Open();
    Page::Controls& c = page->State();
    // An empty value is stored as exact whatever the box says. The box keeps showing false until
    // the condition is loaded again, which EvPartSelChange does even though the same line stays
    // selected.
    c.exact = false;
    c.value.clear();
    page->EvPartChanged();
    EXPECT_EQ(Filters().filters[0]->conditions[0].exact, 1);
    EXPECT_FALSE(c.exact) << "not loaded again while the change is stored";
    page->EvPartSelChange();
    EXPECT_TRUE(c.exact);
}

TEST_F(FilterPage, NewAndRemovedConditions)
{
    AddFilter("F", {Condition("Betrag", 0, "1")});
    auto page = Open();
    Page::Controls& c = page->State();
    // The new condition takes its field from the field box, so item 1 gives the internal name
    // "Kunde". Its operator is 2, not the 0 of the condition selected before.
    c.fieldItem = 1;   // "Kundenname"
    page->CmNewPart();
    ASSERT_EQ(Filters().filters[0]->conditions.size(), 2u);
    EXPECT_EQ(Filters().filters[0]->conditions[1].fieldName, "Kunde");
    EXPECT_EQ(Filters().filters[0]->conditions[1].op, 2);
    EXPECT_EQ(c.lineSelection, 1);
    // The two blanks at the end surround the still empty value.
    EXPECT_EQ(c.lines[1], "  Kundenname gleich  ");
    // Deleting the last line selects the one before it, 1 to 0. Deleting the only line leaves -1,
    // and the filter stays with no conditions.
    page->CmDeletePart();
    EXPECT_EQ(Filters().filters[0]->conditions.size(), 1u);
    EXPECT_EQ(c.lineSelection, 0);
    page->CmDeletePart();
    EXPECT_EQ(c.lineSelection, -1);
    EXPECT_FALSE(c.deletePartEnabled);
}

TEST_F(FilterPage, InternalNamesSwitchTheFieldBoxAndTheLines)
{
    AddFilter("F", {Condition("Betrag", 2, "1"), Condition("Gibt es nicht", 2, "x")});
    auto page = Open();
    Page::Controls& c = page->State();
    EXPECT_EQ(c.lines[1], "  ??? gleich x ");
    c.lineSelection = 1;
    page->EvPartSelChange();
    c.internalNames = true;
    page->CmInternalNames();
    EXPECT_EQ(c.fields[0].text, "Betrag");
    EXPECT_EQ(c.fields[1].text, "Kunde");
    EXPECT_EQ(c.lines[0], "  Betrag gleich 1 ");
    EXPECT_EQ(c.lineSelection, 0);
    page->SetActive();   // back from another page: the choice stays
    EXPECT_EQ(c.lines[0], "  Betrag gleich 1 ");
}

class FilterSheet : public test::WidgetTest {
protected:
    // The base fixture is set up first and torn down last, so the database lives entirely within
    // it. The Qt services replace the scripted ones, so messages open as real boxes.
    void SetUp() override
    {
        WidgetTest::SetUp();
        InstallQtUiServices();
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        db = reinterpret_cast<TDBManager*>(handle);
        FieldDesc desc{};
        desc.maxLength = -1;
        desc.allowEmpty = desc.allowDuplicates = 1;
        desc.name = "Kunde";
        desc.caption = "Kunde";
        KORVAX_AddField(handle, &desc, -1, 1);
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        WidgetTest::TearDown();
    }
    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
};

TEST_F(FilterSheet, TheUserBuildsAConditionAndAnExistingNameIsRefused)
{
    QString message;
    QString firstLine;
    // Registered before Execute, which does not return until the sheet closes. The lambda copies
    // what it sees into locals, to be checked afterwards.
    test::OnModal<QDialog>([&](QDialog* sheet) {
        auto* name = sheet->findChild<QComboBox*>(QStringLiteral("name"));
        EXPECT_EQ(name->currentText(), QStringLiteral("Neuer Filter"));
        QLineEdit* value = sheet->findChild<QLineEdit*>(QStringLiteral("value"));
        QTest::keyClicks(value, QStringLiteral("Meier"));
        firstLine = sheet->findChild<QListWidget*>(QStringLiteral("conditions"))->item(0)->text();
        name->setEditText(QStringLiteral("neuer filter"));
        // The inner step has to be registered before the click on "newFilter": that click opens
        // the message box and returns only after the box is accepted.
        test::OnModal<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("newFilter")), Qt::LeftButton);
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    TExPropertySheet sheet(nullptr, "Filter", false);
    // The sheet takes over the page; the page edits the filter list of db directly, which is why
    // the condition survives Cancel.
    sheet.Rules().AddPage(std::make_unique<TFilterDialog>(*db));
    EXPECT_EQ(sheet.Execute(), PropertySheetRules::kResultCancel);
    EXPECT_EQ(message, QStringLiteral("Dieser Titel existiert bereits"));
    EXPECT_EQ(firstLine, QStringLiteral("  Kunde gleich Meier "));
    ASSERT_EQ(FilterListOf(*db).filters.size(), 1u) << "changes stay after Cancel";
    EXPECT_EQ(FilterListOf(*db).filters[0]->conditions[0].value, "Meier");
}

} // namespace
} // namespace korvax
