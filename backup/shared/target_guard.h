#pragma once
// What a restore holds while it replaces files below a folder: the folder
// itself, so that two restores never work in one folder at once (which makes
// the partial files an interrupted one left safe to remove), and the lock of
// every company it writes into, so that the bookkeeping program can neither
// open a company while its files are replaced nor save its own tables over
// them afterwards.

#include "backup/shared/fd.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace zelvaro {
class CFileHandle;
}

namespace backup {

// Partial files: a restored file before it takes its name, and the builder's
// archive before it is whole. Both are hidden, and neither is ever packed.
constexpr char kRestorePartialPrefix[] = ".zlv-restore-";
constexpr char kBackupPartialPrefix[] = ".zlv_backup_";
bool IsPartialFileName(std::string_view name);

// Removes the builder's partial archives in a folder that no running builder
// holds any more (a builder locks its archive while it grows).
void RemoveAbandonedArchives(const std::string& folder);

// "/proc/self/fd/<folder>/<name>": a name in a folder held open, as a path
// for the file layer, which so reaches that very folder.
std::string PathInFolder(int folderFd, const std::string& name);

// Opens the folder of an entry (all parts but the last) below the target,
// level by level and never through a symbolic link; with create, missing
// levels are made. False with errno set.
bool OpenEntryFolder(int targetFd, const std::vector<std::string>& parts, bool create, Fd& folder);

enum class ExistingFile {
    Missing,
    Free,       // a regular file nobody else holds; info has its state
    Held,       // another program holds it
    NotAFile,   // a folder, a link or anything else
    Unreadable,
};
// Opens an existing file for reading and denies every sharing, as a restore
// must before it replaces it: another program's table (sharing marks, see
// platform/file_sharing.h) or lock (flock, as the company lock) makes it
// Held. ownLock: the file is a company lock this process holds itself.
ExistingFile ProbeExistingFile(int folderFd, const std::string& name, struct stat* info, bool ownLock = false);

// Who holds a company; user and domain as the lock file names them (1252).
struct CompanyHolder {
    std::string company;   // the folder's file-system name
    std::string user;
    std::string domain;
};

class TargetGuard {
public:
    TargetGuard();
    ~TargetGuard();
    TargetGuard(const TargetGuard&) = delete;
    TargetGuard& operator=(const TargetGuard&) = delete;

    // Makes the folder where missing, opens and locks it. False (errno set)
    // when it cannot be opened or another restore works in it.
    bool Open(const std::string& folder);
    int Folder() const { return target_.get(); }

    // Removes the partial files that an interrupted restore left below the folder.
    void RemovePartialFiles();

    // Takes the company lock of the first-level folder `name` when that folder
    // is a company (it has a lock file or a bookings table); true when taken
    // or there is none. False when another program holds it: holder says who.
    bool LockCompany(const std::string& name, CompanyHolder& holder);
    bool HoldsCompany(const std::string& name) const { return companies_.count(name) > 0; }

private:
    Fd target_;
    std::map<std::string, std::unique_ptr<zelvaro::CFileHandle>> companies_;
};

} // namespace backup
