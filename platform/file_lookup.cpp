#include "platform/file_lookup.h"

#include "platform/text.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace zlv {
namespace {

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of a folder that equals a name without regard to case; the first
// in byte order when there are several, so the choice does not depend on the
// order the file system lists them in.
bool findNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    const std::string wanted = cp1252FromUtf8(name);
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (equalsNoCase(cp1252FromUtf8(candidate), wanted)) matches.push_back(candidate);
    }
    ::closedir(dir);
    if (matches.empty()) return false;
    found = *std::min_element(matches.begin(), matches.end());
    return true;
}

} // namespace

std::string toInternalPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string resolveFileName(const std::string& path)
{
    if (path.empty() || exists(path)) return path;
    // Walk level by level; keep what exists, look up what does not.
    std::string resolved;
    size_t start = 0;
    if (path[0] == '/') {
        resolved.push_back('/');
        start = 1;
    }
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            std::string candidate = resolved + part;
            if (!exists(candidate)) {
                std::string found;
                if (part == "." || part == ".." || !findNoCase(resolved, part, found)) return path;
                candidate = resolved + found;
            }
            resolved = candidate;
        }
        if (end < path.size()) resolved += '/';
        start = end + 1;
    }
    return resolved;
}

std::string fileSystemName(const std::string& cp1252Path) { return utf8FromCp1252(cp1252Path); }
std::string engineName(const std::string& fileSystemPath) { return cp1252FromUtf8(fileSystemPath); }

} // namespace zlv
