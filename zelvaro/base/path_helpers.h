#pragma once
// Paths of the program. In memory paths use "/"; stored paths may hold "\",
// and every helper here takes both as separators. What the helpers add is
// "/". File names compare without regard to case (1252 rules).

#include <string>

#include "zelvaro/base/mystring.h"

namespace zelvaro {

bool IsPathSeparator(char c);

// The file-system name (UTF-8, "/") of a program path; when the exact name is
// missing, a case-insensitive match of each level is used.
std::string SystemPath(const std::string& path);

// A file or folder of that name exists and the name has 2 to 259 characters.
bool FileExists(const char* path);
inline bool FileExists(const std::string& path) { return FileExists(path.c_str()); }
// The folder part, ending with its separator; false (out unchanged) when the
// path is empty or not absolute.
bool ExtractFilePath(const std::string& path, std::string& out);
// Empty stays empty; else trailing separators are cut and one "/" appended.
void AddTrailingBackslash(std::string& path);
void AddTrailingBackslash(mystring& path);
// Creates every missing folder level of the path (the last part too).
bool ForceDirectories(const std::string& path);

// The folder of the running program's file, ending with "/".
std::string GetProgramFolder();
bool GetProgramFolder(mystring& out);

// False for an empty path or one without a name part; else name and extension.
bool SplitFileName(const mystring& path, mystring& out);

// True when path lies inside folder: it starts with folder (case ignored) and
// the next character of path is a separator. False unless folder is at least
// two characters shorter than path.
bool IsAncestorFolder(const char* folder, const char* path);
// The drive letter of "c:" or "C:\" (nothing more); 0 for anything else.
char IsDriveRoot(const char* path);
// True for an existing folder.
bool IsFolder(const char* path);

// The position of search in text at or after start, -1 when absent (or when
// either text is null or start lies outside the text). Without case
// sensitivity both are compared lower-cased.
int FindText(const char* text, const char* search, bool caseSensitive, int start);
// Both trimmed of white space and lower-cased: true when the first occurrence
// of suffix lies at the end of text (an empty suffix only ends an empty text).
bool StringEndsWith(const std::string& text, const std::string& suffix);

// Removes / * ? " < > | and, with alsoPathCharacters, \ and : as well;
// gives the number removed.
int MakeValidFileName(mystring& text, bool alsoPathCharacters);
int MakeValidFileName(std::string& text, bool alsoPathCharacters);

// Expands the first <MACRO> of a text (see the table in the source); true
// when a value was put in. Unknown macros and missing values give false with
// out = text.
bool ExpandPathMacro(const mystring& text, mystring& out);

// Windows special folder ids and the folders that stand in for them here,
// ending with "/": desktop 0x10 and personal documents 5 (the desktop's XDG
// user folders), fonts 0x14 (~/.local/share/fonts), programs 2 and start menu
// 0xB (~/.local/share/applications), start-up 7 (~/.config/autostart),
// application data 0x1A (~/.config), local application data 0x1C
// (~/.local/share). False for any other id or without a home folder.
bool GetSpecialFolder(mystring& out, int folderId);

// The user's name and domain as the company lock records them: $USERNAME
// (else the login name), $USERDOMAIN (else the host name).
std::string CurrentUserName();
std::string CurrentUserDomain();

} // namespace zelvaro
