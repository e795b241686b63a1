/*
 * Keeps named values in an ini file, with the key path as section and the value name as key, by
 * passing each call on to the profile functions. The object holds only the file's path, so every
 * read sees the file's current state. writeString creates the folders first, and writeInt goes
 * through it for that reason.
 */
#include "platform/profile_store.h"

#include "platform/ini_file.h"
#include "platform/text.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace zlv {
namespace {

std::string xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    std::string base;
    // A relative value is ignored, as the XDG rules ask, and the folder below HOME is used. With
    // HOME=/home/a the config folder is "/home/a/.config/Zelvaro/".
    if (value && value[0] == '/') {
        base = value;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + fallbackBelowHome;
    }
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "Zelvaro/";
}

// Makes every missing folder of a path that ends with "/".
void makeFolders(const std::string& folder)
{
    // Starts at 1 to skip the root and makes parents before children: "/a/b/" makes "/a", then
    // "/a/b". An existing folder just makes mkdir fail, which is ignored; other failures surface
    // when the file is written.
    for (size_t i = 1; i < folder.size(); ++i)
        if (folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
}

} // namespace

std::string userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", "/.config"); }
std::string userDataFolder() { return xdgFolder("XDG_DATA_HOME", "/.local/share"); }

ProfileStore::ProfileStore() : path_(userConfigFolder() + "registry.ini") {}
ProfileStore::ProfileStore(std::string iniPath) : path_(std::move(iniPath)) {}

std::string ProfileStore::readString(const std::string& keyPath, const std::string& name,
                                     const std::string& defaultValue) const
{
    return readProfileString(path_, keyPath, name, defaultValue);
}

int ProfileStore::readInt(const std::string& keyPath, const std::string& name, int defaultValue) const
{
    return readProfileInt(path_, keyPath, name, defaultValue);
}

bool ProfileStore::writeString(const std::string& keyPath, const std::string& name, const std::string& value)
{
    const auto slash = path_.find_last_of('/');
    // The slash stays in the text, because makeFolders makes a folder only where it meets one.
    if (slash != std::string::npos) makeFolders(path_.substr(0, slash + 1));
    return writeProfileString(path_, keyPath, name, value);
}

bool ProfileStore::writeInt(const std::string& keyPath, const std::string& name, int value)
{
    return writeString(keyPath, name, std::to_string(value));
}

bool ProfileStore::deleteValue(const std::string& keyPath, const std::string& name)
{
    // Needs no folders: with no file there is nothing to delete, so nothing is stored and the call
    // succeeds.
    return writeProfileString(path_, keyPath, name, std::nullopt);
}

bool ProfileStore::hasValue(const std::string& keyPath, const std::string& name) const
{
    // Looks at key names, not values, so a value that is present but empty counts; readString with
    // its empty default cannot tell that from a missing one.
    for (const auto& key : profileKeyNames(path_, keyPath))
        if (equalsNoCase(key, name)) return true;
    return false;
}

} // namespace zlv
