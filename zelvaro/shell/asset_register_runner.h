#pragma once
// The asset register "Anlagen verwalten" is a dialog of the bookings
// folder; it registers its runner here, and the frame's command "Anlagen..."
// stays disabled until one is registered.

#include <functional>

class QWidget;

namespace zelvaro {

using AssetRegisterRunner = std::function<void(QWidget* parent)>;
void SetAssetRegisterRunner(AssetRegisterRunner runner);
bool HasAssetRegisterRunner();
// Runs the register modally; false when none is registered.
bool RunAssetRegister(QWidget* parent);

} // namespace zelvaro
