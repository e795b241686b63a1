#pragma once
// The header that every named settings entry carries, and its stream form.
//
// Entry stream (little-endian; strings as int32 byte count and bytes):
//   int32   magic 0x41524D59 ("YMRA")
//   int32   EntryVersion
//   int32   HeaderVersion
//   int32   Owner            HeaderVersion <= 2
//   string  Name             HeaderVersion <= 2
//   string  Description      HeaderVersion <= 2
//   int32   Flags            HeaderVersion == 2
//   ...     the kind's own fields (settings_records.h)
// Writing always gives HeaderVersion 2 and the kind's current EntryVersion.

#include <cstdint>
#include <string>

namespace korvax {

class TBaseFile;

constexpr int32_t SettingsEntryMagic = 0x41524D59;
constexpr int32_t SettingsHeaderVersion = 2;

struct TSettingsEntryHeader {
    explicit TSettingsEntryHeader(int32_t entryVersion) : EntryVersion(entryVersion) {}

    int32_t EntryVersion;
    std::string Name;
    std::string Description;
    int32_t Owner = -1; // -1: seen under every owner filter
    int32_t HeaderVersion = SettingsHeaderVersion;
    int32_t Flags = 0;  // no bit has a meaning; kept as read

    // Reads rows magic to Flags; false on a wrong magic or an entry version
    // above `currentVersion`.
    bool ReadHeader(TBaseFile& stream, int32_t currentVersion);
    // Sets both versions to their newest values and writes the header rows.
    void WriteHeader(TBaseFile& stream, int32_t currentVersion);
};

} // namespace korvax
