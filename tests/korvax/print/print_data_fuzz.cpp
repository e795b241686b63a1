// Any bytes given to the set-up reader either raise the stream's exception
// or give a set-up that writes and reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/print/print_data.h"

using namespace korvax;

static std::string Written(TPrintData& setup)
{
    TMemFile out(1024);
    setup.Write(out);
    return std::string(out.Data(), static_cast<std::size_t>(out.Length()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemFile in(static_cast<int64_t>(size) + 1);
    in.Write(data, static_cast<int64_t>(size));
    in.SeekToBegin();
    TPrintData setup;
    try {
        setup.Read(in);
    } catch (const TBaseException&) {
        return 0;
    }
    const std::string first = Written(setup);
    TMemFile again(1024);
    again.Write(first.data(), static_cast<int64_t>(first.size()));
    again.SeekToBegin();
    TPrintData copy;
    copy.Read(again);
    if (Written(copy) != first)
        std::abort();
    return 0;
}
