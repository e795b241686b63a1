#pragma once
// What a database keeps for its file besides fields and entries: the blocks
// of the body that other areas own, and the attached file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvax/base/file_ex.h"
#include "korvax/print/print_data.h"
#include "korvax/settings/settings_lists.h"

namespace korvax {

struct TDatabaseBlocks {
    std::string defaultPrintSetup;
    std::vector<TPrintData> printSetups;
    TSettingsLists settings;

    // The database file while the database is attached to one.
    std::unique_ptr<TFileEx> file;
};

} // namespace korvax
