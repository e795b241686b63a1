// Feeds arbitrary bytes to the statement reader and the converter of every
// bank layout: they must answer or refuse, never read past a line or loop.
#include "zelvaro/bookings/statements/statement_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace zelvaro::statements;
    const StatementFile file = ReadStatementText(bytes);
    if (file.ok) {
        if (file.first < 1 || file.last <= file.first || file.last >= static_cast<int>(file.lines.size()) ||
            file.header.empty())
            __builtin_trap();
    }
    for (int bank = 0; bank < kBankCount; ++bank) {
        const StatementConversion out = ConvertStatement(file, bank);
        for (const CBuchDaten1& line : out.lines)
            if (line.m_Betrag.empty() || line.m_DatumText.empty() || line.m_Betrag.find('-') != std::string::npos)
                __builtin_trap();
        (void)FoundMessage(out);
        (void)InfoTextMessage(out);
    }
    return 0;
}
