// The tree list on real engine tables: filling with the folders the view
// keeps open, renaming, drag and drop, deleting with the questions and the
// owner's consent, and opening everything below a folder.
#include "engine_tables.h"

#include "zelvaro/widgets/list_editors.h"
#include "zelvaro/widgets/tree_list.h"

#include <QApplication>
#include <QTest>

#include <functional>

using namespace zelvaro;
using zlv::MessageAnswer;

namespace zlvtest {
namespace {

class TreeListTest : public EngineTableTest {
protected:
    void SetUp() override
    {
        EngineTableTest::SetUp();
        db = MakeTable("konten.dbd", {{"NUMMER", KORVAX_FIELD_TEXT}, {"NAME", KORVAX_FIELD_TEXT}});
        a = theKorvaxApi.AddCategory(db, -2, "Aktiva");
        a1 = theKorvaxApi.AddCategory(db, a, "Anlagen");
        a1a = theKorvaxApi.AddCategory(db, a1, "Sachanlagen");
        b = theKorvaxApi.AddCategory(db, -2, "Passiva");
        kapital = theKorvaxApi.AddCategory(db, b, "Kapital");
        account = Record(db, a1, {{0, "0200"}, {1, "Grundst\xFC" "cke"}});
        Record(db, b, {{0, "0800"}, {1, "Gezeichnetes Kapital"}});
    }

    // The shown rows in order: names, indented by depth.
    std::vector<std::string> Rows(CTreeListCtrl& tree)
    {
        std::vector<std::string> rows;
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int r = 0; r < tree.model()->rowCount(parent); ++r) {
                const QModelIndex child = tree.model()->index(r, 0, parent);
                rows.push_back(std::string(static_cast<size_t>(depth), ' ') +
                               tree.model()->data(child).toString().toStdString());
                if (tree.isExpanded(child)) walk(child, depth + 1);
            }
        };
        walk({}, 0);
        return rows;
    }

    KORVAX_DB db = nullptr;
    int32_t a = -1, a1 = -1, a1a = -1, b = -1, kapital = -1, account = -1;
};

TEST_F(TreeListTest, FillShowsTheFoldersTheViewKeepsOpen)
{
    int32_t selected = -7;
    {
        CTreeListCtrl tree;
        tree.onSelectionChanged = [&](int32_t id, CTreeListCtrl*) { selected = id; };
        tree.Fill(db, "KontenView2", 1);
        // Every fill ends with the root selected.
        EXPECT_EQ(selected, kTreeRootId);
        EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Kategorien", " Aktiva", " Passiva"}));
        EXPECT_TRUE(tree.Expand(a));
        EXPECT_TRUE(tree.Expand(a1));
        tree.clearSelection();
        EXPECT_EQ(selected, -1);
    }
    // A new control on the same view shows them open again; folders only.
    CTreeListCtrl again;
    again.Fill(db, "KontenView2", 1);
    EXPECT_EQ(Rows(again),
              (std::vector<std::string>{"Kategorien", " Aktiva", "  Anlagen", "   Sachanlagen", " Passiva"}));
    // Closing keeps the sub-folder's flag in the engine.
    EXPECT_TRUE(again.Collapse(a));
    EXPECT_FALSE(again.IsCollapsed(a1));
    // Another view of the same table has its own open folders and entries.
    CTreeListCtrl both;
    both.m_bShowDataField = true;
    both.m_nDataField = 1;
    both.Fill(db, "", 3);
    EXPECT_TRUE(both.Expand(a));
    EXPECT_TRUE(both.Expand(a1));
    EXPECT_EQ(Rows(both), (std::vector<std::string>{"Kategorien", " Aktiva", "  Anlagen", "   Sachanlagen",
                                                    "   Grundst\xC3\xBC" "cke", " Passiva"}));
}

TEST_F(TreeListTest, FolderMarkedOpenWithoutChildrenIsClosedInTheEngine)
{
    CTreeListCtrl tree;
    tree.Fill(db, "V", 1);
    tree.Expand(b);
    const int32_t empty = tree.AddCategory(b, "Leer");
    ASSERT_GE(empty, 0);
    const int32_t open = 1;
    theKorvaxApi.SetCategoryInfo(db, empty, nullptr, &open, nullptr, nullptr, 0, nullptr, 0, tree.ViewIndex());
    EXPECT_FALSE(tree.IsCollapsed(empty));
    tree.Refill();
    EXPECT_TRUE(tree.IsCollapsed(empty));
}

TEST_F(TreeListTest, RenamingRefusesBuiltInFoldersAndEscapeKeepsTheName)
{
    CTreeListCtrl tree;
    tree.Fill(db, "", 3);
    tree.show();
    for (const char* name : {"kAPITAL", "Kapital"}) {
        ASSERT_EQ(theKorvaxApi.SetCategoryInfo(db, kapital, name, nullptr, nullptr, nullptr, 0, nullptr, 0, 0), 1);
        tree.EnsureRecordVisible(kapital);
        EXPECT_EQ(tree.EditSelectedLabel(), nullptr) << name;
    }
    tree.EnsureRecordVisible(a1);
    CListEditCtrl* edit = tree.EditSelectedLabel();
    ASSERT_NE(edit, nullptr);
    edit->setText("Umbenannt");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(Name(db, a1), "Anlagen");
    edit = tree.EditSelectedLabel();
    ASSERT_NE(edit, nullptr);
    edit->setText("Anlageverm\xC3\xB6gen neu");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Name(db, a1), "Anlageverm\xF6gen neu");
    tree.m_bReadOnly = true;
    EXPECT_EQ(tree.EditSelectedLabel(), nullptr);
}

