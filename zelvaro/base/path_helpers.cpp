/*
 * Builds and checks the paths the program works with: it turns program paths into file-system
 * names, takes them apart, tests them, and finds the user's folders. File tests and folder
 * creation go through SystemPath, so they all see the same name for a path. GetSpecialFolder maps
 * a folder id to the XDG lookups, and ExpandPathMacro builds on it to replace a <MACRO> in a text.
 * No state is kept between calls: environment variables and the login record are read afresh each
 * time. Text coming from the system passes a UTF-8 to 1252 conversion before it is joined with
 * other program text.
 */
#include "zelvaro/base/path_helpers.h"

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/text.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvaro {
namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmedLower(const std::string& text)
{
    // The end is cut first; for text of nothing but white space it reaches 0, so the second loop
    // stops at once and the result is empty.
    size_t end = text.size();
    while (end > 0 && isWhite(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && isWhite(text[start])) ++start;
    return zlv::lower1252(std::string_view(text).substr(start, end - start));
}

bool statPath(const std::string& path, struct stat& st)
{
    return ::stat(SystemPath(path).c_str(), &st) == 0;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? zlv::cp1252FromUtf8(value) : std::string();
}

std::string homeFolder()
{
    // An unset and an empty HOME are treated alike: both fall back to the login record. The result
    // is empty when that gives nothing either, and callers have to test for it.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir ? pw->pw_dir : "";
    }
    return zlv::cp1252FromUtf8(home);
}

std::string xdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // XDG base folders must be absolute, so a relative value is ignored as if the variable were
    // unset.
    if (value && value[0] == '/') return zlv::cp1252FromUtf8(value);
    const std::string home = homeFolder();
    // Without a home the result stays empty; joining anyway would give a folder at the root, such
    // as "/.config".
    return home.empty() ? std::string() : home + "/" + fallback;
}

// A user folder as the desktop names it in user-dirs.dirs
// (XDG_DESKTOP_DIR="$HOME/Schreibtisch"); the usual name otherwise.
std::string userDirectory(const char* key, const char* fallback)
{
    const std::string home = homeFolder();
    if (home.empty()) return {};
    const std::string file = zlv::fileSystemName(xdgFolder("XDG_CONFIG_HOME", ".config")) + "/user-dirs.dirs";
    std::FILE* f = std::fopen(file.c_str(), "r");
    std::string found;
    if (f) {
        char line[1024];
        const std::string prefix = std::string(key) + "=\"";
        // A line longer than the buffer arrives in pieces. A piece without the closing quote is
        // skipped below.
        while (std::fgets(line, sizeof line, f)) {
            std::string l(line);
            // The key has to start the line, which also passes over lines commented out with "#".
            if (l.rfind(prefix, 0) != 0) continue;
            const size_t end = l.find('"', prefix.size());
            if (end == std::string::npos) continue;
            // Converted before the join, because home is already in 1252.
            std::string value = zlv::cp1252FromUtf8(l.substr(prefix.size(), end - prefix.size()));
            // 5 is the length of "$HOME": with home "/home/u", "$HOME/Schreibtisch" becomes
            // "/home/u/Schreibtisch".
            if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
            // Reading goes on after a match, so the last usable line wins, as it would if a shell
            // read the file. Values that are not absolute are dropped.
            if (!value.empty() && value[0] == '/') found = value;
        }
        std::fclose(f);
    }
    return found.empty() ? home + "/" + fallback : found;
}

} // namespace

