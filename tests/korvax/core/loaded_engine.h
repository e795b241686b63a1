#pragma once
// libkorvax.so as a host loads it: by absolute path from beside the program,
// with dlopen, every export bound by name with dlsym. Host tests include
// nothing of the engine but korvax/korvax.h and this loader.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "korvax/korvax.h"

namespace korvax::test {

inline std::string EngineLibraryPath()
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "libkorvax.so";
}

class LoadedEngine {
public:
    LoadedEngine() { handle_ = dlopen(EngineLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL); }
    ~LoadedEngine() { unload(); }
    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // Unloads the library as a host does at its end; true when it is gone
    // from the process (module exit ran), not just released by this holder.
    bool unload()
    {
        if (!handle_) return true;
        dlclose(handle_);
        handle_ = nullptr;
        void* still = dlopen(EngineLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!still) return true;
        dlclose(still);
        return false;
    }

    template <class Function>
    Function bind(const char* name) const
    {
        return handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_ = nullptr;
};

} // namespace korvax::test

// Binds one export of korvax.h to a local of the same name, typed from its
// declaration; the test stops when the library lacks it.
#define KORVAX_BIND(engine, name)                                                                                    \
    auto name = (engine).bind<decltype(&::name)>(#name);                                                             \
    ASSERT_NE(name, nullptr) << #name
