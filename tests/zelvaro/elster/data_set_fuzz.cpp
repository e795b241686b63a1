// Feeds arbitrary bytes to the data set reader as a header record (the first
// 2667 bytes) and a data set file (the rest): it must answer or refuse, and
// never read past either.
#include "zelvaro/elster/data_set.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size < 2667 ? size : 2667;
    zelvaro::elster::DataSetContents contents;
    const std::string errors = zelvaro::elster::ReadDataSet(bytes.substr(split), bytes.substr(0, split), contents);
    if (errors.empty() && (contents.elsterNumber.size() != 13 || contents.periodCode.size() != 2)) __builtin_trap();
    for (const auto& [kennzahl, value] : contents.entries) (void)zelvaro::elster::PreviewAmount(value, true);
    return 0;
}
