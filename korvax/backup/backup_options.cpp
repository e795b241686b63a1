/*
 * Moves the options of the backup dialog between memory and an ini file. Load and Save go through
 * the same table of flag keys, so both treat the same flags under the same names. Load uses the
 * values already in the object as defaults, while Save first gathers every key in one list and
 * hands it over in a single call.
 */
#include "korvax/backup/backup_options.h"

#include <algorithm>

#include "korvax/base/native_path.h"
#include "korvax/base/system_helpers.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace korvax {
namespace {

constexpr const char* kCommon = "COMMON";
constexpr const char* kFiles = "FILES";
// Applies to reading only: Save writes texts at their full length.
constexpr std::size_t kMaxValueChars = 2599;

// The pointer to member lets one loop reach every flag. A new flag needs its field and a row in
// the table below, and is then both read and written.
struct FlagKey {
    const char* key;
    uint8_t TBackupOptions::*flag;
};
// In the order they are written.
constexpr FlagKey kFlagKeys[] = {
    {"OPENFILES", &TBackupOptions::openFiles},         {"ONLYSELFILES", &TBackupOptions::onlySelected},
    {"OVERWRITEPROMPT", &TBackupOptions::overwritePrompt}, {"ONLYNEWERFILES", &TBackupOptions::onlyNewer},
    {"COPYMODE", &TBackupOptions::copyMode},           {"CHECKSUM", &TBackupOptions::compare},
    {"SILENT", &TBackupOptions::silent},
};

// A missing key and an empty value both give an empty text, which the callers take as "not set".
std::string ReadText(const std::string& ini, const char* section, const std::string& key)
{
    return zlv::readProfileString(ini, section, key, "").substr(0, kMaxValueChars);
}

} // namespace

std::string BackupIniPath(const std::string& settingsFolder)
{
    return (settingsFolder.empty() ? TSystemInfo().programFolder : settingsFolder) + "Backup.Ini";
}

int32_t TBackupOptions::FindFile(const std::string& name) const
{
    for (std::size_t i = 0; i < files.size(); ++i)
        if (zlv::equalsNoCase(files[i], name))
            return static_cast<int32_t>(i);
    return -1;
}

void TBackupOptions::Load(const std::string& settingsFolder)
{
    const std::string ini = NativePath(BackupIniPath(settingsFolder));
    files.clear();
    for (auto [key, text] : {std::pair{"BACKUPPATH", &backupPath}, std::pair{"ZIPFILENAME", &zipFileName},
                             std::pair{"IGNOREFILTER", &ignoreFilter}}) {
        const std::string value = ReadText(ini, kCommon, key);
        if (!value.empty())
            *text = value;
    }
    // Also runs when the file gave no filter, so a '|' in the text already held is changed too.
    std::replace(ignoreFilter.begin(), ignoreFilter.end(), '|', ';');
    // The mask keeps the number within the field's range: 256 becomes 0 and -1 becomes 255.
    for (const FlagKey& flag : kFlagKeys)
        this->*flag.flag = static_cast<uint8_t>(zlv::readProfileInt(ini, kCommon, flag.key, this->*flag.flag) & 0xFF);
    const int count = zlv::readProfileInt(ini, kCommon, "NUMFILES", 0);
    // Numbers start at 1, and empty entries close up: with NUMFILES 3 and no FILE2 the list has
    // two entries, which the next Save numbers 1 and 2. A count of 0 or less reads nothing.
    for (int i = 1; i <= count; ++i) {
        std::string value = ReadText(ini, kFiles, "FILE" + std::to_string(i));
        if (!value.empty())
            files.push_back(std::move(value));
    }
    maxZipSize = zlv::readProfileInt(ini, kCommon, "MAXZIPSIZE", 0);
}

bool TBackupOptions::Save(const std::string& settingsFolder) const
{
    // Changed in a copy, as the options in memory keep ';'.
    std::string filter = ignoreFilter;
    std::replace(filter.begin(), filter.end(), ';', '|');
    std::vector<zlv::ProfileWrite> writes = {
        {kCommon, "BACKUPPATH", backupPath}, {kCommon, "ZIPFILENAME", zipFileName}, {kCommon, "IGNOREFILTER", filter}};
    // Any value other than 0 is written as 1, so a 3 read from the file is not written back as 3.
    for (const FlagKey& flag : kFlagKeys)
        writes.push_back({kCommon, flag.key, std::string(this->*flag.flag ? "1" : "0")});
    writes.push_back({kCommon, "NUMFILES", std::to_string(files.size())});
    for (std::size_t i = 0; i < files.size(); ++i)
        writes.push_back({kFiles, "FILE" + std::to_string(i + 1), files[i]});
    writes.push_back({kCommon, "MAXZIPSIZE", std::to_string(maxZipSize)});
    return zlv::writeProfileStrings(NativePath(BackupIniPath(settingsFolder)), writes);
}

} // namespace korvax
