/*
 * Holds a restore's target folder and the company folders in it under lock, clears away partial
 * files and probes files that are about to be replaced. Open comes first: the other TargetGuard
 * methods work through the descriptor it stores, and its lock lasts as long as that descriptor.
 * Locks are tried without waiting, so a holder elsewhere shows up at once as a failure. Below the
 * target, folders are opened relative to a descriptor and without following links; PathInFolder
 * turns such a descriptor back into a path for calls that take only paths.
 */
#include "backup/shared/target_guard.h"

#include "backup/shared/self_extractor.h"
#include "platform/file_lookup.h"
#include "platform/file_sharing.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/base/file_handle.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

namespace backup {
namespace {

constexpr char kBookingsTable[] = "Buchungen.dbd";
// Each level of the walk keeps two descriptors open, its caller's and its own, so the depth needs
// a bound. A folder at depth 64 is still searched, one at depth 65 is left alone.
constexpr int kMaxDepth = 64;

// Only a signal repeats the call; a lock held elsewhere gives false straight away. A flock belongs
// to the open file description, so a second open of the same file conflicts even within one
// process.
bool TryLock(int fd, int how)
{
    int rc;
    do rc = ::flock(fd, how | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void RemoveRestorePartials(int folderFd, int depth)
{
    if (depth > kMaxDepth) return;
    // closedir closes the descriptor that fdopendir was given, and folderFd belongs to the caller,
    // so the walk opens one of its own.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return;
    }
    // Names are gathered before anything is removed, because readdir need not give a steady
    // picture of a folder that changes under it.
    std::vector<std::string> partials, folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // The link itself is examined, not what it points to, so links land in neither list and
        // are neither removed nor entered.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && name.rfind(kRestorePartialPrefix, 0) == 0)
            partials.push_back(name);
        else if (S_ISDIR(st.st_mode))
            folders.push_back(name);
    }
    for (const auto& name : partials) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    for (const auto& name : folders) {
        Fd sub(::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sub.ok()) RemoveRestorePartials(sub.get(), depth + 1);
    }
    ::closedir(dir);
}

} // namespace

bool IsPartialFileName(std::string_view name)
{
    return name.rfind(kRestorePartialPrefix, 0) == 0 || name.rfind(kBackupPartialPrefix, 0) == 0;
}

void RemoveAbandonedArchives(const std::string& folder)
{
    Fd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.ok()) return;
    DIR* dir = ::fdopendir(::openat(folderFd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::string_view(entry->d_name).rfind(kBackupPartialPrefix, 0) == 0) names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const auto& name : names) {
        // O_NONBLOCK keeps the open from waiting when the name belongs to a pipe; the check for a
        // regular file follows on the opened descriptor.
        Fd file(::openat(folderFd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        // Getting the lock shows that no builder holds the archive, and it is still held while the
        // name is removed.
        if (file.ok() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) && TryLock(file.get(), LOCK_EX))
            ::unlinkat(folderFd.get(), name.c_str(), 0);
    }
}

std::string PathInFolder(int folderFd, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
}

bool OpenEntryFolder(int targetFd, const std::vector<std::string>& parts, bool create, Fd& folder)
{
    folder.reset(::openat(targetFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok()) return false;
    // The last part is the entry's own name and is left to the caller: {"a", "b", "c.txt"} ends in
    // b, and a single part leaves the target itself. Writing i + 1 also keeps an empty list from
    // wrapping below zero.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        // EEXIST is passed over whatever the name is; if it is not a folder, the openat below
        // fails.
        if (create && ::mkdirat(folder.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST) return false;
        const int next = ::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return false;
        folder.reset(next);
    }
    return true;
}

ExistingFile ProbeExistingFile(int folderFd, const std::string& name, struct stat* info, bool ownLock)
{
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? ExistingFile::Missing : ExistingFile::Unreadable;
    if (!S_ISREG(st.st_mode)) return ExistingFile::NotAFile;
    Fd file(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.ok()) return ExistingFile::Unreadable;
    const zlv::FileSharing noSharing{true, false, true, true};
    if (!zlv::claimFileSharing(file.get(), noSharing)) return ExistingFile::Held;
    // With ownLock the flock is left out, since this new open would clash with the lock the
    // process already has and report its own file as Held.
    if (!ownLock && !TryLock(file.get(), LOCK_EX)) return ExistingFile::Held;
    // The state is read again from the descriptor, so info describes the file that was opened and
    // locked, even if the name has changed hands since the first look. Only Free fills info.
    if (::fstat(file.get(), &st) != 0) return ExistingFile::Unreadable;
    if (info) *info = st;
    return ExistingFile::Free;
}

// Both stand here and not in the header, where CFileHandle is only declared: unique_ptr needs the
// full type to destroy it.
TargetGuard::TargetGuard() = default;
TargetGuard::~TargetGuard()
{
    for (auto& [name, lock] : companies_) lock->Close();
}

bool TargetGuard::Open(const std::string& folder)
{
    CreateFolders(folder);
    target_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target_.ok()) return false;
    if (!TryLock(target_.get(), LOCK_EX)) {
        target_.reset();
        // Set after the reset, since closing a descriptor may change errno.
        errno = EBUSY;
        return false;
    }
    return true;
}

void TargetGuard::RemovePartialFiles()
{
    if (target_.ok()) RemoveRestorePartials(target_.get(), 0);
}

bool TargetGuard::LockCompany(const std::string& name, CompanyHolder& holder)
{
    if (HoldsCompany(name)) return true;
    Fd company(::openat(target_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!company.ok()) return true;   // not there yet: nobody can have it open
    // Names compare without regard to case, as the program looks them up.
    struct stat st {};
    // Either file is enough to mark a company. A folder with neither is reported as true without
    // an entry in companies_, so HoldsCompany stays false for it.
    const bool isCompany =
        ::stat(zlv::resolveFileName(PathInFolder(company.get(), zelvaro::kCompanyLockFileName)).c_str(), &st) == 0 ||
        ::stat(zlv::resolveFileName(PathInFolder(company.get(), kBookingsTable)).c_str(), &st) == 0;
    if (!isCompany) return true;
    // The lock is taken through the folder held open, as the program takes
    // it, but the names in the file stay: the restore changes no byte of a
    // company it may yet leave as it is.
    const std::string path = PathInFolder(company.get(), "");
    auto lock = std::make_unique<zelvaro::CFileHandle>();
    using namespace zelvaro::OpenFlags;
    // Create is among the flags because a folder known only by its bookings table may have no lock
    // file yet.
    if (lock->Open((path + zelvaro::kCompanyLockFileName).c_str(), ReadWrite | Create | DenyWrite, 0x180)) {
        companies_[name] = std::move(lock);
        return true;
    }
    // The folder name is filled in first, so holder names the company even if the lock file yields
    // no user or domain.
    holder = CompanyHolder{name, {}, {}};
    zelvaro::TestCompanyLock(path, holder.user, holder.domain);
    return false;
}

} // namespace backup
