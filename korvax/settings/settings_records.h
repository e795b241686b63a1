#pragma once
// The six kinds of named settings entries. Each carries the common header
// (settings_entry.h) and its own fields; the stream form of the own fields,
// after the header:
//
//   TDBFieldConfigData  Fields (string list)
//   TClipBoardData      uint8 RecordEnd, uint8 FieldEnd, Fields (string list)
//   TFileExpData        int32 DefinitionLength, then that many bytes when > 0
//   TEmailData          AddressFields (string list, EntryVersion >= 2),
//                       string Subject, string Message, string Attachment,
//                       int32 MailFlags
//   TReplaceData        Fields (string list), string ReplaceText,
//                       int32 ReplaceOption
//   TCalcData           string Script, int32 CalcFlags
//
// A string list is an int32 count and that many strings. Field lists refuse
// repeats, so a name stored twice is held once.

#include <cstdint>
#include <vector>

#include "korvax/base/us_strings.h"
#include "korvax/settings/settings_entry.h"

namespace korvax {

// Separator indexes of TClipBoardData; any other stored value acts as 0.
enum TSeparatorIndex : uint8_t {
    SeparatorLineBreak = 0, // CR LF
    SeparatorTab = 1,
    SeparatorBlank = 2,
    SeparatorSemicolon = 3,
    SeparatorComma = 4,
    SeparatorNone = 5,
};

// The bytes a separator index stands for.
const char* SeparatorText(uint8_t index);

struct TDBFieldConfigData : TSettingsEntryHeader {
    static constexpr int32_t CurrentVersion = 2;
    TDBFieldConfigData() : TSettingsEntryHeader(CurrentVersion) {}

    TUSStrings Fields; // selected data-field names in display order

    bool Read(TBaseFile& stream);
    void Write(TBaseFile& stream);
};

struct TClipBoardData : TSettingsEntryHeader {
    static constexpr int32_t CurrentVersion = 2;
    TClipBoardData() : TSettingsEntryHeader(CurrentVersion) {}

    TUSStrings Fields;     // fields copied, in output order
    uint8_t RecordEnd = 0; // separator after each record
    uint8_t FieldEnd = 0;  // separator between two fields

    bool Read(TBaseFile& stream);
    void Write(TBaseFile& stream);
};

// An export definition of the ODBC merge library; the bytes are opaque here.
struct TFileExpData : TSettingsEntryHeader {
    static constexpr int32_t CurrentVersion = 1;
    TFileExpData() : TSettingsEntryHeader(CurrentVersion) {}

    std::vector<char> Definition;

    int32_t DefinitionLength() const { return static_cast<int32_t>(Definition.size()); }
    // Takes a copy of the other entry's definition bytes.
    void CopyDefinition(const TFileExpData& source);
    // Writes the raw bytes (no length before them); false when the stream
    // fails, which does not pass on.
    bool WriteDefinition(TBaseFile& stream) const;

    bool Read(TBaseFile& stream);
    void Write(TBaseFile& stream);
};

struct TEmailData : TSettingsEntryHeader {
    static constexpr int32_t CurrentVersion = 2;
    TEmailData() : TSettingsEntryHeader(CurrentVersion) {}

    // MailFlags bits.
    static constexpr int32_t FlagSpooler = 1;
    static constexpr int32_t FlagAttachment = 2;
    static constexpr int32_t FlagTemplate = 4;

    TUSStrings AddressFields; // fields holding the recipients' addresses
    std::string Subject;
    std::string Message;
    std::string Attachment; // path of a file
    int32_t MailFlags = 0;

    bool Read(TBaseFile& stream);
    void Write(TBaseFile& stream);
};

struct TReplaceData : TSettingsEntryHeader {
    static constexpr int32_t CurrentVersion = 1;
    TReplaceData() : TSettingsEntryHeader(CurrentVersion) {}

    TUSStrings Fields; // fields whose content is replaced
    std::string ReplaceText;
    int32_t ReplaceOption = 0; // stored and copied; no meaning

    bool Read(TBaseFile& stream);
    void Write(TBaseFile& stream);
};

struct TCalcData : TSettingsEntryHeader {
    static constexpr int32_t CurrentVersion = 1;
    TCalcData() : TSettingsEntryHeader(CurrentVersion) {}

    static constexpr int32_t FlagAllRecords = 1;

    std::string Script; // query-language script
    int32_t CalcFlags = 0;

    bool Read(TBaseFile& stream);
    void Write(TBaseFile& stream);
};

} // namespace korvax
