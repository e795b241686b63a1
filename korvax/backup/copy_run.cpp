/*
 * Turns the chosen list lines into files below the target folder or into a series of ZIP archives.
 * RunBackup holds the request and drives one CopyRun, whose Run collects the sources and passes
 * them one by one to Process. A copied file goes through the skip checks, the overwrite question,
 * the copy step and an optional comparison; a packed one goes to an archive kept open across
 * sources. The counters, error log and archive are shared state of the run. EndOfRun must come
 * last: it closes the archive and records the cancel flag before clearing it.
 */
#include "korvax/backup/copy_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "korvax/backup/zip_archive.h"
#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/text.h"

namespace korvax {

namespace {

constexpr int64_t kZipSizeCap = 2'000'000'000;
constexpr int32_t kMaxFilesPerArchive = 65000;
const char* const kCancelledText = "Vorgang abgebrochen!";

// Targets are written by their exact names: a file or folder whose name
// differs only in case is another file here and must not be written into.
std::string ExactName(const std::string& enginePath) { return zlv::fileSystemName(zlv::toInternalPath(enginePath)); }

bool ExactStat(const std::string& enginePath, struct stat& info)
{
    return ::stat(ExactName(enginePath).c_str(), &info) == 0;
}

// A folder counts as existing too. Any failure of stat reads as missing, not just an absent name.
bool ExactExists(const std::string& enginePath)
{
    struct stat info {};
    return ExactStat(enginePath, info);
}

bool ExactIsDirectory(const std::string& enginePath)
{
    struct stat info {};
    return ExactStat(enginePath, info) && S_ISDIR(info.st_mode);
}

// A folder that is already there is no error, so the call can be repeated for every file. The
// system's message is converted to 1252 because it is joined to engine texts in the log.
bool MakeFolders(const std::string& folder, std::string& errorText)
{
    std::error_code error;
    std::filesystem::create_directories(ExactName(folder), error);
    if (!error)
        return true;
    errorText = zlv::cp1252FromUtf8(error.message());
    return false;
}

std::string SystemErrorText(int number) { return zlv::cp1252FromUtf8(std::strerror(number)); }

// Whether the target could be opened for writing, without changing an
// existing file and without leaving a new one behind.
bool TargetWritable(const std::string& target, std::string& errorText)
{
    const std::string name = ExactName(target);
    const bool existed = ExactExists(target);
    // Without O_TRUNC an existing file keeps its content. For a new one O_EXCL fails if the name
    // has appeared since the check, so the unlink below removes only a file created here.
    const int handle = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | (existed ? 0 : O_CREAT | O_EXCL), 0600);
    if (handle < 0) {
        errorText = SystemErrorText(errno);
        return false;
    }
    ::close(handle);
    if (!existed)
        ::unlink(name.c_str());
    return true;
}

// Holds the local modification date and time as plain ordered numbers for comparing two files;
// this is not the packed form a ZIP entry takes.
struct DosStamp {
    int32_t date = 0;
    int32_t time = 0;
    int64_t length = 0;
};

bool ReadStamp(const std::string& nativePath, DosStamp& stamp)
{
    struct stat info {};
    // Opening the file, rather than only asking for its status, makes an unreadable file fail
    // here.
    const int handle = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool ok = ::fstat(handle, &info) == 0;
    ::close(handle);
    if (!ok)
        return false;
    std::tm local {};
    const time_t seconds = info.st_mtime;
    localtime_r(&seconds, &local);
    // Year, month and day become decimal groups that sort by age: day 5 of month 3, 44 years after
    // 1980, gives 440305.
    stamp.date = (local.tm_year + 1900 - 1980) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    // Halving the seconds gives DOS's two-second steps: 12:00:00 and 12:00:01 both give 43200,
    // 12:00:02 gives 43201. At most 30 is added per minute, so the order of times is kept.
    stamp.time = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec / 2;
    stamp.length = info.st_size;
    return true;
}

// State of a single run. It keeps references to the request, host and cancel flag, which must
// outlive it.
class CopyRun {
public:
    CopyRun(BackupRunRequest& request, BackupRunHost& host, std::atomic<int>& cancel)
        : request_(request), options_(request.options), host_(host), cancel_(cancel)
    {
    }

