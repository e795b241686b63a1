#pragma once
// TPropertyPage: a page that the engine's settings lists make for their
// entries (CreatePage) and that a property sheet then takes over. The lists
// below the dialogs know the type by name only.

#include "korvax/ui/sheet_page.h"

namespace korvax {

class TPropertyPage : public SheetPage {};

} // namespace korvax
