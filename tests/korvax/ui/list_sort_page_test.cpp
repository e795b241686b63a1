// The list view and sort page: its rules headless, and KORVAX_ConfigView as
// a host calls it with the user acting on the offscreen sheet.

#include "korvax/ui/list_sort_page.h"

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/ui/qt_ui_services.h"
#include "platform/regional.h"
#include "widget_test.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korvax {
namespace {

using Page = TListSortAndDisplayDialog;
using test::OnModal;

// Fields: Datum, Betrag (caption "Betrag (EUR)"), Geheim (hidden), Nr
// (running number), Summe (running total), Text (no caption).
class ListSortPage : public testing::Test {
protected:
    // Same scheme as for the filter page: a pointer to german_ is installed for the test's
    // duration, and a new database is opened after closing the others. The German settings matter
    // for widths typed with a decimal comma.
    void SetUp() override
    {
        zlv::setRegionalSettings(&german_);
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        db = reinterpret_cast<TDBManager*>(handle);
        // The order gives the field numbers 0 to 5 used below. "Text" has an empty caption so that
        // tests can see its name used instead.
        const struct {
            const char* name;
            const char* caption;
        } fields[] = {{"Datum", "Datum"}, {"Betrag", "Betrag (EUR)"}, {"Geheim", "Geheim"},
                      {"Nr", "Nr"},       {"Summe", "Summe"},          {"Text", ""}};
        for (const auto& f : fields) {
            FieldDesc desc{};
            desc.maxLength = -1;
            desc.allowEmpty = desc.allowDuplicates = 1;
            desc.name = f.name;
            desc.caption = f.caption;
            KORVAX_AddField(handle, &desc, -1, 1);
        }
        // These marks decide what a page offers. The view leaves out Geheim and Summe, giving four
        // fields; the sort page leaves out Nr as well, giving three.
        db->Field(2)->typeInfo.hidden = true;
        db->Field(3)->typeInfo.runningNumber = true;
        db->Field(4)->typeInfo.runningTotal = true;
    }
    // Removes the pointer to german_ before the fixture and its member are destroyed.
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        zlv::setRegionalSettings(nullptr);
    }

    // The flag chooses the view page or the sort page. Opening is not without effect: if no
    // setting of that name and kind exists, one is created in the database.
    std::unique_ptr<Page> Open(const std::string& name, bool view)
    {
        auto page = std::make_unique<Page>(*db, name, view);
        page->SetupWindow();
        page->SetActive();
        return page;
    }
    // Gives null when there is no setting of that name and kind. Tests use it to see what is
    // really stored, as opposed to the page's working copies.
    TListAndSortDisplayFieldInfoData* Setting(const char* name, uint8_t kind)
    {
        return ListAndSortSettingsOf(*db).Setting(name, kind);
    }
    // Takes the texts of the page's active list, which may differ from the stored setting until
    // KillActive writes it back.
    static std::vector<std::string> Active(const Page& page)
    {
        std::vector<std::string> texts;
        for (const auto& item : page.State().active) texts.push_back(item.text);
        return texts;
    }

    zlv::RegionalSettings german_;
    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
};

TEST_F(ListSortPage, ANewNameGetsASettingWithEveryOfferedField)
{
    auto view = Open("Standard", true);
    // Found in lower case although created as "Standard": names are compared without case.
    const TListAndSortDisplayFieldInfoData* setting = Setting("standard", kSettingKindView);
    ASSERT_NE(setting, nullptr);
    ASSERT_EQ(setting->columns.size(), 4u);
    const char* names[] = {"Datum", "Betrag", "Nr", "Text"};
    const char* captions[] = {"Datum", "Betrag (EUR)", "Nr", "Text"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(setting->columns[i].fieldName, names[i]);
        EXPECT_EQ(setting->columns[i].caption, captions[i]);
        // Each new column starts with the alignment by type, which is item 0 of the alignment box,
        // and a width of 100.
        EXPECT_EQ(setting->columns[i].alignment, kAlignmentByType);
        EXPECT_EQ(setting->columns[i].width, 100);
    }
    EXPECT_EQ(Active(*view), (std::vector<std::string>{"Datum", "Betrag", "Nr", "Text"}));
    EXPECT_TRUE(view->State().available.empty());
    EXPECT_EQ(view->State().activeSelection, 0);
    EXPECT_EQ(view->State().alignmentItem, 0);
    EXPECT_EQ(view->State().width, "100");

    // The name is the same, but the kind differs, so the sort page creates its own setting next to
    // the view's, two in all. The stored name has lost its blank.
    auto sort = Open("Standard ", false);   // trailing blanks do not count
    const TListAndSortDisplayFieldInfoData* keys = Setting("Standard", kSettingKindSort);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->name, "Standard");
    ASSERT_EQ(keys->columns.size(), 3u);
    EXPECT_EQ(keys->columns[2].fieldName, "Text");
    for (const auto& key : keys->columns) EXPECT_EQ(key.ascending, 1);
    EXPECT_EQ(Active(*sort), (std::vector<std::string>{"Datum", "Betrag", "Text"}));
    EXPECT_EQ(ListAndSortSettingsOf(*db).settings.size(), 2u);
}

