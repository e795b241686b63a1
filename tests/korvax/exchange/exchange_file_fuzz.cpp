// Any bytes given to the import exchange file reader are either refused or
// read into a file that writes back to exactly the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvax/exchange/exchange_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    korvax::ImportExchangeFile file;
    if (!korvax::ReadImportExchangeFile(bytes, file))
        return 0;
    if (korvax::WriteImportExchangeFile(file) != bytes)
        std::abort();
    return 0;
}
