#pragma once
// The process-wide hook of the stored settings: the pages that edit a
// settings entry come from the engine's dialogs above this library.

namespace korvax {

class TSettingsPageFactory;

// The factory stays owned by the caller; null removes it.
void SetSettingsPageFactory(TSettingsPageFactory* factory);
TSettingsPageFactory* GetSettingsPageFactory();

} // namespace korvax
