/*
 * Copies a field's settings between the engine's TDBFieldInfo and the flat FieldDesc of the host,
 * and numbers the field objects. FromDesc takes its own copies of the texts, while ToDesc only
 * lends pointers to the field's strings. The two functions mirror each other, so a setting added
 * to one belongs in the other as well.
 */
#include "korvax/core/field_info.h"

namespace korvax {

namespace {

// Identity of field objects for the lifetime of the process.
int32_t g_nextFieldSerial = 1;

// Building a std::string from a null pointer is undefined, so null has to be caught first.
std::string TextOf(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

// Only this constructor draws a new number; the defaulted copy operations carry the source's
// serial along, so a copy keeps the identity of its original.
TDBFieldInfo::TDBFieldInfo() : serial(g_nextFieldSerial++) {}

void TDBFieldInfo::FromDesc(const FieldDesc& desc)
{
    TDataTypeInfo& t = typeInfo;
    t.type = desc.type;
    t.sqlType = desc.sqlType;
    t.contentKind = desc.contentKind;
    t.maxLength = desc.maxLength;
    t.decimals = desc.decimals;
    t.minValue = desc.minValue;
    t.maxValue = desc.maxValue;
    // Any nonzero byte counts as true, so a 2 from the host comes back from ToDesc as 1.
    t.hasMin = desc.hasMin != 0;
    t.hasMax = desc.hasMax != 0;
    t.counting = desc.counting != 0;
    t.reservedFlagA = desc.reservedFlagA;
    t.counterStart = desc.counterStart;
    t.counterValue = desc.counterValue;
    t.reservedFlagB = desc.reservedFlagB;
    t.allowEmpty = desc.allowEmpty != 0;
    t.allowDuplicates = desc.allowDuplicates != 0;
    t.readOnly = desc.readOnly != 0;
    t.hidden = desc.hidden != 0;
    t.runningNumber = desc.runningNumber != 0;
    t.runningTotal = desc.runningTotal != 0;
    // Replaces bit 0 and keeps the other flag bits: flags 6 with a lookup value of 1 gives 7. Only
    // the lowest bit of the host's value counts, so 2 clears the flag.
    t.flags = (t.flags & ~kFieldInfoFlagLocalLink) | (desc.localLinkLookup & 1u);
    t.dateFormat = TextOf(desc.dateFormat);
    t.initialValue = TextOf(desc.initialValue);
    t.reservedText = TextOf(desc.reservedText);
    t.errorText = TextOf(desc.errorText);
    t.linkDatabaseFile = TextOf(desc.linkDatabaseFile);
    t.linkDisplayField = TextOf(desc.linkDisplayField);
    name = TextOf(desc.name);
    caption = TextOf(desc.caption);
    t.runningTotalSource = TextOf(desc.runningTotalSource);
}

void TDBFieldInfo::ToDesc(FieldDesc& desc) const
{
    const TDataTypeInfo& t = typeInfo;
    desc.type = t.type;
    desc.sqlType = t.sqlType;
    desc.contentKind = t.contentKind;
    desc.maxLength = t.maxLength;
    desc.decimals = t.decimals;
    desc.minValue = static_cast<double>(t.minValue);
    desc.maxValue = static_cast<double>(t.maxValue);
    desc.hasMin = t.hasMin;
    desc.hasMax = t.hasMax;
    desc.counting = t.counting;
    desc.reservedFlagA = t.reservedFlagA;
    // A double has 53 significant bits, so a large counter may be rounded: 9007199254740993 goes
    // out as 9007199254740992.
    desc.counterStart = static_cast<double>(t.counterStart);
    desc.counterValue = static_cast<double>(t.counterValue);
    desc.reservedFlagB = t.reservedFlagB;
    desc.allowEmpty = t.allowEmpty;
    desc.allowDuplicates = t.allowDuplicates;
    desc.readOnly = t.readOnly;
    desc.hidden = t.hidden;
    desc.runningNumber = t.runningNumber;
    desc.runningTotal = t.runningTotal;
    desc.localLinkLookup = static_cast<uint8_t>(t.flags & kFieldInfoFlagLocalLink);
    // These pointers hold only while the field object lives and its strings stay unchanged; a host
    // that needs the texts longer must copy them.
    desc.dateFormat = t.dateFormat.c_str();
    desc.initialValue = t.initialValue.c_str();
    desc.reservedText = t.reservedText.c_str();
    desc.errorText = t.errorText.c_str();
    desc.linkDatabaseFile = t.linkDatabaseFile.c_str();
    desc.linkDisplayField = t.linkDisplayField.c_str();
    desc.name = name.c_str();
    desc.caption = caption.c_str();
    desc.runningTotalSource = t.runningTotalSource.c_str();
}

} // namespace korvax
