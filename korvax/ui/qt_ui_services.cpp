#include "korvax/ui/qt_ui_services.h"

#include "korvax/base/text_helpers.h"
#include "korvax/ui/dialog_texts.h"
#include "korvax/ui/parent_window.h"
#include "korvax/ui/password_dialog.h"
#include "korvax/ui/password_dialog_widgets.h"
#include "korvax/ui/qt_text.h"
#include "platform/keep_loaded.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>
#include <vector>

namespace korvax {

namespace {

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

zlv::HeadlessUiServices& Headless()
{
    static zlv::HeadlessUiServices headless;
    return headless;
}

QMessageBox::Icon BoxIcon(zlv::MessageIcon icon)
{
    switch (icon) {
    case zlv::MessageIcon::None: return QMessageBox::NoIcon;
    case zlv::MessageIcon::Information: return QMessageBox::Information;
    case zlv::MessageIcon::Warning: return QMessageBox::Warning;
    case zlv::MessageIcon::Error: return QMessageBox::Critical;
    case zlv::MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Watches the events handled during one cancel poll.
class CancelWatch : public QObject {
public:
    bool escapePressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Esc and Enter (either key) cancel the running operation.
            if (const int key = static_cast<QKeyEvent*>(event)->key();
                key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                escapePressed = true;
                return true;
            }
            return Dropped(watched);
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return Dropped(watched);
        default:
            return false;
        }
    }

private:
    // Input for the rest of the program waits until the operation is over
    // (dropped); a modal window of its own, such as a progress dialog, still
    // gets it.
    static bool Dropped(QObject* watched)
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        return !(modal && widget && (widget == modal || modal->isAncestorOf(widget)));
    }
};

} // namespace

QWidget* OwnerWidget(void* owner)
{
    QWidget* widget = WidgetFromHandle(owner);
    return widget ? widget : CurrentParentWindow();
}

zlv::MessageAnswer QtUiServices::messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                            zlv::MessageButtons buttons, void* owner)
{
    const bool ok = buttons == zlv::MessageButtons::Ok || buttons == zlv::MessageButtons::OkCancel;
    return question(text, caption, icon, buttons, ok ? zlv::MessageAnswer::Ok : zlv::MessageAnswer::Yes, owner);
}

zlv::MessageAnswer QtUiServices::question(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                          zlv::MessageButtons buttons, zlv::MessageAnswer defaultAnswer, void* owner)
{
    if (!HaveWidgets()) return Headless().messageBox(text, caption, icon, buttons, owner);
    QMessageBox box(BoxIcon(icon), ToQString(caption), ToQString(text), QMessageBox::NoButton, OwnerWidget(owner));
    struct Choice {
        QAbstractButton* button;
        zlv::MessageAnswer answer;
    };
    std::vector<Choice> choices;
    const auto add = [&](DialogButton which, QMessageBox::ButtonRole role, zlv::MessageAnswer answer) {
        choices.push_back({box.addButton(ToQString(DialogButtonText(which)), role), answer});
    };
    switch (buttons) {
    case zlv::MessageButtons::Ok:
        add(DialogButton::Ok, QMessageBox::AcceptRole, zlv::MessageAnswer::Ok);
        break;
    case zlv::MessageButtons::OkCancel:
        add(DialogButton::Ok, QMessageBox::AcceptRole, zlv::MessageAnswer::Ok);
        add(DialogButton::Cancel, QMessageBox::RejectRole, zlv::MessageAnswer::Cancel);
        break;
    case zlv::MessageButtons::YesNo:
        add(DialogButton::Yes, QMessageBox::YesRole, zlv::MessageAnswer::Yes);
        add(DialogButton::No, QMessageBox::NoRole, zlv::MessageAnswer::No);
        break;
    case zlv::MessageButtons::YesNoCancel:
        add(DialogButton::Yes, QMessageBox::YesRole, zlv::MessageAnswer::Yes);
        add(DialogButton::No, QMessageBox::NoRole, zlv::MessageAnswer::No);
        add(DialogButton::Cancel, QMessageBox::RejectRole, zlv::MessageAnswer::Cancel);
        break;
    }
    // The asked default (else the first button); Esc takes the last (Cancel, No or OK).
    QAbstractButton* preferred = choices.front().button;
    for (const Choice& choice : choices)
        if (choice.answer == defaultAnswer) preferred = choice.button;
    box.setDefaultButton(qobject_cast<QPushButton*>(preferred));
    box.setEscapeButton(choices.back().button);
    box.exec();
    for (const Choice& choice : choices)
        if (box.clickedButton() == choice.button) return choice.answer;
    return choices.back().answer;
}

