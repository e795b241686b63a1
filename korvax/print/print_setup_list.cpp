#include "korvax/print/print_setup_list.h"

#include "korvax/settings/stored_values.h"

namespace korvax {

void WritePrintSetupList(TBaseFile& stream, const std::string& defaultName, std::vector<TPrintData>& setups)
{
    WriteString(defaultName, stream);
    WriteValue(stream, static_cast<int32_t>(setups.size()));
    for (TPrintData& setup : setups)
        setup.Write(stream);
}

void ReadPrintSetupList(TBaseFile& stream, std::string& defaultName, std::vector<TPrintData>& setups)
{
    std::string name;
    ReadString(name, stream);
    const int32_t count = ReadValue<int32_t>(stream);
    if (count > 0)
        RequireRemaining(stream, static_cast<int64_t>(count) * TPrintData::MinimumStoredSize);
    std::vector<TPrintData> scratch;
    for (int32_t i = 0; i < count; ++i) {
        TPrintData setup;
        setup.Read(stream);
        scratch.push_back(std::move(setup));
    }
    defaultName = std::move(name);
    setups = std::move(scratch);
}

} // namespace korvax
