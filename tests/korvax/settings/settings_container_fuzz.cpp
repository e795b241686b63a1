// The first byte picks a settings kind, the rest is a container block. Any
// bytes either are refused, raise the stream's exception, or give a list
// that saves and loads back to the same bytes; a failed load changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/settings/settings_lists.h"

using namespace korvax;

static std::string Saved(TBaseConfigClass& list)
{
    TMemFile out(1024);
    list.Save(out);
    return std::string(out.Data(), static_cast<std::size_t>(out.Length()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const int32_t kinds[] = {5, 6, 7, 8, 10, 12};
    const int32_t kind = kinds[data[0] % 6];
    TSettingsLists lists;
    TBaseConfigClass* list = lists.GetConfigContainer(kind);
    list->Add("vorher");
    const std::string before = Saved(*list);

    TMemFile in(static_cast<int64_t>(size));
    in.Write(data + 1, static_cast<int64_t>(size - 1));
    in.SeekToBegin();
    bool loaded = false;
    try {
        loaded = list->Load(in);
    } catch (const TBaseException&) {
    }
    const std::string after = Saved(*list);
    if (!loaded) {
        if (after != before)
            std::abort();
        return 0;
    }
    TSettingsLists other;
    TBaseConfigClass* copy = other.GetConfigContainer(kind);
    TMemFile again(1024);
    again.Write(after.data(), static_cast<int64_t>(after.size()));
    again.SeekToBegin();
    if (!copy->Load(again) || Saved(*copy) != after)
        std::abort();
    return 0;
}
