#pragma once
// Keeps the shared library that holds a symbol loaded for the rest of the
// process, even when whoever loaded it unloads it again. For libraries that
// keep process-wide caches and state they never give back on unloading.

#include <dlfcn.h>

namespace zlv {

inline void keepLibraryLoaded(const void* symbol)
{
    Dl_info info{};
    if (dladdr(symbol, &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace zlv
