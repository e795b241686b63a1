/*
 * Turns a file on disk into an archive entry: SetData checks its place, name, type and size, and
 * writes the members only after all checks have passed.
 */
#include "backup/shared/se_file_info.h"

#include "backup/shared/archive_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

bool CSEFileInfo::SetData(const std::string& fullPath, const std::string& root, EntryProblem* problem)
{
    EntryProblem dummy;
    EntryProblem& result = problem ? *problem : dummy;
    result = EntryProblem::None;
    if (root.empty() || fullPath.size() <= root.size() || fullPath.compare(0, root.size(), root) != 0) {
        result = EntryProblem::OutsideRoot;
        return false;
    }
    NameProblem nameProblem = NameProblem::None;
    // With root "/d/", "/d/Firma/buch.dbd" is stored as "Firma\buch.dbd". A root without its final
    // slash would leave a leading "/", which is refused.
    std::string stored = StoredNameFromRelative(std::string_view(fullPath).substr(root.size()), &nameProblem);
    if (stored.empty()) {
        result = EntryProblem::NameNotStorable;
        return false;
    }
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; O_NOFOLLOW makes a link
    // fail with ELOOP.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        result = errno == ELOOP ? EntryProblem::Link : EntryProblem::Unreadable;
        return false;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok) {
        result = EntryProblem::Unreadable;
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
        result = EntryProblem::TooLarge;
        return false;
    }
    time_ = zlv::fileTimeFromUnix(st.st_mtim);
    size_ = static_cast<uint32_t>(st.st_size);
    name_ = std::move(stored);
    path_ = fullPath;
    // Both stay zero until the archive writer has packed the entry.
    compressedSize_ = 0;
    offset_ = 0;
    return true;
}

void CSEFileInfo::Reset()
{
    size_ = 0;
    name_.clear();
    path_.clear();
}

} // namespace backup
