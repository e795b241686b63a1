/*
 * Stores print set-ups as a count followed by the records, with the default name in front for the
 * list forms. The list forms hand the set-ups to the plain ones, so both layouts share one record
 * format.
 */
#include "korvax/print/print_setup_list.h"

#include "korvax/base/stored_forms.h"

namespace korvax {

void WritePrintSetups(TBaseFile& stream, std::vector<TPrintData>& setups)
{
    WriteValue(stream, static_cast<int32_t>(setups.size()));
    for (TPrintData& setup : setups)
        setup.Write(stream);
}

bool ReadPrintSetups(TBaseFile& stream, std::vector<TPrintData>& setups, int64_t available,
                     const std::function<bool(const TPrintData&)>& accept)
{
    const int32_t count = ReadValue<int32_t>(stream);
    // Widened to 64 bits before multiplying, so that a huge count cannot overflow and slip under
    // the limit.
    if (count < 0 || static_cast<int64_t>(count) * TPrintData::MinimumStoredSize > available)
        stream.FailRead();
    std::vector<TPrintData> scratch;
    for (int32_t i = 0; i < count; ++i) {
        TPrintData setup;
        setup.Read(stream);
        if (accept && !accept(setup))
            return false;
        scratch.push_back(std::move(setup));
    }
    setups = std::move(scratch);
    return true;
}

void WritePrintSetupList(TBaseFile& stream, const std::string& defaultName, std::vector<TPrintData>& setups)
{
    WriteString(defaultName, stream);
    WritePrintSetups(stream, setups);
}

void ReadPrintSetupList(TBaseFile& stream, std::string& defaultName, std::vector<TPrintData>& setups)
{
    std::string name;
    ReadString(name, stream);
    // Without accept this returns true or raises, so the result needs no check.
    ReadPrintSetups(stream, setups, stream.Remaining());
    defaultName = std::move(name);
}

} // namespace korvax
