#pragma once
// The entries of the backup dialog's list and what they hold: the lines the
// list shows with the selection summary, and the source files a run takes
// from the listed files and folders. Texts are 1252 engine paths.

#include <cstdint>
#include <string>
#include <vector>

namespace korvax {

struct TBackupOptions;

// One file of a run: the listed folder it was found under (empty for a file
// listed itself) and its path.
struct BackupSource {
    std::string root;
    std::string path;
};

// The context of BackupFileFoundCallback: mode 1 collects the found files as
// sources under the root folder; any other mode only lets the scan count.
struct BackupScanContext {
    int32_t mode = 0;
    std::vector<BackupSource>* sources = nullptr;
    std::string root;
};
// The per-file callback of a folder scan; always 1 (go on).
int BackupFileFoundCallback(void* context, const std::string& path);

// What the list shows: the entries that exist, once each (case ignored), in
// the list's sorted order, with their files counted and sized (folders
// recursively, without the ignored extensions).
struct BackupSelection {
    std::vector<std::string> lines;
    int32_t fileCount = 0;
    long double totalSize = 0;
};
BackupSelection CollectSelection(const TBackupOptions& options);

// "<n> Einträge, <n> Dateien,  Größe: <size> <unit>", or empty when the
// selection holds no bytes.
std::string SelectionSummaryLine(const BackupSelection& selection);

// The size scaled to GB, MB or KB (1000-based, three decimals) or Bytes (no
// decimals), with the regional decimal separator; unit receives the unit.
std::string FormatBackupSize(long double size, std::string& unit);

// The ignore filter split at ';', each extension trimmed; empty ones left out.
std::vector<std::string> IgnoredExtensions(const std::string& ignoreFilter);

// The sources of a run from the list lines it takes, in that order: files
// listed themselves, and the files below listed folders in the order of the
// scan. Lines that are empty or name nothing are passed over.
std::vector<BackupSource> CollectSources(const std::vector<std::string>& lines, const std::string& ignoreFilter);

} // namespace korvax
