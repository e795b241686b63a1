/*
 * Translates names between the file system (UTF-8, "/") and the archive (Windows-1252, "\") and
 * refuses those that do not survive the trip. SplitStoredName holds the rules for a plain relative
 * name. Both directions end in it, so what the builder accepts is judged by the same rules the
 * restore side applies.
 */
#include "backup/shared/archive_names.h"

#include "platform/text.h"

namespace backup {
namespace {

// Both characters separate levels, so "a/..\b" cannot hide a ".." inside one component.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view text)
{
    // "C:buch" counts as well as "C:\buch"; the letter test is plain ASCII and independent of the
    // locale.
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// One level of a name, as the file system would take it.
bool PlainComponent(std::string_view part)
{
    return !part.empty() && part != "." && part != "..";
}

// UTF-8 -> 1252 only when it goes back to exactly the same bytes.
bool ExactCp1252(std::string_view utf8, std::string& out)
{
    out = zlv::cp1252FromUtf8(utf8);
    // The way back exposes a character that was replaced or dropped in the conversion.
    return zlv::utf8FromCp1252(out) == utf8;
}

} // namespace

std::string StoredNameFromRelative(std::string_view relative, NameProblem* problem)
{
    NameProblem dummy;
    NameProblem& result = problem ? *problem : dummy;
    result = NameProblem::None;
    // A backslash is legal in a file name here, but once stored it would read as a folder boundary
    // and restore to another path.
    if (relative.find('\\') != std::string_view::npos) {
        result = NameProblem::NotRepresentable;
        return {};
    }
    std::string stored;
    if (!ExactCp1252(relative, stored)) {
        result = NameProblem::NotRepresentable;
        return {};
    }
    for (char& c : stored)
        if (c == '/') c = '\\';
    // Measured after the conversion, in stored bytes: "ü" takes two bytes in UTF-8 but one in
    // Windows-1252.
    if (stored.size() >= kMaxStoredName) {
        result = NameProblem::TooLong;
        return {};
    }
    std::vector<std::string> parts;
    if (!SplitStoredName(stored, parts)) {
        result = NameProblem::Unsafe;
        return {};
    }
    return stored;
}

bool SplitStoredName(std::string_view stored, std::vector<std::string>& components)
{
    // On failure the vector may keep the levels before the bad one: "a\..\b" leaves "a". Use it
    // only after true.
    components.clear();
    if (stored.empty() || stored.find('\0') != std::string_view::npos) return false;
    if (IsSeparator(stored.front()) || HasDrive(stored)) return false;
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < stored.size() && !IsSeparator(stored[end])) ++end;
        const std::string_view part = stored.substr(start, end - start);
        // Doubled and trailing separators fail here too, since they produce an empty part.
        if (!PlainComponent(part)) return false;
        components.push_back(zlv::utf8FromCp1252(part));
        if (end == stored.size()) break;
        start = end + 1;
    }
    return true;
}

std::string StoredPathFromFolder(std::string_view folder, NameProblem* problem)
{
    NameProblem dummy;
    NameProblem& result = problem ? *problem : dummy;
    result = NameProblem::None;
    std::string text(folder);
    if (text.empty() || text.front() != '/') {
        result = NameProblem::Unsafe;
        return {};
    }
    // With the slash added before the length check, the limit covers the path exactly as stored.
    if (text.back() != '/') text += '/';
    if (text.find('\\') != std::string::npos) {
        result = NameProblem::NotRepresentable;
        return {};
    }
    std::string stored;
    if (!ExactCp1252(text, stored)) {
        result = NameProblem::NotRepresentable;
        return {};
    }
    for (char& c : stored)
        if (c == '/') c = '\\';
    if (stored.size() >= kMaxStoredPath) {
        result = NameProblem::TooLong;
        return {};
    }
    // Reading the result back applies the restore side's rules; "/" alone fails here because "\"
    // is shorter than two bytes.
    if (FolderFromStoredPath(stored).empty()) {
        result = NameProblem::Unsafe;
        return {};
    }
    return stored;
}

std::string FolderFromStoredPath(std::string_view stored)
{
    if (stored.size() < 2 || stored.size() >= kMaxStoredPath) return {};
    // A second leading separator would make it a network path such as "\\server".
    if (stored.find('\0') != std::string_view::npos) return {};
    // An absolute folder below the root, "\" or "/" between the levels.
    if (!IsSeparator(stored.front()) || IsSeparator(stored[1])) return {};
    std::string_view inner = stored.substr(1);
    // One trailing separator is allowed, but SplitStoredName would take it for an empty last
    // level.
    if (IsSeparator(inner.back())) inner.remove_suffix(1);
    std::vector<std::string> parts;
    if (!SplitStoredName(inner, parts)) return {};
    std::string folder = "/";
    for (const auto& part : parts) folder += part + "/";
    return folder;
}

} // namespace backup
