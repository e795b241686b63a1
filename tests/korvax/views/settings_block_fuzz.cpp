// Feeds arbitrary bytes to the readers of the named filters block and of the
// list view and sort settings block: each must read, refuse or raise the
// stream's exception, and what it read must write and read back the same.
#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/settings/filter_list.h"
#include "korvax/settings/list_sort_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string Bytes(korvax::TMemFile& file)
{
    return std::string(file.Data(), static_cast<size_t>(file.Length()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool filters = (data[0] & 1) != 0;
    korvax::TMemFile stream(static_cast<int64_t>(size));
    stream.Write(data + 1, static_cast<int64_t>(size - 1));
    stream.SeekToBegin();
    try {
        if (filters) {
            korvax::TDBFilterList list;
            list.Read(stream);
            korvax::TMemFile copy(16);
            list.Write(copy);
            copy.SeekToBegin();
            korvax::TDBFilterList back;
            back.Read(copy);
            korvax::TMemFile again(16);
            back.Write(again);
            if (Bytes(again) != Bytes(copy))
                __builtin_trap();
        } else {
            korvax::TListAndSortDisplayFieldInfoMananger list;
            if (list.ReadBlock(stream)) {
                korvax::TMemFile copy(16);
                list.WriteBlock(copy);
                copy.SeekToBegin();
                korvax::TListAndSortDisplayFieldInfoMananger back;
                if (!back.ReadBlock(copy) || copy.Remaining() != 0)
                    __builtin_trap();
            }
        }
    } catch (const korvax::TBaseException&) {
        // A block that does not fit is refused this way.
    }
    return 0;
}
