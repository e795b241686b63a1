/*
 * Keeps one replaceable callback for the whole program; registering again replaces the earlier
 * runner, and an empty one unregisters it.
 */
#include "zelvaro/shell/asset_register_runner.h"

namespace zelvaro {
namespace {

AssetRegisterRunner& Runner()
{
    // Built on first use, so registering works even during static initialisation.
    static AssetRegisterRunner runner;
    return runner;
}

} // namespace

void SetAssetRegisterRunner(AssetRegisterRunner runner) { Runner() = std::move(runner); }

bool HasAssetRegisterRunner() { return static_cast<bool>(Runner()); }

bool RunAssetRegister(QWidget* parent)
{
    if (!Runner()) return false;
    Runner()(parent);
    return true;
}

} // namespace zelvaro
