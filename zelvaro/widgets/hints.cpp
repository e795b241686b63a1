#include "zelvaro/widgets/hints.h"

#include "platform/profile_store.h"

namespace zelvaro {

std::string HintText(int number)
{
    static const char* const texts[kHintCount] = {
        "Soll die ausgew\xE4hlte Buchung wirklich ge\xE4ndert werden!",
        "Bitte buchen Sie Einnahmen \xFC" "ber ein Einnahmekonto.\n\nSie sollten nur R\xFC" "ckzahlungen/Stornierungen "
        "als negative Einnahmen buchen.\n\nWollen Sie jetzt trotzdem buchen?",
        "Bitte buchen Sie Ausgaben \xFC" "ber ein Ausgabenkonto.\n\nSie sollten nur Kostenerstattungen als negative "
        "Ausgaben buchen.\n\nWollen Sie jetzt trotzdem buchen?",
    };
    if (number < 0 || number >= kHintCount) return {};
    return texts[number];
}

bool HintSuppressed(const zlv::ProfileStore& profile, int number)
{
    return profile.readInt("HINTS", std::to_string(number), 0) != 0;
}

void SetHintSuppressed(zlv::ProfileStore& profile, int number, bool suppressed)
{
    profile.writeInt("HINTS", std::to_string(number), suppressed ? 1 : 0);
}

} // namespace zelvaro