TEST_F(ListSortPage, AnExistingSettingShowsItsColumnsAndTheRestAsAvailable)
{
    TListAndSortDisplayFieldInfoData setting;
    setting.name = "Kurz";
    setting.kind = kSettingKindSort;
    setting.notifyAfterSortFlag = 1;
    // "betrag" matches the field Betrag despite its case, so Betrag is not offered again on the
    // left. "Entfernt" matches no field but stays in the active list.
    for (const char* name : {"betrag", "Entfernt"}) {
        TListSortAndDisplayFieldInfo key;
        key.fieldName = name;
        key.ascending = 0;
        setting.columns.push_back(key);
    }
    ListAndSortSettingsOf(*db).settings.push_back(setting);
    auto page = Open("kurz", false);
    EXPECT_EQ(Active(*page), (std::vector<std::string>{"betrag", "Entfernt"}));
    // What remains of the six fields: Betrag is in use, and Geheim, Nr and Summe are not offered
    // for sorting.
    EXPECT_EQ(page->State().available, (std::vector<std::string>{"Datum", "Text"}));
    EXPECT_TRUE(page->State().notify);
    EXPECT_FALSE(page->State().ascending) << "the selected key's direction shows";
    // KillActive is the step that writes the active list and the notify box back to the setting.
    EXPECT_TRUE(page->KillActive());
    const auto* kept = Setting("Kurz", kSettingKindSort);
    ASSERT_EQ(kept->columns.size(), 2u);
    EXPECT_EQ(kept->columns[1].fieldName, "Entfernt") << "a key of a missing field is written back unchanged";
    EXPECT_EQ(kept->notifyAfterSortFlag, 1);
}

TEST_F(ListSortPage, ButtonsFollowTheSelectionsNotTheListSizes)
{
    auto page = Open("Neu", false);
    // All three keys go back to the left in the order of the fields. With no active key left, the
    // buttons and options that act on one are disabled.
    page->CmRemoveAll();
    const Page::Controls& c = page->State();
    EXPECT_EQ(c.available, (std::vector<std::string>{"Datum", "Betrag", "Text"}));
    EXPECT_TRUE(c.active.empty());
    EXPECT_FALSE(c.clearEnabled || c.removeEnabled || c.upEnabled || c.downEnabled || c.optionsEnabled);
    // Nothing chosen on the left: "Alle" and "-->" stay disabled.
    page->State().availableSelection = -1;
    page->EvListSelChange();
    EXPECT_FALSE(c.allEnabled);
    EXPECT_FALSE(c.addEnabled);
    page->State().availableSelection = 0;
    page->EvListSelChange();
    EXPECT_TRUE(c.allEnabled && c.addEnabled);
}

TEST_F(ListSortPage, AddingTakesTheBoxesOnlyForASingleKey)
{
    auto page = Open("Neu", false);
    page->CmRemoveAll();
    Page::Controls& c = page->State();
    // Item 1 of Datum, Betrag, Text. CmAddField copies the two boxes into the new key: ascending
    // 0, and the punctuation box as stringSort 1.
    c.availableSelection = 1;   // Betrag
    c.ascending = false;
    c.punctuation = true;
    page->CmAddField();
    ASSERT_EQ(Active(*page), std::vector<std::string>{"Betrag"});
    EXPECT_EQ(c.active[0].copy.ascending, 0);
    EXPECT_EQ(c.active[0].copy.stringSort, 1);
    EXPECT_EQ(c.active[0].copy.caption, "Betrag (EUR)");
    EXPECT_EQ(c.availableSelection, 1) << "the item that took its place";
    // The boxes still say descending with punctuation, but adding all ignores them: both new keys
    // get ascending 1 and stringSort 0. The last key added is selected.
    page->CmAddAll();
    EXPECT_EQ(Active(*page), (std::vector<std::string>{"Betrag", "Datum", "Text"}));
    EXPECT_EQ(c.active[1].copy.ascending, 1);
    EXPECT_EQ(c.active[2].copy.stringSort, 0);
    EXPECT_EQ(c.activeSelection, 2);

    // Given back, a field lands after the field chosen on the left (at the
    // end when none is chosen).
    c.activeSelection = 1;
    page->CmRemoveField();   // Datum
    EXPECT_EQ(c.activeSelection, 1);
    c.activeSelection = 0;
    // Without a choice on the left, Betrag goes to the end, giving Datum, Betrag. With Datum
    // chosen, Text is then placed after it, giving Datum, Text, Betrag with Text selected at 1.
    c.availableSelection = -1;
    page->CmRemoveField();   // Betrag
    c.availableSelection = 0;
    page->CmRemoveField();   // Text
    EXPECT_EQ(c.available, (std::vector<std::string>{"Datum", "Text", "Betrag"}));
    EXPECT_EQ(c.availableSelection, 1);
    EXPECT_TRUE(c.active.empty());
    // An empty active list may be written back: the setting stays and merely has no columns.
    EXPECT_TRUE(page->KillActive());
    EXPECT_TRUE(Setting("Neu", kSettingKindSort)->columns.empty());
}

