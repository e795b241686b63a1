#include "widget_test.h"

#include "korvax/ui/qt_ui_services.h"

#include <memory>

namespace korvax::test {

namespace {

std::unique_ptr<QApplication> application;

// Takes the application down before the test program ends, not during the
// destruction of statics.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { application.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

void EnsureApplication()
{
    if (application) return;
    static int argc = 1;
    static char name[] = "korvax_ui_test";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
    // A host makes its application before it loads the engine, which then
    // installs its services; linked statically, we do that step by hand.
    InstallQtUiServices();
}

} // namespace korvax::test
