// Notification, named filters and sort settings as a host uses them: the
// library loaded with dlopen, the exports bound with dlsym, the records of
// korvax.h crossing the boundary.

#include <gtest/gtest.h>

#include <vector>

#include "loaded_engine.h"

namespace {

using korvax::test::LoadedEngine;

// The callback is a plain function and cannot capture anything, so it leaves its events here for
// the test to read.
std::vector<NotifyEvent> g_events;

int32_t RefuseLeaving(intptr_t userValue, NotifyEvent* event)
{
    // The record is copied, not its address, so it can be examined after the callback has
    // returned.
    g_events.push_back(*event);
    // Returning 0 refuses the step and 1 allows it. Requiring the user value 7 also proves that
    // the value given at registration reaches the callback.
    return event->kind == 1 && userValue == 7 ? 0 : 1;
}

TEST(HostLinksTest, VetoFiltersAndSortSettingsAcrossTheBoundary)
{
    LoadedEngine engine;
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_AddField);
    KORVAX_BIND(engine, KORVAX_AddRecord);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_SetNotification);
    KORVAX_BIND(engine, KORVAX_SetFilter);
    KORVAX_BIND(engine, KORVAX_GetFilter);
    KORVAX_BIND(engine, KORVAX_SetListSortTopInfo);
    KORVAX_BIND(engine, KORVAX_GetListSortTopInfo);
    KORVAX_BIND(engine, KORVAX_GetListDisplayFieldInfo);

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    FieldDesc name{};
    name.name = "NAME";
    name.maxLength = -1;
    ASSERT_EQ(KORVAX_AddField(db, &name, -1, 1), 1);
    // Added before the callback is installed, this record causes no event. It is the entry that
    // the next addition would leave.
    const int32_t first = KORVAX_AddRecord(db, -2, "a", 0, nullptr, -1, 0, nullptr);
    ASSERT_GE(first, 0);

    g_events.clear();
    // The export answers with the user value it was given.
    EXPECT_EQ(KORVAX_SetNotification(&RefuseLeaving, 7), 7);
    // Adding "b" would leave the first record. The callback refuses, so no id comes back but -1
    // with code 8, and the single event names the first record as the entry to be left.
    EXPECT_EQ(KORVAX_AddRecord(db, -2, "b", 0, nullptr, -1, 0, nullptr), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 8);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].kind, 1);
    EXPECT_EQ(g_events[0].database, db);
    EXPECT_EQ(g_events[0].entryId, first);
    EXPECT_EQ(g_events[0].ownerCategory, -2);
    EXPECT_EQ(g_events[0].value1, -10);
    // The callback is removed so that the calls below run without it.
    KORVAX_SetNotification(nullptr, 0);

    FilterPartDesc condition{};
    condition.fieldName = "NAME";
    condition.op = 2;
    condition.value = "Meier";
    condition.caseSensitive = 1;
    ASSERT_EQ(KORVAX_SetFilter(db, "Kunden", &condition), 1);
    // Names are found regardless of case. Operator 2 appears as *=, the text value is put in
    // quotes, and the case-sensitive condition ends in 0.
    EXPECT_STREQ(KORVAX_GetFilter(db, "kunden"), "   \\eval{NAME|*=|\"Meier\"|0} ");

    ASSERT_EQ(KORVAX_SetListSortTopInfo(db, "Nach Name", 0, 0, 0), 1);
    // Starting at -9 shows that the zeros expected below were written by the call.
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
