#pragma once
// Messages, the thrown error record, help, the browser, GUID texts and the
// Shift key: the base library's system helpers that need no widget. The user
// is reached through the UI services (platform/ui_services.h).

#include <cstdint>
#include <string>

#include "zelvaro/base/mystring.h"

namespace zelvaro {

// Windows message box styles and answers, as the program's callers pass them.
namespace MessageStyle {
constexpr unsigned Ok = 0x0, OkCancel = 0x1, YesNoCancel = 0x3, YesNo = 0x4;
constexpr unsigned IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40;
} // namespace MessageStyle
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// The pressed button (IDOK, IDCANCEL, IDYES, IDNO).
int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned style);

// The error record thrown by CheckResult.
class hr_message {
public:
    hr_message(int32_t first, int32_t second, int32_t result, const char* text);
    int32_t GetResult() const { return result_; }
    const char* GetText() const { return text_; }
    int32_t First() const { return first_; }
    int32_t Second() const { return second_; }

private:
    int32_t first_;
    int32_t second_;
    int32_t result_;
    char text_[1024];   // at most 1023 characters and the zero byte
};

// The result when it is 0 or more; else throws an hr_message.
int32_t CheckResult(int32_t first, int32_t second, int32_t result, const char* text);
// Shows the record's text (no owner, OK) and gives its result.
int32_t ShowHrMessage(const hr_message& error, const char* caption);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
// Fits a picture into an area keeping its aspect, centred; without enlarge a
// picture smaller than the area keeps its size. False (r unchanged) when a
// size is 0.
bool FitRectKeepAspect(double pictureWidth, double pictureHeight, double areaWidth, double areaHeight, bool enlarge,
                       Rect& r);

// Help: a name ending in ".chm" (case and blanks ignored) stands for the
// folder of the same name without the extension, holding "index.html" and
// one page "<context>.html" per context; another name is opened as it is.
// The page goes to the desktop's viewer. 0 when nothing is installed or it
// cannot be shown, else 1.
int ShowHelp(void* owner, const std::string& helpFile, int context);
// The page ShowHelp opens; empty when no help is installed.
std::string HelpPageFor(const std::string& helpFile, int context);

// True when a network interface other than the loopback is up with an
// address.
bool IsInternetConnected();
// Only http, https and mailto addresses go to the desktop's browser (as one
// argument, never through a shell). False when refused (offline with
// onlyWhenOnline, or another kind of address) or it could not be started.
bool OpenUrl(const char* address, bool onlyWhenOnline);

// A new GUID as "%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X" (the third
// group in lower-case digits); out unchanged when no GUID could be made.
void CreateGuidString(mystring& out);

// The Shift and Control keys' state comes from the window system: the shell installs the
// query; without one the key counts as up.
void SetShiftKeyQuery(bool (*query)());
bool IsShiftDown();
// The same for the Control key.
void SetCtrlKeyQuery(bool (*query)());
bool IsCtrlKeyDown();

} // namespace zelvaro
