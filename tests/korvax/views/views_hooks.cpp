// Linked statically, the views join the core here as libkorvax.so joins them
// when it is loaded.
#include "korvax/views/hooks.h"

#include <gtest/gtest.h>

namespace {

struct ViewsHooks : ::testing::Environment {
    void SetUp() override { korvax::InstallViewsHooks(); }
};
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ViewsHooks);

} // namespace
