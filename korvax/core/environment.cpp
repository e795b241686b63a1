#include "korvax/core/environment.h"

#include <cstdio>

#include "platform/guid.h"

namespace korvax {

const zlv::RegionalSettings& RegionalCharacters() { return zlv::regionalSettings(); }

bool IsGermanSystem() { return zlv::isGermanLanguage(zlv::regionalSettings().languageId); }

zlv::SYSTEMTIME LocalNow() { return zlv::localSystemTime(); }

std::string NewGuidText()
{
    const zlv::Guid guid = zlv::createGuid();
    if (guid.isNull())
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.data1), guid.data2, guid.data3, guid.data4[0],
                  guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                  guid.data4[6], guid.data4[7]);
    return text;
}

} // namespace korvax
