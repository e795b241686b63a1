// Exports of the process settings, the error codes and the list of open
// databases.

#include <cstring>
#include <string>

#include "korvax/core/change_count.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"

using namespace korvax;

namespace {

// Counted in bytes without the terminator: a title of 100 is accepted, one of 101 is refused and
// the old title stays.
constexpr size_t kMaxApplicationTitle = 100;

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_GetLastError(void) { return LastError(); }

KORVAX_API const char* KORVAX_GetLastErrorString(int32_t code)
{
    // Shared by all calls, so a text must be copied before the next one is asked for.
    static TResultBuffer buffer;
    // Without memory for the text: NULL.
    return RunPlain<const char*>(nullptr, [&] { return StoreResult(buffer, ErrorText(code)); });
}

KORVAX_API int32_t KORVAX_SetApplicationName(const char* title)
{
    if (title && std::strlen(title) > kMaxApplicationTitle) {
        Trace("Error in KORVAX_SetApplicationName: ID=" + std::to_string(LastError()));
        return 0;
    }
    // The merge library hears the title on its next use.
    // Without memory the old title stays.
    return RunPlain(int32_t{0}, [&] {
        // A null title clears the stored one.
        Settings().applicationTitle = title ? title : "";
        return int32_t{1};
    });
}

KORVAX_API int32_t KORVAX_SetNumericTPoints(int32_t thousands, int32_t decimalsOnly)
{
    Settings().thousandsSeparators = thousands != 0;
    Settings().thousandsOnlyWithDecimals = decimalsOnly != 0;
    return 1;
}

// Returns the mapper just set, not the one it replaces, so a host cannot use the result to restore
// an earlier mapper. A null mapper gives 0.
KORVAX_API intptr_t KORVAX_SetPathMapper(KORVAX_PathMapper mapper)
{
    Settings().pathMapper = mapper;
    return reinterpret_cast<intptr_t>(mapper);
}

KORVAX_API int32_t KORVAX_SetTryResolveDBReferencesLocal(int32_t flag)
{
    Settings().resolveReferencesLocally = flag != 0;
    // The result is the new setting reduced to 0 or 1, so a flag of 5 gives 1.
    return flag != 0 ? 1 : 0;
}

KORVAX_API int32_t KORVAX_GetDBCount(void)
{
    // No frame runs here, so the error code is reset by hand; the same holds for the change count
    // and GetDBHandle.
    SetLastError(kErrorNone);
    return TDBPoolManager::Instance().Count();
}

KORVAX_API int64_t KORVAX_GetDataChangeCount(void)
{
    SetLastError(kErrorNone);
    return static_cast<int64_t>(DataChangeCount());
}

KORVAX_API KORVAX_DB KORVAX_GetDBHandle(int32_t index)
{
    SetLastError(kErrorNone);
    // A handle is the address of the manager itself, the same form in which KORVAX_OpenDB returns
    // it.
    return reinterpret_cast<KORVAX_DB>(TDBPoolManager::Instance().At(index));
}

KORVAX_API int32_t KORVAX_GetDBProperties(KORVAX_DB handle, DBProperties* properties)
{
    return RunFramedDb("GetDBProperties", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (!properties) {
            SetLastError(kErrorTargetData);
            return 0;
        }
        properties->readOnly = db.IsReadOnly() ? 1 : 0;
        properties->importDefinition = db.IsImportDefinition() ? 1 : 0;
        // The sizes come from the arrays in DBProperties, so each copy is bounded by its own
        // field.
        CopyToBuffer(properties->filePath, sizeof properties->filePath, db.FileName());
        CopyToBuffer(properties->password, sizeof properties->password, db.Password());
        return 1;
    });
}

} // extern "C"
