/*
 * Looks up the booking form's warning texts by hint number and keeps a per-number integer in the
 * profile that says whether that hint is suppressed.
 */
#include "zelvaro/widgets/hints.h"

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"

namespace zelvaro {

std::string HintText(int number)
{
    static const char* const texts[kHintCount] = {
        "Soll die ausgewählte Buchung wirklich geändert werden!"_cp1252,
        "Bitte buchen Sie Einnahmen über ein Einnahmekonto.\n\nSie sollten nur Rückzahlungen/Stornierungen "
        "als negative Einnahmen buchen.\n\nWollen Sie jetzt trotzdem buchen?"_cp1252,
        "Bitte buchen Sie Ausgaben über ein Ausgabenkonto.\n\nSie sollten nur Kostenerstattungen als negative "
        "Ausgaben buchen.\n\nWollen Sie jetzt trotzdem buchen?"_cp1252,
    };
    // Valid numbers are 0 to 2, so -1 or 3 gives an empty string instead of a read outside the
    // table.
    if (number < 0 || number >= kHintCount) return {};
    return texts[number];
}

bool HintSuppressed(const zlv::ProfileStore& profile, int number)
{
    // Any non-zero value counts as suppressed, though SetHintSuppressed writes just 1 or 0.
    return profile.readInt("HINTS", std::to_string(number), 0) != 0;
}

void SetHintSuppressed(zlv::ProfileStore& profile, int number, bool suppressed)
{
    profile.writeInt("HINTS", std::to_string(number), suppressed ? 1 : 0);
}

} // namespace zelvaro
