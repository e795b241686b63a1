/*
 * Passes each question on to the platform layer or a base helper and keeps nothing between calls.
 */
#include "korvax/core/environment.h"

#include "korvax/base/text_helpers.h"

namespace korvax {

const zlv::RegionalSettings& RegionalCharacters() { return zlv::regionalSettings(); }

zlv::SYSTEMTIME LocalNow() { return zlv::localSystemTime(); }

std::string NewGuidText()
{
    std::string text;
    CreateGuidString(text);
    return text;
}

} // namespace korvax
