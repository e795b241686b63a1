/*
 * Copies, deletes, renames and moves files and folders named by a path or a wildcard pattern, and
 * answers questions about attributes, access and free space. The batch operations first expand the
 * pattern into a list with matches and then work through it, stopping at the first error; what was
 * done before that stays done. Their failures mostly pass through fail, which keeps an error
 * number for GetLastShellError. Symbolic links are not followed when deciding what is a folder, so
 * a link to a folder counts as a file.
 */
#include "zelvaro/base/file_helpers.h"

#include "platform/file_lookup.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "zelvaro/base/path_helpers.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace zelvaro {
namespace {

// One value per thread. Success does not reset it, so it means something only right after a call
// that failed.
thread_local uint32_t lastShellError = 0;

bool fail(uint32_t error)
{
    lastShellError = error;
    return false;
}

bool hasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The entries a pattern names (file-system names); without wildcards the path
// itself when it exists.
std::vector<fs::path> matches(const char* pattern)
{
    std::vector<fs::path> found;
    if (!pattern || !*pattern) return found;
    const std::string internal = zlv::fileSystemName(zlv::toInternalPath(pattern));
    const size_t cut = internal.find_last_of('/');
    const std::string name = cut == std::string::npos ? internal : internal.substr(cut + 1);
    // Wildcards count in the last path part alone; those in a folder name are not expanded.
    if (!hasWildcards(name)) {
        std::error_code ec;
        const fs::path p = SystemPath(pattern);
        // Asks about the link itself, so a link whose target is gone still counts as existing and
        // can be deleted.
        if (fs::exists(fs::symlink_status(p, ec))) found.push_back(p);
        return found;
    }
    const std::string folder = cut == std::string::npos ? "." : SystemPath(internal.substr(0, cut + 1));
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "/" : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Case is ignored, and FNM_PERIOD keeps "*" from matching names that begin with a dot, so
        // hidden entries must be named with their dot.
        if (::fnmatch(name.c_str(), entry.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) found.push_back(it->path());
    }
    return found;
}

// False for a link to a folder, which keeps the folder functions from treating the link as the
// tree behind it.
bool isDir(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// Files of a pattern; false (with the folder-only error) when it matched
// only folders, or nothing at all.
bool fileMatches(const char* pattern, std::vector<fs::path>& files)
{
    const auto all = matches(pattern);
    for (const auto& p : all)
        if (!isDir(p)) files.push_back(p);
    // The two errors let a caller tell "nothing there" from "only folders there"; folders next to
    // files are passed over silently.
    if (all.empty()) return fail(ENOENT);
    if (files.empty()) return fail(kOnlyFoldersMatched);
    return true;
}

fs::path canonicalish(const fs::path& p)
{
    // Resolves links and ".." as far as the path exists, so a target that is yet to be made can be
    // compared too. If that fails, the plain absolute path has to do.
    std::error_code ec;
    fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? fs::absolute(p) : c;
}

// True when inner is folder itself or lies below it.
bool inSubtree(const fs::path& folder, const fs::path& inner)
{
    // Compared part by part, not as text: /a/bc does not lie below /a/b, although its text begins
    // the same way. An empty part comes from a trailing slash and is skipped.
    const fs::path f = canonicalish(folder), i = canonicalish(inner);
    auto fi = f.begin(), ii = i.begin();
    for (; fi != f.end(); ++fi, ++ii) {
        if (fi->empty()) continue;
        if (ii == i.end() || *fi != *ii) return false;
    }
    return true;
}

// Where a source goes: below the target when that is an existing folder.
fs::path targetFor(const fs::path& source, const fs::path& to)
{
    return isDir(to) ? to / source.filename() : to;
}

// Steps to the parent when the process stands in the folder about to go or below it; otherwise its
// current folder would vanish under it and relative paths would stop working.
bool moveCurrentFolderOut(const fs::path& target)
{
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec) return true;
    if (!inSubtree(target, cwd)) return true;
    fs::path up = canonicalish(target).parent_path();
    if (up.empty()) up = "/";
    return ::chdir(up.c_str()) == 0;
}

} // namespace

