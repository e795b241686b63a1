#pragma once
// The stored forms of the list view and sort settings block and the named
// filters block belong to the views layer, which sits above the core. It
// installs them here; the body reader and writer use them when installed and
// otherwise keep both blocks as the checked bytes they were read as.

#include "korvax/base/base_file.h"

namespace korvax {

class TDBManager;

struct BodyBlockForms {
    // Read into the database's own objects; false (or the stream's
    // exception) for a block that cannot be read.
    bool (*readListAndSort)(TDBManager& db, TBaseFile& stream);
    void (*writeListAndSort)(TDBManager& db, TBaseFile& stream);
    bool (*readFilters)(TDBManager& db, TBaseFile& stream);
    void (*writeFilters)(TDBManager& db, TBaseFile& stream);
};

// Gives the forms installed before; nullptr goes back to the stored bytes.
const BodyBlockForms* SetBodyBlockForms(const BodyBlockForms* forms);
const BodyBlockForms* InstalledBodyBlockForms();

} // namespace korvax
