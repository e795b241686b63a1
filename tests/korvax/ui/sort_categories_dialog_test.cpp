// The category sort dialog: its rules headless and the dialog offscreen.

#include "korvax/ui/sort_categories_dialog.h"

#include "korvax/korvax.h"

#include "widget_test.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <vector>

namespace korvax {
namespace {

TEST(SortCategoriesRules, StartsWithAnAscendingSortOfTheWholeDatabase)
{
    // The dialog object loads its members from the record it is given, so a default record must
    // come out as the whole database, ascending, with both options off.
    SortDialogState state;
    TDbSortDlg dialog(state);
    EXPECT_EQ(dialog.scope, TDbSortDlg::kWholeDatabase);
    EXPECT_FALSE(dialog.numbers || dialog.punctuation || dialog.descending);
}

TEST(SortCategoriesRules, TheScopeDecidesStartAndRecursion)
{
    // Request is given 17 as the selected category in each row. The whole database ignores it and
    // starts at -2, while the other two scopes start at 17 and differ only in recursion.
    struct Case {
        TDbSortDlg::Scope scope;
        int32_t start;
        bool recursive;
    } cases[] = {{TDbSortDlg::kWholeDatabase, -2, true},
                 {TDbSortDlg::kChildren, 17, false},
                 {TDbSortDlg::kChildrenAndSubgroups, 17, true}};
    for (const Case& c : cases) {
        SortDialogState state;
        TDbSortDlg dialog(state);
        dialog.scope = c.scope;
        dialog.descending = true;
        dialog.punctuation = true;
        dialog.numbers = true;
        // CmOk copies the members into state. Request reads nothing but state, so without this
        // call it would describe the default choices.
        dialog.CmOk();
        const SortCategoriesRequest request = TDbSortDlg::Request(state, 17);
        EXPECT_EQ(request.startId, c.start);
        EXPECT_EQ(request.recursive, c.recursive);
        EXPECT_FALSE(request.ascending);
        // The two options map in opposite senses: punctuation switches stringSort on, numbers
        // switches asStrings off.
        EXPECT_TRUE(request.stringSort);
        EXPECT_FALSE(state.asStrings);
        EXPECT_EQ(TDbSortDlg(state).scope, c.scope) << "remembered for the next showing";
    }
}

using SortCategoriesDialog = test::WidgetTest;

TEST_F(SortCategoriesDialog, KeepsTheChoicesOfOkOnly)
{
    SortDialogState state;
    QString title;
    // The handler has to be queued before RunSortCategoriesDialog, because that call blocks in the
    // dialog's own event loop and the timer of OnModal fires inside it. The title is copied out
    // since the dialog is only looked at while it runs.
    test::OnModal<QDialog>([&](QDialog* dialog) {
        title = dialog->windowTitle();
        EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("wholeDatabase"))->isChecked());
        dialog->findChild<QRadioButton*>(QStringLiteral("childrenAndSubgroups"))->click();
        dialog->findChild<QRadioButton*>(QStringLiteral("descending"))->click();
        dialog->findChild<QCheckBox*>(QStringLiteral("punctuation"))->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    EXPECT_TRUE(RunSortCategoriesDialog(state));
    EXPECT_EQ(title, QString::fromUtf8("Datenbankeinträge sortieren"));
    EXPECT_TRUE(state.childrenAndSubgroups && !state.wholeDatabase && !state.ascending && state.punctuation);

    // The second showing starts from the state the first one stored, so childrenAndSubgroups is
    // already checked. The handler then picks the opposite order and cancels; had Cancel stored
    // it, ascending would turn true.
    test::OnModal<QDialog>([&](QDialog* dialog) {
        EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("childrenAndSubgroups"))->isChecked());
        dialog->findChild<QRadioButton*>(QStringLiteral("ascending"))->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    EXPECT_FALSE(RunSortCategoriesDialog(state));
    EXPECT_FALSE(state.ascending) << "Cancel keeps the record";
}

TEST_F(SortCategoriesDialog, ChoosesTheCategorySortOfTheExport)
{
    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    // Added as b, a, c so that the three outcomes differ: untouched is b a c, ascending a b c,
    // descending c b a.
    const int32_t b = KORVAX_AddCategory(db, -2, "b");
    const int32_t a = KORVAX_AddCategory(db, -2, "a");
    const int32_t c = KORVAX_AddCategory(db, -2, "c");
    const auto topLevel = [&] {
        int32_t count = 0;
        int32_t* ids = nullptr;
        EXPECT_EQ(KORVAX_GetCategoryChildList(db, -2, 0, 0, 0, 0, &count, &ids, 3, nullptr, 0), 1);
        // The ids are copied before the engine's list is released, so the returned vector stays
        // valid.
        std::vector<int32_t> list(ids, ids + count);
        KORVAX_GetCategoryDeleteChildList(ids);
        return list;
    };
    // The export starts from choices that outlive a single call. Resetting them here and at the
    // end keeps this test independent of others in the process, and others independent of its
    // descending choice.
    RememberedSortChoices() = SortDialogState{};

    test::OnModal<QDialog>([&](QDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    // The export runs the modal dialog itself and returns 0 when it is cancelled, 1 when it is
    // accepted.
    EXPECT_EQ(KORVAX_SortCategories(db, 1, 1, 1, -2, 1, 0), 0);
    EXPECT_EQ(topLevel(), (std::vector<int32_t>{b, a, c})) << "Cancel sorts nothing";

    test::OnModal<QDialog>([&](QDialog* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("descending"))->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    // The dialog's choices count, not the export's order argument.
    EXPECT_EQ(KORVAX_SortCategories(db, 1, 1, 1, -2, 1, 0), 1);
    EXPECT_EQ(topLevel(), (std::vector<int32_t>{c, b, a}));
    KORVAX_CloseDB(db);
    RememberedSortChoices() = SortDialogState{};
}

} // namespace
} // namespace korvax
