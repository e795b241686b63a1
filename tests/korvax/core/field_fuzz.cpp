// Feeds arbitrary bytes to the reader of a stored data field, and as a value
// text to the conversion and display of every field type: the reader must
// succeed, refuse the magic or raise the stream's exception; conversion must
// accept anything, and the whole-number reformatting of a decimal must give
// what the way through long double gives.
#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/core/field_info.h"
#include "korvax/core/number_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    korvax::TMemFile stream(static_cast<int64_t>(size));
    stream.Write(data, static_cast<int64_t>(size));
    stream.SeekToBegin();
    try {
        korvax::TDBFieldInfo field;
        if (field.Read(stream)) {
            korvax::TMemFile copy(16);
            field.Write(copy);
            copy.SeekToBegin();
            korvax::TDBFieldInfo back;
            if (!back.Read(copy) || copy.Remaining() != 0)
                __builtin_trap();
        }
    } catch (const korvax::TBaseException&) {
        // A block that does not fit is refused this way.
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int16_t type = -1; type <= 8; ++type) {
        korvax::TDBFieldInfo field;
        field.typeInfo.type = type;
        field.typeInfo.decimals = static_cast<int16_t>(static_cast<int8_t>(data[0]));
        field.typeInfo.allowEmpty = (data[0] & 1) != 0;
        for (bool validate : {false, true}) {
            std::string input = text;
            std::string stored;
            field.typeInfo.Normalize(input, stored, validate, nullptr);
            std::string shown;
            korvax::TDataTypeInfo::CreateDisplayString(&field, text, shown, validate, true, nullptr);
            korvax::TDataTypeInfo::Compare(&field, text, stored, validate, false, false, nullptr, nullptr);
        }
    }
    const int decimals = static_cast<int8_t>(data[0]) % 32;
    const std::string_view number = std::string_view(text).substr(1);
    std::string fast;
    korvax::ReformatDecimal(number, decimals, fast);
    if (fast != korvax::FormatFixed(korvax::ReadDecimal(number), decimals))
        __builtin_trap();
    return 0;
}
