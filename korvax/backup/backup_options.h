#pragma once
// TBackupOptions: what the backup and copy dialog keeps between runs, stored
// in the ini file "Backup.Ini" of a settings folder (the host program's
// folder when none is given). Texts are 1252 engine paths.
//
// Backup.Ini as written (one atomic replacement of the file):
//   [COMMON] BACKUPPATH, ZIPFILENAME, IGNOREFILTER (';' written as '|'),
//            OPENFILES, ONLYSELFILES, OVERWRITEPROMPT, ONLYNEWERFILES,
//            COPYMODE, CHECKSUM, SILENT (0 or 1), NUMFILES, then MAXZIPSIZE
//   [FILES]  FILE1 .. FILE<NUMFILES>, the entries in list order
// Numbered keys above NUMFILES from earlier saves stay and are never read.

#include <cstdint>
#include <string>
#include <vector>

namespace korvax {

struct TBackupOptions {
    // Flags hold 0 or 1 once set here; read from the file they keep the low
    // eight bits of the number stored there.
    uint8_t openFiles = 1;        // "..." adds files (1) or a folder (0)
    uint8_t onlySelected = 0;     // a run takes only the selected entries
    uint8_t overwritePrompt = 0;  // copy mode asks before overwriting
    uint8_t onlyNewer = 0;        // copy mode skips targets that are not older
    uint8_t copyMode = 1;         // 1: copy into the target folder, 0: ZIP archives
    uint8_t compare = 1;          // copy mode compares every copy with its source
    uint8_t silent = 1;           // no question per failed file
    int32_t maxZipSize = 0;       // megabytes of 1,000,000 bytes; 0 or less: no limit
    std::string backupPath = "A:\\";
    std::string zipFileName = "backup.zip";
    std::string ignoreFilter;     // extensions separated by ';'
    std::vector<std::string> files;

    // The index of the entry, compared without regard to case, or -1.
    int32_t FindFile(const std::string& name) const;

    // A missing file, section or key leaves the value as it is (the entry
    // list is emptied first, MAXZIPSIZE falls back to 0).
    void Load(const std::string& settingsFolder);
    // False when the file could not be written; it is then left as it was.
    bool Save(const std::string& settingsFolder) const;
};

// The ini file of a settings folder, which ends with its separator; an empty
// folder means the host program's folder.
std::string BackupIniPath(const std::string& settingsFolder);

} // namespace korvax