std::string SystemPath(const std::string& path)
{
    // The steps build on each other: separators are unified first, then the name is converted for
    // the file system, and the search for a differently cased match comes last because it needs
    // the real name.
    return zlv::resolveFileName(zlv::fileSystemName(zlv::toInternalPath(path)));
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

bool FileExists(const char* path)
{
    if (!path) return false;
    const size_t n = std::strlen(path);
    // The length is that of the program's own text, before SystemPath converts it.
    if (n < 2 || n > 259) return false;
    struct stat st {};
    return statPath(path, st);
}

bool ExtractFilePath(const std::string& path, std::string& out)
{
    if (path.empty()) return false;
    // Absolute means a leading separator of either kind or a drive letter with a colon; the cast
    // keeps isalpha defined for characters above 127.
    const bool absolute = IsPathSeparator(path[0])
                       || (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
    if (!absolute) return false;
    size_t cut = path.size();
    while (cut > 0 && !IsPathSeparator(path[cut - 1])) --cut;
    // The separator found is kept as it stands: "C:\data\x.txt" gives "C:\data\". With no
    // separator at all the path must have the drive form, so "C:x.txt" gives "C:/".
    out = cut ? path.substr(0, cut) : path.substr(0, 2) + "/";
    return true;
}

void AddTrailingBackslash(std::string& path)
{
    // Tested before the loop so that a bare "/" differs from an empty path: the loop cuts "/" down
    // to nothing and the append restores it.
    if (path.empty()) return;
    while (!path.empty() && IsPathSeparator(path.back())) path.pop_back();
    path += '/';
}

void AddTrailingBackslash(mystring& path)
{
    std::string s = path.str();
    AddTrailingBackslash(s);
    path = s;
}

bool ForceDirectories(const std::string& path)
{
    const std::string internal = SystemPath(path);
    if (internal.empty()) return false;
    // Starting at 1 keeps the root's "/" from producing an empty level. "/a/b" is handled as "/a"
    // and then "/a/b"; the round with pos equal to the size covers the last part, which has no
    // separator after it.
    for (size_t pos = 1; pos <= internal.size(); ++pos) {
        if (pos < internal.size() && internal[pos] != '/') continue;
        const std::string level = internal.substr(0, pos);
        struct stat st {};
        if (::stat(level.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        // EEXIST is accepted because another process may create the level between the stat and the
        // mkdir.
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string GetProgramFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink adds no terminating zero, so the string is built from the returned length.
    std::string path(buffer, static_cast<size_t>(n));
    path.erase(path.find_last_of('/') + 1);
    return zlv::engineName(path);
}

bool GetProgramFolder(mystring& out)
{
    // Unlike most helpers here with an out parameter, this one overwrites out on failure too,
    // leaving it empty.
    out = GetProgramFolder();
    return !out.IsEmpty();
}

bool SplitFileName(const mystring& path, mystring& out)
{
    const std::string p = path.str();
    if (p.empty()) return false;
    // The colon counts as a separator, so "C:x.txt" gives "x.txt". A path ending in a separator
    // has no name part and leaves out unchanged.
    const size_t cut = p.find_last_of("/\\:");
    const std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
    if (name.empty()) return false;
    out = name;
    return true;
}

bool IsAncestorFolder(const char* folder, const char* path)
{
    if (!folder || !path) return false;
    const size_t nf = std::strlen(folder), np = std::strlen(path);
    // Room is needed for a separator and one more character: folder "C:\data" (7) accepts
    // "C:\data\x" (9) but not "C:\data\" (8). It also keeps path[nf] inside the text.
    if (nf + 2 > np) return false;
    if (!zlv::equalsNoCase(std::string_view(folder, nf), std::string_view(path, nf))) return false;
    // Tells a real parent from a shared beginning: "C:\database\x" has "b" here. The folder must
    // therefore be passed without a trailing separator.
    return IsPathSeparator(path[nf]);
}

char IsDriveRoot(const char* path)
{
    if (!path) return 0;
    const char c = path[0];
    // The tests run left to right, and each character is read only after the one before it proved
    // not to be the terminator.
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || path[1] != ':') return 0;
    if (path[2] == 0 || (IsPathSeparator(path[2]) && path[3] == 0)) return c;
    return 0;
}

bool IsFolder(const char* path)
{
    if (!path || !*path) return false;
    struct stat st {};
    // Going through FileExists applies its limits on the name's length to folders as well.
    return FileExists(path) && statPath(path, st) && S_ISDIR(st.st_mode);
}

int FindText(const char* text, const char* search, bool caseSensitive, int start)
{
    if (!text || !search) return -1;
    const std::string_view t(text);
    // A start equal to the length is allowed; an empty search text is then found there.
    if (start < 0 || static_cast<size_t>(start) > t.size()) return -1;
    size_t pos;
    if (caseSensitive) {
        pos = t.find(search, static_cast<size_t>(start));
    } else {
        const std::string lt = zlv::lower1252(t), ls = zlv::lower1252(search);
        // The position in the lower-cased copy is returned as one in text, which relies on
        // lower1252 keeping one character for one.
        pos = lt.find(ls, static_cast<size_t>(start));
    }
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

bool StringEndsWith(const std::string& text, const std::string& suffix)
{
    const std::string t = trimmedLower(text), s = trimmedLower(suffix);
    if (s.empty()) return t.empty();
    const size_t pos = t.find(s);
    // The npos test has to come first: a suffix longer than the text is not found, and the
    // subtraction would wrap around.
    return pos != std::string::npos && pos == t.size() - s.size();
}

int MakeValidFileName(std::string& text, bool alsoPathCharacters)
{
    // "a:b?.txt" becomes "a:b.txt" (1 removed) with the short list and "ab.txt" (2 removed) with
    // the long one.
    const std::string bad = alsoPathCharacters ? "/*?\"<>|\\:" : "/*?\"<>|";
    const size_t before = text.size();
    std::string out;
    for (char c : text)
        if (bad.find(c) == std::string::npos) out += c;
    text = out;
    return static_cast<int>(before - out.size());
}

int MakeValidFileName(mystring& text, bool alsoPathCharacters)
{
    std::string s = text.str();
    const int removed = MakeValidFileName(s, alsoPathCharacters);
    if (removed) text = s;
    return removed;
}

std::string CurrentUserName()
{
    std::string name = environment("USERNAME");
    if (name.empty()) name = environment("USER");
    if (name.empty()) {
        if (const passwd* pw = getpwuid(getuid())) name = zlv::cp1252FromUtf8(pw->pw_name ? pw->pw_name : "");
    }
    return name;
}

std::string CurrentUserDomain()
{
    std::string domain = environment("USERDOMAIN");
    if (domain.empty()) {
        char host[256] = {};
        // The zero-filled buffer and the size less one keep the name terminated even if the system
        // cuts it.
        if (::gethostname(host, sizeof host - 1) == 0) domain = zlv::cp1252FromUtf8(host);
    }
    return domain;
}

bool GetSpecialFolder(mystring& out, int folderId)
{
    std::string folder;
    switch (folderId) {
    case 0x10: folder = userDirectory("XDG_DESKTOP_DIR", "Desktop"); break;
    case 5: folder = userDirectory("XDG_DOCUMENTS_DIR", "Documents"); break;
    // The subfolder is added only to a found base; otherwise "/fonts" would pass the empty test
    // below as a valid folder.
    case 0x14: folder = xdgFolder("XDG_DATA_HOME", ".local/share"); if (!folder.empty()) folder += "/fonts"; break;
    case 2:
    case 0xB: folder = xdgFolder("XDG_DATA_HOME", ".local/share"); if (!folder.empty()) folder += "/applications"; break;
    case 7: folder = xdgFolder("XDG_CONFIG_HOME", ".config"); if (!folder.empty()) folder += "/autostart"; break;
    case 0x1A: folder = xdgFolder("XDG_CONFIG_HOME", ".config"); break;
    case 0x1C: folder = xdgFolder("XDG_DATA_HOME", ".local/share"); break;
    default: return false;
    }
    if (folder.empty()) return false;
    AddTrailingBackslash(folder);
    out = folder;
    return true;
}

bool ExpandPathMacro(const mystring& text, mystring& out)
{
    // Copied up front so that each early return below leaves the unexpanded text in out.
    out = text;
    const int open = text.Find('<');
    // Searched from the "<" onwards, so a ">" standing earlier in the text does not close the
    // macro.
    const int close = open < 0 ? -1 : text.Find('>', open);
    if (open < 0 || close < 0 || text.GetLength() > 259) return false;
    const std::string macro = zlv::upper1252(text.Mid(open, close - open + 1).str());

    // Macro swaps just the bracketed part, so text around it survives; Whole discards the
    // surrounding text and returns the value alone.
    enum class Replaces { Macro, Whole };
    // known separates an unrecognised macro from one whose value is empty: the latter is still
    // replaced, by nothing, and counts as success.
    struct Value { bool known = false; bool folder = false; Replaces replaces = Replaces::Macro; std::string value; };
    Value v;
    const auto folderValue = [&](const std::string& value) { v = {true, true, Replaces::Macro, value}; };
    const auto special = [&](int id) {
        mystring folder;
        if (!GetSpecialFolder(folder, id)) return false;
        folderValue(folder.str());
        return true;
    };
    // Windows folders have no counterpart (they stay empty); the nearest
    // Linux folders stand in for the rest.
    if (macro == "<WINDIR>" || macro == "<WINSYSDIR>") folderValue("");
    else if (macro == "<WINDISK>") v = {true, false, Replaces::Macro, ""};
    else if (macro == "<CURRENTDIR>") folderValue(GetProgramFolder());
    else if (macro == "<DESKTOPDIR>") { if (!special(0x10)) return false; }
    else if (macro == "<FONTSDIR>") { if (!special(0x14)) return false; }
    else if (macro == "<PERSONALDIR>") { if (!special(5)) return false; }
    else if (macro == "<PROGRAMFILESDIR>") { if (!special(2)) return false; }
    else if (macro == "<STARTMENUDIR>") { if (!special(0xB)) return false; }
    else if (macro == "<STARTUPDIR>") { if (!special(7)) return false; }
    else if (macro == "<INSTALLDIR>") folderValue(GetProgramFolder());
    else if (macro == "<COMMONFILESDIR>") folderValue("/usr/share");
    else if (macro == "<USERPROFILE>") {
        // A USERPROFILE that is set but empty does not fall back to the home folder; the expansion
        // fails instead.
        const std::string home = std::getenv("USERPROFILE") ? environment("USERPROFILE") : homeFolder();
        if (home.empty()) return false;
        v = {true, true, Replaces::Whole, home};
    } else if (macro == "<ALLUSERSPROFILE>") {
        if (!std::getenv("ALLUSERSPROFILE")) return false;
        v = {true, true, Replaces::Whole, environment("ALLUSERSPROFILE")};
    } else if (macro == "<USERNAME>" || macro == "<USERDOMAIN>") {
        // Linux sets neither variable as a rule: the login and host names
        // stand in, so the lock file still names who holds a company.
        const std::string value = macro == "<USERNAME>" ? CurrentUserName() : CurrentUserDomain();
        if (value.empty()) return false;
        v = {true, false, Replaces::Whole, value};
    }
    if (!v.known) return false;
    // With the slash added here, "<DESKTOPDIR>a.txt" becomes "/home/u/Desktop/a.txt".
    if (v.folder && !v.value.empty()) AddTrailingBackslash(v.value);
    if (v.replaces == Replaces::Whole) {
        out = v.value;
    } else {
        mystring result = text;
        result.ReplaceRange(open, close - open + 1, v.value.c_str());
        out = result;
    }
    return true;
}

} // namespace zelvaro
