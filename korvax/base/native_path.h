#pragma once
// Engine paths (1252 bytes, "\" or "/" as stored) to the name the file system
// knows: "/" separators, UTF-8, and the existing entry of another case when
// the exact name is missing.

#include <string>
#include <string_view>

namespace korvax {

std::string NativePath(std::string_view enginePath);

} // namespace korvax
