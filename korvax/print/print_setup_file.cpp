/*
 * Exchanges lists of print set-ups with files and merges imported ones into an existing list. An
 * import reads the whole file into a separate list, merges by name into a copy, and swaps that
 * copy in at the end, so a failure leaves the caller's list as it was. Standard exceptions in
 * reading and writing become result codes, which a separate function turns into German or English
 * text.
 */
#include "korvax/print/print_setup_file.h"

#include "korvax/print/print_setup_list.h"
#include "platform/cp1252_literal.h"

#include <exception>

#include "korvax/base/file_ex.h"
#include "korvax/base/mem_file.h"
#include "korvax/base/native_path.h"
#include "korvax/base/stored_forms.h"
#include "platform/text.h"

namespace korvax {

// A file that cannot be opened, has the wrong magic or breaks off early gives WrongFileType; a
// false return from the list reader gives WrongPrintType. Use records only after Done.
PrintSetupFileResult ReadPrintSetupFile(const std::string& path, uint8_t printType,
                                        std::vector<TPrintData>& records)
{
    TFileEx file;
    if (!file.Open(path.c_str(), TFileEx::ModeRead))
        return PrintSetupFileResult::WrongFileType;
    try {
        // A file shorter than four bytes raises here and ends in the catch below with the same
        // result.
        if (ReadValue<uint32_t>(file) != PrintSetupFileMagic)
            return PrintSetupFileResult::WrongFileType;
        // The count is unsigned here; one beyond int32 cannot fit any file.
        if (!ReadPrintSetups(file, records, file.Remaining(),
                             [printType](const TPrintData& setup) { return setup.PrintType == printType; }))
            return PrintSetupFileResult::WrongPrintType;
        return PrintSetupFileResult::Done;
    } catch (const std::exception&) {
        return PrintSetupFileResult::WrongFileType;
    }
}

PrintSetupFileResult WritePrintSetupFile(const std::string& path, std::vector<TPrintData>& setups)
{
    try {
        // The whole file is built in memory first, so an exception while storing a set-up occurs
        // before the target path is touched.
        TMemFile buffer(64 * 1024);
        WriteValue(buffer, PrintSetupFileMagic);
        WritePrintSetups(buffer, setups);
        if (!WriteEngineFile(path, std::string_view(buffer.Data(), static_cast<std::size_t>(buffer.Length()))))
            return PrintSetupFileResult::WriteFailed;
        return PrintSetupFileResult::Done;
    } catch (const std::exception&) {
        return PrintSetupFileResult::WriteFailed;
    }
}

const char* PrintSetupFileMessage(PrintSetupFileResult result, bool german)
{
    switch (result) {
    case PrintSetupFileResult::Done:
        // Success has no text, so callers must test for null before showing the message.
        return nullptr;
    case PrintSetupFileResult::WrongFileType:
        return german ? "Falscher Dateityp oder Datei defekt!" : "Wrong file type or invalid file!";
    case PrintSetupFileResult::WrongPrintType:
        return german ? "Dieser Einstellungstyp kann nicht an dieser Stelle eingefügt werden!"_cp1252
                      : "This type of configuration cannot be inserted here!";
    case PrintSetupFileResult::WriteFailed:
        return german ? "Fehler beim Schreiben!" : "Error writing file!";
    }
    return nullptr;
}

// Returns the first match, ignoring case, or -1. An empty name matches only a set-up whose name is
// empty.
int32_t FindPrintSetup(const std::vector<TPrintData>& setups, const std::string& name)
{
    for (std::size_t i = 0; i < setups.size(); ++i) {
        if (zlv::equalsNoCase(setups[i].Name, name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::vector<std::string> MergePrintSetups(std::vector<TPrintData>& setups,
                                          const std::vector<TPrintData>& imported)
{
    std::vector<std::string> appended;
    for (const TPrintData& record : imported) {
        // Searches the growing list, so a name repeated in the import replaces its earlier copy.
        // With "List" present, importing "LIST", "New", "New" leaves "LIST" and the second "New",
        // and reports "New" once.
        const int32_t index = FindPrintSetup(setups, record.Name);
        if (index >= 0) {
            // Replaces the whole record in place: the position stays, but the spelling of the name
            // becomes the imported one.
            setups[static_cast<std::size_t>(index)] = record;
        } else {
            setups.push_back(record);
            appended.push_back(record.Name);
        }
    }
    return appended;
}

PrintSetupFileResult ImportPrintSetupFile(const std::string& path, uint8_t printType,
                                          std::vector<TPrintData>& setups,
                                          std::vector<std::string>* appendedNames)
{
    std::vector<TPrintData> records;
    const PrintSetupFileResult result = ReadPrintSetupFile(path, printType, records);
    if (result != PrintSetupFileResult::Done)
        return result;
    // Build the merged list aside so that running out of memory halfway
    // cannot leave a partial import behind.
    std::vector<TPrintData> merged = setups;
    std::vector<std::string> appended = MergePrintSetups(merged, records);
    // The swap cannot throw, so this is the point where the import takes effect.
    setups.swap(merged);
    // The name list is optional; when given, its old contents are replaced, and on a failed read
    // it stays untouched.
    if (appendedNames)
        *appendedNames = std::move(appended);
    return PrintSetupFileResult::Done;
}

} // namespace korvax
