/*
 * Finds the data folder, packs it into an archive and puts the outcome into words. The constructor
 * looks the folder up in the profile, walks it and offers the files it finds to extractor_;
 * refused ones go to leftOut_ with their reason. LeftOutQuestion words that list and belongs
 * before Start, which writes the archive from what the extractor holds. ResultText reads the
 * extractor's failure details, so it has to follow the Create call it reports on. Paths stay
 * file-system strings until they enter a message, where they become Windows-1252.
 */
#include "backup/builder/builder_session.h"

#include "backup/shared/target_guard.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace backup {
namespace {

// Several trailing slashes become one: "/a//" gives "/a/". An empty path gives "/", the root, so
// callers for whom empty means "none" have to test for it first.
std::string WithOneSlash(std::string path)
{
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path + "/";
}

bool EqualsAsciiNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A stored path (1252, either separator) as a file-system folder ending in "/".
std::string FolderFromProfile(const std::string& value)
{
    if (value.empty()) return {};
    return WithOneSlash(zlv::fileSystemName(zlv::toInternalPath(value)));
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    // fnmatch would demand a dot for "*.*" and miss a name like "README"; here the mask takes
    // every name, as on Windows.
    if (mask == "*.*" || mask == "*") return true;
    return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// The entries of one folder, "." and ".." first, the rest as the program sorts names.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    // readdir gives no fixed order and std::sort is not stable, so names that compare equal
    // without case, such as "A.DAT" and "a.dat", are settled by their bytes. The same folder then
    // gives the same list.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool dotsA = a == "." || a == "..", dotsB = b == "." || b == "..";
        if (dotsA != dotsB) return dotsA;
        const int order = zlv::compareNoCase(zlv::cp1252FromUtf8(a), zlv::cp1252FromUtf8(b));
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

const char* ProblemText(EntryProblem problem)
{
    switch (problem) {
    case EntryProblem::Unreadable: return "kann nicht gelesen werden";
    case EntryProblem::Link: return "symbolische Verknüpfung"_cp1252;
    case EntryProblem::NameNotStorable: return "Name kann im Archiv nicht gespeichert werden";
    case EntryProblem::TooLarge: return "4 GB oder größer"_cp1252;
    case EntryProblem::TableFull: return "mehr als 10.000 Dateien";
    default: return "kann nicht gesichert werden";
    }
}

} // namespace

DataLocation FindDataLocation(const zlv::ProfileStore& store, const std::string& ownFolder)
{
    static const char* const sections[] = {"ZLV", "ZLV_MANDANT", "ZLV_STB"};
    const std::string own = WithOneSlash(ownFolder);
    std::string dataFolder;
    for (const char* section : sections) {
        const std::string program = FolderFromProfile(store.readString(section, "PROGRAMPATH"));
        if (program.empty() || !EqualsAsciiNoCase(program, own)) continue;
        // The first matching section decides, even when its DATAPATH is empty.
        dataFolder = FolderFromProfile(store.readString(section, "DATAPATH"));
        break;
    }
    // The root is refused too, since the walk would then cover the whole file system. "daten/" is
    // appended as it stands, so userDataFolder() has to end in a slash.
    if (dataFolder.empty() || dataFolder.front() != '/' || dataFolder == "/") dataFolder = zlv::userDataFolder() + "daten/";
    // The final slash goes first, or the search would find it instead of the one before the
    // folder's name: "/x/zlv/daten/" becomes "/x/zlv/daten", then "/x/zlv/".
    std::string parent = dataFolder.substr(0, dataFolder.size() - 1);
    parent = parent.substr(0, parent.find_last_of('/') + 1);
    return DataLocation{parent.empty() ? std::string("/") : parent, dataFolder};
}

bool WalkFolder(std::string folder, const std::vector<std::string>& masks, bool foldersOnly, bool recurse,
                const std::function<bool(const std::string&)>& callback,
                const std::function<void(const std::string&)>& folderCallback)
{
    // An empty folder stays empty, as WithOneSlash would turn it into the root and start a walk
    // there.
    if (!folder.empty()) folder = WithOneSlash(folder);
    if (folderCallback) folderCallback(folder);
    const std::vector<std::string> entries = FolderEntries(folder);
    for (const auto& mask : masks) {
        if (!foldersOnly) {
            // Sub-folders matching the mask are reported here as well, so a callback that wants
            // files has to check the type itself. Its answer is not looked at in this mode.
            for (const auto& name : entries)
                if (MatchesMask(name, mask)) callback(folder + name);
            if (!recurse) continue;
        }
        for (const auto& name : entries) {
            // Walking into "." would list the same folder without end, and ".." would climb out of
            // it.
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            if (foldersOnly && !callback(path)) return false;
            if (recurse && !WalkFolder(path, masks, foldersOnly, recurse, callback, folderCallback)) return false;
        }
    }
    return true;
}

std::string ProposedOutputName(const std::string& outputFolder, const zlv::SYSTEMTIME& now)
{
    char name[96];
    // %.02d prints at least two digits, so 5 becomes 05, while %.d leaves the year unpadded.
    std::snprintf(name, sizeof name, "zlv_backup_%.02d.%.02d.%.d_%.02d.%.02d.%.02d.exe", now.wDay, now.wMonth,
                  now.wYear, now.wHour, now.wMinute, now.wSecond);
    return outputFolder + name;
}

BuilderSession::BuilderSession(const zlv::ProfileStore& store, const std::string& ownFolder,
                               const zlv::SYSTEMTIME& now)
    : location_(FindDataLocation(store, ownFolder))
{
    // With data in /x/zlv/daten/ the archives go to /x/zlv/backup/, beside the walked folder, so
    // earlier ones are not packed again.
    outputFolder_ = location_.root + "backup/";
    // The archive names the folder it came from; a folder the format cannot
    // hold is left out and the restore program proposes one of its own.
    if (!extractor_.SetExtractionFolder(location_.dataFolder)) extractor_.SetExtractionFolder("");

    // Folders are walked; links (to files or folders alike) are never
    // followed and are named among the files left out; partial files of an
    // interrupted restore or backup are no data and are never packed.
    std::vector<std::string> collected;
    WalkFolder(location_.dataFolder, {"*.*"}, false, true, [&](const std::string& path) {
        struct stat st {};
        // A path whose lstat fails counts as no folder, so it is still collected and AddFile
        // decides on it. "." and ".." drop out here as folders.
        const bool folder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!folder && !IsPartialFileName(path.substr(path.find_last_of('/') + 1))) collected.push_back(path);
        return true;
    });
    for (const auto& path : collected) {
        EntryProblem problem = EntryProblem::None;
        if (!extractor_.AddFile(path, location_.dataFolder, &problem)) leftOut_.push_back({path, problem});
    }
    proposedName_ = ProposedOutputName(outputFolder_, now);
}