TEST_F(TreeListTest, DropPlacesIntoAFolderOrBesideAnEntryAndRefusesTheOwnSubtree)
{
    CTreeListCtrl tree;
    tree.Fill(db, "", 3);
    // Into a folder.
    EXPECT_TRUE(tree.DropEntry(a1, b, false));
    EXPECT_EQ(Parent(db, a1), b);
    // Onto an entry: beside it, under the entry's folder.
    EXPECT_TRUE(tree.DropEntry(kapital, account, false));
    EXPECT_EQ(Parent(db, kapital), a1);
    // Control on a folder: beside the folder.
    EXPECT_TRUE(tree.DropEntry(a1a, b, true));
    EXPECT_EQ(Parent(db, a1a), -1);
    // Into its own subtree, onto itself, onto its parent, the root: nothing.
    EXPECT_FALSE(tree.DropEntry(b, a1, false));
    EXPECT_FALSE(tree.DropEntry(b, kapital, false));
    EXPECT_FALSE(tree.DropEntry(b, b, false));
    EXPECT_FALSE(tree.DropEntry(kapital, a1, false));
    EXPECT_FALSE(tree.DropEntry(kTreeRootId, a, false));
    EXPECT_EQ(Parent(db, b), -1);
    EXPECT_EQ(Parent(db, a1), b);
    // A read-only tree moves nothing.
    tree.m_bReadOnly = true;
    EXPECT_FALSE(tree.DropEntry(a, b, false));
    EXPECT_EQ(Parent(db, a), -1);
}

TEST_F(TreeListTest, DeleteAsksAndNeedsTheOwnersConsent)
{
    theKorvaxApi.AddCategory(db, a1, "Zweite");
    theKorvaxApi.AddCategory(db, a1, "Dritte");
    CTreeListCtrl tree;
    tree.Fill(db, "", 3);
    int requests = 0, requestedFlags = 0;
    int answer = 1;
    tree.onDeleteRequest = [&](int flags, int32_t) {
        ++requests;
        requestedFlags = flags;
        return answer;
    };

    // Three sub-folders: the plural question with the number; Cancel keeps all.
    ui.answers = {MessageAnswer::Yes, MessageAnswer::Cancel};
    EXPECT_FALSE(tree.DeleteRecord(a1));
    ASSERT_EQ(ui.texts.size(), 2u);
    EXPECT_EQ(ui.texts[0], "Wollen Sie den aktuellen Ordner 'Anlagen'  wirklich l\xF6schen?");
    EXPECT_EQ(ui.texts[1], "Sollen die 3 Unterordner des ausgew\xE4hlten Ordners ebenfalls entfernt werden?");
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(Name(db, a1), "Anlagen");

    // One sub-folder and one entry below: the singular questions.
    ui.texts.clear();
    ui.answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes};
    answer = 0;   // the owner vetoes
    EXPECT_FALSE(tree.DeleteRecord(b));
    ASSERT_EQ(ui.texts.size(), 3u);
    EXPECT_EQ(ui.texts[1], "Soll der Unterordner des ausgew\xE4hlten Ordners ebenfalls entfernt werden?");
    EXPECT_EQ(ui.texts[2], "Soll der Eintrag des ausgew\xE4hlten Ordners ebenfalls entfernt werden?");
    EXPECT_EQ(requestedFlags, 1 | 2 | 4);
    EXPECT_EQ(Name(db, b), "Passiva");

    // No owner answer: nothing is deleted.
    tree.onDeleteRequest = nullptr;
    ui.answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes};
    EXPECT_FALSE(tree.DeleteRecord(b));
    EXPECT_EQ(Name(db, b), "Passiva");

    // With consent the folder goes with everything below and its row goes.
    tree.onDeleteRequest = [](int, int32_t) { return 1; };
    tree.Expand(kTreeRootId);
    ui.answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes};
    EXPECT_TRUE(tree.DeleteRecord(b));
    EXPECT_EQ(theKorvaxApi.HasMember(db, b), 0);
    EXPECT_EQ(Rows(tree).size(), 3u);   // the root, Aktiva and its open Anlagen
    EXPECT_EQ(Rows(tree)[1], " Aktiva");

    // The root and a read-only tree delete nothing and ask nothing.
    ui.texts.clear();
    EXPECT_FALSE(tree.DeleteRecord(kTreeRootId));
    tree.m_bReadOnly = true;
    EXPECT_FALSE(tree.DeleteRecord(a));
    EXPECT_TRUE(ui.texts.empty());
}

TEST_F(TreeListTest, NumericPadStarOpensEverythingBelowOnce)
{
    CTreeListCtrl tree;
    tree.m_bShowDataField = true;
    tree.m_nDataField = 1;
    tree.Fill(db, "", 3);
    tree.show();
    tree.EnsureRecordVisible(a);
    QTest::keyClick(&tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    const std::vector<std::string> expected{"Kategorien",    " Aktiva",   "  Anlagen", "   Sachanlagen",
                                            "   Grundst\xC3\xBC" "cke", " Passiva"};
    EXPECT_EQ(Rows(tree), expected);
    // Again: still every row once.
    QTest::keyClick(&tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(Rows(tree), expected);
    EXPECT_FALSE(tree.IsCollapsed(a1));
}

} // namespace
} // namespace zlvtest
