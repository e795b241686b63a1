/*
 * Drives the Qt implementation of the UI services through zlv::ui() and checks both what the user
 * would see and what the caller gets back. A message box or password prompt blocks its caller, so
 * a test first hands OnModal a callback that acts on the dialog, then makes the call, and compares
 * the values the callback copied out. Narrow strings passed to the services hold 1252 bytes, while
 * text read from widgets is Unicode, so the same sentence is written in two encodings.
 */
#include "korvax/ui/qt_ui_services.h"

#include "korvax/ui/parent_window.h"
#include "widget_test.h"

#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace korvax {
namespace {

using test::OnModal;
using test::WidgetTest;

// Compares the whole label, so a text with a mnemonic ampersand would not match. The result is
// null without a match, and the table test uses it unchecked: a label to press must be one the box
// really has.
QAbstractButton* ButtonLabelled(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text) return button;
    return nullptr;
}

TEST_F(WidgetTest, InstalledOnceTheApplicationExists)
{
    // zlv::ui() returns the interface, so the cast is what tells the Qt services from another
    // implementation.
    EXPECT_NE(dynamic_cast<QtUiServices*>(&zlv::ui()), nullptr);
    EXPECT_TRUE(InstallQtUiServices());  // a second install changes nothing
    EXPECT_NE(dynamic_cast<QtUiServices*>(&zlv::ui()), nullptr);
}

TEST_F(WidgetTest, MessageBoxShowsTheGermanTextAndGivesTheButtonPressed)
{
    struct Case {
        zlv::MessageButtons buttons;
        QStringList labels;
        const char* press;  // null: Esc
        zlv::MessageAnswer answer;
    };
    // Esc takes the most negative answer the button set offers: Cancel where there is one,
    // otherwise No, and Ok when that is the only button.
    const Case cases[] = {
        {zlv::MessageButtons::Ok, {"OK"}, "OK", zlv::MessageAnswer::Ok},
        {zlv::MessageButtons::Ok, {"OK"}, nullptr, zlv::MessageAnswer::Ok},
        {zlv::MessageButtons::OkCancel, {"OK", "Abbrechen"}, nullptr, zlv::MessageAnswer::Cancel},
        {zlv::MessageButtons::YesNo, {"Ja", "Nein"}, "Ja", zlv::MessageAnswer::Yes},
        {zlv::MessageButtons::YesNo, {"Ja", "Nein"}, nullptr, zlv::MessageAnswer::No},
        {zlv::MessageButtons::YesNoCancel, {"Ja", "Nein", "Abbrechen"}, "Nein", zlv::MessageAnswer::No},
        {zlv::MessageButtons::YesNoCancel, {"Ja", "Nein", "Abbrechen"}, nullptr, zlv::MessageAnswer::Cancel},
    };
    for (const Case& c : cases) {
        QString text, caption;
        QStringList labels;
        // Runs while messageBox below is waiting. Text and labels are copied here because the box
        // is only looked at while it is open.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            caption = box->windowTitle();
            for (QAbstractButton* button : box->buttons()) labels << button->text();
            if (c.press)
                ButtonLabelled(box, QString::fromLatin1(c.press))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const auto answer = zlv::ui().messageBox("Soll dieser Eintrag wirklich gel\xF6scht werden?", "Zelvaro",
                                                 zlv::MessageIcon::Question, c.buttons, nullptr);
        EXPECT_EQ(answer, c.answer) << labels.join(',').toStdString();
        EXPECT_EQ(text, QString::fromUtf8("Soll dieser Eintrag wirklich gelöscht werden?"));
        EXPECT_EQ(caption, QStringLiteral("Zelvaro"));
        // The order of the buttons is not part of the check, since Qt arranges them by role and
        // platform style. Sorting both lists leaves only the set of labels to compare.
        labels.sort();
        QStringList expected = c.labels;
        expected.sort();
        EXPECT_EQ(labels, expected);
    }
}

TEST_F(WidgetTest, MessageBoxBelongsToTheOwnerOrThePushedWindow)
{
    QWidget host;
    QWidget pushed;
    QWidget* parent = nullptr;
    OnModal<QMessageBox>([&](QMessageBox* box) {
        parent = box->parentWidget();
        box->accept();
    });
    zlv::ui().messageBox("x", "y", zlv::MessageIcon::None, zlv::MessageButtons::Ok, &host);
    EXPECT_EQ(parent, &host);

    // With a null owner the pushed window becomes the parent. The wrapper is needed to pop it
    // again, which must happen before the local widget goes out of scope.
    ParentWindowWrapper* wrapper = PushParentWindow(&pushed);
    OnModal<QMessageBox>([&](QMessageBox* box) {
        parent = box->parentWidget();
        box->accept();
    });
    zlv::ui().messageBox("x", "y", zlv::MessageIcon::None, zlv::MessageButtons::Ok, nullptr);
    PopParentWindow(wrapper);
    EXPECT_EQ(parent, &pushed);
}

