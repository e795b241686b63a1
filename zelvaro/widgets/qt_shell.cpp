/*
 * Implements the program's UI services with Qt: message boxes, password prompt, clipboard, desktop
 * and help. messageBox picks a default answer and hands over to question, which builds the box and
 * maps the clicked button back to an answer. showHelp reports a missing file through messageBox
 * and otherwise uses openWithDesktop. Texts arrive in Windows-1252 and are converted on the way to
 * Qt, the file system or another program.
 */
#include "zelvaro/widgets/qt_shell.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace zelvaro {

QWidget* OwnerOf(void* owner)
{
    // The cast is unchecked, so a non-null owner must have been a QWidget pointer when it was
    // turned into void*. Without an owner the active window is used, which may be null and then
    // gives a box without parent.
    if (owner) return static_cast<QWidget*>(owner);
    return QApplication::activeWindow();
}

zlv::MessageAnswer ShellUiServices::messageBox(std::string_view text, std::string_view caption,
                                               zlv::MessageIcon icon, zlv::MessageButtons buttons, void* owner)
{
    // The default is the confirming button of the set: OK where there is one, otherwise Yes.
    const bool ok = buttons == zlv::MessageButtons::Ok || buttons == zlv::MessageButtons::OkCancel;
    return question(text, caption, icon, buttons, ok ? zlv::MessageAnswer::Ok : zlv::MessageAnswer::Yes, owner);
}

zlv::MessageAnswer ShellUiServices::question(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                             zlv::MessageButtons buttons, zlv::MessageAnswer defaultAnswer,
                                             void* owner)
{
    // A scripted run keeps a record of what the program said.
    if (const char* script = std::getenv("ZELVARO_SCRIPT"); script && *script)
        std::fprintf(stderr, "message: %s\n", zlv::utf8FromCp1252(text).c_str());
    QMessageBox box(OwnerOf(owner));
    box.setWindowTitle(ToQ(caption));
    box.setText(ToQ(text));
    switch (icon) {
    case zlv::MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case zlv::MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case zlv::MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case zlv::MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case zlv::MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Buttons not in the chosen set stay null, and the code below relies on that to tell which
    // ones exist.
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (buttons) {
    case zlv::MessageButtons::Ok: ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole); break;
    case zlv::MessageButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        break;
    case zlv::MessageButtons::YesNo:
        yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        break;
    case zlv::MessageButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        break;
    }
    // Picks the button for the wanted default. It is null if the set lacks that button: asking for
    // No with an OK-only box falls back to ok on the next line.
    QPushButton* preferred = defaultAnswer == zlv::MessageAnswer::No       ? no
                             : defaultAnswer == zlv::MessageAnswer::Cancel ? cancel
                             : defaultAnswer == zlv::MessageAnswer::Yes    ? yes
                                                                           : ok;
    box.setDefaultButton(preferred ? preferred : ok ? ok : yes);
    // Escape and closing the window count as the most cautious button present: Cancel, then No,
    // then OK. A Yes/No question dismissed this way therefore answers No.
    if (cancel) box.setEscapeButton(cancel);
    else if (no) box.setEscapeButton(no);
    else box.setEscapeButton(ok);
    box.exec();
    const auto* clicked = box.clickedButton();
    // The null test on clicked is needed because yes, no and ok may be null themselves; without
    // it, no click at all would match a button that was never added.
    if (clicked && clicked == yes) return zlv::MessageAnswer::Yes;
    if (clicked && clicked == no) return zlv::MessageAnswer::No;
    if (clicked && clicked == ok) return zlv::MessageAnswer::Ok;
    // Reached when Cancel was clicked or no button is known. A Yes/No caller has no Cancel to
    // expect, so it gets No.
    if (buttons == zlv::MessageButtons::YesNo) return zlv::MessageAnswer::No;
    return zlv::MessageAnswer::Cancel;
}

bool ShellUiServices::askPassword(std::string_view prompt, std::string_view caption, zlv::SecretText& password,
                                  void* owner)
{
    bool ok = false;
    const QString text = QInputDialog::getText(OwnerOf(owner), ToQ(caption), ToQ(prompt), QLineEdit::Password,
                                               QString(), &ok);
    // On Cancel the caller's password stays untouched; an empty entry confirmed with OK is taken
    // over as empty.
    if (ok) password = FromQ(text);
    return ok;
}

bool ShellUiServices::cancelRequested()
{
    // Lets Qt handle waiting events so the windows keep responding during long work. Handlers may
    // run inside this call, so callers must expect state to change across it. The answer is always
    // false.
    QCoreApplication::processEvents();
    return false;
}

bool ShellUiServices::setClipboardText(std::string_view text)
{
    QApplication::clipboard()->setText(ToQ(text));
    return true;
}

std::string ShellUiServices::clipboardText() { return FromQ(QApplication::clipboard()->text()); }

bool ShellUiServices::openWithDesktop(const std::string& fileOrUrl)
{
    if (fileOrUrl.empty()) return false;
    // The name goes to xdg-open as one argument, so blanks in it do not split it. Success means
    // that runProgram returned 0.
    return zlv::runProgram("xdg-open", {zlv::utf8FromCp1252(fileOrUrl)}, false) == 0;
}

bool ShellUiServices::showHelp(const std::string& helpFile, int, void* owner)
{
    struct stat st {};
    // Testing first lets the user see which file is missing, and the desktop is not asked to open
    // it.
    if (stat(zlv::utf8FromCp1252(helpFile).c_str(), &st) != 0) {
        messageBox("Die Hilfedatei '" + helpFile + "' wurde nicht gefunden.", "Zelvaro", zlv::MessageIcon::Information,
                   zlv::MessageButtons::Ok, owner);
        return false;
    }
    return openWithDesktop(helpFile);
}

void ShellUiServices::beep() { QApplication::beep(); }

} // namespace zelvaro
