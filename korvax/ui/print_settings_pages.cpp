/*
 * Appends the output fields page first and the page set-up page second, handing both the caller's
 * working set-up; the sheet owns the two pages afterwards.
 */
#include "korvax/ui/print_settings_pages.h"

#include <memory>

#include "korvax/ui/output_fields_page.h"
#include "korvax/ui/page_setup_page.h"
#include "korvax/ui/property_sheet_rules.h"

namespace korvax {

void AddPrintSettingsPages(PropertySheetRules& sheet, TDBManager& db, const std::string& setupName,
                           TPrintData& working)
{
    sheet.AddPage(std::make_unique<TTablePrintDialog>(db, setupName, &working));
    sheet.AddPage(std::make_unique<TDruckDialog>(&sheet, working));
}

} // namespace korvax
