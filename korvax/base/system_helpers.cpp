/*
 * Starts programs, opens documents and addresses, turns error numbers into texts and gathers a few
 * system facts. For starting, ShellExecuteWait settles what to open, execute tries it and answers
 * with a number in the style of the Windows shell, and ShellErrorText words a failure for the
 * message box. GetLastErrorText hands errno on to GetErrorText, and PumpMessage is the same poll
 * as PeekCancelMessage. The functions keep no state of their own between calls.
 */
#include "korvax/base/system_helpers.h"

#include "korvax/base/native_path.h"
#include "korvax/base/text_helpers.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvax {

namespace {

// Windows-style command-line words: blanks separate, double quotes group.
std::vector<std::string> splitParameters(const std::string& parameters)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Kept apart from the word's content so that an empty pair of quotes still counts: a "b c" ""
    // gives the three words a, b c and an empty one.
    bool inWord = false;
    for (char c : parameters) {
        if (c == '"') {
            // The quote is dropped and does not end the word, so x"y z" becomes the single word xy
            // z. A backslash is an ordinary character and does not protect a quote after it.
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to end it. With an unclosed quote it holds the rest of
    // the text, blanks included.
    if (inWord)
        words.push_back(word);
    return words;
}

bool looksLikeAddress(const std::string& file)
{
    // The mailto test counts only at the very start and in lower case, while "://" may stand
    // anywhere in the name.
    return file.find("://") != std::string::npos || file.rfind("mailto:", 0) == 0;
}

// Starts or opens; gives 33 on success, else the Windows shell result that
// names the reason.
int execute(const std::string& file, const std::string& parameters, const std::string& folder,
            const std::string& verb, bool wait)
{
    // Must come before the path steps: an address names no file, so stat would report it as
    // missing.
    if (looksLikeAddress(file))
        return zlv::ui().openWithDesktop(file) ? 33 : 31;
    const std::string path = NativePath(file);
    const bool hasFolder = path.find('/') != std::string::npos;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (hasFolder) {
            struct stat folderInfo {};
            // The slash is kept so that "/a.txt" checks "/" and not an empty name. A missing file
            // in an existing folder gives 2, a missing folder gives 3.
            const std::string folder = path.substr(0, path.find_last_of('/') + 1);
            return ::stat(folder.c_str(), &folderInfo) == 0 ? 2 : 3;
        }
        // A bare name is a program looked up in PATH.
        const int code = zlv::runProgram(path, splitParameters(zlv::utf8FromCp1252(parameters)), wait, folder);
        return code == -1 ? 2 : 33;
    }
    // The regular-file test is needed because execute permission on a folder only means it may be
    // entered; without it a folder would be run instead of opened on the desktop.
    const bool program = S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    const bool openVerb = verb.empty() || zlv::equalsNoCase(verb, "open");
    // With a verb other than "open" even an executable falls through to the desktop below.
    if (program && openVerb) {
        const int code = zlv::runProgram(path, splitParameters(zlv::utf8FromCp1252(parameters)), wait, folder);
        // The file is known to exist here, so a failed start means it could not be run (11),
        // whereas the bare name above was simply not found (2).
        return code == -1 ? 11 : 33;
    }
    if (::access(path.c_str(), R_OK) != 0)
        return 5;
    return zlv::ui().openWithDesktop(zlv::engineName(path)) ? 33 : 31;
}

} // namespace

void ShowHelp(void* owner, const std::string& helpFile, int32_t context)
{
    if (helpFile.empty())
        return;
    // HTML help belongs to the application's main window, not the caller's.
    const bool html = EndsWithNoCase(helpFile, std::string(".chm"));
    zlv::ui().showHelp(zlv::toInternalPath(helpFile), context, html ? nullptr : owner);
}

std::string ShellErrorText(int result)
{
    switch (result) {
    case 0: return "The operating system is out of memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied access to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    // The registered sign lies outside ASCII; the suffix keeps this text in 1252 bytes like the
    // engine's other texts.
    case 11: return "The .exe file is invalid (non-Win32® .exe or error in .exe image)."_cp1252;
    case 26: return "A sharing violation occurred.";
    case 27: return "The file name association is incomplete or invalid.";
    case 28: return "The DDE transaction could not be completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31:
        return "There is no application associated with the given file name extension. This error will also be "
               "returned if you attempt to print a file that is not printable.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return {};
    }
}

bool ShellExecuteWait(const std::string& file, const std::string& parameters, const std::string& folder, int,
                      int, const std::string& verb, bool wait, void*)
{
    // Without a file the whole parameter text becomes the target. It is not split, so blanks in it
    // belong to the name, and no arguments remain.
    const bool noFile = file.empty();
    const std::string target = noFile ? parameters : file;
    const std::string arguments = noFile ? std::string() : parameters;
    if (target.empty())
        return false;
    // A working folder that is not there fails the start, as on the shell.
    const std::string workingFolder = folder.empty() ? std::string() : NativePath(folder);
    const int result = execute(target, arguments, workingFolder, verb, wait);
    // Shell convention: results up to 32 are failures. execute reports success as 33.
    if (result > 32)
        return true;
    const std::string text = target + " " + arguments + "\n\n" + ShellErrorText(result);
    zlv::ui().messageBox(text, "Error", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
    return false;
}

bool GetErrorText(int number, std::string& text)
{
    if (number == kActionCancelled) {
        text = IsGermanSystem() ? "Die Aktion wurde abgebrochen!" : "The action was cancelled!";
        return true;
    }
    text.clear();
    // Numbers the C library has no name for have no text (it would only say
    // "Unknown error").
    if (number <= 0 || !::strerrorname_np(number))
        return false;
    // The GNU strerror_r may return a fixed text and leave the buffer untouched, so only the
    // returned pointer is used.
    char buffer[256];
    const char* message = ::strerror_r(number, buffer, sizeof buffer);
    text = message ? zlv::cp1252FromUtf8(message) : std::string();
    return !text.empty();
}

bool GetLastErrorText(std::string& text)
{
    // Copied at once, because later library calls may change errno.
    const int number = errno;
    if (number == 0)
        return false;
    return GetErrorText(number, text);
}

// True means carry on. The flag is only ever raised, never cleared, so a caller can pass the same
// one through many polls; it may also be null.
bool PeekCancelMessage(bool* cancel)
{
    if (!zlv::ui().cancelRequested())
        return true;
    if (cancel)
        *cancel = true;
    return false;
}

bool PumpMessage(bool* cancel)
{
    return PeekCancelMessage(cancel);
}

TSystemInfo::TSystemInfo()
{
    std::vector<char> buffer(4096);
    // readlink writes no terminating zero, so the string is built from the returned length. On
    // failure (-1) both program folder texts stay empty.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length > 0) {
        std::string exe(buffer.data(), static_cast<std::size_t>(length));
        programFolder = zlv::engineName(exe.substr(0, exe.find_last_of('/') + 1));
    }
    programFolderText = programFolder;
    const zlv::RegionalSettings& regional = zlv::regionalSettings();
    // Only the first character is replaced; the zero behind it keeps each separator a terminated
    // string.
    dateSeparator[0] = regional.dateSeparator;
    decimalSeparator[0] = regional.decimalSeparator;
    timeSeparator[0] = regional.timeSeparator;
}

} // namespace korvax
