#include "korvax/core/database_file_layer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korvax/base/native_path.h"
#include "platform/atomic_file.h"

namespace korvax {

namespace {

class SystemLayer : public TFileLayer {
public:
    int Create(const std::string& path, const std::string& permissionsFrom) override
    {
        const std::string native = NativePath(path);
        ::unlink(native.c_str());
        struct stat model {};
        const bool hasModel = !permissionsFrom.empty() && ::stat(NativePath(permissionsFrom).c_str(), &model) == 0;
        const mode_t mode = hasModel ? (model.st_mode & 0777) : 0644;
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        // The created file takes the bits the replaced file had (the umask
        // must not narrow them), so a save never changes a file's permissions.
        if (::fchmod(fd, mode) != 0) {
            ::close(fd);
            ::unlink(native.c_str());
            return -1;
        }
        return fd;
    }

    bool Write(int handle, const char* data, size_t count) override
    {
        while (count > 0) {
            const ssize_t n = ::write(handle, data, count);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }

    bool Sync(int handle) override { return ::fsync(handle) == 0; }
    bool CloseFile(int handle) override { return ::close(handle) == 0; }

    bool Rename(const std::string& from, const std::string& to) override
    {
        return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
    }

    bool SyncFolder(const std::string& path) override { return zlv::syncParentFolder(NativePath(path)); }
    bool Remove(const std::string& path) override { return ::unlink(NativePath(path).c_str()) == 0; }
    bool ReadAll(const std::string& path, std::string& bytes) override
    {
        return zlv::readWholeFile(NativePath(path), bytes);
    }
    bool Exists(const std::string& path) override
    {
        struct stat info {};
        return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
};

TFileLayer* g_installedLayer = nullptr;

} // namespace

TFileLayer& SystemFileLayer()
{
    static SystemLayer layer;
    return layer;
}

TFileLayer& CurrentFileLayer() { return g_installedLayer ? *g_installedLayer : SystemFileLayer(); }

void InstallFileLayer(TFileLayer* layer) { g_installedLayer = layer; }

bool ReplaceFileAtomically(TFileLayer& layer, const std::string& target, const std::string& temporaryPath,
                           std::string_view bytes)
{
    const int handle = layer.Create(temporaryPath, target);
    if (handle < 0)
        return false;
    bool ok = layer.Write(handle, bytes.data(), bytes.size()) && layer.Sync(handle);
    ok = layer.CloseFile(handle) && ok;
    if (ok && layer.Rename(temporaryPath, target)) {
        // The new file is complete under its name; a folder that cannot be
        // synced makes the save fail, so the caller does not count on it.
        return layer.SyncFolder(target);
    }
    layer.Remove(temporaryPath);
    return false;
}

bool CopyFileAtomically(TFileLayer& layer, const std::string& source, const std::string& target,
                        const std::string& temporaryPath)
{
    std::string bytes;
    if (!layer.ReadAll(source, bytes))
        return false;
    return ReplaceFileAtomically(layer, target, temporaryPath, bytes);
}

} // namespace korvax
