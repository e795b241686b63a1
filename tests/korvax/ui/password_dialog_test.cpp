// The password dialogs: their rules headless, the password-and-compression
// dialog through its export with the user acting on it offscreen.

#include "korvax/ui/password_dialog.h"

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/ui/qt_ui_services.h"
#include "scripted_ui.h"
#include "widget_test.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace korvax {
namespace {

using test::OnModal;

// The texts are Latin-1 bytes written as hex escapes. The literal is split before "berein" because
// a hex escape takes every hex digit that follows it, so "\xFCbe" would be read as one oversized
// character.
const char* const kMismatch = "Pa\xDFwort und Best\xE4tigungspa\xDFwort stimmen nicht \xFC" "berein!";
const char* const kTooShort = "Das Pa\xDFwort mu\xDF mindestens 5 Zeichen lang sein!";

// Sets the edits directly and calls CmOk for each row of the table. The order of the two checks
// shows in "abc" against "xyz": both entries are too short and they differ, and the message must
// be the mismatch. An empty pair passes both checks, which is how a password is taken away.
TEST(PasswordDialogRules, ChecksTheConfirmationFirstThenTheLength)
{
    // Exactly as long as the edits allow. The last case adds a 32nd character that differs between
    // the two entries; it still closes the dialog, because both are cut to 31 before they are
    // compared.
    const std::string longest(31, 'x');
    struct Case {
        std::string password, confirmation;
        const char* message;   // null: the dialog closes
        std::string taken;
    } cases[] = {
        {"abcd", "abcd", kTooShort, ""},
        {"abc", "xyz", kMismatch, ""},
        {"geheim1", "geheim2", kMismatch, ""},
        {"", "", nullptr, ""},
        {"  ab ", "  ab ", nullptr, "  ab "},   // untrimmed
        {"Geheim", "Geheim", nullptr, "Geheim"},
        {longest, longest, nullptr, longest},
        {longest + "y", longest + "z", nullptr, longest},   // the edits hold 31
    };
    // Each case gets its own ScriptedUi and dialog, so the message count starts at zero and the
    // values of one case cannot leak into the next.
    for (const Case& c : cases) {
        test::ScriptedUi ui;
        // The start values differ from everything in the table, and compression starts off.
        // Password() and Compressed() therefore tell whether CmOk took the entries or left the old
        // values.
        TPassWordDialog dialog("alt12", false);
        dialog.passwordEdit = c.password;
        dialog.confirmationEdit = c.confirmation;
        dialog.compressCheck = true;
        const bool closes = dialog.CmOk(nullptr);
        // The return value of CmOk says whether the dialog may close, so it must be true exactly
        // when no message is expected.
        EXPECT_EQ(closes, c.message == nullptr) << c.password;
        if (c.message) {
            // Has to stop the test on failure, since the next lines index the first message and
            // icon.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0], c.message);
            EXPECT_EQ(ui.icons[0], zlv::MessageIcon::Error);
            EXPECT_EQ(dialog.Password(), "alt12") << "a refused OK keeps the start values";
            EXPECT_FALSE(dialog.Compressed());
        } else {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(dialog.Password(), c.taken);
            EXPECT_TRUE(dialog.Compressed());
        }
    }
}

// Both edits are filled, not just the first. An OK without typing then passes the confirmation
// check and leaves the password as it was.
TEST(PasswordDialogRules, StartsWithTheDatabasesValuesInBothEdits)
{
    TPassWordDialog dialog("Geheim", true);
    EXPECT_EQ(dialog.passwordEdit, "Geheim");
    EXPECT_EQ(dialog.confirmationEdit, "Geheim");
    EXPECT_TRUE(dialog.compressCheck);
}

TEST(PasswordPromptRules, TakesAtMostTheBufferLessOne)
{
    // 32 is the size of the caller's buffer including the terminating null, which leaves 31
    // characters for the text.
    TInputDialogPWD prompt("Zelvaro", "Bitte geben Sie das Pa\xDFwort ein:", 32);
    EXPECT_EQ(prompt.MaxLength(), 31u);
    // Assigning the member goes round any limit on typing, so the cut from 40 to 31 characters
    // must come from CmOk itself.
    prompt.edit = std::string(40, 'k');
    prompt.CmOk();
    EXPECT_EQ(prompt.Text(), std::string(31, 'k'));
}

// Runs the exported function on a database opened without a file. The dialog blocks inside that
// call, so every test hands its user actions to OnModal first and makes the call afterwards.
class PasswordDialog : public test::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The tests expect real Qt message boxes that OnModal can find, so the Qt services are
        // installed before any dialog is shown.
        InstallQtUiServices();
        KORVAX_CloseAllDBs();
        handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        // The handle is the manager's address. The tests use it to read and set state directly,
        // without going through the exports under test.
        db = reinterpret_cast<TDBManager*>(handle);
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        WidgetTest::TearDown();
    }

    // The stored form the last load or save left, without marking a change.
    void SetStoredForm(bool encrypted, bool compressed)
    {
        // Reads the whole state, changes the two flags and writes it back, so the other fields
        // keep their values.
        TDBFileState state = db->FileState();
        state.encrypted = encrypted;
        state.compressed = compressed;
        db->SetFileState(state);
    }
    static QLineEdit* Edit(QDialog* dialog, const char* name)
    {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void Enter(QDialog* dialog, const QString& password, const QString& confirmation)
    {
        // Both edits start with the database's password. Without clearing, the typed keys would be
        // added to the old text.
        Edit(dialog, "password")->clear();
        Edit(dialog, "confirmation")->clear();
        // Sends key events instead of setting the text, so the input passes through the edit as it
        // would from a keyboard.
        QTest::keyClicks(Edit(dialog, "password"), password);
        QTest::keyClicks(Edit(dialog, "confirmation"), confirmation);
    }
    static void Press(QDialog* dialog, const char* button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Presses OK, expecting a message that keeps the dialog open; gives its text.
    static QString OkRefused(QDialog* dialog)
    {
        QString text;
        // Must be set up before OK is pressed: the click does not return until the message box has
        // been closed, and this handler is what closes it.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            box->accept();
        });
        Press(dialog, "ok");
        EXPECT_TRUE(dialog->isVisible());
        return text;
    }

    // Both members refer to the same object: the handle goes to the exports, the manager pointer
    // is for looking inside.
    KORVAX_DB handle = nullptr;
    TDBManager* db = nullptr;
};

