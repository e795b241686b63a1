#pragma once
// Settings files (".clip", ".view", ".export", ".email", ".replace",
// ".calc"): the int32 tag 0x040B664B, then one list's container stream. The
// file names no kind; the file-dialog filter keeps kinds apart. Paths are
// file-system names.

#include <cstdint>
#include <string>

#include "korvax/settings/base_config_class.h"

namespace korvax {

constexpr int32_t SettingsFileTag = 0x040B664B;

enum class SettingsFileResult {
    Done,
    WrongFileType, // unreadable, wrong tag, refused or broken list
    WriteFailed,
};

// Replaces every entry of the list, of all owners, and its default name by
// the file's. Anything but Done leaves the list as it was.
SettingsFileResult ImportSettingsFile(TBaseConfigClass& list, const std::string& path);

// The message the settings list page shows for a result, German or English;
// null for Done.
const char* SettingsFileMessage(SettingsFileResult result, bool german);

// Writes the tag and the list; the file is replaced only once complete.
SettingsFileResult ExportSettingsFile(TBaseConfigClass& list, const std::string& path);

} // namespace korvax
