/*
 * Splits path strings at their last separator and last point, and asks the system about files and
 * folders. The string helpers work from three positions: the start of the name, the start of its
 * extension and the end of the root. They never touch the disk, and those that return false leave
 * the output as it was. Existence checks and folder making do go to the system, with each name
 * passed through NativePath first.
 */
#include "korvax/base/path_helpers.h"

#include "korvax/base/native_path.h"
#include "korvax/base/system_helpers.h"

#include <cerrno>
#include <sys/stat.h>

namespace korvax {

namespace {

// Without a separator a drive prefix still ends the folder part: "c:x.db" gives 2, "x.db" gives 0.
// A path ending in a separator gives its own size, which means an empty name.
std::size_t nameStart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? (HasDriveLetter(path) ? 2 : 0) : separator + 1;
}

// Start of the extension's point inside the name part, or npos.
std::size_t extensionStart(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // A point before the name belongs to a folder: in "a.b/c" the point is at 1 and the name at 4,
    // so there is no extension.
    return dot == std::string::npos || dot < nameStart(path) ? std::string::npos : dot;
}

// Length of the root prefix no folder is made for: "/" or "c:\".
std::size_t rootLength(const std::string& path)
{
    if (!path.empty() && IsPathSeparator(path[0]))
        return 1;
    if (HasDriveLetter(path))
        return path.size() > 2 && IsPathSeparator(path[2]) ? 3 : 2;
    return 0;
}

bool forceDirectories(const std::string& path, std::string* errorText)
{
    // Works from the root outwards, since mkdir makes one level at a time. "c:\data\x.db" starts
    // at 3 and stops at 7, so "c:\data" is made and "x.db" is not. Folders already made stay when
    // a later one fails.
    for (std::size_t i = rootLength(path); i < path.size(); ++i) {
        if (!IsPathSeparator(path[i]) || i == 0 || IsPathSeparator(path[i - 1]))
            continue;
        const std::string folder = path.substr(0, i);
        if (FileExists(folder))
            continue;
        // EEXIST passes because FileExists also reports names outside its length range as missing,
        // such as the one-letter folder in "a/".
        if (::mkdir(NativePath(folder).c_str(), 0777) != 0 && errno != EEXIST) {
            if (errorText)
                GetErrorText(errno, *errorText);
            return false;
        }
    }
    return true;
}

} // namespace

bool HasDriveLetter(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

void AddTrailingBackslash(std::string& path)
{
    if (path.empty())
        return;
    // The root "/" is emptied here and gets its separator back below.
    while (!path.empty() && IsPathSeparator(path.back()))
        path.pop_back();
    path += '/';
}

void ChangeFileExt(const std::string& path, std::string& out, const std::string& extension)
{
    if (path.empty() || extension.empty())
        return;
    const std::size_t dot = extensionStart(path);
    // With no extension dot is npos, so substr keeps the whole path and the new extension is
    // appended.
    out = path.substr(0, dot) + (extension[0] == '.' ? "" : ".") + extension;
}

bool ExtractFileName(const std::string& path, std::string& out)
{
    const std::size_t start = nameStart(path);
    if (path.empty() || start >= path.size())
        return false;
    out = path.substr(start);
    return true;
}

bool ExtractFilePath(const std::string& path, std::string& out)
{
    if (path.empty() || rootLength(path) == 0)
        return false;
    out = path.substr(0, nameStart(path));
    return true;
}

bool RemoveFileExt(const std::string& path, std::string& out)
{
    if (path.empty() || rootLength(path) == 0)
        return false;
    out = path.substr(0, extensionStart(path));
    return true;
}

bool FileExists(const std::string& name)
{
    if (name.size() < 2 || name.size() > kMaxPathChars)
        return false;
    struct stat info {};
    return ::stat(NativePath(name).c_str(), &info) == 0;
}

bool IsDirectory(const std::string& name)
{
    // Applies the length limits of FileExists before the type is looked at.
    if (!FileExists(name))
        return false;
    struct stat info {};
    return ::stat(NativePath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::string& path)
{
    return forceDirectories(path, nullptr);
}

bool ForceDirectoriesEx(const std::string& path, std::string& errorText)
{
    return forceDirectories(path, &errorText);
}

} // namespace korvax
