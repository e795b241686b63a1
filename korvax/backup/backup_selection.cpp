/*
 * Turns the dialog's list of files and folders into the totals it shows and the single files a run
 * takes. CollectSelection measures the entries and CollectSources lists their files; both skip
 * entries that do not exist and send folders through ScanFolder with the same filter. During a
 * scan the finder reports to BackupFileFoundCallback, which writes through the caller's context,
 * so the context and its list must live until the scan returns. The other functions turn the
 * totals into text.
 */
#include "korvax/backup/backup_selection.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "korvax/backup/backup_options.h"
#include "korvax/base/file_finder.h"
#include "korvax/base/file_helpers.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/base/us_strings.h"
#include "platform/cp1252_literal.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace korvax {

namespace {

// A closing separator is enough to make an entry a folder; the disk is asked only without one. The
// test for empty must come first, since back() needs a character.
bool IsFolderEntry(const std::string& entry)
{
    return (!entry.empty() && IsPathSeparator(entry.back())) || IsDirectory(entry);
}

// A recursive scan of every file below the folder, without the ignored
// extensions.
void ScanFolder(TFileFinder& finder, const std::string& folder, const std::vector<std::string>& ignored,
                BackupScanContext& context)
{
    finder.AddPattern("*.*");
    // Stays null when nothing is ignored. Scan gets only the bare pointer, so the list has to live
    // until the end of this function.
    std::unique_ptr<TUSStrings> exclusions;
    if (!ignored.empty()) {
        exclusions = std::make_unique<TUSStrings>();
        for (const std::string& extension : ignored)
            exclusions->Add(extension);
    }
    finder.Scan(folder, false, &context, &BackupFileFoundCallback, exclusions.get());
}

} // namespace

// Stores a path only in mode 1 and with a list to fill; otherwise the scan serves just for the
// finder's own count and size. Folders are left out, and the result is the same for every path.
int BackupFileFoundCallback(void* context, const std::string& path)
{
    auto* scan = static_cast<BackupScanContext*>(context);
    if (scan->mode == 1 && scan->sources && !IsDirectory(path))
        scan->sources->push_back({scan->root, path});
    return 1;
}

std::vector<std::string> IgnoredExtensions(const std::string& ignoreFilter)
{
    std::vector<std::string> extensions;
    if (ignoreFilter.empty())
        return extensions;
    const TUSStrings parts(ignoreFilter, ';');
    // Doubled or closing separators add nothing: "tmp;;bak;" gives "tmp" and "bak". Blanks around
    // a part are kept.
    for (const std::string& part : parts.Items())
        if (!part.empty())
            extensions.push_back(part);
    return extensions;
}

BackupSelection CollectSelection(const TBackupOptions& options)
{
    BackupSelection selection;
    const std::vector<std::string> ignored = IgnoredExtensions(options.ignoreFilter);
    for (const std::string& entry : options.files) {
        if (entry.empty() || !FileExists(entry))
            continue;
        // An entry that differs from an accepted one only in case is dropped here, before it is
        // measured, so its size is not added twice.
        const bool shown = std::any_of(selection.lines.begin(), selection.lines.end(),
                                       [&](const std::string& line) { return zlv::equalsNoCase(line, entry); });
        if (shown)
            continue;
        if (IsFolderEntry(entry)) {
            TFileFinder finder(false, true, 100, true, false);
            BackupScanContext context;
            ScanFolder(finder, entry, ignored, context);
            selection.totalSize += finder.TotalSize();
            selection.fileCount += finder.Count();
        } else {
            int handle = -1;
            // A file that cannot be opened or measured adds nothing to the totals but still gets
            // its line below.
            if (OpenFileHandleEx(entry, true, false, nullptr, &handle)) {
                const long double size = GetFileSizeLD(handle);
                ::close(handle);
                if (size >= 0) {
                    selection.totalSize += size;
                    selection.fileCount += 1;
                }
            }
        }
        selection.lines.push_back(entry);
    }
    // The lines end up in text order, not in the order of the stored list; those that compare
    // equal keep their order.
    std::stable_sort(selection.lines.begin(), selection.lines.end(),
                     [](const std::string& a, const std::string& b) { return zlv::compareText(a, b) < 0; });
    return selection;
}

// Units are decimal, not powers of 1024. 1,234,567 is divided by a million and gives 1.235 with
// the unit MB; 999 stays below the first limit and is shown without decimals as Bytes.
std::string FormatBackupSize(long double size, std::string& unit)
{
    int decimals = 3;
    if (size >= 1e9L) {
        size /= 1e9L;
        unit = "GB";
    } else if (size >= 1e6L) {
        size /= 1e6L;
        unit = "MB";
    } else if (size >= 1000) {
        size /= 1000;
        unit = "KB";
    } else {
        unit = "Bytes";
        decimals = 0;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, size);
    std::string text = buffer;
    // The number is printed without grouping, so the only '.' in it is the decimal point.
    std::replace(text.begin(), text.end(), '.', zlv::regionalSettings().decimalSeparator);
    return text;
}

std::string SelectionSummaryLine(const BackupSelection& selection)
{
    // No line at all for a total of 0, even if there are entries, such as empty files or folders.
    if (selection.totalSize <= 0)
        return {};
    std::string unit;
    const std::string size = FormatBackupSize(selection.totalSize, unit);
    return std::to_string(selection.lines.size()) + " Einträge, "_cp1252 + std::to_string(selection.fileCount)
           + " Dateien,  Größe: "_cp1252 + size + " " + unit;
}

// Does not look for duplicates: a line given twice is collected twice. The lines of
// CollectSelection have none left.
std::vector<BackupSource> CollectSources(const std::vector<std::string>& lines, const std::string& ignoreFilter)
{
    std::vector<BackupSource> sources;
    const std::vector<std::string> ignored = IgnoredExtensions(ignoreFilter);
    for (const std::string& line : lines) {
        if (line.empty() || !FileExists(line))
            continue;
        if (IsFolderEntry(line)) {
            // The same finder arguments as in CollectSelection. Change both together, or the
            // totals shown no longer fit the files taken.
            TFileFinder finder(false, true, 100, true, false);
            BackupScanContext context{1, &sources, line};
            ScanFolder(finder, line, ignored, context);
        } else {
            // The empty root marks a file listed by itself; files found in a folder carry that
            // folder's line as their root.
            sources.push_back({std::string(), line});
        }
    }
    return sources;
}

} // namespace korvax
