#pragma once
// The pages of the preview's settings sheet ("Druckeinstellungen"): the
// output fields of the stored set-up of the name, which write into the
// preview's working set-up as well, and the page set-up of the working
// set-up.

#include <string>

namespace korvax {

class PropertySheetRules;
class TDBManager;
struct TPrintData;

void AddPrintSettingsPages(PropertySheetRules& sheet, TDBManager& db, const std::string& setupName,
                           TPrintData& working);

} // namespace korvax
