#pragma once
// The one file layer every writer of user data goes through: the system's
// implementation serves the programs, and tests put one in its place that
// fails or stops at any chosen step, to show that a failed save never leaves
// a half-written file under the file's name. Database saves, settings and
// print set-up files, enciphered files and ini files all take this road.
//
// Paths here are file-system names (UTF-8, "/"). The engine maps its own
// paths (1252, "\" or "/") to these in one place (korvax/base/native_path.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zlv {

class FileLayer {
public:
    virtual ~FileLayer() = default;

    // Makes a new, empty file for writing; an old file of that name is
    // removed first (a link is never followed). The new file gets the
    // permission bits of permissionsFrom when that file exists. -1 on failure.
    virtual int Create(const std::string& path, const std::string& permissionsFrom) = 0;
    // Writes every byte or gives false.
    virtual bool Write(int handle, const char* data, size_t count) = 0;
    // Writes every byte at an offset below what was written so far (a size
    // filled in last) or gives false.
    virtual bool WriteAt(int handle, int64_t offset, const char* data, size_t count) = 0;
    // Asks the system to start putting written bytes on the disk now, so
    // that the Sync at the end waits for less; nothing waits here and
    // nothing is promised (Sync makes the bytes durable).
    virtual void StartWriteback(int handle, int64_t offset, int64_t count)
    {
        (void)handle;
        (void)offset;
        (void)count;
    }
    virtual bool Sync(int handle) = 0;
    // Always releases the handle; false when the system reported an error.
    virtual bool CloseFile(int handle) = 0;
    // Replaces `to` by `from` in one step.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Makes the last rename in the folder of the path durable.
    virtual bool SyncFolder(const std::string& path) = 0;
    virtual bool Remove(const std::string& path) = 0;
    // The whole file; false when it cannot be read.
    virtual bool ReadAll(const std::string& path, std::string& bytes) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // A second name for an existing regular file (a hard link; an old file
    // of the new name is removed first, as Create does). Unsupported where
    // the file system or the file's owner allows none; the caller then
    // copies the bytes.
    enum class LinkResult { Made, Unsupported, Failed };
    virtual LinkResult Link(const std::string& existing, const std::string& newName)
    {
        (void)existing;
        (void)newName;
        return LinkResult::Unsupported;
    }
};

// The operating system's files.
FileLayer& systemFileLayer();

// The layer in use: the system's unless a test put another in place
// (nullptr restores the system's).
FileLayer& currentFileLayer();
void installFileLayer(FileLayer* layer);

// Writes the bytes to the temporary path, syncs them, renames the file over
// the target and syncs the folder. On failure the temporary file is removed
// and the target is left as it was; a folder that cannot be synced fails the
// write too (the new file is in place, but the caller must not count on it).
bool replaceFileAtomically(FileLayer& layer, const std::string& target, const std::string& temporaryPath,
                           std::string_view bytes);
// The same with the bytes written by the caller, through the layer, to the
// handle of the temporary file; write gives false when they did not all go out.
bool replaceFileAtomically(FileLayer& layer, const std::string& target, const std::string& temporaryPath,
                           const std::function<bool(int handle)>& write);

// Copies a file through the same steps.
bool copyFileAtomically(FileLayer& layer, const std::string& source, const std::string& target,
                        const std::string& temporaryPath);

// Puts the source's present bytes under the target's name before the source
// is replaced by a rename: the temporary path becomes a second name of the
// source (no byte copied) and is renamed over the target; where the file
// system makes no such name, the bytes are copied as copyFileAtomically
// does. Only for a source that is never written in place.
bool keepFileAside(FileLayer& layer, const std::string& source, const std::string& target,
                   const std::string& temporaryPath);

} // namespace zlv
