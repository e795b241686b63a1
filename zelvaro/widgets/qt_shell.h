#pragma once
// The shell's crossing to Qt: 1252 texts to and from QString, and the
// program's Qt implementation of the UI services.

#include "platform/text.h"
#include "platform/ui_services.h"

#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace zelvaro {

inline QString ToQ(std::string_view text) { return QString::fromStdString(zlv::utf8FromCp1252(text)); }
inline std::string FromQ(const QString& text) { return zlv::cp1252FromUtf8(text.toStdString()); }

class ShellUiServices : public zlv::UiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                  zlv::MessageButtons buttons, void* owner) override;
    zlv::MessageAnswer question(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                zlv::MessageButtons buttons, zlv::MessageAnswer defaultAnswer, void* owner) override;
    bool askPassword(std::string_view prompt, std::string_view caption, zlv::SecretText& password,
                     void* owner) override;
    bool cancelRequested() override;
    bool setClipboardText(std::string_view text) override;
    std::string clipboardText() override;
    // xdg-open with an argument vector.
    bool openWithDesktop(const std::string& fileOrUrl) override;
    bool showHelp(const std::string& helpFile, int context, void* owner) override;
    void beep() override;
};

// The owner a message box runs over: the widget given, else the active window.
QWidget* OwnerOf(void* owner);

} // namespace zelvaro
