#pragma once
// A clean engine for every test: no open database, German regional settings
// pinned, the last error code at 0.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "korvax/korvax.h"
#include "platform/regional.h"

namespace korvax::test {

// "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX": hexadecimal, upper case but the
// third group.
inline bool IsGuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
            continue;
        }
        const bool lower = i > 13 && i < 18;
        const bool digit = c >= '0' && c <= '9';
        const bool letter = lower ? (c >= 'a' && c <= 'f') : (c >= 'A' && c <= 'F');
        if (!digit && !letter)
            return false;
    }
    return true;
}

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        zlv::setRegionalSettings(&regional);
        KORVAX_CloseAllDBs();
        db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        ASSERT_NE(db, nullptr);
    }
    void TearDown() override
    {
        KORVAX_CloseAllDBs();
        zlv::setRegionalSettings(nullptr);
    }

    // Pins other regional settings for the rest of the test.
    void pin(const zlv::RegionalSettings& settings)
    {
        regional = settings;
        zlv::setRegionalSettings(&regional);
    }

    // A description of a field with the defaults of a new field.
    static FieldDesc desc(const char* name, int16_t type = 0)
    {
        FieldDesc d{};
        d.type = type;
        d.maxLength = -1;
        d.decimals = 2;
        d.allowEmpty = 1;
        d.allowDuplicates = 1;
        d.dateFormat = "%d.%m.%Y";
        d.name = name;
        d.caption = name;
        return d;
    }
    int32_t addField(const char* name, int16_t type = 0)
    {
        FieldDesc d = desc(name, type);
        EXPECT_EQ(KORVAX_AddField(db, &d, -1, 1), 1) << name;
        return d.fieldIndex;
    }
    int32_t addRecord(int32_t parent = -2, const char* title = nullptr)
    {
        return KORVAX_AddRecord(db, parent, title, 0, nullptr, -1, 0, nullptr);
    }
    std::string raw(int32_t field, int32_t id)
    {
        const char* value = KORVAX_GetData(db, field, id, 1, 0);
        return value ? value : "<null>";
    }

    zlv::RegionalSettings regional;   // German defaults
    KORVAX_DB db = nullptr;
};

} // namespace korvax::test
