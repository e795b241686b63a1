// Notification, named filters and sort settings as a host uses them: the
// library loaded with dlopen, the exports bound with dlsym, the records of
// korvax.h crossing the boundary.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "korvax/korvax.h"

namespace {

class LoadedEngine {
public:
    LoadedEngine()
    {
        char self[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
        path = path.substr(0, path.rfind('/') + 1) + "libkorvax.so";
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~LoadedEngine()
    {
        if (handle_)
            dlclose(handle_);
    }
    template <class Function>
    Function bind(const char* name) const
    {
        return handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_ = nullptr;
};

#define BIND(engine, name) auto name = (engine).bind<decltype(&::name)>(#name); ASSERT_NE(name, nullptr) << #name

std::vector<NotifyEvent> g_events;

int32_t RefuseLeaving(intptr_t userValue, NotifyEvent* event)
{
    g_events.push_back(*event);
    return event->kind == 1 && userValue == 7 ? 0 : 1;
}

TEST(HostLinksTest, VetoFiltersAndSortSettingsAcrossTheBoundary)
{
    LoadedEngine engine;
    BIND(engine, KORVAX_OpenDB);
    BIND(engine, KORVAX_CloseAllDBs);
    BIND(engine, KORVAX_AddField);
    BIND(engine, KORVAX_AddRecord);
    BIND(engine, KORVAX_GetLastError);
    BIND(engine, KORVAX_SetNotification);
    BIND(engine, KORVAX_SetFilter);
    BIND(engine, KORVAX_GetFilter);
    BIND(engine, KORVAX_SetListSortTopInfo);
    BIND(engine, KORVAX_GetListSortTopInfo);
    BIND(engine, KORVAX_GetListDisplayFieldInfo);

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    FieldDesc name{};
    name.name = "NAME";
    name.maxLength = -1;
    ASSERT_EQ(KORVAX_AddField(db, &name, -1, 1), 1);
    const int32_t first = KORVAX_AddRecord(db, -2, "a", 0, nullptr, -1, 0, nullptr);
    ASSERT_GE(first, 0);

    g_events.clear();
    EXPECT_EQ(KORVAX_SetNotification(&RefuseLeaving, 7), 7);
    EXPECT_EQ(KORVAX_AddRecord(db, -2, "b", 0, nullptr, -1, 0, nullptr), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 8);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].kind, 1);
    EXPECT_EQ(g_events[0].database, db);
    EXPECT_EQ(g_events[0].entryId, first);
    EXPECT_EQ(g_events[0].ownerCategory, -2);
    EXPECT_EQ(g_events[0].value1, -10);
    KORVAX_SetNotification(nullptr, 0);

    FilterPartDesc condition{};
    condition.fieldName = "NAME";
    condition.op = 2;
    condition.value = "Meier";
    condition.caseSensitive = 1;
    ASSERT_EQ(KORVAX_SetFilter(db, "Kunden", &condition), 1);
    EXPECT_STREQ(KORVAX_GetFilter(db, "kunden"), "   \\eval{NAME|*=|\"Meier\"|0} ");

    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Nach Name", 0, 0, 0), 1);
    int32_t field = -9;
    int32_t direction = -9;
    ASSERT_EQ(KORVAX_GetListSortTopInfo(db, "nach name", &field, &direction), 1);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(direction, 0);
    ListDisplayFieldInfo info{};
    ASSERT_EQ(KORVAX_GetListDisplayFieldInfo(db, nullptr, 0, &info), 1);
    EXPECT_STREQ(info.fieldName, "NAME");
    EXPECT_EQ(info.fieldIndex, 0);
    KORVAX_CloseAllDBs();
}

} // namespace
