// KORVAX_ConfigDataFields as a host calls it, with the user acting on the
// offscreen sheet.

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/ui/parent_window.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/qt_ui_services.h"
#include "widget_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace korvax {
namespace {

using test::OnModal;

// Each test starts with an unsaved in-memory setup of three text fields, "Betrag", "Konto" and
// "Datum" at indexes 0 to 2. A test registers its OnModal handler first and calls
// KORVAX_ConfigDataFields afterwards, because that call returns only once the handler has closed
// the sheet with "ok" or "cancel".
class DataFieldDialog : public test::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        InstallQtUiServices();
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        // The handle is the address of the manager itself, so tests can look behind the exported
        // functions at fields and flags.
        db = reinterpret_cast<TDBManager*>(handle);
        for (const char* name : {"Betrag", "Konto", "Datum"}) {
            FieldDesc desc{};
            desc.maxLength = -1;
            desc.decimals = 2;
            desc.allowEmpty = desc.allowDuplicates = 1;
            desc.name = name;
            desc.caption = name;
            KORVAX_AddField(handle, &desc, -1, 1);
        }
        // Clearing the flag after the fields are added means that a later IsModified() can only
        // come from the dialog.
        db->ClearModified();
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        WidgetTest::TearDown();
    }

    // A wrong object name is reported together with that name. The check is an EXPECT because the
    // fatal ASSERT macros only work in functions returning void.
    template <class W>
    static W* Find(QWidget* sheet, const char* name)
    {
        W* widget = sheet->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(QWidget* sheet, const char* name) { QTest::mouseClick(Find<QPushButton>(sheet, name), Qt::LeftButton); }
    // Selecting everything first makes the typed keys replace the shown text; otherwise
    // "Gegenkonto" would be inserted into "Konto".
    static void Type(QWidget* sheet, const char* name, const QString& text)
    {
        QLineEdit* edit = Find<QLineEdit>(sheet, name);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
};

TEST_F(DataFieldDialog, RefusesABadHandleOrFieldIndexBeforeShowingAnything)
{
    // One element past the manager is an address that was never handed out as a handle, which
    // gives error 1; a bad index gives error 2.
    EXPECT_EQ(KORVAX_ConfigDataFields(reinterpret_cast<KORVAX_DB>(db + 1), nullptr, "Felder", -1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The nearest values outside the range at both ends: the fields are 0 to 2, and -1 is accepted
    // by other tests as "no particular field".
    for (int32_t index : {-2, 3}) {
        EXPECT_EQ(KORVAX_ConfigDataFields(handle, nullptr, "Felder", index), 0);
        EXPECT_EQ(KORVAX_GetLastError(), 2);
    }
}

TEST_F(DataFieldDialog, RenameTypeChangeAndNewFieldApplyOnOk)
{
    QString title;
    QStringList types;
    bool startEnabled = true;
    OnModal<QDialog>([&](QDialog* sheet) {
        title = sheet->windowTitle();
        QComboBox* field = Find<QComboBox>(sheet, "field");
        EXPECT_EQ(field->currentText(), QStringLiteral("Konto"));
        Type(sheet, "name", QStringLiteral("Gegenkonto"));
        QComboBox* type = Find<QComboBox>(sheet, "type");
        for (int i = 0; i < type->count(); ++i) types << type->itemText(i);
        type->setCurrentIndex(1);   // "Zahl"
        startEnabled = Find<QLineEdit>(sheet, "counterStart")->isEnabled();
        // The type has to be switched to a number before this, since the decimals box is disabled
        // for text fields, as the check after "new" shows.
        Type(sheet, "decimals", QStringLiteral("0"));
        Click(sheet, "new");
        EXPECT_EQ(field->currentText(), QStringLiteral("Neues Datenfeld"));
        EXPECT_FALSE(Find<QLineEdit>(sheet, "decimals")->isEnabled());
        // The new field was appended at index 3; one step up puts it at 2, in front of "Datum".
        Click(sheet, "up");
        Click(sheet, "ok");
    });
    EXPECT_EQ(KORVAX_ConfigDataFields(handle, nullptr, "Datenfelder bearbeiten", 1), 1);
    EXPECT_EQ(title, QStringLiteral("Datenfelder bearbeiten"));
    EXPECT_EQ(types, (QStringList{"Text", "Zahl", "Ja/Nein", "Datum und Zeit", "Datum", "Zeit",
                                  "Link zu einer Datenbank"}));
    EXPECT_TRUE(startEnabled);
    ASSERT_EQ(KORVAX_GetFieldSize(handle), 4);
    EXPECT_STREQ(KORVAX_GetFieldName(handle, 1), "Gegenkonto");
    EXPECT_STREQ(KORVAX_GetFieldName(handle, 2), "Neues Datenfeld");
    EXPECT_EQ(db->Field(1)->Type(), kTypeNumber);
    EXPECT_EQ(db->Field(1)->typeInfo.decimals, 0);
    // The caption was not typed: it equalled the old name and so followed the rename.
    EXPECT_EQ(db->Field(1)->caption, "Gegenkonto");
    EXPECT_TRUE(db->IsModified());
}

TEST_F(DataFieldDialog, CancelKeepsTheFieldsButMarksTheDatabaseModified)
{
    OnModal<QDialog>([&](QDialog* sheet) {
        Type(sheet, "name", QStringLiteral("Summe"));
        Click(sheet, "new");
        Click(sheet, "cancel");
    });
    EXPECT_EQ(KORVAX_ConfigDataFields(handle, nullptr, "Felder", -1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 8);
    // The flag is set although neither the rename nor the new field arrived, so it cannot be read
    // as proof that a field changed.
    EXPECT_TRUE(db->IsModified());
    EXPECT_EQ(KORVAX_GetFieldSize(handle), 3);
    EXPECT_STREQ(KORVAX_GetFieldName(handle, 0), "Betrag");
}

TEST_F(DataFieldDialog, ADuplicateNameIsRefusedWithAMessageOverTheSheet)
{
    QString message;
    QWidget* messageOwner = nullptr;
    QDialog* sheetShown = nullptr;
    OnModal<QDialog>([&](QDialog* sheet) {
        sheetShown = sheet;
        // Differs from the existing "Konto" only in case, which still counts as a duplicate.
        Type(sheet, "name", QStringLiteral("KONTO"));
        // Has to be registered before the selection changes: the box opens inside setCurrentIndex,
        // which returns only when the box is closed.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            messageOwner = box->parentWidget();
            box->accept();
        });
        // Leaving the field is what stores the typed name and so brings the message.
        Find<QComboBox>(sheet, "field")->setCurrentIndex(2);
        EXPECT_EQ(Find<QComboBox>(sheet, "field")->itemText(0), QStringLiteral("Betrag"));
        Click(sheet, "ok");
    });
    QWidget host;
    host.show();
    // The refused name was dropped, so OK still succeeds and returns 1.
    EXPECT_EQ(KORVAX_ConfigDataFields(handle, &host, "Felder", -1), 1);
    EXPECT_EQ(message, QStringLiteral("Der Feldname existiert bereits!"));
    // The box belongs to the window passed by the host, not to the sheet.
    EXPECT_EQ(messageOwner, &host);
    EXPECT_NE(sheetShown, nullptr);
    EXPECT_STREQ(KORVAX_GetFieldName(handle, 0), "Betrag");
    EXPECT_EQ(CurrentParentWindow(), nullptr) << "the owner is given back";
}

TEST_F(DataFieldDialog, DeletingAFieldAsksFirst)
{
    OnModal<QDialog>([&](QDialog* sheet) {
        OnModal<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text(), QString::fromUtf8("Soll das Datenfeld wirklich gelöscht werden?"));
            // The button is found by its German label, so changing that label breaks this test.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Ja")) button->click();
        });
        Click(sheet, "delete");
        EXPECT_EQ(Find<QComboBox>(sheet, "field")->count(), 2);
        Click(sheet, "ok");
    });
    // Opens on index 2, "Datum", which is therefore the field that "delete" removes.
    EXPECT_EQ(KORVAX_ConfigDataFields(handle, nullptr, "Felder", 2), 1);
    EXPECT_EQ(KORVAX_GetFieldSize(handle), 2);
    EXPECT_EQ(KORVAX_GetFieldIndex(handle, "Datum"), -1);
}

} // namespace
} // namespace korvax