uint32_t GetLastShellError() { return lastShellError; }

bool CopyFiles(const char* from, const char* to, bool)
{
    std::vector<fs::path> files;
    if (!to || !*to || !fileMatches(from, files)) return false;
    const fs::path target = SystemPath(to);
    // Several files into one file name would overwrite each other, so the target must be an
    // existing folder.
    if (files.size() > 1 && !isDir(target)) return fail(ENOTDIR);
    for (const auto& f : files) {
        std::error_code ec;
        fs::copy_file(f, targetFor(f, target), fs::copy_options::overwrite_existing, ec);
        if (ec) return fail(static_cast<uint32_t>(ec.value()));
    }
    return true;
}

bool DeleteFiles(const char* path, bool)
{
    std::vector<fs::path> files;
    if (!fileMatches(path, files)) return false;
    for (const auto& f : files) {
        std::error_code ec;
        fs::remove(f, ec);
        if (ec) return fail(static_cast<uint32_t>(ec.value()));
    }
    return true;
}

bool RenameFiles(const char* from, const char* to, bool)
{
    std::vector<fs::path> files;
    if (!to || !*to || !fileMatches(from, files)) return false;
    // One target name can take one file, so a pattern with several matches is refused before
    // anything is renamed.
    if (files.size() != 1) return fail(EINVAL);
    fs::path target = SystemPath(to);
    // A bare new name stays in the source's folder.
    if (!target.has_parent_path()) target = files[0].parent_path() / target;
    std::error_code ec;
    fs::rename(files[0], target, ec);
    return ec ? fail(static_cast<uint32_t>(ec.value())) : true;
}

