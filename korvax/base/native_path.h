#pragma once
// Engine paths (1252 bytes, "\" or "/" as stored) to the name the file system
// knows: "/" separators, UTF-8, and the existing entry of another case when
// the exact name is missing. This is the one place that mapping is made:
// every file the engine writes or reads by an engine path goes through the
// functions below or through TFileEx, which use it.

#include <string>
#include <string_view>

namespace zlv {
class FileLayer;
}

namespace korvax {

std::string NativePath(std::string_view enginePath);

// The file layer in use (platform/file_layer.h), reached with engine paths:
// each path is mapped with NativePath, then handed on.
zlv::FileLayer& EngineFileLayer();

// zlv::writeFileAtomically and zlv::readWholeFile for engine paths.
bool WriteEngineFile(const std::string& enginePath, std::string_view bytes);
bool ReadEngineFile(const std::string& enginePath, std::string& bytes);

} // namespace korvax
