#pragma once
// One entry of the backup archive: where its zlib stream lies, how long the
// file is, its stored name and its last-write time.

#include "platform/win_time.h"

#include <cstdint>
#include <string>

namespace backup {

using zlv::FILETIME;

// Why a file could not become an entry.
enum class EntryProblem {
    None,
    Unreadable,        // cannot be opened or is no regular file
    Link,              // a symbolic link (to a file or a folder): links are never followed
    NameNotStorable,   // see archive_names.h
    TooLarge,          // 4 GiB or more: the format's sizes are 32 bits
    OutsideRoot,       // the path does not lie below the packed folder
    TableFull,         // the archive holds 10000 entries already
};

class CSEFileInfo {
public:
    // Fills the record from a file below root (both file-system paths, root
    // ending with "/"). False, with the record unchanged, when the file cannot
    // be read or its name cannot be stored.
    bool SetData(const std::string& fullPath, const std::string& root, EntryProblem* problem = nullptr);
    void Reset();

    // Stored name: Windows-1252, backslashes between the folders.
    const std::string& GetFilename() const { return name_; }
    // Where the writer reads the file from; empty in a record read from an archive.
    const std::string& GetPathname() const { return path_; }
    uint32_t GetFileSize() const { return size_; }
    uint32_t GetCompressedSize() const { return compressedSize_; }
    uint32_t GetOffset() const { return offset_; }
    FILETIME GetFileTime() const { return time_; }

    void SetFilename(std::string name) { name_ = std::move(name); }
    void SetPathname(std::string path) { path_ = std::move(path); }
    void SetFileSize(uint32_t size) { size_ = size; }
    void SetCompressedSize(uint32_t size) { compressedSize_ = size; }
    void SetOffset(uint32_t offset) { offset_ = offset; }
    void SetFileTime(FILETIME time) { time_ = time; }

private:
    FILETIME time_{};
    std::string name_;
    std::string path_;
    uint32_t size_ = 0;
    uint32_t compressedSize_ = 0;
    uint32_t offset_ = 0;
};

} // namespace backup
