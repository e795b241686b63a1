/*
 * Reads and edits ini files by loading the whole text into a list of lines, finding a section's
 * range in it and scanning the key lines inside. Nothing is cached: each call loads the file
 * again, and a call that changes something stores the full list back in one atomic replacement.
 * The parsing helpers return views into the loaded lines, so results are copied into strings
 * before those lines change or go away. Both functions that write keys go through applyWrite,
 * which edits only the lines in memory and reports whether a store is needed.
 */
#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/text.h"

#include <cstdlib>

#include <unistd.h>

namespace zlv {
namespace {

std::string_view trim(std::string_view s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The file as lines, with the line ending it used ("\r\n" kept for files that
// came from Windows).
struct IniLines {
    std::vector<std::string> lines;
    std::string eol = "\n";
};

// A failed read gives no lines, so for readers a missing file looks like an empty one. "a\r\nb"
// becomes the lines "a" and "b"; store then ends both with "\r\n", so a last line without an
// ending gains one.
IniLines load(const std::string& file)
{
    IniLines ini;
    std::string bytes;
    if (!readWholeFile(file, bytes)) return ini;
    // A single CRLF anywhere selects CRLF for every line written back.
    if (bytes.find("\r\n") != std::string::npos) ini.eol = "\r\n";
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines.push_back(std::move(line));
        start = end + 1;
    }
    return ini;
}

bool store(const std::string& file, const IniLines& ini)
{
    std::string bytes;
    for (const auto& line : ini.lines) bytes += line + ini.eol;
    return writeFileAtomically(file, bytes);
}

// Section name of a "[name]" line, or nothing.
bool sectionName(std::string_view line, std::string_view& name)
{
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    // Text behind the first "]" is ignored: "[A] x" names the section "A". The name is a view into
    // the caller's line and must not outlive it.
    const auto close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = trim(line.substr(1, close - 1));
    return true;
}

// Key and value of a "key=value" line; comments and other lines give false.
bool keyValue(std::string_view line, std::string_view& key, std::string_view& value)
{
    const auto t = trim(line);
    if (t.empty() || t.front() == ';') return false;
    // The first "=" splits the line, so "a=b=c" has the key "a" and the value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return true;
}

// Lines [begin, end) of a section's body; begin is npos when it is missing.
struct SectionRange {
    // Index of the "[name]" line itself; the body starts one line below it.
    size_t header = std::string::npos;
    size_t end = 0;
};

SectionRange findSection(const IniLines& ini, const std::string& section)
{
    SectionRange range;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        std::string_view name;
        if (!sectionName(ini.lines[i], name)) continue;
        // The next header of any name closes the range, so when a section name occurs twice only
        // the first one is seen.
        if (range.header != std::string::npos) {
            range.end = i;
            return range;
        }
        if (equalsNoCase(name, section)) range.header = i;
    }
    // Reached when the section is the last one or is missing; callers tell the two apart by
    // testing header.
    range.end = ini.lines.size();
    return range;
}

std::string unquote(std::string_view value)
{
    // Both ends must carry the same quote character, and the length test keeps a lone quote from
    // counting as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

} // namespace

std::string readProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue)
{
    const IniLines ini = load(file);
    const SectionRange range = findSection(ini, section);
    if (range.header == std::string::npos) return defaultValue;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view k, v;
        // The first matching key wins. unquote copies the view, which would dangle once ini is
        // gone.
        if (keyValue(ini.lines[i], k, v) && equalsNoCase(k, key)) return unquote(v);
    }
    return defaultValue;
}

int readProfileInt(const std::string& file, const std::string& section, const std::string& key, int defaultValue)
{
    const std::string value = readProfileString(file, section, key, {});
    if (value.empty()) return defaultValue;
    const char* text = value.c_str();
    char* end = nullptr;
    // strtol starts behind the prefix for hex, so "0x1F" gives 31. Everything else is read as
    // decimal: "010" is 10, not octal, and "12abc" gives 12.
    const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    const long number = std::strtol(hex ? text + 2 : text, &end, hex ? 16 : 10);
    // strtol leaves end at its start when it found no digits, which tells a text such as "abc"
    // from a real 0.
    if (end == (hex ? text + 2 : text)) return defaultValue;
    return static_cast<int>(number);
}

