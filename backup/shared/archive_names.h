#pragma once
// Names as the backup archive stores them and as the file system knows them.
//
// The archive keeps every name in Windows-1252 with backslashes between the
// folders; the file system here uses UTF-8 and "/". The builder refuses what
// it cannot store unchanged, and the restore side refuses every stored name
// that could leave the folder it restores into.

#include <string>
#include <string_view>
#include <vector>

namespace backup {

// Longest stored entry name and extraction path, in bytes (exclusive).
constexpr size_t kMaxStoredName = 1000;
constexpr size_t kMaxStoredPath = 260;

enum class NameProblem {
    None,
    NotRepresentable,   // a character Windows-1252 cannot hold, or a backslash in a name
    TooLong,            // 1000 bytes or more (260 for the extraction path)
    Unsafe,             // the restore side would refuse it (empty, "..", a drive, ...)
};

// Relative file-system name ("Firma/buch.dbd") -> stored name ("Firma\buch.dbd").
// Empty with a problem when the name cannot be stored so that it restores to
// the same name.
std::string StoredNameFromRelative(std::string_view relative, NameProblem* problem = nullptr);

// Splits a stored name into file-system names (UTF-8), one per folder level and
// the file name last. False for every name that is not a plain relative name:
// empty, absolute, a drive ("C:..."), UNC ("\\server"), empty, "." or ".."
// levels, or a NUL byte.
bool SplitStoredName(std::string_view stored, std::vector<std::string>& components);

// Folder path ("/home/anna/daten/") -> stored extraction path ("\home\anna\daten\").
std::string StoredPathFromFolder(std::string_view folder, NameProblem* problem = nullptr);

// Stored extraction path -> folder path with a trailing "/", or empty when the
// stored path is not an absolute folder that can be proposed safely.
std::string FolderFromStoredPath(std::string_view stored);

} // namespace backup
