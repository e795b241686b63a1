#pragma once
// The file layer saves of a database go through (platform/file_layer.h) under
// the engine's names: tests put a double in place (InstallFileLayer, hooks.h)
// that fails or stops at any chosen step, to show that a failed save never
// leaves a half-written file under the database's name.

#include <string>
#include <string_view>

#include "korvax/base/native_path.h"
#include "korvax/core/hooks.h"
#include "platform/file_layer.h"

namespace korvax {

using TFileLayer = zlv::FileLayer;

// The operating system's files, by file-system names.
inline TFileLayer& SystemFileLayer() { return zlv::systemFileLayer(); }

// The layer in use, reached with engine paths (mapped by NativePath).
inline TFileLayer& CurrentFileLayer() { return EngineFileLayer(); }

// See zlv::replaceFileAtomically, zlv::copyFileAtomically and zlv::keepFileAside.
inline bool ReplaceFileAtomically(TFileLayer& layer, const std::string& target, const std::string& temporaryPath,
                                  std::string_view bytes)
{
    return zlv::replaceFileAtomically(layer, target, temporaryPath, bytes);
}
inline bool CopyFileAtomically(TFileLayer& layer, const std::string& source, const std::string& target,
                               const std::string& temporaryPath)
{
    return zlv::copyFileAtomically(layer, source, target, temporaryPath);
}
inline bool KeepFileAside(TFileLayer& layer, const std::string& source, const std::string& target,
                          const std::string& temporaryPath)
{
    return zlv::keepFileAside(layer, source, target, temporaryPath);
}

} // namespace korvax
