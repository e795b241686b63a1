/*
 * Does file work with POSIX calls behind the FileLayer interface and builds whole-file replacement
 * on top of it. The free functions reach the disk only through the layer they are given, so a
 * layer put in by a test sees each step. A replacement goes through Create, the write, Sync,
 * CloseFile, Rename and SyncFolder in that order, so the bytes are durable before the target's
 * name points at them. Copying and keeping aside finish with the same rename and folder sync. The
 * pointer to the installed layer is the one piece of shared state.
 */
#include "platform/file_layer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace zlv {

namespace {

class SystemLayer : public FileLayer {
public:
    int Create(const std::string& path, const std::string& permissionsFrom) override
    {
        ::unlink(path.c_str());
        struct stat model {};
        // This runs after the unlink, so path and permissionsFrom must be different names; with
        // the same name the model would be gone and the mode would fall back to 0644.
        const bool hasModel = !permissionsFrom.empty() && ::stat(permissionsFrom.c_str(), &model) == 0;
        // Only the nine permission bits are taken: a st_mode of 0100640 gives 0640.
        const mode_t mode = hasModel ? (model.st_mode & 0777) : 0644;
        // O_EXCL and O_NOFOLLOW make the open fail if the name turns up again after the unlink.
        // With 0600 no other user can open the file before fchmod sets the final bits.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        // The created file takes the bits the replaced file had (the umask
        // must not narrow them), so a save never changes a file's permissions.
        if (::fchmod(fd, mode) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return -1;
        }
        return fd;
    }

    bool Write(int handle, const char* data, size_t count) override
    {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped: of 10
        // bytes with 4 taken, 6 remain. A false result can leave part of the data in the file.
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

    bool WriteAt(int handle, int64_t offset, const char* data, size_t count) override
    {
        while (count > 0) {
            // pwrite leaves the file position alone, so a later Write still continues where the
            // last one ended.
            const ssize_t n = ::pwrite(handle, data, count, off_t(offset));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            offset += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }

    void StartWriteback(int handle, int64_t offset, int64_t count) override
    {
        ::sync_file_range(handle, off_t(offset), off_t(count), SYNC_FILE_RANGE_WRITE);
    }

    bool Sync(int handle) override { return ::fsync(handle) == 0; }
    bool CloseFile(int handle) override { return ::close(handle) == 0; }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    bool SyncFolder(const std::string& path) override { return syncParentFolder(path); }
    bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

    bool ReadAll(const std::string& path, std::string& bytes) override
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        std::string out;
        // Read straight into a string of the file's size; a file that grows
        // meanwhile (or tells no size) goes on through the buffer.
        struct stat info {};
        // The size is only a first guess. If the file shrank from 100 to 60 bytes meanwhile, the
        // read gives 0 at 60 and the string is cut to that.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            out.resize(static_cast<size_t>(info.st_size));
            size_t done = 0;
            while (done < out.size()) {
                const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    ::close(fd);
                    return false;
                }
                if (n == 0)
                    break;
                done += static_cast<size_t>(n);
            }
            out.resize(done);
        }
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ::close(fd);
                return false;
            }
            if (n == 0)
                break;
            out.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        // The caller's string is changed only here, so a failed read leaves it as it was.
        bytes = std::move(out);
        return true;
    }

    bool Exists(const std::string& path) override
    {
        struct stat info {};
        // stat follows symbolic links, so a link to a regular file counts as existing; a folder
        // does not.
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    LinkResult Link(const std::string& existing, const std::string& newName) override
    {
        // Only a regular file, never what a symbolic link points to.
        struct stat info {};
        if (::lstat(existing.c_str(), &info) != 0)
            return LinkResult::Failed;
        if (!S_ISREG(info.st_mode))
            return LinkResult::Unsupported;
        // As Create: a name left by an earlier failure is not kept.
        ::unlink(newName.c_str());
        if (::link(existing.c_str(), newName.c_str()) == 0)
            return LinkResult::Made;
        // No hard links on this file system, or none to another user's file
        // (protected hard links): the bytes are copied instead.
        switch (errno) {
        // These errors mean that a link cannot be made here though the bytes may still be
        // readable; others, such as a missing source, end the attempt without a copy.
        case EPERM:
        case EACCES:
        case EXDEV:
        case EMLINK:
        case ENOSYS:
        case EOPNOTSUPP:
            return LinkResult::Unsupported;
        default:
            return LinkResult::Failed;
        }
    }
};

// Not owned: whoever installs a layer keeps it alive until another one or nullptr takes its place.
FileLayer* g_installedLayer = nullptr;

} // namespace

FileLayer& systemFileLayer()
{
    static SystemLayer layer;
    return layer;
}

FileLayer& currentFileLayer() { return g_installedLayer ? *g_installedLayer : systemFileLayer(); }

void installFileLayer(FileLayer* layer) { g_installedLayer = layer; }

bool replaceFileAtomically(FileLayer& layer, const std::string& target, const std::string& temporaryPath,
                           std::string_view bytes)
{
    return replaceFileAtomically(layer, target, temporaryPath,
                                 [&](int handle) { return layer.Write(handle, bytes.data(), bytes.size()); });
}

bool replaceFileAtomically(FileLayer& layer, const std::string& target, const std::string& temporaryPath,
                           const std::function<bool(int handle)>& write)
{
    const int handle = layer.Create(temporaryPath, target);
    if (handle < 0)
        return false;
    bool ok = write(handle) && layer.Sync(handle);
    // CloseFile stands on the left so that it runs even after a failed write or sync; the other
    // way round the handle would stay open.
    ok = layer.CloseFile(handle) && ok;
    // After a successful rename the temporary name is gone, so a failed folder sync returns false
    // with nothing left to remove.
    if (ok && layer.Rename(temporaryPath, target))
        return layer.SyncFolder(target);
    layer.Remove(temporaryPath);
    return false;
}

bool copyFileAtomically(FileLayer& layer, const std::string& source, const std::string& target,
                        const std::string& temporaryPath)
{
    std::string bytes;
    if (!layer.ReadAll(source, bytes))
        return false;
    // The source is read whole into memory before the temporary file is made. The copy takes its
    // permission bits from the old target, or 0644 without one, not from the source.
    return replaceFileAtomically(layer, target, temporaryPath, bytes);
}

bool keepFileAside(FileLayer& layer, const std::string& source, const std::string& target,
                   const std::string& temporaryPath)
{
    // The link is made under the temporary name because link cannot replace an existing target,
    // while rename can.
    switch (layer.Link(source, temporaryPath)) {
    case FileLayer::LinkResult::Made:
        if (layer.Rename(temporaryPath, target))
            return layer.SyncFolder(target);
        layer.Remove(temporaryPath);
        return false;
    case FileLayer::LinkResult::Unsupported:
        return copyFileAtomically(layer, source, target, temporaryPath);
    case FileLayer::LinkResult::Failed:
        break;
    }
    return false;
}

} // namespace zlv
