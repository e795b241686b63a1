/*
 * Puts the base library's requests to the user and the system on top of the platform layer:
 * message boxes, help pages and addresses go out through zlv::ui(), key states come in through
 * installed callbacks. An error travels from CheckResult, which throws an hr_message, to
 * ShowHrMessage, which displays it and hands its result code back. ShowHelp relies on HelpPageFor
 * to find an existing page, and OpenUrl checks an address before the desktop gets it. The only
 * state kept here is the two callback pointers, which are atomic and start as null.
 */
#include "zelvaro/base/system_helpers.h"

#include "platform/guid.h"
#include "platform/ui_services.h"
#include "zelvaro/base/path_helpers.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <string_view>

namespace zelvaro {
namespace {

std::atomic<bool (*)()> shiftKeyQuery{nullptr};
std::atomic<bool (*)()> ctrlKeyQuery{nullptr};

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned style)
{
    zlv::MessageButtons buttons = zlv::MessageButtons::Ok;
    // The low four bits choose the buttons and the next four the icon, so 0x24 gives Yes and No
    // with the question icon. A button value not listed here shows OK alone.
    switch (style & 0x0F) {
    case MessageStyle::OkCancel: buttons = zlv::MessageButtons::OkCancel; break;
    case MessageStyle::YesNoCancel: buttons = zlv::MessageButtons::YesNoCancel; break;
    case MessageStyle::YesNo: buttons = zlv::MessageButtons::YesNo; break;
    default: break;
    }
    zlv::MessageIcon icon = zlv::MessageIcon::None;
    switch (style & 0xF0) {
    case MessageStyle::IconError: icon = zlv::MessageIcon::Error; break;
    case MessageStyle::IconQuestion: icon = zlv::MessageIcon::Question; break;
    case MessageStyle::IconWarning: icon = zlv::MessageIcon::Warning; break;
    case MessageStyle::IconInformation: icon = zlv::MessageIcon::Information; break;
    default: break;
    }
    switch (zlv::ui().messageBox(text ? text : "", caption ? caption : "", icon, buttons, owner)) {
    case zlv::MessageAnswer::Ok: return IDOK;
    case zlv::MessageAnswer::Yes: return IDYES;
    case zlv::MessageAnswer::No: return IDNO;
    case zlv::MessageAnswer::Cancel: return IDCANCEL;
    }
    return IDCANCEL;
}

hr_message::hr_message(int32_t first, int32_t second, int32_t result, const char* text)
    : first_(first), second_(second), result_(result)
{
    // The text is copied into the record, so the caller's buffer may go away while the exception
    // travels. snprintf cuts a longer text and still terminates it.
    std::snprintf(text_, sizeof text_, "%s", text ? text : "");
}

int32_t CheckResult(int32_t first, int32_t second, int32_t result, const char* text)
{
    // Negative means failure, as with an HRESULT; positive codes pass through like 0.
    if (result >= 0) return result;
    throw hr_message(first, second, result, text);
}

int32_t ShowHrMessage(const hr_message& error, const char* caption)
{
    ShowMessageBox(nullptr, error.GetText(), caption, MessageStyle::Ok);
    return error.GetResult();
}

bool FitRectKeepAspect(double w0, double h0, double W, double H, bool enlarge, Rect& r)
{
    if (w0 == 0 || h0 == 0 || W == 0 || H == 0) return false;
    int width, height;
    // Both sides must be strictly smaller for the picture to keep its size; fractions are cut off
    // here, while the scaled branches round.
    if (!enlarge && w0 < W && h0 < H) {
        width = static_cast<int>(w0);
        height = static_cast<int>(h0);
    } else if (h0 < w0) {
        // The longer side is fitted first and both shrink if the other overflows. A 400x300
        // picture in a 200x100 area gets h = 150, factor 1.5, and ends as 133x100.
        double w = W, h = h0 * W / w0;
        if (h > H) {
            const double factor = h / H;
            h = H;
            w = W / factor;
        }
        width = static_cast<int>(w + 0.5);
        height = static_cast<int>(h + 0.5);
    } else {
        double h = H, w = w0 * H / h0;
        if (w > W) {
            const double factor = w / W;
            w = W;
            h = H / factor;
        }
        width = static_cast<int>(w + 0.5);
        height = static_cast<int>(h + 0.5);
    }
    // left and top are added to, so r must hold the area's origin on entry; right and bottom are
    // overwritten. In the 133x100 example an origin of 0 gives left 33 and right 166.
    r.left += static_cast<int>((W - width) / 2);
    r.top += static_cast<int>((H - height) / 2);
    r.right = r.left + width;
    r.bottom = r.top + height;
    return true;
}

std::string HelpPageFor(const std::string& helpFile, int context)
{
    if (helpFile.empty()) return {};
    if (!StringEndsWith(helpFile, ".chm")) return FileExists(helpFile) ? helpFile : std::string();
    // Trailing blanks must go before the last four characters are cut, or the cut would miss part
    // of ".chm".
    std::string folder = helpFile;
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.pop_back();
    folder.erase(folder.size() - 4);
    AddTrailingBackslash(folder);
    // A context of -1 asks for no particular page; a context whose page is missing falls back to
    // the index as well.
    if (context != -1) {
        const std::string page = folder + std::to_string(context) + ".html";
        if (FileExists(page)) return page;
    }
    const std::string index = folder + "index.html";
    return FileExists(index) ? index : std::string();
}

int ShowHelp(void* owner, const std::string& helpFile, int context)
{
    (void)owner;
    const std::string page = HelpPageFor(helpFile, context);
    if (page.empty()) return 0;
    return zlv::ui().openWithDesktop(page) ? 1 : 0;
}

bool IsInternetConnected()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool connected = false;
    // The first matching interface ends the loop. ifa_addr can be null, hence the test. The result
    // tells of a running interface, not of a reachable server.
    for (const ifaddrs* a = list; a && !connected; a = a->ifa_next)
        connected = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING)
                 && !(a->ifa_flags & IFF_LOOPBACK);
    ::freeifaddrs(list);
    return connected;
}

bool OpenUrl(const char* address, bool onlyWhenOnline)
{
    if (!address || !*address) return false;
    if (onlyWhenOnline && !IsInternetConnected()) return false;
    const std::string_view a(address);
    // Only addresses a browser or mail program shows; never a local program
    // or file that the desktop would start.
    if (!startsWithNoCase(a, "http://") && !startsWithNoCase(a, "https://") && !startsWithNoCase(a, "mailto:"))
        return false;
    // Refuses control characters such as line breaks anywhere in the address. Without the cast,
    // bytes from 0x80 up would be negative where char is signed and be refused too.
    for (char c : a)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return zlv::ui().openWithDesktop(address);
}

void CreateGuidString(mystring& out)
{
    const zlv::Guid g = zlv::createGuid();
    if (g.isNull()) return;
    out.Format("%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned long>(g.data1), g.data2,
               g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
               g.data4[7]);
}

void SetShiftKeyQuery(bool (*query)()) { shiftKeyQuery.store(query); }

bool IsShiftDown()
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it in between.
    const auto query = shiftKeyQuery.load();
    return query ? query() : false;
}

void SetCtrlKeyQuery(bool (*query)()) { ctrlKeyQuery.store(query); }

bool IsCtrlKeyDown()
{
    const auto query = ctrlKeyQuery.load();
    return query ? query() : false;
}

} // namespace zelvaro