bool QtUiServices::askPassword(std::string_view prompt, std::string_view caption, zlv::SecretText& password, void* owner)
{
    if (!HaveWidgets()) return Headless().askPassword(prompt, caption, password, owner);
    // The engine's prompt: its text buffer holds 31 characters.
    TInputDialogPWD dialog{std::string(caption), std::string(prompt), 32};
    if (!RunPasswordPrompt(dialog, OwnerWidget(owner))) return false;
    password = dialog.Text();
    return true;
}

bool QtUiServices::cancelRequested()
{
    if (!HaveWidgets()) return Headless().cancelRequested();
    CancelWatch watch;
    qApp->installEventFilter(&watch);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&watch);
    return watch.escapePressed;
}

bool QtUiServices::setClipboardText(std::string_view text)
{
    if (!HaveWidgets()) return Headless().setClipboardText(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(ToQString(text));
    return true;
}

std::string QtUiServices::clipboardText()
{
    if (!HaveWidgets()) return Headless().clipboardText();
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? FromQString(clipboard->text()) : std::string();
}

bool QtUiServices::openWithDesktop(const std::string& fileOrUrl)
{
    if (fileOrUrl.empty()) return false;
    // A name that starts with "-" would be read as an option of xdg-open.
    std::string argument = zlv::utf8FromCp1252(fileOrUrl);
    if (argument.front() == '-') argument.insert(0, "./");
    return zlv::runProgram("xdg-open", {argument}, false) == 0;
}

bool QtUiServices::showHelp(const std::string& helpFile, int context, void* owner)
{
    (void)context; // the desktop's viewers open a file at its start only
    if (helpFile.empty()) return false;
    struct stat info {};
    if (::stat(zlv::utf8FromCp1252(helpFile).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string text = IsGermanSystem() ? "Die Hilfedatei \"" + helpFile + "\" wurde nicht gefunden."
                                                  : "The help file \"" + helpFile + "\" was not found.";
        messageBox(text, DialogButtonText(DialogButton::Help), zlv::MessageIcon::Information,
                   zlv::MessageButtons::Ok, owner);
        return false;
    }
    return openWithDesktop(helpFile);
}

QtUiServices::~QtUiServices()
{
    if (&zlv::ui() == this) zlv::installUiServices(nullptr);
}

void QtUiServices::beep()
{
    if (HaveWidgets()) QApplication::beep();
}

namespace {

// The hook in the host's application object that takes the services out when
// the application goes. Its code lives in this module, so it is cut before
// the module is unloaded: the host's application may well outlive it. A plain
// pointer needs no destructor, so the uninstall at unload finds it whatever
// the order, and frees it there.
QMetaObject::Connection* applicationGoneHook = nullptr;

void CutApplicationGoneHook()
{
    if (!applicationGoneHook) return;
    QObject::disconnect(*applicationGoneHook);
    delete applicationGoneHook;
    applicationGoneHook = nullptr;
}

} // namespace

bool InstallQtUiServices()
{
    static QtUiServices services;
    if (&zlv::ui() == &services) return true;
    if (!HaveWidgets() || !dynamic_cast<zlv::HeadlessUiServices*>(&zlv::ui())) return false;
    zlv::installUiServices(&services);
    CutApplicationGoneHook();
    applicationGoneHook = new QMetaObject::Connection;
    *applicationGoneHook = QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
        if (&zlv::ui() == &services) zlv::installUiServices(nullptr);
    });
    return true;
}

void UninstallQtUiServices()
{
    CutApplicationGoneHook();
    if (dynamic_cast<QtUiServices*>(&zlv::ui())) zlv::installUiServices(nullptr);
}

void KeepQtLoaded()
{
    // Qt cannot be unloaded cleanly (it keeps process-wide state), so it
    // stays loaded even when a host unloads the engine.
    zlv::keepLibraryLoaded(reinterpret_cast<const void*>(&qVersion));
}

} // namespace korvax
