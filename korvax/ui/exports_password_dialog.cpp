// The export that lets the user set the password and the compression of a
// database.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/ui/dialog_operations.h"
#include "korvax/ui/password_dialog.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_ConfigurePWDAndCompression(KORVAX_DB handle, void* parent, char* password,
                                                     int32_t* compressed)
{
    return RunFramedDb("ConfigurePWDAndCompression", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        ConfigureProtection(db, parent);
        // The caller's buffer holds 32 bytes.
        if (password) CopyToBuffer(password, TPassWordDialog::kMaxLength + 1, db.Password());
        if (compressed) *compressed = db.FileState().compressed ? 1 : 0;
        return 1;
    });
}

} // extern "C"
