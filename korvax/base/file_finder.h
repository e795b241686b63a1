#pragma once
// TFileFinder: walks a folder (optionally with all its subfolders) and
// collects every file, or every folder, whose name matches one of a list of
// wildcard patterns ("*" and "?", case ignored), skipping excluded
// extensions. Matches go to a callback, which may stop the walk of a folder,
// or into the result list. Symbolic links to folders are never walked into.

#include "korvax/base/cookie_string_list.h"

#include <cstdint>
#include <string>

namespace korvax {

class TUSStrings;

// Gets the caller's context and the full path of an accepted entry; 0 stops
// the walk of the folder being walked (the walk one level up goes on).
using TFileFinderCallback = int (*)(void* context, const std::string& path);

class TFileFinder {
public:
    TFileFinder(bool sorted, bool recursive, int32_t initialCapacity, bool allowDuplicates, bool lowerCaseResults);

    // Lower-cased and trimmed; -1 when the same pattern is there already.
    int32_t AddPattern(const std::string& pattern);

    // Walks the folder: per pattern the matching entries of a folder, then
    // (when recursive) its subfolders in name order. An empty folder name
    // yields nothing; "/" walks the root. Extensions are given without the
    // point. Without a callback accepted paths go into the results.
    void Scan(const std::string& folder, bool foldersOnly, void* context, TFileFinderCallback callback,
              const TUSStrings* excludedExtensions);

    int32_t ResultCount() const { return results_.Count(); }
    // The path of a result, or null for an index outside the list.
    const std::string* Result(int32_t index) const;
    int32_t Count() const { return count_; }
    long double TotalSize() const { return totalSize_; }

    void ClearResults() { results_.Clear(); }
    void ClearPatterns() { patterns_.Clear(); }

private:
    bool walk(const std::string& folder, bool foldersOnly, void* context, TFileFinderCallback callback,
              const TUSStrings* excludedExtensions);

    TCookieStringList patterns_;
    TCookieStringList results_;
    long double totalSize_ = 0;
    int32_t count_ = 0;
    bool recursive_;
};

// Windows wildcard match of a name, both already lower-cased: "*" any run,
// "?" one character, and "*.*" matches every name, with or without a point.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

} // namespace korvax