TEST_F(ListSortPage, ColumnOptionsEditTheSelectedWorkingCopy)
{
    auto page = Open("Liste", true);
    Page::Controls& c = page->State();
    c.activeSelection = 1;
    // Loads the options of row 1 into the boxes. The handlers below write to the selected row, so
    // the selection has to be made known first.
    page->EvListSelChange();
    EXPECT_EQ(c.caption, "Betrag (EUR)");
    // Read with a decimal comma and rounded, so 12.6 is kept as 13. The box shows "13" once the
    // options have been loaded again after the move.
    c.width = "12,6";
    page->EvWidthChange();
    c.caption = "Betrag";
    page->EvCaptionChange();
    // The position in the box is not the stored value: item 3 is stored as 1.
    c.alignmentItem = 3;   // "Rechts"
    page->EvAlignmentChange();
    c.readOnly = true;
    page->CmReadOnly();
    // The edited working copy moves as a whole from 1 to 0, so its changes are found in column 0
    // after KillActive. The up button is disabled because row 0 can't go higher.
    page->CmMoveUp();
    EXPECT_EQ(c.activeSelection, 0);
    EXPECT_EQ(c.width, "13");
    EXPECT_FALSE(c.upEnabled);
    EXPECT_TRUE(page->KillActive());
    const auto& column = Setting("Liste", kSettingKindView)->columns[0];
    EXPECT_EQ(column.fieldName, "Betrag");
    EXPECT_EQ(column.width, 13);
    EXPECT_EQ(column.caption, "Betrag");
    EXPECT_EQ(column.alignment, 1);
    EXPECT_EQ(column.readOnly, 1);
}

TEST_F(ListSortPage, ASettingGoneMeanwhileGetsNothing)
{
    auto page = Open("Weg", true);
    // Removes the setting behind the open page's back. The page goes on working with its copies,
    // and KillActive succeeds without creating the setting anew.
    ListAndSortSettingsOf(*db).settings.clear();
    page->CmRemoveAll();
    EXPECT_TRUE(page->KillActive());
    EXPECT_EQ(Setting("Weg", kSettingKindView), nullptr);
}

TEST_F(ListSortPage, TheSettingsListMakesThePageForItsSelectedKind)
{
    auto made = Open("Nach Betrag", false);
    TListAndSortDisplayFieldInfoMananger& settings = ListAndSortSettingsOf(*db);
    // OwnerFilter chooses the kind: 1 yields the sort page, 0 looks for a view. Only a sort
    // setting named "Nach Betrag" exists, so the same name gives null under 0.
    settings.OwnerFilter = 1;
    // CreatePage returns a raw pointer that the caller owns, hence the unique_ptr. Page number 0
    // is the only one accepted here; 1 gives null.
    std::unique_ptr<TPropertyPage> page(settings.CreatePage(0, nullptr, db, "nach betrag"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), "Sortierung");
    EXPECT_EQ(settings.CreatePage(1, nullptr, db, "Nach Betrag"), nullptr);
    settings.OwnerFilter = 0;
    EXPECT_EQ(settings.CreatePage(0, nullptr, db, "Nach Betrag"), nullptr) << "no view of that name";
}

