#pragma once
// TTempDirectory: the engine's working folder below the temporary folder. It
// is made with a unique name (never a guessable one) and removed with
// everything in it when the object goes, without following links.

#include <cstdint>
#include <string>

namespace korvax {

class TTempDirectory {
public:
    // name: the start of the folder's name (a trailing separator is ignored);
    // a unique ending is added.
    explicit TTempDirectory(const std::string& name);
    ~TTempDirectory();
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;

    // The folder, ending with "/"; empty when it could not be made.
    const std::string& Path() const { return path_; }
    bool Created() const { return created_; }

    // Live objects in the process.
    static int32_t InstanceCount();

private:
    std::string path_;
    bool created_ = false;
};

} // namespace korvax
