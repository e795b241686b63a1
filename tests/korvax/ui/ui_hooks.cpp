// Linked statically, the views and the dialogs join the layers below them
// here as libkorvax.so joins them when it is loaded.
#include "korvax/ui/install_hooks.h"
#include "korvax/views/hooks.h"

#include <gtest/gtest.h>

namespace {

struct UiHooks : ::testing::Environment {
    void SetUp() override
    {
        korvax::InstallViewsHooks();
        korvax::InstallUiHooks();
    }
};
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UiHooks);

} // namespace
