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

// What makes two engine paths the same file, whatever their spelling
// ("\" or "/", case, "." and ".." segments, relative to the current
// folder): device and inode once the file exists, else the normalised path
// compared without regard to case.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string normalised;   // absolute, "/" separated, no "." or ".." segments
};
FileIdentity IdentityOf(std::string_view enginePath);
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// The file layer in use (platform/file_layer.h), reached with engine paths:
// each path is mapped with NativePath, then handed on.
zlv::FileLayer& EngineFileLayer();

// zlv::writeFileAtomically and zlv::readWholeFile for engine paths.
bool WriteEngineFile(const std::string& enginePath, std::string_view bytes);
bool ReadEngineFile(const std::string& enginePath, std::string& bytes);

} // namespace korvax
