/*
 * Writes deflated ZIP archives through minizip and keeps an unfinished one away from its final
 * name. ZipAddFiles opens an archive as a temporary file in the target's folder and feeds files to
 * it, either for one call or across calls through the caller's handle. ZipCloseArchive completes
 * it and renames it to the target; a handle dropped without that call discards the temporary file.
 * The bytes minizip writes are counted on the way, so a caller can split archives by size.
 */
#include "korvax/backup/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <zip.h>

#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/temp_files.h"
#include "platform/text.h"

namespace korvax {

namespace {

constexpr std::size_t kBlockSize = 16384;
// Bit 11 of a ZIP entry's flags declares its name as UTF-8, matching what ZipEntryName returns.
constexpr uLong kUtf8NamesFlag = 1u << 11;
// The high byte 3 names Unix as the creating system, the low byte 20 stands for ZIP version 2.0.
constexpr uLong kMadeByUnix = 3u << 8 | 20u;

// minizip's stdio functions with every write counted and the file synced
// before it is closed; the counter is the definition's opaque pointer.
struct CountingFile {
    // Headers are included, but the central directory is added only when the archive is closed.
    uint64_t written = 0;
};

const zlib_filefunc64_def& StdioFunctions()
{
    static const zlib_filefunc64_def functions = [] {
        zlib_filefunc64_def def{};
        fill_fopen64_filefunc(&def);
        return def;
    }();
    return functions;
}

uLong ZCALLBACK CountedWrite(voidpf opaque, voidpf stream, const void* buffer, uLong size)
{
    const uLong written = StdioFunctions().zwrite_file(nullptr, stream, buffer, size);
    static_cast<CountingFile*>(opaque)->written += written;
    return written;
}

int ZCALLBACK SyncedClose(voidpf, voidpf stream)
{
    FILE* file = static_cast<FILE*>(stream);
    // fflush must come first, since fsync sees only what has left the stdio buffer. The stream is
    // closed even if this fails, and -1 then makes zipClose report the error.
    const bool synced = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const int closed = StdioFunctions().zclose_file(nullptr, stream);
    return synced ? closed : -1;
}

std::string ExactName(const std::string& enginePath)
{
    return zlv::fileSystemName(zlv::toInternalPath(enginePath));
}

} // namespace

class ZipArchive {
public:
    ~ZipArchive()
    {
        // Only an archive that was never closed gets here with zip_ set. zipClose frees minizip's
        // state, and the target remains untouched.
        if (zip_) {
            zipClose(zip_, nullptr);
            ::unlink(temporary_.c_str());
        }
    }

