#include "korvax/exchange/merge_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "korvax/base/native_path.h"
#include "korvax/core/module.h"
#include "platform/file_lookup.h"

namespace korvax {

namespace {

struct LoadedLibrary {
    void* handle = nullptr;
    TODBCMergeLib entries;
    std::string path;

    ~LoadedLibrary() { Release(); }
    void Release()
    {
        if (handle)
            dlclose(handle);
        handle = nullptr;
        entries = TODBCMergeLib();
    }
};

LoadedLibrary g_library;

// The folder of the module this code is linked into (libkorvax.so, or a
// test program).
std::string OwnFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname)
        return {};
    std::string file = info.dli_fname;
    if (file.find('/') == std::string::npos) {
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        file.assign(self, n > 0 ? static_cast<size_t>(n) : 0);
    }
    return file.substr(0, file.rfind('/') + 1);
}

} // namespace

const TODBCMergeLib* MergeLibrary()
{
    if (g_library.handle)
        return &g_library.entries;
    const std::string path = g_library.path.empty() ? OwnFolder() + "libodbc_merge.so" : g_library.path;
    if (path.empty() || path[0] != '/' || access(path.c_str(), R_OK) != 0)
        return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    TODBCMergeLib entries;
    entries.ODBC_IMPORT_DQV = reinterpret_cast<TODBCMergeLib::ImportEntry>(dlsym(handle, "ODBC_IMPORT_DQV"));
    entries.ODBC_EXPORT_DQV = reinterpret_cast<TODBCMergeLib::ExportEntry>(dlsym(handle, "ODBC_EXPORT_DQV"));
    if (!entries.ODBC_IMPORT_DQV || !entries.ODBC_EXPORT_DQV) {
        dlclose(handle);
        return nullptr;
    }
    g_library.handle = handle;
    g_library.entries = entries;
    return &g_library.entries;
}

void SetMergeLibraryPath(const std::string& path)
{
    g_library.Release();
    g_library.path = path;
}

bool WriteExchangeFile(const std::string& path, std::string_view bytes)
{
    // The file NewExchangeFile made keeps its 0600; no other name is used.
    const int fd = open(NativePath(path).c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && done == bytes.size();
}

std::string NewExchangeFile(const char* prefix)
{
    const std::string& folder = EngineWorkingFolder();
    if (folder.empty())
        return {};
    std::string name = NativePath(folder) + prefix + "XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);   // 0600
    if (fd < 0)
        return {};
    close(fd);
    return zlv::engineName(buffer.data());
}

} // namespace korvax
