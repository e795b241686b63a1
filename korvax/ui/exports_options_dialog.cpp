// KORVAX_ConfigOptions (the settings sheet of one option kind,
// dialog_operations.h), and the hook through which the print dialogs offer
// their set-up sheet.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/ui/dialog_operations.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/print_setup_sheet.h"
#include "korvax/ui/property_sheet_rules.h"
#include "korvax/views/option_kinds.h"

using namespace korvax;

namespace {

PrintSetupSheetRunner g_printSetupSheetRunner = nullptr;

} // namespace

PrintSetupSheetRunner korvax::SetPrintSetupSheetRunner(PrintSetupSheetRunner runner)
{
    PrintSetupSheetRunner previous = g_printSetupSheetRunner;
    g_printSetupSheetRunner = runner;
    return previous;
}

int korvax::ConfigurePrintSetups(TDBManager& db, int32_t kind)
{
    if (kind != KORVAX_OPTION_PRINT)
        return kind - 2;
    if (!g_printSetupSheetRunner || !WidgetsAvailable())
        return PropertySheetRules::kResultCancel;
    return g_printSetupSheetRunner(db);
}

extern "C" {

KORVAX_API int32_t KORVAX_ConfigOptions(KORVAX_DB handle, void* parent, int32_t kind, int32_t owner,
                                        const char* caption, const char* defaultName)
{
    return RunFramedDb("ConfigOptions", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // A kind without settings shows nothing and sets no code.
        if (!IsOptionKind(kind))
            return 0;
        return Succeeded(ConfigureOptions(db, parent, kind, owner, caption, defaultName)) ? 1 : 0;
    });
}

} // extern "C"
