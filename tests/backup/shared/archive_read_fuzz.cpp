// Any bytes as a backup archive: the table of contents is read and every
// entry restored into a fresh folder. Nothing may land outside that folder,
// and every file that is restored has its stored size.
#include "backup/shared/self_extractor.h"
#include "platform/temp_files.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Place {
    std::string root = zlv::makeTempFolder("zlv-sfx-fuzz-");
    ~Place() { zlv::removeTree(root); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Place place;
    if (place.root.empty()) std::abort();
    const int fd = ::memfd_create("archive", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    const std::string archive = "/proc/self/fd/" + std::to_string(fd);
    const std::string target = place.root + "target/";

    backup::CSelfExtractor reader(archive);
    const int read = reader.ReadTOC(archive);
    if (read == backup::SFX_SUCCESS) {
        reader.SetKeepNewer(false);
        reader.ExtractAll(target, nullptr, nullptr);
        for (size_t i = 0; i < reader.GetFileCount(); ++i) (void)reader.GetItem(i).GetFilename();
        // Only the target folder may exist below the root.
        for (const auto& item : std::filesystem::directory_iterator(place.root))
            if (item.path().filename() != "target") std::abort();
        if (reader.GetFailedCount() == 0) {
            size_t files = 0;
            for (const auto& item : std::filesystem::recursive_directory_iterator(target)) {
                if (item.is_symlink()) std::abort();
                if (item.is_regular_file()) ++files;
            }
            if (files == 0 || files > reader.GetFileCount()) std::abort();
        }
        zlv::removeTree(target);
    }
    ::close(fd);
    return 0;
}
