// KORVAX_GetCrossData: the values of a link's target field (or of a field of
// the database itself) for a choice of entries, optionally passed through a
// filter text; and the matching free.

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"
#include "korvax/korvax.h"
#include "korvax/views/entry_operations.h"

using namespace korvax;

namespace {

char* CopyText(const std::string& text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Frees what KORVAX_GetCrossData handed out (or built so far).
void FreeCrossData(int32_t count, char** texts, int32_t* ids)
{
    if (texts)
        for (int32_t i = 0; i < count; ++i)
            std::free(texts[i]);
    std::free(texts);
    std::free(ids);
}

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_GetCrossData(KORVAX_DB handle, int32_t fieldIndex, int32_t* count, char*** texts,
                                       int32_t** ids, char* linkInfo, int32_t startId, const char* filter,
                                       int32_t includeCategories)
{
    ClearLinkInfo(linkInfo);
    return RunFramedDb("GetCrossData", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBFieldInfo* field = db.Field(fieldIndex);
        if (field && (!count || !texts || !ids)) {
            SetLastError(kErrorInputData);
            return 0;
        }
        CrossData data;
        const ErrorCode code = GetCrossData(db, fieldIndex, startId, filter, includeCategories != 0, data);
        if (field && field->Type() == kTypeLink && data.target)
            FillLinkInfo(linkInfo, *data.target, *data.targetField);
        if (!Succeeded(code))
            return 0;

        // Built completely before anything reaches the caller, so that a
        // failure leaves nothing to free.
        const size_t n = data.ids.size();
        auto* idArray = static_cast<int32_t*>(std::calloc(n + 1, sizeof(int32_t)));
        auto* textArray = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
        if (!idArray || !textArray) {
            std::free(idArray);
            std::free(textArray);
            throw std::bad_alloc();
        }
        try {
            for (size_t i = 0; i < n; ++i) {
                idArray[i] = data.ids[i];
                textArray[i] = CopyText(data.texts[i]);
            }
        } catch (...) {
            FreeCrossData(static_cast<int32_t>(n), textArray, idArray);
            throw;
        }
        idArray[n] = -1;
        *count = static_cast<int32_t>(n);
        *texts = textArray;
        *ids = idArray;
        return 1;
    });
}

KORVAX_API void KORVAX_DeleteGetCrossData(int32_t count, char** texts, int32_t* ids)
{
    FreeCrossData(count, texts, ids);
}

} // extern "C"
