// Kind 11: the entries handed one by one to DBReceive of a plug-in library.
// The library is loaded from an absolute path of a regular file only, with
// its symbols kept to itself, and stays loaded for this one call.

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "korvax/actions/actions.h"
#include "korvax/actions/hooks.h"
#include "korvax/base/native_path.h"
#include "korvax/base/system_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"

namespace korvax {

namespace {

constexpr std::size_t kNameBuffer = 2048;

// The plug-in's entry: user values, the entry's position, the id count, the
// field count, then per field its type, whether it is a number with
// decimals, its name (in a buffer of 2048 bytes) and the entry's value.
using DBReceiveFunction = int32_t (*)(intptr_t userValueA, intptr_t userValueB, int32_t position, int32_t count,
                                      int32_t fieldCount, int32_t* types, int32_t* decimals, char** names,
                                      char** values);

bool IsLoadableLibrary(const std::string& path)
{
    if (path.empty() || (path[0] != '/' && path[0] != '\\'))
        return false;
    struct stat info {};
    return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct LibraryCloser {
    void operator()(void* library) const { ::dlclose(library); }
};

} // namespace

Outcome RunPluginAction(TDBManager& db, const ActionRequest& request)
{
    // A library that cannot be used ends the action without an error code.
    std::string path = request.name.value_or(std::string());
    if (!IsLoadableLibrary(path)) {
        path.clear();
        if (!ChoosePluginLibrary(path) || !IsLoadableLibrary(path))
            return Outcome::Refused();
    }
    std::unique_ptr<void, LibraryCloser> library(::dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library)
        return Outcome::Refused();
    auto receive = reinterpret_cast<DBReceiveFunction>(::dlsym(library.get(), "DBReceive"));
    if (!receive)
        return Outcome::Refused();

    const int32_t fieldCount = db.FieldCount();
    const int32_t count = static_cast<int32_t>(request.ids.size());
    std::vector<int32_t> types(static_cast<std::size_t>(fieldCount));
    std::vector<int32_t> decimals(static_cast<std::size_t>(fieldCount));
    std::vector<std::vector<char>> nameBuffers(static_cast<std::size_t>(fieldCount));
    std::vector<char*> names(static_cast<std::size_t>(fieldCount));
    for (int32_t i = 0; i < fieldCount; ++i) {
        const TDBFieldInfo* field = db.Field(i);
        const auto at = static_cast<std::size_t>(i);
        types[at] = field->Type();
        decimals[at] = field->Type() == kTypeNumber && field->typeInfo.decimals != 0 ? 1 : 0;
        nameBuffers[at].assign(kNameBuffer, '\0');
        field->name.copy(nameBuffers[at].data(), std::min(field->name.size(), kNameBuffer - 1));
        names[at] = nameBuffers[at].data();
    }
    bool cancel = false;
    for (int32_t position = 0; position < count; ++position) {
        PeekCancelMessage(&cancel);
        const int32_t id = request.ids[static_cast<std::size_t>(position)];
        std::vector<std::string> valueTexts(static_cast<std::size_t>(fieldCount));
        std::vector<char*> values(static_cast<std::size_t>(fieldCount));
        for (int32_t i = 0; i < fieldCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const TDBFieldInfo* field = db.Field(i);
            if (field->Type() == kTypeYesNo) {
                if (const auto stored = db.GetValue(id, *field))
                    valueTexts[at] = std::string(*stored);
            } else {
                db.GetDisplayValue(id, field, false, valueTexts[at], false, false);
            }
            values[at] = valueTexts[at].data();
        }
        if (receive(request.userValueA, request.userValueB, position, count, fieldCount, types.data(),
                    decimals.data(), names.data(), values.data())
            == 0)
            break;
        if (cancel)
            break;
    }
    return Outcome::Done();
}

} // namespace korvax