    bool Open(const std::string& archiveName)
    {
        std::string name;
        if (!ExtractFileName(archiveName, name) || IsPathSeparator(archiveName.back()))
            return false;
        target_ = ExactName(archiveName);
        struct stat info {};
        if (::stat(target_.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return false;
        // The target's own folder is used so that the later rename stays within one file system
        // and replaces the target in one step.
        temporary_ = zlv::makeTempFile(".zip-", target_.substr(0, target_.find_last_of('/') + 1));
        if (temporary_.empty())
            return false;
        functions_ = StdioFunctions();
        functions_.zwrite_file = &CountedWrite;
        functions_.zclose_file = &SyncedClose;
        // minizip keeps this pointer, so the object must stay at its address while the archive is
        // open.
        functions_.opaque = &counter_;
        zip_ = zipOpen2_64(temporary_.c_str(), APPEND_STATUS_CREATE, nullptr, &functions_);
        if (!zip_)
            ::unlink(temporary_.c_str());
        return zip_ != nullptr;
    }

    bool Add(const std::string& path, bool stripDrive)
    {
        zip_fileinfo info{};
        uint32_t stamp = 0;
        if (ZipGetFileTime(path, stamp))
            info.dosDate = stamp;
        const std::string native = NativePath(path);
        FILE* file = std::fopen(native.c_str(), "rb");
        if (!file)
            return false;
        struct stat status {};
        // The entry header is written before the data, so the need for Zip64 must be known now.
        // 0xFFFFFFFF itself is included because ZIP reserves that value as the Zip64 marker.
        const bool large = ::fstat(::fileno(file), &status) == 0 && status.st_size >= 0xFFFFFFFFLL;
        const std::string entry = ZipEntryName(path, stripDrive);
        if (zipOpenNewFileInZip4_64(zip_, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix,
                                    kUtf8NamesFlag, large ? 1 : 0)
            != ZIP_OK) {
            std::fclose(file);
            return false;
        }
        char buffer[kBlockSize];
        bool ok = true;
        for (;;) {
            const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
            if (got > 0 && zipWriteInFileInZip(zip_, buffer, static_cast<unsigned>(got)) != ZIP_OK) {
                ok = false;
                break;
            }
            // A short read means end or error, and ferror tells which. A file of exactly 16384
            // bytes takes a second read of zero bytes, which is not written.
            if (got < sizeof buffer) {
                ok = !std::ferror(file);
                break;
            }
        }
        std::fclose(file);
        // The entry is closed before ok is looked at, because minizip must finish it even after a
        // read or write error.
        return zipCloseFileInZip(zip_) == ZIP_OK && ok;
    }

    bool Close()
    {
        const bool closed = zipClose(zip_, nullptr) == ZIP_OK;
        // zipClose frees its state even when it fails, so the pointer is cleared at once to keep
        // the destructor from closing it again.
        zip_ = nullptr;
        if (closed && ::rename(temporary_.c_str(), target_.c_str()) == 0) {
            zlv::syncParentFolder(target_);
            return true;
        }
        ::unlink(temporary_.c_str());
        return false;
    }

    uint64_t Written() const { return counter_.written; }

private:
    zipFile zip_ = nullptr;
    zlib_filefunc64_def functions_{};
    CountingFile counter_;
    std::string target_;
    std::string temporary_;
};

void ZipArchiveDeleter::operator()(ZipArchive* archive) const { delete archive; }

// "C:\Data\a.txt" becomes "Data/a.txt" with stripDrive. Backslashes are replaced while the text is
// still single-byte 1252.
std::string ZipEntryName(const std::string& path, bool stripDrive)
{
    std::string name = path;
    if (stripDrive) {
        if (HasDriveLetter(name))
            name.erase(0, 2);
        while (!name.empty() && IsPathSeparator(name.front()))
            name.erase(0, 1);
    }
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return zlv::utf8FromCp1252(name);
}

bool ZipAddFiles(const std::string& archiveName, const std::vector<std::string>& paths, ZipArchiveHandle* handle,
                 bool stripDrive)
{
    ZipArchiveHandle local;
    ZipArchiveHandle& archive = handle ? *handle : local;
    if (!archive) {
        ZipArchiveHandle opened(new ZipArchive);
        if (!opened->Open(archiveName))
            return false;
        // Handed over only after a successful Open, so a failure leaves the caller's handle empty.
        archive = std::move(opened);
    }
    for (const std::string& path : paths)
        if (!archive->Add(path, stripDrive))
            return false;
    // A caller's handle stays open for further files; the local archive is completed here, and an
    // earlier failure discards it.
    return handle ? true : ZipCloseArchive(archive);
}

bool ZipCloseArchive(ZipArchiveHandle& handle)
{
    if (!handle)
        return true;
    const bool closed = handle->Close();
    // The handle is emptied even when closing failed, so the next ZipAddFiles starts a new
    // archive.
    handle.reset();
    return closed;
}

uint64_t ZipBytesWritten(const ZipArchiveHandle& handle) { return handle ? handle->Written() : 0; }

bool ZipGetFileTime(const std::string& path, uint32_t& dosDateTime)
{
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) != 0)
        return false;
    std::tm local {};
    const time_t seconds = info.st_mtime;
    if (!localtime_r(&seconds, &local))
        return false;
    // DOS dates begin with 1980, so older files get midnight of its first day instead of a
    // negative year.
    if (local.tm_year < 80)
        local = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    // Year takes the bits from 9 up, month from 5, day the lowest: 44 years, month 3, day 5 give
    // 22528 + 96 + 5 = 22629.
    const uint32_t date = static_cast<uint32_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Hour starts at bit 11, minute at bit 5, and seconds are halved: 14:30:10 gives 28672 + 960 +
    // 5 = 29637.
    const uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    dosDateTime = date << 16 | time;
    return true;
}

} // namespace korvax
