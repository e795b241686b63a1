#pragma once
// Stand-in for the current user's registry key of the product. One ini file,
// $XDG_CONFIG_HOME/Zelvaro/registry.ini, one section per key path (for example
// "ZLV_MANDANT" or "BUCHEN_Muster GmbH"), the value names unchanged.

#include <string>

namespace zlv {

class ProfileStore {
public:
    // The default store of the user; a path makes a store over another file
    // (tests).
    ProfileStore();
    explicit ProfileStore(std::string iniPath);

    std::string readString(const std::string& keyPath, const std::string& name,
                           const std::string& defaultValue = {}) const;
    int readInt(const std::string& keyPath, const std::string& name, int defaultValue = 0) const;
    bool writeString(const std::string& keyPath, const std::string& name, const std::string& value);
    bool writeInt(const std::string& keyPath, const std::string& name, int value);
    bool deleteValue(const std::string& keyPath, const std::string& name);
    bool hasValue(const std::string& keyPath, const std::string& name) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// $XDG_CONFIG_HOME (or ~/.config) + "/Zelvaro/".
std::string userConfigFolder();
// $XDG_DATA_HOME (or ~/.local/share) + "/Zelvaro/".
std::string userDataFolder();

} // namespace zlv