// Follows one accepted entry all the way: typed in the dialog, stored in the manager and copied to
// the caller's two out arguments.
TEST_F(PasswordDialog, OkSetsPasswordCompressionAndTheOutArguments)
{
    QString caption;
    QString shown;
    OnModal<QDialog>([&](QDialog* dialog) {
        caption = dialog->windowTitle();
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->text(), QStringLiteral("Abbruch"));
        Enter(dialog, QStringLiteral("Geheim9"), QStringLiteral("Geheim9"));
        // displayText gives what the edit paints, not what it holds. The checks below want seven
        // characters, one for each of "Geheim9", and no readable part of the password.
        shown = Edit(dialog, "password")->displayText();
        dialog->findChild<QCheckBox*>(QStringLiteral("compress"))->setChecked(true);
        Press(dialog, "ok");
    });
    // The buffer and the -1 below start with values the call would not give back, so the final
    // checks can only pass if both were really written.
    char password[32] = "unchanged";
    int32_t compressed = -1;
    EXPECT_EQ(KORVAX_ConfigurePWDAndCompression(handle, nullptr, password, &compressed), 1);
    EXPECT_EQ(caption, QStringLiteral("Passwort und Kompression einstellen"));
    EXPECT_EQ(shown.size(), 7);
    EXPECT_FALSE(shown.contains(QStringLiteral("Geheim")));
    EXPECT_EQ(db->Password(), "Geheim9");
    // Nobody sets this flag in the dialog. It follows from the password no longer being empty.
    EXPECT_TRUE(db->FileState().encrypted);
    EXPECT_TRUE(db->FileState().compressed);
    EXPECT_TRUE(db->IsModified());
    EXPECT_STREQ(password, "Geheim9");
    EXPECT_EQ(compressed, 1);
}

