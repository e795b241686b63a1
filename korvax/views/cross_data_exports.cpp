// KORVAX_GetCrossData: the values of a link's target field (or of a field of
// the database itself) for a choice of entries, optionally passed through a
// filter text; and the matching free.

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"
#include "korvax/korvax.h"
#include "korvax/query/database_binding.h"

using namespace korvax;

namespace {

// Entries below a node in tree order (each before its children), whatever
// is expanded, temporary ones left out.
void CollectBelow(TDBManager& db, const TDBNode& node, bool withCategories, std::vector<int32_t>& ids)
{
    for (const TDBNode* child : node.children) {
        if (!child || child->removed)
            continue;
        const TDBCategoryData* entry = db.GetEntry(child->id);
        if (entry && !entry->temporary && (withCategories || !entry->isCategory))
            ids.push_back(child->id);
        CollectBelow(db, *child, withCategories, ids);
    }
}

// The entries a start id chooses; false (error 5) when it chooses none.
bool ChooseEntries(TDBManager& db, int32_t startId, bool includeCategories, std::vector<int32_t>& ids,
                   bool& filterApplies)
{
    filterApplies = true;
    if (startId == kIdRoot) {
        CollectBelow(db, db.DefaultView().root, includeCategories, ids);
        return true;
    }
    const TDBCategoryData* entry = startId >= 0 ? db.GetEntry(startId) : nullptr;
    if (!entry)
        return false;
    if (entry->isCategory) {
        const TDBNode* node = db.FindNode(entry, 0);
        if (!node)
            return false;
        CollectBelow(db, *node, false, ids);
        return true;
    }
    filterApplies = false;
    ids.push_back(startId);
    return true;
}

char* CopyText(const std::string& text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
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
        if (!field) {
            SetLastError(kErrorFieldIndex);
            return 0;
        }
        if (!count || !texts || !ids) {
            SetLastError(kErrorInputData);
            return 0;
        }
        TDBManager* target = &db;
        const TDBFieldInfo* targetField = field;
        TDBChainList chains;
        if (field->Type() == kTypeLink) {
            const TDBRecursChecker* chain = ResolveCrossField(db, fieldIndex, chains, "KORVAX_GetCrossData()");
            if (!chain)
                return 0;
            target = chain->databases.back();
            targetField = target->Field(chain->fieldIndexes.back());
            FillLinkInfo(linkInfo, *target, *targetField);
        }

        std::vector<int32_t> chosen;
        bool filterApplies = true;
        if (!ChooseEntries(*target, startId, includeCategories != 0, chosen, filterApplies)) {
            SetLastError(kErrorCursor);
            return 0;
        }
        if (filterApplies && filter && *filter) {
            std::vector<int32_t> selected;
            if (!query::QX_SelectByFilter(*target, filter, chosen, selected)) {
                SetLastError(kErrorQuery);
                return 0;
            }
            chosen = std::move(selected);
        }

        // Built completely before anything reaches the caller, so that a
        // failure leaves nothing to free.
        const size_t n = chosen.size();
        auto* idArray = static_cast<int32_t*>(std::calloc(n + 1, sizeof(int32_t)));
        auto* textArray = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
        if (!idArray || !textArray) {
            std::free(idArray);
            std::free(textArray);
            throw std::bad_alloc();
        }
        try {
            std::string shown;
            for (size_t i = 0; i < n; ++i) {
                idArray[i] = chosen[i];
                const std::optional<std::string_view> value = target->GetValue(chosen[i], *targetField);
                shown.clear();
                if (value)
                    TDataTypeInfo::CreateDisplayString(targetField, std::string(*value), shown, true, false, target);
                textArray[i] = CopyText(shown);
            }
        } catch (...) {
            KORVAX_DeleteGetCrossData(static_cast<int32_t>(n), textArray, idArray);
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
    if (texts)
        for (int32_t i = 0; i < count; ++i)
            std::free(texts[i]);
    std::free(texts);
    std::free(ids);
}

} // extern "C"
