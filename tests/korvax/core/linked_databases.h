/*
 * Lets a test set up several databases whose link fields name each other's files, without writing
 * a file. A test registers databases with named(), adds plain and link fields, fills records and
 * reads the displayed text of a link with shown(). The notification state, the switch for local
 * references and the link opener outlive a single test, so the fixture resets them.
 */
#pragma once
// Databases that link to each other, held in memory: each is registered in
// the pool under a file name, as an opened file would be, so that link
// fields find it by that name.

#include <memory>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"
#include "korvax/core/notification.h"

namespace korvax::test {

class LinkedDatabasesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetNotificationState();
        KORVAX_SetTryResolveDBReferencesLocal(0);
    }
    void TearDown() override
    {
        ResetNotificationState();
        KORVAX_SetTryResolveDBReferencesLocal(0);
        // Takes out an opener a test may have installed, before the base class ends its part.
        SetLinkDatabaseOpener(nullptr);
        EngineTest::TearDown();
    }

    static KORVAX_DB named(const std::string& fileName)
    {
        auto made = std::make_unique<TDBManager>(1);
        made->SetFileName(fileName);
        // The pool takes ownership, so the handle must not be deleted by the test.
        return reinterpret_cast<KORVAX_DB>(TDBPoolManager::Instance().Add(fileName, std::move(made)));
    }
    static TDBManager& of(KORVAX_DB handle) { return *FindDatabase(handle); }

    static int32_t field(KORVAX_DB on, const char* name, int16_t type = kTypeText)
    {
        // The engine writes the new index into this local descriptor, from which it is returned.
        FieldDesc d = desc(name, type);
        EXPECT_EQ(KORVAX_AddField(on, &d, -1, 1), 1) << name;
        return d.fieldIndex;
    }
    static int32_t link(KORVAX_DB on, const char* name, const char* file, const char* shown)
    {
        FieldDesc d = desc(name, kTypeLink);
        d.linkDatabaseFile = file;
        d.linkDisplayField = shown;
        EXPECT_EQ(KORVAX_AddField(on, &d, -1, 1), 1) << name;
        return d.fieldIndex;
    }
    static int32_t record(KORVAX_DB on, int32_t fieldIndex = -1, const char* value = nullptr)
    {
        const int32_t id = KORVAX_AddRecord(on, -2, "", 0, nullptr, -1, 0, nullptr);
        if (value) {
            EXPECT_EQ(KORVAX_SetData(on, fieldIndex, value, id, 0, nullptr, nullptr), 1);
        }
        return id;
    }
    static std::string shown(KORVAX_DB on, int32_t fieldIndex, int32_t id)
    {
        const char* text = KORVAX_GetData(on, fieldIndex, id, 0, 1);
        // Makes a null result visible and distinct from an empty text.
        return text ? text : "<null>";
    }
};

// What a notification callback saw.
struct SeenEvent {
    int32_t kind;
    KORVAX_DB database;
    int32_t entryId;
    int32_t ownerCategory;
    int32_t isCategory;
    int32_t value1;
    // Compares member by member, so whole event lists can be checked with ==.
    bool operator==(const SeenEvent&) const = default;
};

} // namespace korvax::test
