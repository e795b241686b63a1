#pragma once
// GUIDs from the system's random source (version 4), in the Windows layout.

#include <cstdint>
#include <string>

namespace zlv {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    bool isNull() const;
};

// A new random GUID; the all-zero GUID when the random source fails.
Guid createGuid();

// Registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case) and back.
std::string guidText(const Guid& guid);
bool parseGuidText(const std::string& text, Guid& guid);

} // namespace zlv
