#pragma once
// The print set-ups the evaluations print with, as the shipped company
// tables carry them: one list per table family.

#include <string>
#include <vector>

#include "korvax/print/print_data.h"
#include "korvax/settings/list_sort_settings.h"

namespace zlv::reportprint {

struct SetupFile {
    const char* file;                          // the set-up source beside the others
    std::vector<korvax::TPrintData> setups;
    // List views the table ships with (columns named by field); the engine's
    // exports can only make a view of every field.
    std::vector<korvax::TListAndSortDisplayFieldInfoData> views = {};
};

// "Druck-Buchungen.dbd", "Druck-Konten.dbd", "Druck-EA.dbd",
// "Druck-Kassenbericht.dbd", "Druck-Euer.dbd", "Druck-Bilanz.dbd",
// "Druck-Anlagen.dbd", "Druck-AfaPlan.dbd", and those of the master-data
// lists: "Druck-Steuersaetze.dbd", "Druck-Belegnummern.dbd",
// "Druck-Buchungstexte.dbd" (the chart's "DruckKonten" is in "Druck-Konten.dbd").
// "Druck-Buchungen.dbd" also carries the booking form's list view
// "Buchungen#1".
std::vector<SetupFile> ReportSetups();

} // namespace zlv::reportprint
