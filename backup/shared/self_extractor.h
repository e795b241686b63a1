#pragma once
// The self-extracting backup archive: the restore program's image, one zlib
// stream per file, a table of contents and a trailer, read back from the end.
//
// Archive layout (all integers uint32 little-endian):
//
//   restore program image        the "SFX_EXE" 136 resource, unchanged
//   entry data                   one complete zlib stream (level 6) per entry,
//                                entry 0 first, back to back
//   table of contents            per entry, entry 0 first:
//                                  data offset   absolute position of the stream
//                                  size          uncompressed length
//                                  compr. size   length of the zlib stream
//                                  name          k bytes, 1252, "\" between folders
//                                  name length   k (< 1000)
//                                  last write    FILETIME, low then high 32 bits
//   entry count                  n (1..10000)
//   extraction path              p bytes, a folder ending in "\"
//   path length                  p (< 260)
//   version                      "1.10"
//   signature                    "!ZLV_SFX!"
//
// The reader checks every count, length, offset and size against the file
// before it uses it, and the writer refuses what the 32-bit fields cannot hold.

#include "backup/shared/se_file_info.h"
#include "backup/shared/target_guard.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace backup {

// Result codes of every operation.
enum : int {
    SFX_CANNOT_OPEN = 1000,      // the archive cannot be opened for reading
    SFX_NO_SIGNATURE = 1001,     // signature or version wrong, or a damaged table of contents
    SFX_SUCCESS = 1002,
    SFX_COPY_FAILED = 1003,      // the stub file cannot be copied to the output
    SFX_NO_ENTRIES = 1004,       // nothing to write, or an archive of 0 entries
    SFX_OUTPUT_ERROR = 1005,     // an output cannot be created or written, or an entry failed
    SFX_INPUT_ERROR = 1006,      // a file to pack, or the archive, cannot be opened
    SFX_NO_RESOURCE = 1007,      // the stub resource is missing
    SFX_DATA_WRITTEN = 1008,     // WriteData: entries, table of contents and trailer written
    SFX_STOPPED = 1009,          // ExtractAll: the callback stopped the run before an entry
};

// Callback codes; data is the CSEFileInfo for the first two, an int* percent
// for the third.
enum : int {
    SFX_CB_BEGIN = 1000,   // while extracting, returning false stops before this entry
    SFX_CB_DONE = 1001,
    SFX_CB_PROGRESS = 1002,
};

using SfxCallback = bool (*)(int code, void* data, void* user);

constexpr int kSfxResourceId = 136;
constexpr size_t kMaxEntries = 10000;
constexpr const char kSfxSignature[] = "!ZLV_SFX!";
constexpr const char kSfxVersion[] = "1.10";

// The program's resources of type "SFX_EXE": the builder registers the
// embedded restore program under 136 at start.
void RegisterSfxResource(int id, const unsigned char* data, size_t size);

// What went wrong last, for a message that names the file.
enum class SfxFailure {
    None,
    CannotCreateOutput,   // path: the archive
    WriteFailed,          // path: the archive
    CannotOpenInput,      // path: the file to pack
    ReadFailed,           // path: the file to pack
    FileTooLarge,         // path: the file that reached 4 GiB while packing
    ArchiveTooLarge,      // the archive would reach 4 GiB
    UnsafeName,           // path: the stored name that was refused
    DamagedEntry,         // path: the stored name whose stream is broken; nothing was replaced
    CannotCreateFile,     // path: the file to restore
    FileInUse,            // path: the file to restore, which another program holds
    CompanyInUse,         // path: the company folder another program holds
};

class CSelfExtractor {
public:
    // The module path is the running program's file (/proc/self/exe) unless
    // another file is given: the restore program takes an archive path that way.
    explicit CSelfExtractor(std::string modulePath = {});
    CSelfExtractor(const CSelfExtractor&) = delete;
    CSelfExtractor& operator=(const CSelfExtractor&) = delete;
    ~CSelfExtractor();

