#pragma once
// "datenaustausch.dat", the file a company and its tax adviser swap: the
// 16 company tables with the addresses and a message. Little-endian; a string
// is an int32 byte count and that many 1252 bytes without terminator.
//
//   int32   version (1)
//   string  adviser e-mail
//   string  customer number (the password of the tables inside)
//   string  sender e-mail
//   string  message
//   string  company name (the company's folder name)
//   string  GUID ([MAIN] GUID of the company's mandant.ini)
//   int32   table count (16)
//   16 x    int32 byte count, the bytes of one table file, in the order of
//           the company's table list (AddCompanyFileNames)
//
// The customer number travels in the same file as the tables it protects:
// it keeps the tables from casual reading, nothing more.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvaro::exchange {

inline constexpr int32_t kAdviserFileVersion = 1;
inline constexpr int32_t kAdviserTableCount = 16;

struct AdviserFile {
    int32_t version = kAdviserFileVersion;
    std::string adviserEmail, customerNumber, senderEmail, message, companyName, guid;
    std::vector<std::string> tables;
};

std::string WriteAdviserFile(const AdviserFile& file);

// Reads and checks the whole file before anything is used: every count and
// length against the bytes that remain, the version, the name and GUID
// present and of their form (the company name one folder name, the GUID the
// program's GUID form), 16 tables and nothing after them. "" when the file
// is good, else the message for the user.
std::string ReadAdviserFile(std::string_view bytes, AdviserFile& file);

// The program's GUID form: 8-4-4-4-12 hexadecimal digits.
bool IsGuidForm(const std::string& text);

// A name that may become one folder below the data folder: not empty, no
// separator, no drive form, not "." or "..", no leading dot.
bool IsCompanyFolderName(const std::string& name);

} // namespace zelvaro::exchange
