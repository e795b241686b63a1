/*
 * Turns engine paths into file-system names and decides whether two of them mean the same file.
 * NativePath does the mapping, and the layer adapter and the whole-file functions apply it to each
 * path before passing the call on. IdentityOf first normalises the path as text, then asks the
 * system for device and inode; SameFile compares two such results.
 */
#include "korvax/base/native_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_layer.h"
#include "platform/file_lookup.h"
#include "platform/text.h"

namespace korvax {

namespace {

// Holds no state of its own: paths are mapped, while handles, offsets and data pass through
// unchanged.
class EngineLayer : public zlv::FileLayer {
public:
    int Create(const std::string& path, const std::string& permissionsFrom) override
    {
        // An empty permissionsFrom is handed on as empty and not run through the path mapping.
        return layer().Create(NativePath(path), permissionsFrom.empty() ? "" : NativePath(permissionsFrom));
    }
    bool Write(int handle, const char* data, size_t count) override { return layer().Write(handle, data, count); }
    bool WriteAt(int handle, int64_t offset, const char* data, size_t count) override
    {
        return layer().WriteAt(handle, offset, data, count);
    }
    void StartWriteback(int handle, int64_t offset, int64_t count) override
    {
        layer().StartWriteback(handle, offset, count);
    }
    bool Sync(int handle) override { return layer().Sync(handle); }
    bool CloseFile(int handle) override { return layer().CloseFile(handle); }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return layer().Rename(NativePath(from), NativePath(to));
    }
    bool SyncFolder(const std::string& path) override { return layer().SyncFolder(NativePath(path)); }
    bool Remove(const std::string& path) override { return layer().Remove(NativePath(path)); }
    bool ReadAll(const std::string& path, std::string& bytes) override
    {
        return layer().ReadAll(NativePath(path), bytes);
    }
    bool Exists(const std::string& path) override { return layer().Exists(NativePath(path)); }
    LinkResult Link(const std::string& existing, const std::string& newName) override
    {
        return layer().Link(NativePath(existing), NativePath(newName));
    }

private:
    // Asked anew on each call and not kept, so the layer current at that moment does the work.
    static zlv::FileLayer& layer() { return zlv::currentFileLayer(); }
};

} // namespace

std::string NativePath(std::string_view enginePath)
{
    // The steps run from the inside out: separators, then the file-system spelling, and last the
    // search for an existing entry, which needs the finished name.
    return zlv::resolveFileName(zlv::fileSystemName(zlv::toInternalPath(std::string(enginePath))));
}

FileIdentity IdentityOf(std::string_view enginePath)
{
    FileIdentity identity;
    std::string path = zlv::toInternalPath(std::string(enginePath));
    if (path.empty() || path[0] != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder))
            path = std::string(folder) + "/" + path;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Segments are resolved as text, without looking at the disk: "/data/./x/../b" becomes
    // "/data/b". Empty segments from doubled or trailing slashes drop out, and ".." at the root
    // stays at the root.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    for (const std::string& part : parts)
        identity.normalised += "/" + part;
    // No segments left means the root itself, which must not become an empty name.
    if (identity.normalised.empty())
        identity.normalised.push_back('/');

    struct stat info {};
    // stat follows symbolic links, so a link and its target get the same device and inode. When it
    // fails, exists stays false and the name alone identifies the file.
    if (::stat(NativePath(identity.normalised).c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
    }
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    // Two hard links to one file count as the same here, though their names differ. If either file
    // is missing, the names decide, so "/db/A" and "/db/a" match.
    if (a.exists && b.exists)
        return a.device == b.device && a.inode == b.inode;
    return zlv::equalsNoCase(a.normalised, b.normalised);
}

zlv::FileLayer& EngineFileLayer()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static EngineLayer layer;
    return layer;
}

bool WriteEngineFile(const std::string& enginePath, std::string_view bytes)
{
    // The path is mapped here, once; the zlv function is given the native name, not the engine
    // path.
    return zlv::writeFileAtomically(NativePath(enginePath), bytes);
}

bool ReadEngineFile(const std::string& enginePath, std::string& bytes)
{
    return zlv::readWholeFile(NativePath(enginePath), bytes);
}

} // namespace korvax