    // --- writer
    bool AddFile(const std::string& fullPath, const std::string& root, EntryProblem* problem = nullptr);
    int Create(int resourceId, const std::string& outputPath, SfxCallback callback, void* user);
    int Create(const std::string& stubFile, const std::string& outputPath, SfxCallback callback, void* user);
    // Appends streams, table of contents and trailer to an archive open for
    // writing at its end.
    int WriteData(int archiveFd, SfxCallback callback, void* user);

    // --- reader
    // Extracting writes every entry beside its target before the first file
    // is replaced, so a damaged stream or a stop replaces nothing; a company
    // that another program holds keeps every file.
    int ReadTOC(const std::string& archivePath);
    int ExtractAll(std::string folder, SfxCallback callback, void* user);
    int ExtractOne(size_t index, std::string folder);
    int ExtractFile(int archiveFd, size_t index, const std::string& folder);

    size_t GetFileCount() const { return entries_.size(); }
    CSEFileInfo GetItem(size_t index) const { return index < entries_.size() ? entries_[index] : CSEFileInfo(); }
    int GetProgress() const;
    const std::string& GetModulePath() const { return modulePath_; }
    const std::string& GetModuleFolder() const { return moduleFolder_; }

    // Stored form (1252, backslashes). Setting from a folder path fails for a
    // folder that cannot be stored.
    const std::string& GetExtractionPath() const { return extractionPath_; }
    bool SetExtractionFolder(const std::string& folder);
    // The stored path as a folder to propose, or empty when it is unsafe.
    std::string GetExtractionFolder() const;

    size_t GetSkippedCount() const { return skipped_; }
    size_t GetFailedCount() const { return failed_; }
    // Files the last run put in place.
    size_t GetWrittenCount() const { return written_; }
    // The companies of the last run that another program held: none of their files was replaced.
    const std::vector<CompanyHolder>& CompaniesInUse() const { return companiesInUse_; }
    bool GetKeepNewer() const { return keepNewer_; }
    void SetKeepNewer(bool keep) { keepNewer_ = keep; }

    SfxFailure LastFailure() const { return failure_; }
    // File or stored name the last failure concerns, and the system's reason.
    const std::string& LastFailurePath() const { return failurePath_; }
    const std::string& LastFailureReason() const { return failureReason_; }

private:
    int Fail(int code, SfxFailure failure, const std::string& path, int error = 0);
    int FinishArchive(int fd, const std::string& tempPath, const std::string& outputPath, int code);
    int WriteEntry(int archiveFd, uint64_t& position, size_t index, SfxCallback callback, void* user);

    struct Prepared;
    int Run(int archiveFd, const std::string& folder, const std::vector<size_t>& order, SfxCallback callback,
            void* user);
    int PrepareEntry(int archiveFd, TargetGuard& guard, size_t index, const std::string& folder,
                     const std::set<std::string>& inUse, Prepared& out);
    void Discard(TargetGuard& guard, std::vector<Prepared>& prepared);
    void Commit(TargetGuard& guard, std::vector<Prepared>& prepared, std::set<std::string>& leftAlone,
                const std::string& folder);
    void NoteCompanyInUse(const std::string& company);

    struct ZStream;
    ZStream* stream_ = nullptr;
    std::string extractionPath_;
    std::string moduleFolder_;
    std::string modulePath_;
    std::vector<CSEFileInfo> entries_;
    size_t skipped_ = 0;
    size_t failed_ = 0;
    size_t written_ = 0;
    std::vector<CompanyHolder> companiesInUse_;
    SfxCallback progressCallback_ = nullptr;
    void* progressUser_ = nullptr;
    uint32_t progressTotal_ = 0;
    bool keepNewer_ = true;
    SfxFailure failure_ = SfxFailure::None;
    std::string failurePath_;
    std::string failureReason_;
};

// Percent of a stream done, in the unsigned 32-bit arithmetic of the format's
// sizes: 100 for an empty total, else consumed * 100 / total, or for totals
// above 10,000,000 consumed / (total / 100), so the product cannot overflow.
int ProgressPercent(uint32_t total, uint32_t consumed);

// Creates every missing folder along a path; the part after the last "/" is a
// file name and is not created. False at the first folder that cannot be made.
bool CreateFolders(const std::string& path);

} // namespace backup