    BackupRunResult Run();

private:
    // Record lets the run go on, whether the file was handled, passed over or failed; EndRun
    // leaves the loop over the sources. Neither says whether the file succeeded, which
    // perFileError_ tells.
    enum class Next { Record, EndRun };

    Next Process(int32_t index);
    Next ZipStep(const std::string& source);
    Next DiagnoseFailedCopy(const std::string& source, const std::string& target, bool& retry);
    void Compare(const std::string& source, const std::string& target);
    void EndOfRun();

    // Marks both the current file and the whole run; the first mark is cleared for the next file,
    // the second stays until the end.
    void FileError() { perFileError_ = result_.errorsOccurred = true; }
    void Log(const std::string& entry) { result_.errorLog += entry; }
    void Progress(const std::string& source, const std::string& target, int32_t index);
    // The steady clock keeps the duration right when the system time is changed during a run.
    int64_t Seconds() const
    {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count();
    }

    BackupRunRequest& request_;
    // Refers into request_, so a target folder chosen during the run applies to the later files
    // and is seen by RunBackup.
    TBackupOptions& options_;
    BackupRunHost& host_;
    std::atomic<int>& cancel_;
    BackupRunResult result_;
    std::vector<BackupSource> sources_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // Suppresses the question after a failed file. It starts from the options and is set for the
    // rest of the run once the user wants no more errors shown.
    bool silent_ = true;
    bool perFileError_ = false;
    ZipArchiveHandle archive_;
    int32_t filesInArchive_ = 0;
    // Number of archives already finished because of a limit; it also forms the number in the next
    // archive's name.
    int32_t archiveIndex_ = 0;
};

BackupRunResult CopyRun::Run()
{
    silent_ = options_.silent != 0;
    // Without lines the result keeps started false, and neither the cancel flag nor the host is
    // touched.
    if (request_.lines.empty())
        return result_;
    result_.started = true;
    // A cancel left from before must be cleared here, or the loop below would not process a single
    // source.
    cancel_ = 0;
    sources_ = CollectSources(request_.lines, options_.ignoreFilter);
    result_.sources = static_cast<int32_t>(sources_.size());
    for (int32_t i = 0; i < result_.sources && cancel_ == 0; ++i)
        if (Process(i) == Next::EndRun)
            break;
    EndOfRun();
    return result_;
}

void CopyRun::Progress(const std::string& source, const std::string& target, int32_t index)
{
    host_.ShowProgress(BackupProgressText(source, target, index, result_.sources, result_.copied, result_.skipped,
                                          result_.errors, Seconds()));
}

// Takes one source through all its steps. The loop repeats only after the user has chosen another
// folder for a full disk; every other path returns.
CopyRun::Next CopyRun::Process(int32_t index)
{
    const std::string& source = sources_[static_cast<std::size_t>(index)].path;
    const bool copyMode = options_.copyMode != 0;
    for (;;) {
        perFileError_ = false;
        std::string target;
        // The target is worked out again on each pass because the backup path may have changed. In
        // ZIP mode it serves only the progress text and the folder check.
        if (!BackupTargetPath(sources_[static_cast<std::size_t>(index)], options_.backupPath, target))
            return Next::Record;
        Progress(source, target, index);
        std::string folder;
        ExtractFilePath(target, folder);
        std::string errorText;
        // The result is ignored here: the second call further down reports a failure, after the
        // checks that may pass the file over.
        if (copyMode)
            MakeFolders(folder, errorText);
        // A folder as source, or a folder already bearing the target's exact name, is passed over
        // without being counted.
        if (IsDirectory(source) || ExactIsDirectory(target))
            return Next::Record;
        // After an unreadable source ZipStep returns Record with perFileError_ set, so the error
        // question below still follows. Only a failed add ends the run here.
        if (!copyMode && ZipStep(source) == Next::EndRun)
            return Next::EndRun;
        const bool exists = ExactExists(target);
        if (copyMode && options_.onlyNewer && exists && TargetIsNotOlder(source, target)) {
            ++result_.skipped;
            return Next::Record;
        }
        if (copyMode && options_.overwritePrompt && exists) {
            // No leaves the existing file alone and counts it neither as copied nor as skipped. An
            // answer other than Yes and No cancels the whole run.
            const zlv::MessageAnswer answer = host_.Ask(
                "Die Datei " + target + " existiert bereits! Überschreiben?"_cp1252, "Frage:", zlv::MessageIcon::None,
                zlv::MessageButtons::YesNoCancel);
            if (answer == zlv::MessageAnswer::No)
                return Next::Record;
            if (answer != zlv::MessageAnswer::Yes) {
                host_.ShowProgress(kCancelledText);
                cancel_ = 1;
                return Next::EndRun;
            }
        }
        if (copyMode && !MakeFolders(folder, errorText)) {
            FileError();
            Log("\r\nFehler beim Erzeugen des Verzeichnisses '" + folder + "':" + errorText);
            ++result_.errors;
        }
        // The diagnosis runs only when a copy was tried and failed. It either asks for a retry,
        // ends the run or sets perFileError_, which keeps the comparison below from running.
        if (copyMode && !perFileError_ && !request_.steps.copy(NativePath(source), ExactName(target))) {
            bool retry = false;
            if (DiagnoseFailedCopy(source, target, retry) == Next::EndRun)
                return Next::EndRun;
            if (retry)
                continue;
        }
        if (copyMode && !perFileError_ && options_.compare)
            Compare(source, target);
        if (perFileError_ && !silent_) {
            // The box shows the whole log gathered so far, not only the entry of this file.
            const zlv::MessageAnswer answer =
                host_.Ask(result_.errorLog + "\r\n\r\nSollen weitere Fehler angezeigt werden?", "Fehler!",
                          zlv::MessageIcon::Question, zlv::MessageButtons::YesNoCancel);
            if (answer == zlv::MessageAnswer::No) {
                silent_ = true;
            } else if (answer != zlv::MessageAnswer::Yes) {
                // The user stopped the run: it ends as cancelled.
                cancel_ = 1;
                return Next::EndRun;
            }
        }
        if (!perFileError_)
            ++result_.copied;
        Progress(source, target, index);
        // A cancel is honoured only once the current file is finished and counted, so it does not
        // leave that file half copied.
        if (cancel_ != 0) {
            host_.ShowProgress(kCancelledText);
            return Next::EndRun;
        }
        return Next::Record;
    }
}

// Adds one source to the current archive, first starting a new one when a limit would be passed.
// The source is opened beforehand so that an unreadable file costs only itself, whereas a failed
// add ends the run.
CopyRun::Next CopyRun::ZipStep(const std::string& source)
{
    struct stat info {};
    const std::string native = NativePath(source);
    const int handle = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0 || ::fstat(handle, &info) != 0) {
        // The reason is taken before close, which could overwrite errno.
        const std::string reason = SystemErrorText(errno);
        if (handle >= 0)
            ::close(handle);
        FileError();
        Log("\r\nFehler beim Lesen der Quelldatei '" + source + "':" + reason);
        ++result_.errors;
        return Next::Record;
    }
    ::close(handle);
    // The unpacked size is used because the packed size is not known yet, so a split may come
    // earlier than strictly needed.
    const int64_t size = info.st_size;
    int64_t limit = kZipSizeCap;
    // The option counts millions of bytes: 700 gives 700,000,000, while 3000 is held at
    // 2,000,000,000. Widening to 64 bits before multiplying avoids an overflow. Zero or less
    // leaves the cap alone.
    if (options_.maxZipSize > 0)
        limit = std::min<int64_t>(int64_t{options_.maxZipSize} * 1'000'000, kZipSizeCap);
    // The bytes written so far stand for the archive's size: an open
    // archive's file on disk lags behind what has been handed to it.
    if (filesInArchive_ >= kMaxFilesPerArchive
        || (archive_ && limit < size + static_cast<int64_t>(ZipBytesWritten(archive_)))) {
        // With a limit of 100,000,000 and 90,000,000 written, a file of 15,000,000 lands here. The
        // size is tested only against an open archive, so a file above the limit still gets an
        // archive to itself.
        filesInArchive_ = 0;
        ++archiveIndex_;
        if (!ZipCloseArchive(archive_)) {
            result_.errorsOccurred = true;
            Log("\r\nFehler beim Schliessen der ZIP-Datei!");
            ++result_.errors;
        }
    }
    // The first archive bears the plain name and later ones count from 2: "Backup.zip" is followed
    // by "Backup2.zip".
    std::string name = options_.backupPath + options_.zipFileName;
    if (archiveIndex_ > 0) {
        std::string stem = name;
        RemoveFileExt(name, stem);
        name = stem + std::to_string(archiveIndex_ + 1) + ".zip";
    }
    // The name matters only when no archive is open; otherwise the file joins the one held by
    // archive_, which stays open for the next source.
    if (!ZipAddFiles(name, {source}, &archive_, true)) {
        FileError();
        Log("\r\nFehler beim Einfügen von '"_cp1252 + source + "' in die Zip-Datei.");
        return Next::EndRun;
    }
    ++filesInArchive_;
    return Next::Record;
}

