// Main of every test binary: the same pinned surroundings whether a test runs
// under CTest or by hand - no display, a fixed time zone, our fixtures at hand,
// and a private profile folder so no test reads or writes the user's settings.
#include "platform/temp_files.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    setenv("ZLV_TEST_DATA", ZLV_TEST_DATA_DIR, 1);
    const std::string home = zlv::makeTempFolder("zlv-home-");
    if (!home.empty()) {
        setenv("XDG_CONFIG_HOME", (home + "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "data").c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!home.empty()) zlv::removeTree(home);
    return result;
}
