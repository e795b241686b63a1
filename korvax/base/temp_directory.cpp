#include "korvax/base/temp_directory.h"

#include "korvax/base/file_finder.h"
#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "platform/file_lookup.h"
#include "platform/temp_files.h"

#include <unistd.h>

namespace korvax {

namespace {

int32_t liveInstances = 0;

int deleteFile(void*, const std::string& path)
{
    ::unlink(NativePath(path).c_str());
    return 1;
}

} // namespace

TTempDirectory::TTempDirectory(const std::string& name)
{
    std::string prefix = name;
    while (!prefix.empty() && IsPathSeparator(prefix.back()))
        prefix.pop_back();
    const std::string made = zlv::makeTempFolder(zlv::fileSystemName(prefix) + ".");
    if (!made.empty()) {
        path_ = zlv::engineName(made);
        created_ = true;
    }
    ++liveInstances;
}

TTempDirectory::~TTempDirectory()
{
    --liveInstances;
    // Every object has a folder of its own, so each removes its own folder.
    if (!created_)
        return;
    std::string folder = path_;
    while (folder.size() > 1 && IsPathSeparator(folder.back()))
        folder.pop_back();
    if (!FileExists(folder) || DeleteDirectoryTree(folder, true))
        return;
    // What cannot go as a whole goes file by file; the folders then stay.
    TFileFinder finder(false, true, 0, true, false);
    finder.AddPattern("*.*");
    finder.Scan(folder, false, nullptr, deleteFile, nullptr);
}

int32_t TTempDirectory::InstanceCount()
{
    return liveInstances;
}

} // namespace korvax
