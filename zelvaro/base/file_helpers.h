#pragma once
// Folder and file operations of the program: copying, moving and deleting
// files and folders (std::filesystem in place of the Windows shell),
// wildcard tests, the current folder, temporary files and free disk space.
// Paths are program paths (1252, "/" or "\"); the last part of a source may
// hold the wildcards "*" and "?" (matched without regard to case).

#include <cstdint>
#include <string>

#include "zelvaro/base/mystring.h"

namespace zelvaro {

// The error of the last operation below that refused or failed on this
// thread; kOnlyFoldersMatched when a file operation matched only folders.
constexpr uint32_t kOnlyFoldersMatched = 268435456;
uint32_t GetLastShellError();

// Files only: each refuses a source that matches only folders. Existing
// targets are replaced. silent has no counterpart (nothing asks here).
bool CopyFiles(const char* from, const char* to, bool silent);
bool DeleteFiles(const char* path, bool silent);
bool RenameFiles(const char* from, const char* to, bool silent);
// Folders with all they hold. A copy or move into the folder's own subtree is
// refused. Into an existing folder the source goes below it under its name.
bool CopyFolder(const char* from, const char* to, bool silent);
// The current folder is moved out of the folder first.
bool DeleteFolder(const char* path, bool silent);
bool MoveFolder(const char* from, const char* to, bool silent);

bool CreateFolder(const char* path);
bool RemoveFolder(const char* path);
// Windows attribute bits: 0x01 read-only, 0x10 folder, 0x80 normal;
// 0xFFFFFFFF when the path does not exist. Setting changes only read-only.
uint32_t GetFileAttribs(const char* path);
bool SetFileAttribs(const char* path, uint32_t attributes);

// 0 nothing matches, 1 every match is a folder, 2 some match is not.
int ClassifyMatches(const char* pattern);
// Makes the parent of the current folder the current one; false at the root
// (out gets the parent path when there is one).
bool ParentOfCurrentFolder(mystring* out);
// True for an existing folder; else whether the file can be opened (read
// only: an existing file for reading; else for reading and writing, created
// when missing or when create is set).
bool TestFileAccess(const char* path, bool readOnly, bool create);

// A new empty file (mode 0600) with a name no other process can predict, in
// the user's temporary folder only; false (out empty) when none can be made.
bool MakeTempFile(mystring& out, const char* prefix);
// Bytes free for the calling user on the file system of the path; -1 on
// failure.
double GetDiskFreeBytes(const char* path);

} // namespace zelvaro
