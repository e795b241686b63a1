/*
 * Keeps a null C string from ever reaching the value list.
 */
#include "korvax/core/entries.h"

namespace korvax {

bool TDBRecordData::SetValue(int32_t position, const char* text)
{
    return text && values.Set(position, text);
}

} // namespace korvax
