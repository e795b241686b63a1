#pragma once
// Print set-up files (".prn"): the exchange form of a database's print
// set-ups.
//
//   offset 0  uint32  magic 0x00678A3A
//   offset 4  uint32  number of records
//   offset 8  ...     that many TPrintData records, one after the other
//
// Reading is all-or-nothing: the records are read into a scratch list and
// reach the database's list only when every one of them was read and is of
// the wanted print type. Writing replaces the file only once it is complete.
// Paths are file-system names.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/print/print_data.h"

namespace korvax {

constexpr uint32_t PrintSetupFileMagic = 0x00678A3A;

enum class PrintSetupFileResult {
    Done,
    WrongFileType,  // no such file, unreadable, wrong magic, too short or broken
    WrongPrintType, // a record of another print type than the list takes
    WriteFailed,
};

// Reads every record of the file into `records` (replaced only on Done).
PrintSetupFileResult ReadPrintSetupFile(const std::string& path, uint8_t printType,
                                        std::vector<TPrintData>& records);

// Writes all set-ups in list order; each is set to its newest version.
PrintSetupFileResult WritePrintSetupFile(const std::string& path, std::vector<TPrintData>& setups);

// Each imported record, in order, replaces the set-up of the same name
// (first match, case ignored) or is appended. Gives the names appended.
std::vector<std::string> MergePrintSetups(std::vector<TPrintData>& setups,
                                          const std::vector<TPrintData>& imported);

// ReadPrintSetupFile, then MergePrintSetups on Done; the list is unchanged on
// every other result. `appendedNames` (may be null) receives the new names.
PrintSetupFileResult ImportPrintSetupFile(const std::string& path, uint8_t printType,
                                          std::vector<TPrintData>& setups,
                                          std::vector<std::string>* appendedNames);

// The message the print set-up list page shows for a result, German or
// English (1252 text); null for Done.
const char* PrintSetupFileMessage(PrintSetupFileResult result, bool german);

// Index of the first set-up whose name equals `name` without regard to case;
// -1 when none.
int32_t FindPrintSetup(const std::vector<TPrintData>& setups, const std::string& name);

} // namespace korvax