class ConfigView : public test::WidgetTest {
protected:
    // The base fixture comes first, then the Qt services, so that KORVAX_ConfigView can open a
    // real sheet.
    void SetUp() override
    {
        WidgetTest::SetUp();
        InstallQtUiServices();
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        db = reinterpret_cast<TDBManager*>(handle);
        for (const char* name : {"Datum", "Betrag", "Text"}) {
            FieldDesc desc{};
            desc.maxLength = -1;
            desc.allowEmpty = desc.allowDuplicates = 1;
            desc.name = name;
            desc.caption = name;
            KORVAX_AddField(handle, &desc, -1, 1);
        }
        // Resets the mark after the fields are added, so that a later IsModified shows the effect
        // of KORVAX_ConfigView alone.
        db->ClearModified();
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        WidgetTest::TearDown();
    }
    // Finds a widget by its Qt object name and names it in the failure when it is absent. EXPECT
    // is used because ASSERT can't stand in a function that returns a value.
    template <class W>
    static W* Find(QWidget* sheet, const char* name)
    {
        W* widget = sheet->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(QWidget* sheet, const char* name)
    {
        QTest::mouseClick(Find<QPushButton>(sheet, name), Qt::LeftButton);
    }

    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
};

TEST_F(ConfigView, CancelGivesError8ButKeepsTheNewSettingAndMarksModified)
{
    QString title;
    // Registered before KORVAX_ConfigView, which blocks until the sheet closes; the steps then run
    // inside that call.
    OnModal<QDialog>([&](QDialog* sheet) {
        title = sheet->windowTitle();
        Click(sheet, "clear");
        Click(sheet, "cancel");
    });
    // The last argument is the kind: 1 opens the sort page, 0 the view. Cancel is reported as 0
    // with error 8.
    EXPECT_EQ(KORVAX_ConfigView(handle, nullptr, "Sortierung bearbeiten", "Nach Datum", 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 8);
    EXPECT_EQ(title, QStringLiteral("Sortierung bearbeiten"));
    EXPECT_TRUE(db->IsModified());
    const auto* setting = ListAndSortSettingsOf(*db).Setting("Nach Datum", kSettingKindSort);
    ASSERT_NE(setting, nullptr);
    // The setting is created with its three default keys when the page opens. "clear" emptied only
    // the working copy, and Cancel drops that copy, so all three keys are still there.
    EXPECT_EQ(setting->columns.size(), 3u) << "Cancel writes none of the page's edits";
    // An address that is no open database is refused with error 1. No modal step is registered,
    // since no sheet is to open.
    EXPECT_EQ(KORVAX_ConfigView(reinterpret_cast<KORVAX_DB>(db + 1), nullptr, "x", "y", 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

TEST_F(ConfigView, ADescendingKeyChosenOnTheSortPageReachesTheSettingOnOk)
{
    // Starts as true so that the check below also fails if the steps on the sheet never run.
    bool allEnabledWithoutChoice = true;
    OnModal<QDialog>([&](QDialog* sheet) {
        Click(sheet, "clear");
        QListWidget* available = Find<QListWidget>(sheet, "available");
        // Clearing the list may leave a field chosen on the left; -1 removes that choice, and
        // "all" has to be disabled although three fields are available.
        available->setCurrentRow(-1);
        allEnabledWithoutChoice = Find<QPushButton>(sheet, "all")->isEnabled();
        // Set before "add", because a key takes its direction from the box at the moment it is
        // added. Row 1 is Betrag.
        Find<QCheckBox>(sheet, "ascending")->setChecked(false);
        available->setCurrentRow(1);
        Click(sheet, "add");
        Click(sheet, "ok");
    });
    EXPECT_EQ(KORVAX_ConfigView(handle, nullptr, "Sortierung", "Betrag abw.", 1), 1);
    EXPECT_FALSE(allEnabledWithoutChoice);
    const auto* setting = ListAndSortSettingsOf(*db).Setting("Betrag abw.", kSettingKindSort);
    ASSERT_NE(setting, nullptr);
    ASSERT_EQ(setting->columns.size(), 1u);
    EXPECT_EQ(setting->columns[0].fieldName, "Betrag");
    EXPECT_EQ(setting->columns[0].ascending, 0);
}

TEST_F(ConfigView, AWidthTypedWithADecimalCommaIsRounded)
{
    OnModal<QDialog>([&](QDialog* sheet) {
        // Row 2 is "Text"; selecting it loads its width of 100 into the box. The old number is
        // marked first so that the typed one replaces it.
        Find<QListWidget>(sheet, "active")->setCurrentRow(2);
        QLineEdit* width = Find<QLineEdit>(sheet, "width");
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("12,6"));
        Click(sheet, "ok");
    });
    EXPECT_EQ(KORVAX_ConfigView(handle, nullptr, "Ansicht", "Liste", 0), 1);
    const auto* setting = ListAndSortSettingsOf(*db).Setting("Liste", kSettingKindView);
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->columns[2].width, 13);
    // The neighbouring column keeps its 100: the typed width reached only the selected one.
    EXPECT_EQ(setting->columns[1].width, 100);
}

} // namespace
} // namespace korvax