class PasswordPrompt : public WidgetTest {
protected:
    static QLineEdit* Field(QDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("password")); }
};

TEST_F(PasswordPrompt, ShowsDotsAndNeverTouchesTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text that a copy or cut from the field would overwrite and that a paste would bring
    // into the field.
    clipboard->setText(QStringLiteral("vorher"));
    QString shown;
    QString afterPaste;
    QString clipboardAfter;
    QString label;
    OnModal<QDialog>([&](QDialog* dialog) {
        QLineEdit* field = Field(dialog);
        ASSERT_NE(field, nullptr);
        label = dialog->findChild<QLabel*>()->text();
        QTest::keyClicks(field, QStringLiteral("geheim"));
        // The umlaut is sent with its text spelled out, because a line edit inserts the text of a
        // key event, not its key code.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Adiaeresis, QString::fromUtf8("ä"), Qt::NoModifier);
        shown = field->displayText();
        // Selects everything first; without a selection the copy and cut keys that follow would
        // have nothing to take and would prove nothing.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ControlModifier);
        clipboardAfter = clipboard->text();
        // Drops the selection, so a paste that got through would append "vorher" and show up in
        // afterPaste.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        // On X11 the middle button pastes the selection, a third way in beside the two key
        // shortcuts.
        QTest::mouseClick(field, Qt::MiddleButton);
        afterPaste = field->text();
        QTest::keyClick(field, Qt::Key_Return);
    });
    zlv::SecretText password;
    EXPECT_TRUE(zlv::ui().askPassword("Bitte geben Sie das Pa\xDFwort ein:", "Zelvaro", password, nullptr));
    EXPECT_EQ(password, "geheim\xE4");
    EXPECT_EQ(label, QString::fromUtf8("Bitte geben Sie das Paßwort ein:"));
    // Six letters of "geheim" plus the umlaut, one mask character for each.
    EXPECT_EQ(shown.size(), 7);
    EXPECT_FALSE(shown.contains(QStringLiteral("geheim")));
    EXPECT_EQ(clipboardAfter, QStringLiteral("vorher"));
    EXPECT_EQ(afterPaste, QString::fromUtf8("geheimä"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("vorher"));
}

TEST_F(PasswordPrompt, CancelGivesNoPassword)
{
    OnModal<QDialog>([](QDialog* dialog) {
        QTest::keyClicks(Field(dialog), QStringLiteral("abc"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Filled beforehand so that a cancelled prompt can be seen to leave the caller's value alone.
    zlv::SecretText password("unchanged");
    EXPECT_FALSE(zlv::ui().askPassword("Pa\xDFwort:", "Zelvaro", password, nullptr));
    EXPECT_EQ(password, "unchanged");
}

TEST_F(WidgetTest, CancelPollSeesEscOrEnterOnceAndDropsOtherInput)
{
    QLineEdit edit;
    edit.show();
    EXPECT_FALSE(zlv::ui().cancelRequested());
    // Posted, not sent: the event waits in the queue, which takes ownership of it, until the next
    // poll picks it up.
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    EXPECT_FALSE(zlv::ui().cancelRequested());
    EXPECT_TRUE(edit.text().isEmpty());  // typed during the operation: dropped
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(zlv::ui().cancelRequested());
    // The first poll used up the key press, so one Esc cannot cancel two operations.
    EXPECT_FALSE(zlv::ui().cancelRequested());
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        EXPECT_TRUE(zlv::ui().cancelRequested()) << key;
        EXPECT_FALSE(zlv::ui().cancelRequested()) << key;
    }
    // Outside a poll the input reaches its widget as always.
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
}

TEST_F(WidgetTest, ClipboardCarries1252Text)
{
    // The literal is split because e is a hex digit and would otherwise be read as part of the
    // \xDF escape. \x80 is the euro sign in 1252.
    EXPECT_TRUE(zlv::ui().setClipboardText("Gr\xFC\xDF" "e \x80 5"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Grüße € 5"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Ärger \u4E2D"));
    // The Chinese character has no place in 1252 and comes back as a question mark.
    EXPECT_EQ(zlv::ui().clipboardText(), "\xC4rger ?");
}

TEST_F(WidgetTest, HelpForAMissingFileSaysSo)
{
    QString text;
    OnModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    EXPECT_FALSE(zlv::ui().showHelp("/nonexistent/dbhelp.chm", 30, nullptr));
    EXPECT_EQ(text, QStringLiteral("Die Hilfedatei \"/nonexistent/dbhelp.chm\" wurde nicht gefunden."));
    // No callback is waiting for a dialog here: an empty path has to return false without opening
    // a box that nobody would close.
    EXPECT_FALSE(zlv::ui().showHelp("", -1, nullptr));
    EXPECT_FALSE(zlv::ui().openWithDesktop(""));
}

} // namespace
} // namespace korvax
