#include "platform/atomic_file.h"

#include "platform/file_layer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zlv {
namespace {

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void setError(std::string* errorText, int error)
{
    if (!errorText) return;
    char buffer[256];
    *errorText = strerror_r(error, buffer, sizeof buffer);
}

} // namespace

bool syncParentFolder(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* errorText)
{
    // mkstemp reserves a name no one else uses; the file layer makes the file
    // anew under it, so an injected layer sees every step.
    std::string temp = folderOf(path) + "/.zlv-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        setError(errorText, errno);
        return false;
    }
    ::close(fd);
    errno = 0;
    if (replaceFileAtomically(currentFileLayer(), path, temp, bytes))
        return true;
    const int error = errno != 0 ? errno : EIO;
    // The reserved name goes too when the layer failed before it made the file.
    ::unlink(temp.c_str());
    setError(errorText, error);
    return false;
}

bool readWholeFile(const std::string& path, std::string& bytes) { return currentFileLayer().ReadAll(path, bytes); }

} // namespace zlv
