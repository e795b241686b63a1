#pragma once
// The engine's process-wide working folder, made when the library is loaded
// and removed when it is unloaded; the actions write their output there.

#include <string>

namespace korvax {

// Ends with "/"; empty when the folder could not be made.
const std::string& EngineWorkingFolder();

} // namespace korvax