namespace {

// One key written into (or, with no value, taken out of) the lines held in
// memory; false when the section, key or value would break the file's lines.
// changed tells whether the lines differ afterwards.
bool applyWrite(IniLines& ini, const std::string& section, const std::string& key,
                const std::optional<std::string>& value, bool& changed)
{
    // A line break, or a "=" in a key, would write lines nobody asked for.
    const auto breaksLine = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    // Tested before a line is touched, so a refused write leaves the lines as they were. A "]" is
    // refused because sectionName stops at the first one: "[a]b]" would be read back as section
    // "a".
    if (breaksLine(section) || section.find(']') != std::string::npos || breaksLine(key) || trim(key).empty()
        || key.find('=') != std::string::npos || (value && breaksLine(*value)))
        return false;

    SectionRange range = findSection(ini, section);
    if (range.header == std::string::npos) {
        if (!value) return true;  // nothing to delete
        // Sets a new section off with one blank line, unless the file is empty or already ends in
        // a blank line.
        if (!ini.lines.empty() && !trim(ini.lines.back()).empty()) ini.lines.emplace_back();
        ini.lines.push_back("[" + section + "]");
        ini.lines.push_back(key + "=" + *value);
        changed = true;
        return true;
    }
    // A new key goes behind the last non-blank line, so the blank lines before the next header
    // stay there. With "[A]", "x=1", "", "[B]" lastContent is 1 and the key is inserted at index
    // 2, directly below "x=1".
    size_t lastContent = range.header;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view k, v;
        if (keyValue(ini.lines[i], k, v) && equalsNoCase(k, key)) {
            // Keeps the key as the file spells it. k points into the line being replaced, but the
            // new text is complete before it is assigned.
            if (value)
                ini.lines[i] = std::string(k) + "=" + *value;
            else
                ini.lines.erase(ini.lines.begin() + static_cast<long>(i));
            changed = true;
            return true;
        }
        if (!trim(ini.lines[i]).empty()) lastContent = i;
    }
    // Deleting a key that is not there succeeds and leaves changed alone.
    if (!value) return true;
    ini.lines.insert(ini.lines.begin() + static_cast<long>(lastContent + 1), key + "=" + *value);
    changed = true;
    return true;
}

} // namespace

bool writeProfileString(const std::string& file, const std::string& section,
                        const std::string& key, const std::optional<std::string>& value)
{
    IniLines ini = load(file);
    bool changed = false;
    if (!applyWrite(ini, section, key, value, changed)) return false;
    return !changed || store(file, ini);
}

bool writeProfileStrings(const std::string& file, const std::vector<ProfileWrite>& writes)
{
    IniLines ini = load(file);
    bool changed = false;
    // Each write sees the lines left by those before it. changed is only ever set, never cleared,
    // so one real change is enough to store; a refusal returns before the store and drops all
    // edits.
    for (const ProfileWrite& write : writes)
        if (!applyWrite(ini, write.section, write.key, write.value, changed)) return false;
    // A file that did not exist is made even when nothing was written.
    return (!changed && ::access(file.c_str(), F_OK) == 0) || store(file, ini);
}

bool deleteProfileSection(const std::string& file, const std::string& section)
{
    IniLines ini = load(file);
    const SectionRange range = findSection(ini, section);
    if (range.header == std::string::npos) return true;
    // The range runs up to the next header, so comments and blank lines below the section go with
    // it.
    ini.lines.erase(ini.lines.begin() + static_cast<long>(range.header),
                    ini.lines.begin() + static_cast<long>(range.end));
    return store(file, ini);
}

std::vector<std::string> profileSectionNames(const std::string& file)
{
    std::vector<std::string> names;
    // The loop's range is a member of the returned object, which keeps that whole temporary alive
    // until the loop ends.
    for (const auto& line : load(file).lines) {
        std::string_view name;
        if (sectionName(line, name)) names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> profileKeyNames(const std::string& file, const std::string& section)
{
    const IniLines ini = load(file);
    const SectionRange range = findSection(ini, section);
    std::vector<std::string> keys;
    if (range.header == std::string::npos) return keys;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view k, v;
        if (keyValue(ini.lines[i], k, v)) keys.emplace_back(k);
    }
    return keys;
}

} // namespace zlv
