/*
 * Finds, checks and deletes companies directly in the file system, where a company is a subfolder
 * of the data folder that contains "Buchungen.dbd". Names and paths are held in cp1252 and
 * converted to UTF-8 just before the system sees them.
 */
#include "zelvaro/shell/local_company.h"

#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/shell/startup.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace zelvaro {

namespace fs = std::filesystem;

std::string DefaultDataFolder() { return zlv::cp1252FromUtf8(zlv::userDataFolder()) + "daten/"; }

std::string LocalCompanyServices::DataPath()
{
    std::string folder = profile_.readString("ZLV_MANDANT", "DATAPATH");
    // An empty entry is replaced by the default folder and stored, so ClearDataPath amounts to a
    // reset on the next call.
    if (folder.empty()) {
        folder = DefaultDataFolder();
        profile_.writeString("ZLV_MANDANT", "DATAPATH", folder);
        return folder;
    }
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // Callers append names directly, so the path must end in one slash: "/srv/daten//" becomes
    // "/srv/daten/".
    return folder + "/";
}

void LocalCompanyServices::ClearDataPath() { profile_.writeString("ZLV_MANDANT", "DATAPATH", ""); }

void LocalCompanyServices::SetDataPath(const std::string& folder)
{
    profile_.writeString("ZLV_MANDANT", "DATAPATH", folder);
}

std::vector<std::string> LocalCompanyServices::ListCompanies(const std::vector<std::string>& exclusions)
{
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path data = zlv::utf8FromCp1252(DataPath());
    // With ec a missing or unreadable folder ends the list instead of throwing.
    for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        const std::string name = zlv::cp1252FromUtf8(it->path().filename().string());
        bool excluded = false;
        for (const auto& x : exclusions) excluded = excluded || zlv::equalsNoCase(name, x);
        if (excluded || !IsPlainFolderName(name)) continue;
        if (fs::exists(it->path() / "Buchungen.dbd", ec)) names.push_back(name);
    }
    return names;
}

bool LocalCompanyServices::IsCompanyLocked(const std::string& name, bool showGenericMessage)
{
    const std::string path = zlv::utf8FromCp1252(DataPath() + name + "/.current_user");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A lock file that can't be opened counts as not locked.
    if (fd < 0) return false;
    // LOCK_NB makes this a probe that doesn't wait. If the lock is obtained, closing fd releases
    // it again.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    if (held && showGenericMessage)
        ShowMessage("Die Datei wird gerade benutzt.", zlv::MessageIcon::Information);
    return held;
}

bool LocalCompanyServices::DeleteCompanyFolder(const std::string& name)
{
    // Checked before joining the path, because removeTree deletes the whole folder.
    if (!IsPlainFolderName(name)) return false;
    return zlv::removeTree(zlv::utf8FromCp1252(DataPath() + name + "/"));
}

} // namespace zelvaro
