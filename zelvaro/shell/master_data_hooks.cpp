/*
 * Keeps one program-wide set of master-data dialog callbacks in a function-local static, empty
 * until registered, which a later registration replaces whole.
 */
#include "zelvaro/shell/master_data_hooks.h"

namespace zelvaro {

namespace {
MasterDataDialogs& Registered()
{
    static MasterDataDialogs dialogs;
    return dialogs;
}
} // namespace

void SetMasterDataDialogs(MasterDataDialogs dialogs) { Registered() = std::move(dialogs); }
const MasterDataDialogs& GetMasterDataDialogs() { return Registered(); }
bool HasMasterDataDialogs() { return static_cast<bool>(Registered().run); }

} // namespace zelvaro
