#pragma once
// Ini files with the semantics of GetPrivateProfileString/WriteProfileString:
// sections and keys compare without regard to case, values are trimmed of
// blanks and of one pair of enclosing quotes, a missing file or key gives the
// default. Writes keep the rest of the file as it is and replace the file
// atomically. Texts are 1252 bytes as stored.

#include <optional>
#include <string>
#include <vector>

namespace zlv {

std::string readProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue);
// The number at the start of the value (as GetPrivateProfileInt), else the default.
int readProfileInt(const std::string& file, const std::string& section,
                   const std::string& key, int defaultValue);

// value nullopt deletes the key; an empty key list is kept as a section.
bool writeProfileString(const std::string& file, const std::string& section,
                        const std::string& key, const std::optional<std::string>& value);
// Several writes made on the file's lines at once and stored in one atomic
// replacement: either all of them reach the file or none does (false, the
// file as it was, when one of them is refused or the file cannot be written).
struct ProfileWrite {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};
bool writeProfileStrings(const std::string& file, const std::vector<ProfileWrite>& writes);

bool deleteProfileSection(const std::string& file, const std::string& section);

std::vector<std::string> profileSectionNames(const std::string& file);
std::vector<std::string> profileKeyNames(const std::string& file, const std::string& section);

} // namespace zlv