std::string BuilderSession::LeftOutQuestion() const
{
    if (leftOut_.empty()) return {};
    char head[160];
    std::snprintf(head, sizeof head, "%d Dateien können nicht gesichert werden:\n\n"_cp1252,
                  static_cast<int>(leftOut_.size()));
    std::string text = head;
    // With 13 files left out the head says 13, ten are listed and "..." stands for the other
    // three; with exactly ten there is no "...".
    const size_t shown = std::min<size_t>(leftOut_.size(), 10);
    for (size_t i = 0; i < shown; ++i) {
        const std::string& path = leftOut_[i].path;
        // A path under the data folder is shown without it: /x/daten/a/b.dat reads a/b.dat.
        const std::string relative = path.compare(0, location_.dataFolder.size(), location_.dataFolder) == 0
                                         ? path.substr(location_.dataFolder.size())
                                         : path;
        text += zlv::cp1252FromUtf8(relative) + " (" + ProblemText(leftOut_[i].problem) + ")\n";
    }
    if (shown < leftOut_.size()) text += "...\n";
    text += "\nSoll die Sicherung ohne diese Dateien erstellt werden?";
    return text;
}

std::string BuilderSession::Start(const std::string& outputName, SfxCallback callback, void* user)
{
    CreateFolders(outputName);
    // The result is kept beside the message because callers judge success by LastResult(), not by
    // the text. callback may be null, as in the unattended run.
    lastResult_ = extractor_.Create(kSfxResourceId, outputName, callback, user);
    return ResultText(lastResult_);
}

std::string BuilderSession::ResultText(int result) const
{
    using namespace builder_text;
    const std::string path = zlv::cp1252FromUtf8(extractor_.LastFailurePath());
    const std::string reason = zlv::cp1252FromUtf8(extractor_.LastFailureReason());
    const std::string because = reason.empty() ? std::string() : " (" + reason + ")";
    const std::string nothingWritten = "\n\nEs wurde keine Ausgabedatei erstellt.";
    switch (result) {
    case SFX_SUCCESS: return kSuccess;
    case SFX_NO_ENTRIES: return kWrongFolder;
    default: break;
    }
    switch (extractor_.LastFailure()) {
    case SfxFailure::CannotOpenInput:
    case SfxFailure::ReadFailed:
        return "Die Datei\n" + path + "\nkann nicht gelesen werden" + because + "." + nothingWritten;
    case SfxFailure::CannotCreateOutput:
    case SfxFailure::WriteFailed:
        return "Die Ausgabedatei\n" + path + "\nkann nicht geschrieben werden" + because + "." + nothingWritten;
    case SfxFailure::FileTooLarge:
        // The suffix after the last piece applies to the joined literal, so the letters in the
        // first piece are converted too.
        return "Die Datei\n" + path + "\nist 4 GB groß oder größer und kann in diesem Format nicht "
               "gesichert werden."_cp1252 + nothingWritten;
    case SfxFailure::ArchiveTooLarge:
        return "Die Ausgabedatei würde 4 GB oder größer und kann in diesem Format nicht erstellt "
               "werden."_cp1252 + nothingWritten;
    default:
        return kUnknownError;
    }
}

} // namespace backup
