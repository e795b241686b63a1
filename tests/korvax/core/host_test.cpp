// libkorvax.so as a host sees it: loaded with dlopen from beside the
// program, every export bound by name with dlsym, and nothing but the
// declarations of korvax.h. The engine's regional settings are its defaults
// (German), as the test's private profile folder holds no [intl] section.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "korvax/korvax.h"

namespace {

std::string libraryPath()
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "libkorvax.so";
}

class Engine {
public:
    Engine() { handle_ = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL); }
    ~Engine()
    {
        if (handle_)
            dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }

    template <class Function>
    Function bind(const char* name) const
    {
        return reinterpret_cast<Function>(dlsym(handle_, name));
    }

private:
    void* handle_ = nullptr;
};

#define KORVAX_BIND(engine, name) auto name = (engine).bind<decltype(&::name)>(#name); ASSERT_NE(name, nullptr) << #name

TEST(HostTest, LibraryExportsOnlyTheKorvaxInterface)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    EXPECT_EQ(engine.bind<void*>("_ZN6korvax14TDBPoolManager8InstanceEv"), nullptr);
    EXPECT_EQ(engine.bind<void*>("KORVAX_NoSuchExport"), nullptr);
}

TEST(HostTest, FrameAndPoolThroughTheLoadedLibrary)
{
    Engine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_GetDBCount);
    KORVAX_BIND(engine, KORVAX_GetDBHandle);
    KORVAX_BIND(engine, KORVAX_GetDBProperties);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_GetLastErrorString);
    KORVAX_BIND(engine, KORVAX_SetApplicationName);

    EXPECT_EQ(KORVAX_SetApplicationName("Zelvaro"), 1);
    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
    EXPECT_EQ(KORVAX_GetDBHandle(0), db);

    DBProperties properties{};
    EXPECT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(KORVAX_CloseDB(db), 1);
    EXPECT_EQ(KORVAX_GetDBProperties(db, &properties), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_STREQ(KORVAX_GetLastErrorString(1), "Ung\xFCltiges Datenbank-Handle.");
    KORVAX_CloseAllDBs();
}

} // namespace
