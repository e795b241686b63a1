// A stand-in engine library for the binding tests: every bound export as a
// function that only counts its calls. Built twice, complete and without
// entry 2 (KORVAX_SetPathMapper); neither has KORVAX_GetItemCount.
#include "zelvaro/data/korvax_entries.h"

#ifdef STUB_WITHOUT_ENTRY_2
// The name expands before the export is defined, so entry 2 is exported
// under another name and the library lacks it.
#define KORVAX_SetPathMapper StubOtherName_SetPathMapper
#endif

namespace {
int calls = 0;
}

#define STUB_EXPORT(name)                                                                                            \
    extern "C" __attribute__((visibility("default"))) int name() { return ++calls; }

ZLV_KORVAX_ENTRIES(STUB_EXPORT)

extern "C" __attribute__((visibility("default"))) int StubCallCount() { return calls; }
