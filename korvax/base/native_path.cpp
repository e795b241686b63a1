#include "korvax/base/native_path.h"

#include "platform/atomic_file.h"
#include "platform/file_layer.h"
#include "platform/file_lookup.h"

namespace korvax {

namespace {

class EngineLayer : public zlv::FileLayer {
public:
    int Create(const std::string& path, const std::string& permissionsFrom) override
    {
        return layer().Create(NativePath(path), permissionsFrom.empty() ? "" : NativePath(permissionsFrom));
    }
    bool Write(int handle, const char* data, size_t count) override { return layer().Write(handle, data, count); }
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

private:
    static zlv::FileLayer& layer() { return zlv::currentFileLayer(); }
};

} // namespace

std::string NativePath(std::string_view enginePath)
{
    return zlv::resolveFileName(zlv::fileSystemName(zlv::toInternalPath(std::string(enginePath))));
}

zlv::FileLayer& EngineFileLayer()
{
    static EngineLayer layer;
    return layer;
}

bool WriteEngineFile(const std::string& enginePath, std::string_view bytes)
{
    return zlv::writeFileAtomically(NativePath(enginePath), bytes);
}

bool ReadEngineFile(const std::string& enginePath, std::string& bytes)
{
    return zlv::readWholeFile(NativePath(enginePath), bytes);
}

} // namespace korvax
