#pragma once
// File helpers: copying, temporary names, opening, comparing, reading,
// wiping and deleting. They never raise; they report by result. Names are
// engine paths (1252, "/" or "\").

#include <string>

namespace korvax {

// False when a name is empty. True without copying when the names are equal
// ignoring case. Else copies, replacing the target only once the copy is
// complete; with makeWritable the copy is writable by its owner.
bool CopyFileTo(const std::string& source, const std::string& target, int ignored, bool makeWritable);

// The same copy between two file-system names taken exactly as they are
// (no lookup of another letter case), for a caller that must not write into
// a file whose name differs only in case.
bool CopyFileExact(const std::string& nativeSource, const std::string& nativeTarget, bool makeWritable);

// A new, empty, uniquely named file in the temporary folder, named after the
// first three characters of the prefix. False (out empty) when none can be
// made: there is no fallback to a fixed folder with guessable names.
bool MakeTempFileName(std::string& out, const std::string& prefix);
// The folder MakeTempFileName makes its files in, ending with "/".
bool GetTempDirectory(std::string& out);

// For a folder: no handle, gives FileExists. Else opens the file: read-only
// opens an existing file for reading; otherwise an existing file for reading
// and writing, or a new one when it is missing or alwaysCreate is set. On
// failure errorText (when given) receives the system's text. Without handle
// the file is closed at once.
bool OpenFileHandleEx(const std::string& name, bool readOnly, bool alwaysCreate, std::string* errorText,
                      int* handle);

// 64-bit positions and sizes of a descriptor as long double; -1 on failure.
long double GetFilePositionLD(int handle);
long double GetFileSizeLD(int handle);
// origin 0 = start, 1 = current, 2 = end; gives the new position or -1.
long double SetFilePositionLD(int handle, long double position, int origin);

// True when both files were opened and read; identical tells whether their
// bytes are equal (two empty files are).
bool CompareFiles(const std::string& first, const std::string& second, bool& identical);

// The file's bytes up to the first zero byte; false when it cannot be read.
bool ReadTextFile(const std::string& name, std::string& out);

// Overwrites the file with blanks, then deletes it. A folder gives false and
// is left alone; a missing file is made, deleted and gives true. A symbolic
// link is removed without overwriting what it points to, and gives false.
bool WipeFile(const std::string& name);

// Deletes the folder and everything below it without following links and
// without changing the current folder. Refuses the root and empty names.
bool DeleteDirectoryTree(const std::string& folder, bool silent);

// Free bytes available to the caller on the file system of the folder; -1 on
// failure.
long double GetDiskFreeBytes(const std::string& folder);

} // namespace korvax