// Finds out why the copy step failed by testing in turn the source, the free space and the target.
// The order matters: the space test needs the length of a readable source.
CopyRun::Next CopyRun::DiagnoseFailedCopy(const std::string& source, const std::string& target, bool& retry)
{
    std::string errorText;
    struct stat info {};
    const bool readable = OpenFileHandleEx(source, true, false, &errorText, nullptr);
    if (!readable) {
        FileError();
        Log("\r\nFehler beim Lesen der Quelldatei '" + source + "':" + errorText);
        ++result_.errors;
        return Next::Record;
    }
    const long double length = ::stat(NativePath(source).c_str(), &info) == 0 ? info.st_size : 0;
    const long double free = request_.steps.freeBytes(options_.backupPath);
    // A negative value means the free space is unknown and rules this cause out. Equality counts
    // as full: 500 bytes free for a file of 500 bytes brings up the question.
    if (free >= 0 && free <= length) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "Auf dem Ziellaufwerk steht nicht mehr genügend Speicherplatz (%0.Lf Byte) zur "
                      "Verfügung!\r\nWollen Sie ein anderes Verzeichnis auswählen um den Vorgang fortzusetzen?"_cp1252,
                      free);
        if (host_.Ask(text, "Fehler!", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo)
            != zlv::MessageAnswer::Yes) {
            FileError();
            cancel_ = 1;
            return Next::EndRun;
        }
        host_.ChooseTargetFolder(options_.backupPath);
        result_.backupPath = options_.backupPath;
        // No error is recorded for this attempt, since Process starts the same source again with
        // the new folder.
        retry = true;
        return Next::Record;
    }
    FileError();
    ++result_.errors;
    if (!TargetWritable(target, errorText))
        Log("\r\nFehler beim Schreiben der Zieldatei '" + target + "':" + errorText);
    else
        Log("\r\nFehler beim Kopieren von '" + source + "' nach '" + target + "'.");
    return Next::Record;
}

