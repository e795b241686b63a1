/*
 * Looks names up through the virtual Count and GetName, so one search serves every kind of list.
 */
#include "korvax/settings/base_config_class.h"

#include "platform/text.h"

namespace korvax {

int32_t TBaseConfigClass::FindByName(const char* name) const
{
    // A null name is searched as an empty one.
    const char* wanted = name ? name : "";
    const int32_t count = Count();
    for (int32_t n = 0; n < count; ++n) {
        const char* entryName = GetName(n);
        if (entryName && zlv::equalsNoCase(entryName, wanted))
            return n;
    }
    return -1;
}

} // namespace korvax
