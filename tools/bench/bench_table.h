#pragma once
// The table the engine benchmarks share: fields "Feld0".."Feld19", text and
// number fields taking turns, numbers with two decimals.

#include <string>

#include "korvax/korvax.h"

namespace bench {

constexpr int kTableFields = 20;

// Adds the fields to an empty database; false when one was refused.
inline bool AddTableFields(KORVAX_DB db)
{
    for (int f = 0; f < kTableFields; ++f) {
        const std::string name = "Feld" + std::to_string(f);
        FieldDesc d{};
        d.type = f % 2 ? KORVAX_FIELD_NUMBER : KORVAX_FIELD_TEXT;
        d.maxLength = -1;
        d.decimals = 2;
        d.allowEmpty = 1;
        d.allowDuplicates = 1;
        d.dateFormat = "%d.%m.%Y";
        d.name = name.c_str();
        d.caption = name.c_str();
        if (KORVAX_AddField(db, &d, -1, 1) != 1)
            return false;
    }
    return true;
}

} // namespace bench