bool CopyFolder(const char* from, const char* to, bool)
{
    if (!from || !*from || !to || !*to) return fail(EINVAL);
    const auto sources = matches(from);
    if (sources.empty()) return fail(ENOENT);
    const fs::path target = SystemPath(to);
    for (const auto& s : sources) {
        const fs::path dest = targetFor(s, target);
        std::error_code ec;
        if (isDir(s)) {
            // Without this check the recursive copy would meet its own output, for instance with
            // /a copied to /a/b.
            if (inSubtree(s, dest)) return fail(EINVAL);   // never into its own subtree
            // Makes missing parent folders as well. A folder that is already there is merged into,
            // with files of the same name overwritten.
            fs::create_directories(dest, ec);
            if (!ec)
                fs::copy(s, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing
                                      | fs::copy_options::copy_symlinks, ec);
        } else {
            fs::copy_file(s, dest, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) return fail(static_cast<uint32_t>(ec.value()));
    }
    return true;
}

bool DeleteFolder(const char* path, bool)
{
    const auto sources = matches(path);
    if (sources.empty()) return fail(ENOENT);
    for (const auto& s : sources) {
        // Checked on the resolved path, so forms such as "/tmp/.." are refused as well.
        if (canonicalish(s) == fs::path("/")) return fail(EPERM);
        moveCurrentFolderOut(s);
        std::error_code ec;
        fs::remove_all(s, ec);   // removes links themselves, never their targets
        if (ec) return fail(static_cast<uint32_t>(ec.value()));
    }
    return true;
}

bool MoveFolder(const char* from, const char* to, bool)
{
    if (!to || !*to) return fail(EINVAL);
    const auto sources = matches(from);
    if (sources.empty()) return fail(ENOENT);
    const fs::path target = SystemPath(to);
    for (const auto& s : sources) {
        const fs::path dest = targetFor(s, target);
        if (isDir(s) && inSubtree(s, dest)) return fail(EINVAL);
        moveCurrentFolderOut(s);
        std::error_code ec;
        fs::rename(s, dest, ec);
        // A rename cannot cross file systems. The tree is then copied and the source removed, but
        // only after the copy went through without an error.
        if (ec == std::errc::cross_device_link) {
            ec.clear();
            fs::copy(s, dest, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
            if (!ec) fs::remove_all(s, ec);
        }
        if (ec) return fail(static_cast<uint32_t>(ec.value()));
    }
    return true;
}

bool CreateFolder(const char* path)
{
    // Makes one level only; a missing parent or an existing folder gives false.
    return path && *path && ::mkdir(SystemPath(path).c_str(), 0777) == 0;
}

// rmdir refuses a folder that still has entries; DeleteFolder removes those with their contents.
bool RemoveFolder(const char* path) { return path && *path && ::rmdir(SystemPath(path).c_str()) == 0; }

// 0x10 marks a folder and 0x01 a missing write bit for the owner; 0x80 stands for neither. A
// read-only folder gives 0x11, an ordinary writable file 0x80, a failed lookup all bits set.
uint32_t GetFileAttribs(const char* path)
{
    struct stat st {};
    if (!path || !*path || ::stat(SystemPath(path).c_str(), &st) != 0) return 0xFFFFFFFFu;
    uint32_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= 0x10;
    if (!(st.st_mode & S_IWUSR)) a |= 0x01;
    return a ? a : 0x80;
}

bool SetFileAttribs(const char* path, uint32_t attributes)
{
    struct stat st {};
    if (!path || !*path) return false;
    const std::string p = SystemPath(path);
    if (::stat(p.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    // Read-only takes the write bit from everyone, but clearing it gives it back to the owner
    // alone: 0664 becomes 0444 and then 0644. Other attribute bits have no effect.
    mode = (attributes & 0x01) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    return ::chmod(p.c_str(), mode) == 0;
}

// 0 for no match, 1 when all matches are folders, 2 as soon as one is not.
int ClassifyMatches(const char* pattern)
{
    const auto all = matches(pattern);
    if (all.empty()) return 0;
    for (const auto& p : all)
        if (!isDir(p)) return 2;
    return 1;
}

bool ParentOfCurrentFolder(mystring* out)
{
    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    if (ec || cwd == "/") return false;
    const size_t cut = cwd.find_last_of('/');
    // For /home the last slash is at 0, and cutting there would leave an empty name instead of the
    // root.
    const std::string parent = cut == 0 ? "/" : cwd.substr(0, cut);
    if (out) *out = zlv::engineName(parent);
    return ::chdir(parent.c_str()) == 0;
}

// Tests by really opening the file. A write test therefore creates a missing file and leaves it
// there, and with create it empties an existing one. A folder passes without being opened.
bool TestFileAccess(const char* path, bool readOnly, bool create)
{
    if (!path || !*path) return false;
    if (IsFolder(path)) return true;
    const std::string p = SystemPath(path);
    int flags = O_CLOEXEC;
    if (readOnly)
        flags |= O_RDONLY;
    else
        flags |= O_RDWR | ((create || !FileExists(path)) ? O_CREAT : 0) | (create ? O_TRUNC : 0);
    const int fd = ::open(p.c_str(), flags, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool MakeTempFile(mystring& out, const char* prefix)
{
    std::string safe = prefix ? prefix : "";
    // Windows used three characters of the prefix; a path part is never one.
    for (char& c : safe)
        if (c == '/' || c == '\\') c = '_';
    // Separators are replaced before the cut, so "a/bcd" gives "a_b".
    safe = zlv::fileSystemName(safe.substr(0, 3));
    const std::string name = zlv::makeTempFile(safe);
    if (name.empty()) {
        out.Empty();
        return false;
    }
    out = zlv::engineName(name);
    return true;
}

double GetDiskFreeBytes(const char* path)
{
    struct statvfs st {};
    if (!path || !*path || ::statvfs(SystemPath(path).c_str(), &st) != 0) return -1;
    // Counts the blocks open to ordinary users, without those reserved for root. The product is
    // formed in double, so large disks do not overflow it; -1 marks a failure.
    return static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize);
}

} // namespace zelvaro
