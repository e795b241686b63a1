#pragma once
// Registers the master-data dialogs with the shell: the commands of
// "&Verwaltung", "Buchung suchen..." and the wizard of a new company.

namespace zelvaro::bookings {

void RegisterMasterDataDialogs();

} // namespace zelvaro::bookings
