#pragma once
// The user-interface services on Qt Widgets, for the engine and the program
// alike (each module that links them holds its own copy and installs it).
// The engine installs them when it is loaded into a host that has made its
// QApplication (and only while no other services than the headless default
// are installed); they step back when the application object goes or the
// module is unloaded. Without a QApplication the headless default stays.

#include "platform/ui_services.h"

#include <string>
#include <string_view>

class QWidget;

namespace korvax {

class QtUiServices : public zlv::UiServices {
public:
    // Takes itself out when it goes first: a module's closing at unload may
    // still show a message, through the headless services then.
    ~QtUiServices() override;
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                  zlv::MessageButtons buttons, void* owner) override;
    zlv::MessageAnswer question(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                zlv::MessageButtons buttons, zlv::MessageAnswer defaultAnswer, void* owner) override;
    // The engine's password prompt (at most 31 characters). The typed
    // password shows as dots only; it can be neither copied, cut, dragged nor
    // pasted, so it never passes through the clipboard.
    bool askPassword(std::string_view prompt, std::string_view caption, zlv::SecretText& password,
                     void* owner) override;
    // Handles the pending events; true when Esc was pressed meanwhile (each
    // press is reported once). Other keys and mouse clicks that arrive while a
    // long operation runs are dropped.
    bool cancelRequested() override;
    bool setClipboardText(std::string_view text) override;
    std::string clipboardText() override;
    bool openWithDesktop(const std::string& fileOrUrl) override;
    // Opens the help file with the desktop's viewer; a missing file gives a message.
    bool showHelp(const std::string& helpFile, int context, void* owner) override;
    void beep() override;
};

// Installs the Qt services when a QApplication exists and nothing but the
// headless default is installed; true when they are installed afterwards.
// They step back by themselves when the application object goes.
bool InstallQtUiServices();
// Takes them out (before the module that holds them is unloaded).
void UninstallQtUiServices();
// Pins the Qt libraries in the process: a module that links Qt and may be
// unloaded calls it first, as Qt cannot be unloaded cleanly.
void KeepQtLoaded();

// The widget an owner handle stands for, else the current owner of the
// engine's dialogs.
QWidget* OwnerWidget(void* owner);

} // namespace korvax
