/*
 * Keeps one process-wide factory pointer, null until installed and borrowed from whoever installs
 * it.
 */
#include "korvax/settings/settings_pages.h"

namespace korvax {

namespace {
TSettingsPageFactory* g_pageFactory = nullptr;
}

void SetSettingsPageFactory(TSettingsPageFactory* factory)
{
    g_pageFactory = factory;
}

TSettingsPageFactory* GetSettingsPageFactory()
{
    return g_pageFactory;
}

} // namespace korvax
