#pragma once
// A section of an ini file (GetPrivateProfile* semantics through
// platform/ini_file.h); without a file the user's profile ini (win.ini) is
// meant. Every write replaces the file atomically, so Flush has nothing left
// to do.

#include <memory>
#include <string>

namespace zelvaro {

class CProfileSection {
public:
    // An existing file is kept by its absolute path; else the name as given.
    CProfileSection(const char* section, const char* file = nullptr);

    int GetInt(const char* key, int defaultValue) const;
    // Copies the value (or the default) into the buffer, cut to its size and
    // terminated; true when at least one character was copied.
    bool GetString(const char* key, char* buffer, int size, const char* defaultValue) const;
    std::string GetString(const char* key, const char* defaultValue = "") const;
    bool WriteInt(const char* key, int value);
    bool WriteString(const char* key, const char* text);
    void Flush() {}

    const std::string& Section() const { return section_; }
    const std::string& File() const { return file_; }

private:
    std::string section_;
    std::string file_;
};

// A heap copy of the text (null counts as empty) in a buffer of at least
// minimumSize bytes.
std::unique_ptr<char[]> StrDup(const char* text, int minimumSize);

} // namespace zelvaro
