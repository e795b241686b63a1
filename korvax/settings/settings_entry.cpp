/*
 * Writes the header of a settings entry in its newest form and reads older forms too. The caller's
 * currentVersion is both the entry version written and the highest one accepted.
 */
#include "korvax/settings/settings_entry.h"

#include "korvax/base/stored_forms.h"

namespace korvax {

bool TSettingsEntryHeader::ReadHeader(TBaseFile& stream, int32_t currentVersion)
{
    if (ReadValue<int32_t>(stream) != SettingsEntryMagic)
        return false;
    EntryVersion = ReadValue<int32_t>(stream);
    // On this refusal EntryVersion holds the rejected number and the stream has advanced by eight
    // bytes.
    if (EntryVersion > currentVersion)
        return false;
    HeaderVersion = ReadValue<int32_t>(stream);
    if (HeaderVersion <= 2) {
        Owner = ReadValue<int32_t>(stream);
        ReadString(Name, stream);
        ReadString(Description, stream);
        // A version 1 header ends with the description; reading Flags there would consume four
        // bytes of the fields that follow. Flags then keeps its earlier value.
        if (HeaderVersion > 1)
            Flags = ReadValue<int32_t>(stream);
    }
    return true;
}

void TSettingsEntryHeader::WriteHeader(TBaseFile& stream, int32_t currentVersion)
{
    EntryVersion = currentVersion;
    HeaderVersion = SettingsHeaderVersion;
    WriteValue(stream, SettingsEntryMagic);
    WriteValue(stream, EntryVersion);
    WriteValue(stream, HeaderVersion);
    WriteValue(stream, Owner);
    WriteString(Name, stream);
    WriteString(Description, stream);
    WriteValue(stream, Flags);
}

} // namespace korvax
