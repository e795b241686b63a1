#pragma once
// Path names. In memory paths use "/"; stored paths may use "\" as well, and
// every helper here takes both as separators. What the helpers add is "/".
// A path "has a drive" when it is absolute: it starts with a separator (or,
// in a stored Windows path, with a drive letter and a colon).

#include <string>

namespace korvax {

// Longest name the helpers accept (longer names count as missing).
constexpr std::size_t kMaxPathChars = 259;

bool IsPathSeparator(char c);
// A stored Windows path that starts with a drive letter and a colon.
bool HasDriveLetter(const std::string& path);

// Empty stays empty; else trailing separators are cut and one "/" appended.
void AddTrailingBackslash(std::string& path);
// Nothing happens when path or extension is empty; else the path with its
// name's extension replaced (a missing leading point is supplied).
void ChangeFileExt(const std::string& path, std::string& out, const std::string& extension);
// False when empty or without a name part; else name and extension.
bool ExtractFileName(const std::string& path, std::string& out);
// False when empty or not absolute; else the folder, ending with its separator.
bool ExtractFilePath(const std::string& path, std::string& out);
// False when empty or not absolute; else folder and name without extension.
bool RemoveFileExt(const std::string& path, std::string& out);

// A file or folder of that name exists and the name has 2 to 259 characters.
bool FileExists(const std::string& name);
bool IsDirectory(const std::string& name);
// Creates every missing folder whose name is ended by a separator (so a path
// meant as a folder ends with one); false at the first it cannot create.
bool ForceDirectories(const std::string& path);
// The same, giving the system's error text on failure.
bool ForceDirectoriesEx(const std::string& path, std::string& errorText);

} // namespace korvax
