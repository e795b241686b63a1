#pragma once
// A data field of a database and the description of its type. Every value is
// stored as text, one text per field in every entry; the field says how to
// read it. Conversion, display and comparison of values live in data_type.cpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "korvax/korvax.h"

namespace korvax {

class TBaseFile;
class TDBManager;

// Field types: the names of korvax.h.
enum FieldType : int16_t {
    kTypeText = KORVAX_FIELD_TEXT,
    kTypeNumber = KORVAX_FIELD_NUMBER,
    kTypeYesNo = KORVAX_FIELD_YESNO,
    kTypeBinary = KORVAX_FIELD_BINARY,
    kTypeDateTime = KORVAX_FIELD_DATETIME,
    kTypeDate = KORVAX_FIELD_DATE,
    kTypeTime = KORVAX_FIELD_TIME,
    kTypeLink = KORVAX_FIELD_LINK,
};

// The host's compare function of a field: <0, 0, >0.
using FieldCompareFunc = ::FieldCompareFunc;

constexpr int32_t kTypeInfoVersion = 4;
constexpr uint32_t kFieldInfoFlagLocalLink = 1;

class TDataTypeInfo {
public:
    int32_t version = kTypeInfoVersion;
    uint32_t flags = 0;              // bit 0: look for the link database beside this one first
    int16_t type = kTypeText;
    int16_t sqlType = 0;             // 0: derived from the type
    int32_t contentKind = 0;
    int32_t maxLength = -1;
    int16_t decimals = 2;
    long double minValue = 0;
    long double maxValue = 0;
    bool hasMin = false;
    bool hasMax = false;
    bool counting = false;
    uint8_t reservedFlagA = 0;   // carried unchanged, not interpreted
    long double counterStart = 0;
    long double counterValue = 0;
    uint8_t reservedFlagB = 0;
    bool allowEmpty = true;
    bool allowDuplicates = true;
    bool readOnly = false;
    bool hidden = false;
    bool runningNumber = false;
    bool runningTotal = false;
    std::string dateFormat = "%d.%m.%Y";
    std::string initialValue;
    std::string reservedText;
    std::string errorText;
    std::string linkDatabaseFile;
    std::string linkDisplayField;
    std::string runningTotalSource;

    // Input to stored form. False only when validating refuses the input
    // (empty where not allowed, a date that fails the date check); then the
    // field's error text goes to errorText (when given) and output is left.
    // output may be the same object as input; input may be trimmed.
    bool Normalize(std::string& input, std::string& output, bool validate,
                   std::string* errorTextOut) const;
    // What Normalize gives a number field (which it never refuses but for
    // an empty input where that is not allowed).
    void NormalizeNumberInput(std::string_view input, std::string& output) const;
    // True when Normalize gives the input itself: it is in the stored form
    // already (validating may still refuse an empty input). False says
    // nothing.
    bool IsStoredForm(std::string_view input) const
    {
        return type == kTypeText || type == kTypeLink || IsStoredFormOfOtherType(input);
    }
    // True when Normalize gives an empty text for an empty input (so a new
    // record need not ask it for an empty initial value).
    bool KeepsEmptyInputEmpty() const { return type != kTypeYesNo && (type != kTypeNumber || allowEmpty); }
    // The value a new entry gets: a counting field's next number (the
    // counter advances), else the initial value in stored form. Valid until
    // the next call. The stored form is kept from call to call while all
    // that Normalize reads for it stays the same; "now" is read every time.
    std::string_view NextInitialValue()
    {
        const TInitialForm& form = initialForm_;
        if (!counting && form.kept && !form.regional && form.type == type && form.decimals == decimals
            && form.allowEmpty == allowEmpty && form.text == initialValue)
            return form.stored;
        return MakeInitialValue();
    }

    // Stored form to display; fills output (may be input itself).
    // ShowPlainDate gives the same for a date, time or date-and-time field
    // whose value has the plain stored form, without copying it first;
    // false (output unspecified) for anything else.
    static bool ShowPlainDate(const class TDBFieldInfo* field, std::string_view stored, std::string& output);
    static void CreateDisplayString(const class TDBFieldInfo* field, const std::string& input,
                                    std::string& output, bool yesNoAsWords, bool normalizeFirst,
                                    TDBManager* db);

    // <0, 0, >0; the numeric sort form of the left value goes to leftNumber.
    static int Compare(const class TDBFieldInfo* field, std::string_view left,
                       std::string_view right, bool normalizeFirst, bool localeOrder,
                       bool asGiven, long double* leftNumber, TDBManager* db);

    // 0 text-like, 1 number, 2 yes/no, date or time (the default alignment).
    static int ValueClass(const class TDBFieldInfo* field, TDBManager* db);

    // Sets target's type (and decimals, date format) from source's SQL type.
    static void FromSqlType(const TDataTypeInfo& source, TDataTypeInfo& target);
    int16_t ToSqlType() const;

    // Fills a date-time format from the seven parts of a stored date text.
    static size_t FormatDateParts(const std::string* parts, const std::string& format,
                                  std::string& output);

    // The stored form; Write always writes (and takes) the newest version,
    // Read accepts every older one (absent members get their defaults).
    // Both raise the stream's exception when the bytes do not fit.
    void Write(TBaseFile& stream);
    void Read(TBaseFile& stream);

private:
    bool IsStoredFormOfOtherType(std::string_view input) const;
    // NextInitialValue but for a kept value that reads no regional characters.
    std::string_view MakeInitialValue();

    // The initial value's stored form and what it was made from: the
    // settings and regional characters Normalize reads for it.
    struct TInitialForm {
        bool kept = false;
        int16_t type = 0;
        int16_t decimals = 0;
        bool allowEmpty = false;
        bool regional = false;   // the regional characters below were read
        char dateSeparator = 0;
        char timeSeparator = 0;
        bool german = false;
        std::string text;
        std::string stored;
    };
    TInitialForm initialForm_;
};

class TDBFieldInfo {
public:
    TDBFieldInfo();   // takes the next serial of the process
    TDBFieldInfo(const TDBFieldInfo&) = default;
    TDBFieldInfo& operator=(const TDBFieldInfo&) = default;

    int32_t storedWordA = 1;
    std::string name;
    int16_t valuePosition = -1;
    uint8_t storedByteB = 0;
    int32_t storedWordC = 0;
    TDataTypeInfo typeInfo;
    std::string caption;
    uint8_t storedByteD = 1;
    int32_t serial = 0;
    FieldCompareFunc compareFunc = nullptr;

    int16_t Type() const { return typeInfo.type; }

    // Every member from a host's description (long doubles widened, NULL
    // texts empty); the field index member is not read.
    void FromDesc(const FieldDesc& desc);
    // Every member into a host's description (long doubles narrowed; the
    // texts point at this field's own strings); the field index is left.
    void ToDesc(FieldDesc& desc) const;

    // The stored form inside the database body. Read gives false when the
    // block does not start with the field magic.
    void Write(TBaseFile& stream);
    bool Read(TBaseFile& stream);
};

} // namespace korvax
