/*
 * Walks folders and reports the entries whose names match the patterns. Scan resets the count and
 * total size and starts walk, which lists a folder once, runs its entries past each pattern and
 * hands accepted paths to the callback or the result list before it descends. Patterns are
 * lower-cased when added and names just before matching, so matchFrom can compare plain bytes.
 * Results of earlier scans stay until ClearResults.
 */
#include "korvax/base/file_finder.h"

#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/us_strings.h"
#include "platform/file_lookup.h"
#include "platform/text.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace korvax {

namespace {

struct Entry {
    std::string name;  // engine name (1252)
    bool folder = false;
    bool file = false;
    int64_t size = 0;
};

// The folder's entries in name order; links to folders count as neither.
std::vector<Entry> listFolder(const std::string& folder)
{
    std::vector<Entry> entries;
    // Scan strips trailing separators, so the root arrives here as an empty name.
    const std::string native = folder.empty() ? std::string("/") : NativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return entries;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = (native == "/" ? native : native + "/") + name;
        struct stat info {};
        // lstat does not follow links, so a linked folder can be told from a real one; walking
        // into it could go in circles. An entry that vanished since readdir is skipped.
        if (::lstat(full.c_str(), &info) != 0)
            continue;
        Entry entry;
        entry.name = zlv::engineName(name);
        if (S_ISDIR(info.st_mode)) {
            entry.folder = true;
        } else if (S_ISLNK(info.st_mode)) {
            // A link counts as a file only when it leads to a regular file, and then with the size
            // of that file; a dangling link is dropped.
            struct stat target {};
            if (::stat(full.c_str(), &target) != 0 || !S_ISREG(target.st_mode))
                continue;
            entry.file = true;
            entry.size = target.st_size;
        } else {
            entry.file = true;
            entry.size = info.st_size;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return zlv::compareText(a.name, b.name) < 0; });
    return entries;
}

// Matches the pattern from p on against the name from n on. After a star the rest of the pattern
// is tried at each remaining position, the end included, as a star may stand for nothing: "a*c" on
// "abc" tries "c" at position 1, fails on "b", and succeeds at 2.
bool matchFrom(const std::string& pattern, std::size_t p, const std::string& name, std::size_t n)
{
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            for (std::size_t k = n; k <= name.size(); ++k)
                if (matchFrom(pattern, p, name, k))
                    return true;
            return false;
        }
        if (n >= name.size() || (pattern[p] != '?' && pattern[p] != name[n]))
            return false;
        ++p;
        ++n;
    }
    // The pattern is used up, so the name has to be as well.
    return n == name.size();
}

// Tests the end of the whole path, so an extension with a point inside, such as "tar.gz", works
// too.
bool excluded(const std::string& path, const TUSStrings* extensions)
{
    if (!extensions)
        return false;
    const std::string lowered = zlv::lower1252(path);
    for (const std::string& extension : extensions->Items()) {
        // Appended rather than "." + text: GCC 12 warns falsely about the
        // copy inside that operator+.
        std::string ending(1, '.');
        ending += zlv::lower1252(extension);
        if (lowered.size() >= ending.size() && lowered.compare(lowered.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

} // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*")
        return true;
    // Collapse runs of stars first, so the backtracking stays linear per star.
    std::string collapsed;
    for (char c : pattern)
        if (c != '*' || collapsed.empty() || collapsed.back() != '*')
            collapsed += c;
    return matchFrom(collapsed, 0, name, 0);
}

// Patterns are kept unsorted, without duplicates, trimmed and lower-cased. Results are never
// trimmed, since blanks can belong to a file name; they compare without case, so where duplicates
// are refused, paths differing only in case give one result.
TFileFinder::TFileFinder(bool sorted, bool recursive, int32_t initialCapacity, bool allowDuplicates,
                         bool lowerCaseResults)
    : patterns_(false, false, false, true, true),
      results_(sorted, false, allowDuplicates, false, lowerCaseResults, initialCapacity), recursive_(recursive)
{
}

int32_t TFileFinder::AddPattern(const std::string& pattern)
{
    return patterns_.Add(pattern);
}

// The pointer leads into the result list and holds only until results are added or cleared.
const std::string* TFileFinder::Result(int32_t index) const
{
    if (index < 0 || index >= results_.Count())
        return nullptr;
    return &results_.Text(index);
}

void TFileFinder::Scan(const std::string& folder, bool foldersOnly, void* context, TFileFinderCallback callback,
                       const TUSStrings* excludedExtensions)
{
    count_ = 0;
    totalSize_ = 0;
    if (folder.empty())
        return;
    std::string start = folder;
    // "/" becomes empty here, and its entries then get paths such as "/etc".
    while (!start.empty() && IsPathSeparator(start.back()))
        start.pop_back();
    walk(start, foldersOnly, context, callback, excludedExtensions);
}

bool TFileFinder::walk(const std::string& folder, bool foldersOnly, void* context, TFileFinderCallback callback,
                       const TUSStrings* excludedExtensions)
{
    // The listing is complete before the first callback, so a callback may add or delete files in
    // this folder without disturbing the loops.
    const std::vector<Entry> entries = listFolder(folder);
    for (int32_t p = 0; p < patterns_.Count(); ++p) {
        const std::string& pattern = patterns_.Text(p);
        for (const Entry& entry : entries) {
            if (foldersOnly ? !entry.folder : !entry.file)
                continue;
            if (!MatchesWildcard(pattern, zlv::lower1252(entry.name)))
                continue;
            const std::string path = folder + "/" + entry.name;
            if (excluded(path, excludedExtensions))
                continue;
            // Counted per match: "a.c" counts twice under the patterns "*.c" and "a*", even if the
            // result list refuses the second.
            totalSize_ += static_cast<long double>(entry.size);
            ++count_;
            if (!callback)
                results_.Add(path);
            else if (callback(context, path) == 0)
                return false;
        }
    }
    // A callback that stopped this folder has returned above, so its subfolders are left out too.
    // Subfolders are entered whether or not their names match a pattern.
    if (recursive_)
        for (const Entry& entry : entries)
            if (entry.folder)
                walk(folder + "/" + entry.name, foldersOnly, context, callback, excludedExtensions);
    return true;
}

} // namespace korvax
