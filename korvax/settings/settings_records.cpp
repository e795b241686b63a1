/*
 * Reads and writes the six kinds of settings entries, one Read and Write pair for each. Both sides
 * handle the common header first and then the own fields in one fixed order, so a field moved in
 * one must move in the other. A refused header ends Read with false before an own field is
 * touched; a stream that breaks off later raises instead and leaves the entry partly read.
 */
#include "korvax/settings/settings_records.h"

#include <exception>

#include "korvax/base/stored_forms.h"

namespace korvax {

const char* SeparatorText(uint8_t index)
{
    switch (index) {
    case SeparatorTab: return "\t";
    case SeparatorBlank: return " ";
    case SeparatorSemicolon: return ";";
    case SeparatorComma: return ",";
    case SeparatorNone: return "";
    // Index 0 lands here together with the unknown values, so 0 and 9 both give CR LF.
    default: return "\r\n";
    }
}

bool TDBFieldConfigData::Read(TBaseFile& stream)
{
    if (!ReadHeader(stream, CurrentVersion))
        return false;
    Fields.ReadStream(stream);
    return true;
}

void TDBFieldConfigData::Write(TBaseFile& stream)
{
    WriteHeader(stream, CurrentVersion);
    Fields.WriteStream(stream);
}

bool TClipBoardData::Read(TBaseFile& stream)
{
    if (!ReadHeader(stream, CurrentVersion))
        return false;
    RecordEnd = ReadValue<uint8_t>(stream);
    FieldEnd = ReadValue<uint8_t>(stream);
    Fields.ReadStream(stream);
    return true;
}

void TClipBoardData::Write(TBaseFile& stream)
{
    WriteHeader(stream, CurrentVersion);
    WriteValue(stream, RecordEnd);
    WriteValue(stream, FieldEnd);
    Fields.WriteStream(stream);
}

void TFileExpData::CopyDefinition(const TFileExpData& source)
{
    if (this != &source)
        Definition = source.Definition;
}

bool TFileExpData::WriteDefinition(TBaseFile& stream) const
{
    try {
        // An empty definition writes no bytes and counts as success.
        if (!Definition.empty())
            stream.Write(Definition.data(), DefinitionLength());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TFileExpData::Read(TBaseFile& stream)
{
    if (!ReadHeader(stream, CurrentVersion))
        return false;
    // Cleared before the length is read, so a length of 0 or below leaves an empty definition and
    // not the one held before.
    Definition.clear();
    const int32_t length = ReadValue<int32_t>(stream);
    if (length > 0) {
        // The length comes from the stream, so it is held against the bytes left before memory of
        // that size is requested.
        RequireRemaining(stream, length);
        // Filled apart from Definition, so an exception while reading leaves that empty and not
        // half filled.
        std::vector<char> bytes(static_cast<std::size_t>(length));
        stream.Read(bytes.data(), length);
        Definition = std::move(bytes);
    }
    return true;
}

void TFileExpData::Write(TBaseFile& stream)
{
    WriteHeader(stream, CurrentVersion);
    // Written even when it is 0, since Read expects a length in each entry.
    WriteValue(stream, DefinitionLength());
    if (!Definition.empty())
        stream.Write(Definition.data(), DefinitionLength());
}

bool TEmailData::Read(TBaseFile& stream)
{
    if (!ReadHeader(stream, CurrentVersion))
        return false;
    // An entry of version 1 has its subject right after the header; AddressFields then stays as it
    // was.
    if (EntryVersion > 1)
        AddressFields.ReadStream(stream);
    ReadString(Subject, stream);
    ReadString(Message, stream);
    ReadString(Attachment, stream);
    MailFlags = ReadValue<int32_t>(stream);
    return true;
}

void TEmailData::Write(TBaseFile& stream)
{
    WriteHeader(stream, CurrentVersion);
    // Needs no version test, as the header is written for CurrentVersion, which is 2.
    AddressFields.WriteStream(stream);
    WriteString(Subject, stream);
    WriteString(Message, stream);
    WriteString(Attachment, stream);
    WriteValue(stream, MailFlags);
}

bool TReplaceData::Read(TBaseFile& stream)
{
    if (!ReadHeader(stream, CurrentVersion))
        return false;
    Fields.ReadStream(stream);
    ReadString(ReplaceText, stream);
    ReplaceOption = ReadValue<int32_t>(stream);
    return true;
}

void TReplaceData::Write(TBaseFile& stream)
{
    WriteHeader(stream, CurrentVersion);
    Fields.WriteStream(stream);
    WriteString(ReplaceText, stream);
    WriteValue(stream, ReplaceOption);
}

bool TCalcData::Read(TBaseFile& stream)
{
    if (!ReadHeader(stream, CurrentVersion))
        return false;
    ReadString(Script, stream);
    CalcFlags = ReadValue<int32_t>(stream);
    return true;
}

void TCalcData::Write(TBaseFile& stream)
{
    WriteHeader(stream, CurrentVersion);
    WriteString(Script, stream);
    WriteValue(stream, CalcFlags);
}

} // namespace korvax
