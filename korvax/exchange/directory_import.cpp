/*
 * Turns a folder scan into an import: ImportDirectory collects the matching paths, optionally
 * sorts them, and has DirectoryExchangeBytes lay them out as rows of categories, full path and
 * file name. The bytes pass through a temporary exchange file, which is wiped before the import
 * starts.
 */
#include "korvax/exchange/directory_import.h"

#include <algorithm>

#include "korvax/base/file_finder.h"
#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/system_helpers.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/exchange_import.h"
#include "korvax/exchange/merge_library.h"
#include "platform/text.h"

namespace korvax {

namespace {

// Strips spaces only, not tabs; a name made of nothing but spaces becomes empty.
std::string WithoutBlanksAtEnds(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Stops at one character so that the root folder "/" survives.
std::string WithoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// The folders between the scanned folder and the file, outermost first.
std::vector<std::string> FoldersOf(const std::string& folder, const std::string& file)
{
    // The root already ends in a slash, and a second one would match no path. For folder "/m" and
    // file "/m/a/b/c.txt" the result is "a" and "b"; the file name after the last slash is not a
    // part.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    std::string relative = file.rfind(prefix, 0) == 0 ? file.substr(prefix.size()) : file;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', start)) {
        parts.push_back(WithoutBlanksAtEnds(relative.substr(start, slash - start)));
        start = slash + 1;
    }
    return parts;
}

int CollectFile(void* context, const std::string& path)
{
    // Esc ends the scan of the folder being walked; the folders above go on.
    bool cancel = false;
    PumpMessage(&cancel);
    if (cancel)
        return 0;
    static_cast<std::vector<std::string>*>(context)->push_back(path);
    return 1;
}

} // namespace

// The deepest file sets the number of category columns, so all paths are split before the first
// row is built.
std::string DirectoryExchangeBytes(const std::string& folder, const std::vector<std::string>& files)
{
    const std::string root = WithoutTrailingSeparators(folder);
    size_t depth = 0;
    std::vector<std::vector<std::string>> folders;
    for (const std::string& file : files) {
        folders.push_back(FoldersOf(root, file));
        depth = std::max(depth, folders.back().size());
    }
    ImportExchangeFile exchange;
    // The limit keeps the count within int16_t. Levels beyond 1000 are lost as categories but
    // remain in FILENAME.
    exchange.categoryColumnCount = static_cast<int16_t>(std::min<size_t>(depth, 1000));
    for (size_t level = 0; level < static_cast<size_t>(exchange.categoryColumnCount); ++level)
        exchange.columns.push_back({"CAT" + std::to_string(level + 1), 0, 0});
    exchange.columns.push_back({"FILENAME", 0, 0});
    exchange.columns.push_back({"SFILENAME", 0, 0});
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<std::string> row = folders[i];
        // Every row needs the same number of cells: shallower files get empty categories at the
        // end, deeper ones are cut.
        row.resize(static_cast<size_t>(exchange.categoryColumnCount));
        row.push_back(files[i]);
        // Without a slash, find_last_of returns npos, and adding 1 wraps to 0, so the whole text
        // is the name.
        row.push_back(files[i].substr(files[i].find_last_of('/') + 1));
        exchange.rows.push_back(std::move(row));
    }
    return WriteImportExchangeFile(exchange);
}

ErrorCode ImportDirectory(TDBManager& db, const std::string& folder, bool sorted, bool recursive,
                        const std::vector<std::string>& patterns)
{
    const std::string root = WithoutTrailingSeparators(folder);
    TFileFinder finder(false, recursive, 64, true, false);
    for (const std::string& pattern : patterns)
        finder.AddPattern(pattern);
    std::vector<std::string> files;
    // With no pattern or no folder the scan is skipped, yet an exchange file without rows is still
    // written and imported.
    if (!patterns.empty() && !root.empty())
        finder.Scan(root, false, &files, &CollectFile, nullptr);
    if (sorted)
        std::stable_sort(files.begin(), files.end(),
                         [](const std::string& a, const std::string& b) { return zlv::compareNoCase(a, b) < 0; });

    const std::string path = NewExchangeFile("tmp");
    if (path.empty() || !WriteExchangeFile(path, DirectoryExchangeBytes(root, files))) {
        // A failed write may leave part of the file behind.
        if (!path.empty())
            WipeFile(path);
        return kErrorFileWrite;
    }
    std::string bytes;
    const bool read = ReadEngineFile(path, bytes);
    // Wiped before the read result is checked, so the file goes on both paths.
    WipeFile(path);
    if (!read)
        return kErrorFileWrite;
    return ImportExchangeBytes(db, bytes, false, kImportFromExchangeFile, nullptr, nullptr, nullptr, nullptr);
}

} // namespace korvax
