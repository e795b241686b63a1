/*
 * Reads and writes the values of one section in an ini-style profile file. The constructor settles
 * the section and file names once, and the methods hand them to the platform helpers on each call,
 * keeping no values in the object. StrDup stands apart as a helper for C strings.
 */
#include "zelvaro/base/profile_section.h"

#include "platform/file_lookup.h"
#include "platform/ini_file.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "zelvaro/base/path_helpers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zelvaro {

CProfileSection::CProfileSection(const char* section, const char* file) : section_(section ? section : "")
{
    if (!file) {
        file_ = zlv::engineName(zlv::userProfileIniPath());
        return;
    }
    file_ = file;
    // An existing file is pinned to its absolute path, so a later change of working directory does
    // not redirect it. A missing file, or one that cannot be resolved, keeps the name as given.
    if (FileExists(file_)) {
        char* full = ::realpath(SystemPath(file_).c_str(), nullptr);
        if (full) {
            file_ = zlv::engineName(full);
            std::free(full);
        }
    }
}

int CProfileSection::GetInt(const char* key, int defaultValue) const
{
    return zlv::readProfileInt(SystemPath(file_), section_, key ? key : "", defaultValue);
}

std::string CProfileSection::GetString(const char* key, const char* defaultValue) const
{
    return zlv::readProfileString(SystemPath(file_), section_, key ? key : "", defaultValue ? defaultValue : "");
}

bool CProfileSection::GetString(const char* key, char* buffer, int size, const char* defaultValue) const
{
    if (!buffer || size <= 0) return false;
    const std::string value = GetString(key, defaultValue);
    // Room is kept for the terminator: size 4 turns "hello" into "hel", still reported as true. An
    // empty value gives an empty string and false.
    const size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return n > 0;
}

bool CProfileSection::WriteInt(const char* key, int value)
{
    return WriteString(key, std::to_string(value).c_str());
}

bool CProfileSection::WriteString(const char* key, const char* text)
{
    if (!key || !*key) return false;
    // A null text is written as an empty value.
    return zlv::writeProfileString(SystemPath(file_), section_, key, std::string(text ? text : ""));
}

std::unique_ptr<char[]> StrDup(const char* text, int minimumSize)
{
    const size_t n = text ? std::strlen(text) : 0;
    // At least minimumSize bytes, so "abc" with 10 leaves spare room after the text. A negative
    // minimum counts as 0, and null text gives an empty string.
    const size_t size = std::max(n + 1, static_cast<size_t>(std::max(minimumSize, 0)));
    auto copy = std::make_unique<char[]>(size);   // zero-filled
    if (n) std::memcpy(copy.get(), text, n);
    return copy;
}

} // namespace zelvaro
