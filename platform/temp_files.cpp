#include "platform/temp_files.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zlv {

std::string tempDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    struct stat st {};
    std::string folder = (tmp && tmp[0] == '/' && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string makeTempFile(const std::string& prefix, const std::string& folder)
{
    std::string base = folder.empty() ? tempDirectory() : folder;
    if (base.back() != '/') base += '/';
    // A prefix must name a file in that folder, never a path elsewhere.
    if (prefix.find('/') != std::string::npos) return {};
    std::string name = base + prefix + "XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

std::string makeTempFolder(const std::string& prefix)
{
    if (prefix.find('/') != std::string::npos) return {};
    std::string name = tempDirectory() + prefix + "XXXXXX";
    if (!::mkdtemp(name.data())) return {};
    return name + "/";
}

bool removeTree(const std::string& folder)
{
    if (folder.empty()) return false;
    std::error_code error;
    std::filesystem::path path(folder);
    if (path.has_filename() == false) path = path.parent_path();  // "a/b/" names the folder b
    // remove_all removes a symbolic link itself and never walks into its target.
    std::filesystem::remove_all(path, error);
    std::error_code statusError;
    return !error && !std::filesystem::exists(std::filesystem::symlink_status(path, statusError));
}

} // namespace zlv