// The value of identical counts only when CompareFiles succeeds. Both kinds of failure share the
// error bookkeeping at the end, which the early return skips for equal files.
void CopyRun::Compare(const std::string& source, const std::string& target)
{
    bool identical = false;
    if (!CompareFiles(source, target, identical)) {
        ::unlink(ExactName(target).c_str());
        Log("Datei konnte nicht geöffnet werden:"_cp1252);
    } else if (!identical) {
        Log("\r\nFehlerhafte Checksumme '" + target + "'");
    } else {
        return;
    }
    FileError();
    ++result_.errors;
}

// Reached by every run that had lines, also after a cancel, so an archive begun before the cancel
// is still completed.
void CopyRun::EndOfRun()
{
    sources_.clear();
    // Closing comes before the summary because it can still fail and must then count among the
    // errors reported below. Without an open archive it succeeds at once.
    if (!ZipCloseArchive(archive_)) {
        result_.errorsOccurred = true;
        Log("\r\nFehler beim Schliessen der ZIP-Datei!");
    }
    result_.cancelled = cancel_ != 0;
    result_.summary = BackupSummaryText(result_.cancelled, result_.sources, result_.copied, result_.skipped);
    host_.Ask(result_.summary, "Info:", zlv::MessageIcon::Information, zlv::MessageButtons::Ok);
    host_.ShowProgress(std::string());
    if (result_.errorsOccurred) {
        host_.Ask("Es sind Fehler aufgetreten!", "Info:", zlv::MessageIcon::Information, zlv::MessageButtons::Ok);
        const std::string log = request_.errorLogFolder + "error.txt";
        if (WriteEngineFile(log, result_.errorLog))
            host_.OpenErrorLog(log);
    }
    // Cleared only after the result has taken it over and the boxes have been answered, so a
    // cancel arriving meanwhile does not reach the next run.
    cancel_ = 0;
}

} // namespace

