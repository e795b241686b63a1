#pragma once
// The print set-ups of a database as its body stores them:
//   string  name of the default print set-up (need not name one)
//   int32   number of set-ups
//   ...     that many TPrintData records, in list order

#include <string>
#include <vector>

#include "korvax/print/print_data.h"

namespace korvax {

class TBaseFile;

void WritePrintSetupList(TBaseFile& stream, const std::string& defaultName, std::vector<TPrintData>& setups);

// Reads every set-up into a default-constructed one. The list and the name
// are replaced only when the whole block was read; a short or broken stream
// raises the stream's exception and leaves both as they were.
void ReadPrintSetupList(TBaseFile& stream, std::string& defaultName, std::vector<TPrintData>& setups);

} // namespace korvax
