#include "korvax/base/native_path.h"

#include "platform/file_lookup.h"

namespace korvax {

std::string NativePath(std::string_view enginePath)
{
    return zlv::resolveFileName(zlv::fileSystemName(zlv::toInternalPath(std::string(enginePath))));
}

} // namespace korvax
