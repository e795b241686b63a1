#pragma once
// The one reader and writer of a list of print set-ups, used by the
// database body and by print set-up files (".prn").
//
// Set-ups alone:
//   int32   number of set-ups (a ".prn" file reads it as uint32)
//   ...     that many TPrintData records, in list order
// The database body's block puts the default set-up's name in front:
//   string  name of the default print set-up (need not name one)
//   ...     the set-ups as above

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "korvax/print/print_data.h"

namespace korvax {

class TBaseFile;

void WritePrintSetups(TBaseFile& stream, std::vector<TPrintData>& setups);

// Reads the count and every set-up into a default-constructed one. The list
// is replaced only when all were read. `available` is what the stream can
// still give (a body stream knows its stated size better than what it holds
// yet): a count that cannot fit raises at once. A short or broken stream
// raises the stream's exception; `accept`, when given, may refuse a record,
// which ends the reading with false and the list as it was.
bool ReadPrintSetups(TBaseFile& stream, std::vector<TPrintData>& setups, int64_t available,
                     const std::function<bool(const TPrintData&)>& accept = {});

void WritePrintSetupList(TBaseFile& stream, const std::string& defaultName, std::vector<TPrintData>& setups);

// The name and the set-ups; both are replaced only when the whole block was
// read, else the stream's exception is raised.
void ReadPrintSetupList(TBaseFile& stream, std::string& defaultName, std::vector<TPrintData>& setups);

} // namespace korvax
