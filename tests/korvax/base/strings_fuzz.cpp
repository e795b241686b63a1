// Feeds arbitrary bytes to the readers of stored strings and string lists
// over a memory stream: they must raise the stream's exception or succeed,
// never read past the bytes or allocate what a false length promises.
#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/base/us_strings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    korvax::TMemFile stream(static_cast<int64_t>(size));
    stream.Write(data + 1, static_cast<int64_t>(size - 1));
    stream.SeekToBegin();
    try {
        // The first byte picks the reader and the duplicate rule.
        if (data[0] & 1) {
            korvax::TUSStrings list;
            list.SetAllowDuplicates((data[0] & 2) != 0);
            list.ReadStream(stream);
            korvax::TMemFile copy(16);
            list.WriteStream(copy);
            copy.SeekToBegin();
            korvax::TUSStrings back;
            back.SetAllowDuplicates(true);
            back.ReadStream(copy);
            if (back.Items() != list.Items())
                std::abort();
        } else {
            while (stream.Remaining() > 0) {
                std::string text = "before";
                korvax::ReadString(text, stream);
                if (text.find('\0') != std::string::npos)
                    std::abort();
            }
        }
    } catch (const korvax::TMemFileReadWriteException&) {
    }
    if (stream.Position() > static_cast<int64_t>(size - 1))
        std::abort();
    return 0;
}
