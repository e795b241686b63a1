// Feeds arbitrary bytes to the reader of the tax adviser's exchange file: it
// must accept or refuse with a message, never read past the bytes; what it
// accepts holds 16 tables, a GUID of the program's form and a company name
// that is one folder name, and writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zelvaro/reports/exchange/adviser_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zelvaro::exchange;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    AdviserFile file;
    const std::string refusal = ReadAdviserFile(bytes, file);
    if (!refusal.empty()) return 0;
    if (file.tables.size() != static_cast<size_t>(kAdviserTableCount)) std::abort();
    if (!IsGuidForm(file.guid) || !IsCompanyFolderName(file.companyName)) std::abort();
    if (WriteAdviserFile(file) != bytes) std::abort();
    return 0;
}
