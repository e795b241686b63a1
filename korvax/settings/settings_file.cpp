/*
 * Moves one settings list between memory and a file of its own: the tag first, then whatever the
 * list's own Save and Load handle. Import reads straight from the open file, while export builds
 * the whole image in memory first, so a list that fails to serialise leaves the target file
 * untouched. Exceptions from either direction end here and become result codes, which
 * SettingsFileMessage turns into text.
 */
#include "korvax/settings/settings_file.h"

#include <exception>

#include "korvax/base/file_ex.h"
#include "korvax/base/mem_file.h"
#include "korvax/base/native_path.h"
#include "korvax/base/stored_forms.h"

namespace korvax {

SettingsFileResult ImportSettingsFile(TBaseConfigClass& list, const std::string& path)
{
    TFileEx file;
    if (!file.Open(path.c_str(), TFileEx::ModeRead))
        return SettingsFileResult::WrongFileType;
    try {
        // A file shorter than the four tag bytes raises here and ends in the catch, with the same
        // result as a wrong tag.
        if (ReadValue<int32_t>(file) != SettingsFileTag)
            return SettingsFileResult::WrongFileType;
        return list.Load(file) ? SettingsFileResult::Done : SettingsFileResult::WrongFileType;
    } catch (const std::exception&) {
        return SettingsFileResult::WrongFileType;
    }
}

const char* SettingsFileMessage(SettingsFileResult result, bool german)
{
    switch (result) {
    case SettingsFileResult::Done:
        return nullptr;
    case SettingsFileResult::WrongFileType:
        return german ? "Falscher Dateityp oder Datei defekt!" : "Wrong file type or invalid file!";
    case SettingsFileResult::WriteFailed:
        return german ? "Fehler beim Schreiben!" : "Error writing file!";
    }
    // Reached only by a value outside the enumeration, which gets no message either.
    return nullptr;
}

SettingsFileResult ExportSettingsFile(TBaseConfigClass& list, const std::string& path)
{
    try {
        TMemFile buffer(16 * 1024);
        WriteValue(buffer, SettingsFileTag);
        list.Save(buffer);
        if (!WriteEngineFile(path, std::string_view(buffer.Data(), static_cast<std::size_t>(buffer.Length()))))
            return SettingsFileResult::WriteFailed;
        return SettingsFileResult::Done;
    } catch (const std::exception&) {
        return SettingsFileResult::WriteFailed;
    }
}

} // namespace korvax
