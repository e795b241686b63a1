/*
 * Drives the engine through its exports on files named relative to the test's own folder. SetUp
 * puts the regional settings and the scripted UI in place before the first export runs, and
 * TearDown closes the databases while both are still installed, then takes them out in reverse
 * order. A test queues prompt answers in the UI before it opens a file and can read the prompt
 * count afterwards. The helpers for opening, refusing and filling a database rely on that span
 * between SetUp and TearDown.
 */
#pragma once
// A clean engine and a fresh folder for every test of the database file,
// with a UI whose password prompt answers from a script.

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "korvax/base/temp_folder.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/korvax.h"
#include "platform/regional.h"
#include "platform/ui_services.h"

namespace korvax::test {

struct ScriptedPasswordUi : zlv::HeadlessUiServices {
    // Answers are used up from the front, one per prompt. With none left the prompt counts as
    // cancelled: it returns false and leaves the password untouched, but is still counted.
    bool askPassword(std::string_view prompt, std::string_view, zlv::SecretText& password, void*) override
    {
        ++asked;
        lastPrompt = prompt;
        if (answers.empty())
            return false;
        password = answers.front();
        answers.pop_front();
        return true;
    }
    std::deque<std::string> answers;
    int asked = 0;
    std::string lastPrompt;
};

class DbdTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        zlv::setRegionalSettings(&regional);
        zlv::installUiServices(&ui);
        KORVAX_CloseAllDBs();
    }
    void TearDown() override
    {
        // Both objects were handed over by address and are members of the fixture, so they are
        // taken out before it goes.
        KORVAX_CloseAllDBs();
        zlv::installUiServices(nullptr);
        zlv::setRegionalSettings(nullptr);
        TempFolderTest::TearDown();
    }

    // The handle is cast without a check, so it must come from a successful open.
    static TDBManager& Db(KORVAX_DB handle) { return *reinterpret_cast<TDBManager*>(handle); }

    KORVAX_DB Open(const std::string& name, const char* password = nullptr, int32_t readOnly = 0,
                   int32_t failIfNotWritable = 0)
    {
        return KORVAX_OpenDB(path(name).c_str(), password, 1, 0, nullptr, 1, readOnly, failIfNotWritable);
    }

    // The file is refused with error 25, nothing stays open and the file is
    // left as it was.
    void ExpectRefused(const std::string& file)
    {
        writeFile("bad.dbd", file);
        EXPECT_EQ(Open("bad.dbd"), nullptr);
        EXPECT_EQ(KORVAX_GetLastError(), 25);
        // The count covers the whole engine, so the calling test must have no other database open.
        EXPECT_EQ(KORVAX_GetDBCount(), 0);
        EXPECT_EQ(readFile("bad.dbd"), file) << "a refused file is left as it was";
    }

    // A database with two fields, a category and two records, saved.
    KORVAX_DB MakeSample(const std::string& name)
    {
        KORVAX_DB db = Open(name);
        EXPECT_NE(db, nullptr);
        FieldDesc d{};
        d.maxLength = -1;
        d.decimals = 2;
        d.allowEmpty = 1;
        d.allowDuplicates = 1;
        d.dateFormat = "%d.%m.%Y";
        d.name = "Name";
        d.caption = "Name";
        EXPECT_EQ(KORVAX_AddField(db, &d, -1, 1), 1);
        // The description is reused: all but type, name and caption carries over from the first
        // field.
        d.type = 1;
        d.name = "Betrag";
        d.caption = "Betrag";
        EXPECT_EQ(KORVAX_AddField(db, &d, -1, 1), 1);
        const int32_t category = KORVAX_AddCategory(db, -2, "Kunden");
        const int32_t a = KORVAX_AddRecord(db, category, "Meier", 0, nullptr, -1, 0, nullptr);
        // This record gets the same parent, -2, as the category, so only "Meier" lies in "Kunden".
        const int32_t b = KORVAX_AddRecord(db, -2, "Schulze", 0, nullptr, -1, 0, nullptr);
        EXPECT_EQ(KORVAX_SetData(db, 0, "Meier GmbH", a, 0, nullptr, nullptr), 1);
        EXPECT_EQ(KORVAX_SetData(db, 1, "12,50", a, 0, nullptr, nullptr), 1);
        EXPECT_EQ(KORVAX_SetData(db, 0, "Schulze \xC4pfel", b, 0, nullptr, nullptr), 1);
        EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
        return db;
    }

    // A null result becomes "<null>", which keeps it apart from an empty value in a comparison.
    static std::string Value(KORVAX_DB db, int32_t field, int32_t id)
    {
        const char* value = KORVAX_GetData(db, field, id, 1, 0);
        return value ? value : "<null>";
    }

    zlv::RegionalSettings regional;
    ScriptedPasswordUi ui;
};

} // namespace korvax::test
