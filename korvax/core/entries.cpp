#include "korvax/core/entries.h"

namespace korvax {

bool TDBRecordData::SetValue(int32_t position, const char* text)
{
    if (!text || position < 0 || position >= static_cast<int32_t>(values.size()))
        return false;
    values[position] = text;
    return true;
}

const std::string* TDBRecordData::Value(int32_t position) const
{
    if (position < 0 || position >= static_cast<int32_t>(values.size()))
        return nullptr;
    return &values[position];
}

} // namespace korvax
