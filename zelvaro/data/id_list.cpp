/*
 * Fills an IdList with entry ids from the engine and hands the array back to the engine when the
 * list is destroyed. A failed query leaves the list empty, so a loop over it runs zero times.
 */
#include "zelvaro/data/id_list.h"

#include "zelvaro/data/korvax_api.h"

namespace zlv {

IdList::~IdList()
{
    if (ok && ids) theKorvaxApi.GetCategoryDeleteChildList(ids);
}

bool ListEntries(KORVAX_DB table, const char* filter, IdList& list, int32_t kind, int32_t parent, bool recursive)
{
    list.count = 0;
    list.ids = nullptr;
    list.ok = theKorvaxApi.GetCategoryChildList(table, parent, 0, 0, recursive ? 1 : 0, 0, &list.count, &list.ids,
                                                kind, filter, 0) != 0;
    if (!list.ok) {
        list.count = 0;
        list.ids = nullptr;
    }
    return list.ok;
}

} // namespace zlv