// Three attempts in one run of the dialog: two are refused and leave it open for the next, the
// third is accepted. The export must return 1 with both out arguments null.
TEST_F(PasswordDialog, RefusedEntriesKeepTheDialogOpenAndAnEmptyOneClearsThePassword)
{
    db->SetPassword("Vorher1");
    SetStoredForm(/*encrypted=*/true, /*compressed=*/false);
    QString startText;
    QStringList messages;
    OnModal<QDialog>([&](QDialog* dialog) {
        startText = Edit(dialog, "confirmation")->text();
        Enter(dialog, QStringLiteral("abcd"), QStringLiteral("abcd"));
        messages << OkRefused(dialog);
        // Too short and mismatched at once. The second message must be the mismatch, as in the
        // headless table.
        Enter(dialog, QStringLiteral("ab"), QStringLiteral("xyz12345"));
        messages << OkRefused(dialog);
        Enter(dialog, QString(), QString());
        Press(dialog, "ok");
    });
    EXPECT_EQ(KORVAX_ConfigurePWDAndCompression(handle, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(startText, QStringLiteral("Vorher1"));
    // The message box returns Unicode text, so the expected strings are built from UTF-8 here,
    // while the headless test compares Latin-1 bytes.
    EXPECT_EQ(messages, (QStringList{QString::fromUtf8("Das Paßwort muß mindestens 5 Zeichen lang sein!"),
                                     QString::fromUtf8("Paßwort und Bestätigungspaßwort stimmen nicht überein!")}));
    EXPECT_EQ(db->Password(), "");
    // SetStoredForm had set this flag, so clearing the password must have reset it too.
    EXPECT_FALSE(db->FileState().encrypted);
}

// Cancel still counts as a successful call: it returns 1, fills the out arguments with the values
// that were kept, and leaves the database marked as modified. Callers cannot tell Cancel from OK
// by the result.
TEST_F(PasswordDialog, CancelKeepsPasswordAndFlagsButMarksModified)
{
    db->SetPassword("Vorher1");
    SetStoredForm(/*encrypted=*/true, /*compressed=*/true);
    OnModal<QDialog>([&](QDialog* dialog) {
        // A valid new password and an unchecked box, so OK would have changed both. Only Cancel
        // explains why the old values remain.
        Enter(dialog, QStringLiteral("Neues123"), QStringLiteral("Neues123"));
        dialog->findChild<QCheckBox*>(QStringLiteral("compress"))->setChecked(false);
        Press(dialog, "cancel");
    });
    char password[32] = {};
    int32_t compressed = -1;
    EXPECT_EQ(KORVAX_ConfigurePWDAndCompression(handle, nullptr, password, &compressed), 1);
    EXPECT_EQ(db->Password(), "Vorher1");
    EXPECT_TRUE(db->FileState().encrypted);
    EXPECT_TRUE(db->FileState().compressed);
    EXPECT_TRUE(db->IsModified());
    EXPECT_STREQ(password, "Vorher1");
    EXPECT_EQ(compressed, 1);
}

TEST_F(PasswordDialog, ThePasswordNeverReachesTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text on the clipboard. If it is still there at the end, neither copy nor cut has put
    // anything in its place.
    clipboard->setText(QStringLiteral("vorher"));
    OnModal<QDialog>([&](QDialog* dialog) {
        Enter(dialog, QStringLiteral("Geheim9"), QStringLiteral("Geheim9"));
        // Select all, copy, cut, in both edits. The cut must not remove the text either: if one
        // edit lost its contents, OK would meet a mismatch, and if both did, the password would
        // end up empty instead of "Geheim9".
        for (const char* name : {"password", "confirmation"}) {
            QTest::keyClick(Edit(dialog, name), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(Edit(dialog, name), Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(Edit(dialog, name), Qt::Key_X, Qt::ControlModifier);
        }
        // The context menu would be another way to reach copy and cut, so it is switched off.
        EXPECT_EQ(Edit(dialog, "password")->contextMenuPolicy(), Qt::NoContextMenu);
        Press(dialog, "ok");
    });
    EXPECT_EQ(KORVAX_ConfigurePWDAndCompression(handle, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(clipboard->text(), QStringLiteral("vorher"));
    EXPECT_EQ(db->Password(), "Geheim9");
}

TEST_F(PasswordDialog, RefusesAHandleThatIsNotOpen)
{
    // A non-null value that is not the handle KORVAX_OpenDB returned. The export must recognise
    // this and return 0 with error 1 instead of showing a dialog.
    EXPECT_EQ(KORVAX_ConfigurePWDAndCompression(reinterpret_cast<KORVAX_DB>(db + 1), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

} // namespace
} // namespace korvax