BackupFileSteps DefaultBackupFileSteps()
{
    BackupFileSteps steps;
    steps.copy = [](const std::string& source, const std::string& target) {
        return CopyFileExact(source, target, true);
    };
    steps.freeBytes = [](const std::string& folder) { return GetDiskFreeBytes(folder); };
    return steps;
}

// The request is taken by value, so a folder chosen during the run changes this copy and reaches
// the caller only through the result.
BackupRunResult RunBackup(BackupRunRequest request, BackupRunHost& host, std::atomic<int>& cancel)
{
    CopyRun run(request, host, cancel);
    BackupRunResult result = run.Run();
    result.backupPath = request.options.backupPath;
    return result;
}

// With root "C:\Data\Photos", path "C:\Data\Photos\Sea\a.jpg" and backup path "D:\B\", the cut is
// 8, the relative part "Photos/Sea" and the target "D:\B\Photos/Sea/a.jpg".
bool BackupTargetPath(const BackupSource& source, const std::string& backupPath, std::string& target)
{
    std::string name;
    ExtractFileName(source.path, name);
    if (source.root.empty()) {
        target = backupPath + name;
        return true;
    }
    std::string folder;
    if (!ExtractFilePath(source.path, folder) || folder.empty())
        return false;
    // The listed folder's own name and what lies below it are kept: the cut
    // is after the separator before its last component.
    const std::string& root = source.root;
    // The search starts before the root's last character, so a trailing separator is not taken for
    // the one wanted. If none is found, the cut stays at the root's end and the root adds no
    // folder name.
    std::size_t cut = root.size();
    if (root.size() >= 2)
        for (std::size_t i = root.size() - 1; i-- > 0;)
            if (IsPathSeparator(root[i])) {
                cut = i + 1;
                break;
            }
    std::string relative = cut < folder.size() ? folder.substr(cut) : std::string();
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    // Separators are trimmed at both ends because exactly one is put back before the file name,
    // and the backup path brings its own.
    while (!relative.empty() && IsPathSeparator(relative.front()))
        relative.erase(0, 1);
    while (!relative.empty() && IsPathSeparator(relative.back()))
        relative.pop_back();
    target = relative.empty() ? backupPath + name : backupPath + relative + "/" + name;
    return true;
}

bool TargetIsNotOlder(const std::string& source, const std::string& target)
{
    DosStamp from, to;
    if (!ReadStamp(NativePath(source), from) || !ReadStamp(ExactName(target), to))
        return false;
    // Date decides first, then time, and length only for equal stamps. A target with the same
    // stamp but another length therefore counts as outdated and is copied again.
    if (to.date != from.date)
        return to.date > from.date;
    if (to.time != from.time)
        return to.time > from.time;
    return to.length == from.length;
}

// 3725 seconds give "01:02:05". Hours are not wrapped into days and grow past two digits when
// needed.
std::string FormatRunDuration(int64_t seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string BackupProgressText(const std::string& source, const std::string& target, int32_t index, int32_t count,
                               int32_t copied, int32_t skipped, int32_t errors, int64_t seconds)
{
    // The current file counts as done: index 0 of 4 gives 25, index 3 gives 100. The 64-bit
    // product cannot overflow, and a count of zero gives 0 instead of a division by zero.
    const int64_t percent = count > 0 ? (int64_t{index} + 1) * 100 / count : 0;
    return "Kopiere Datei \r\n" + source + "\r\n nach \r\n" + target + "\r\nFortschritt: " + std::to_string(percent)
           + "%, Kopiert: " + std::to_string(copied) + ", Übersprungen: "_cp1252 + std::to_string(skipped)
           + ", Fehler: " + std::to_string(errors) + ", Dauer: " + FormatRunDuration(seconds);
}

std::string BackupSummaryText(bool cancelled, int32_t sources, int32_t copied, int32_t skipped)
{
    return std::string(cancelled ? "Der Vorgang wurde abgebrochen!" : "Der Vorgang wurde beendet!")
           + "\r\nAnzahl an Quelldateien:" + std::to_string(sources) + ", davon wurden " + std::to_string(copied)
           + " Dateien kopiert, " + std::to_string(skipped)
           + " Dateien wurden aufgrund des Dateidatums übersprungen."_cp1252;
}

} // namespace korvax
