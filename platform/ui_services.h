#pragma once
// The only way the engine and the programs reach the user. A host with a
// window system installs its own implementation at start; the headless default
// never blocks and answers Cancel/No, so tests run without a display and script
// the answers they need with an implementation of their own.
//
// Texts are 1252 bytes; owners are QWidget* or null.

#include "platform/secret_text.h"
#include <string>
#include <string_view>
#include <vector>

namespace zlv {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UiServices {
public:
    virtual ~UiServices() = default;

    // A message box; gives the button pressed. Its first button (OK or Yes)
    // is the default one.
    virtual MessageAnswer messageBox(std::string_view text, std::string_view caption,
                                     MessageIcon icon, MessageButtons buttons, void* owner) = 0;
    // The same with the default button (the one Enter presses) named by its
    // answer: a question before data is deleted defaults to No. Services
    // without their own version ask as messageBox does.
    virtual MessageAnswer question(std::string_view text, std::string_view caption, MessageIcon icon,
                                   MessageButtons buttons, MessageAnswer defaultAnswer, void* owner)
    {
        (void)defaultAnswer;
        return messageBox(text, caption, icon, buttons, owner);
    }
    // Asks for a password; false when the user cancels. The typed text
    // travels as secret text, wiped wherever it is dropped.
    virtual bool askPassword(std::string_view prompt, std::string_view caption,
                             SecretText& password, void* owner) = 0;
    // Polled between steps of long operations: true once the user pressed Esc.
    virtual bool cancelRequested() = 0;
    virtual bool setClipboardText(std::string_view text) = 0;
    virtual std::string clipboardText() = 0;
    // Opens a file or address with the desktop's program for it (xdg-open);
    // nothing is started through a shell string.
    virtual bool openWithDesktop(const std::string& fileOrUrl) = 0;
    // Shows a help file at a context (-1 = contents or index).
    virtual bool showHelp(const std::string& helpFile, int context, void* owner) = 0;
    virtual void beep() = 0;
};

// Headless default: messages go nowhere and answer Cancel (or No), no
// password is given, nothing is cancelled, the clipboard is a text in memory,
// nothing is opened and help shows nothing.
class HeadlessUiServices : public UiServices {
public:
    MessageAnswer messageBox(std::string_view, std::string_view, MessageIcon,
                             MessageButtons buttons, void*) override;
    bool askPassword(std::string_view, std::string_view, SecretText&, void*) override { return false; }
    bool cancelRequested() override { return false; }
    bool setClipboardText(std::string_view text) override { clipboard_ = text; return true; }
    std::string clipboardText() override { return clipboard_; }
    bool openWithDesktop(const std::string&) override { return false; }
    bool showHelp(const std::string&, int, void*) override { return false; }
    void beep() override {}

private:
    std::string clipboard_;
};

// The installed services (the headless default until a host installs its own).
UiServices& ui();
// Installs services; nullptr restores the headless default. The caller keeps
// ownership and uninstalls before destroying them.
void installUiServices(UiServices* services);

// Runs a program with an argument vector (never a shell); waits for it when
// asked. Gives the exit code when waited for, 0 when started, -1 on failure.
// A working folder, when given, is the program's current folder (a relative
// program path still counts from the caller's).
int runProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait,
               const std::string& workingFolder = {});

} // namespace zlv
