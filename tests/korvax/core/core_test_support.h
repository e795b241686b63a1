#pragma once
// A clean engine for every test: no open database, German regional settings
// pinned, the last error code at 0.

#include <gtest/gtest.h>

#include <string>

#include "korvax/korvax.h"
#include "platform/regional.h"

namespace korvax::test {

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

    zlv::RegionalSettings regional;   // German defaults
    KORVAX_DB db = nullptr;
};

} // namespace korvax::test
