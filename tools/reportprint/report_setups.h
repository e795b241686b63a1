#pragma once
// The print set-ups the evaluations print with, as the shipped company
// tables carry them: one list per table family.

#include <string>
#include <vector>

#include "korvax/print/print_data.h"

namespace zlv::reportprint {

struct SetupFile {
    const char* file;                          // the set-up source beside the others
    std::vector<korvax::TPrintData> setups;
};

// "Druck-Buchungen.dbd", "Druck-Konten.dbd", "Druck-EA.dbd",
// "Druck-Kassenbericht.dbd", "Druck-Euer.dbd", "Druck-Bilanz.dbd",
// "Druck-Anlagen.dbd", "Druck-AfaPlan.dbd".
std::vector<SetupFile> ReportSetups();

} // namespace zlv::reportprint
