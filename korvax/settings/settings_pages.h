#pragma once
// The settings pages are built by the engine's dialogs, which sit above this
// library. They install a factory here; without one no list offers a page.

#include <cstdint>

#include "korvax/settings/settings_records.h"
#include "korvax/settings/hooks.h"

namespace korvax {

class TDBManager;
class TExPropertySheet;
class TPropertyPage;

// Makes page `page` of a kind for one entry, which the page edits in place.
// Containers ask only for page numbers their kind has (see PageCount in
// config_container.h).
class TSettingsPageFactory {
public:
    virtual ~TSettingsPageFactory() = default;
    virtual TPropertyPage* MakePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                                    TClipBoardData& entry) = 0;
    virtual TPropertyPage* MakePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                                    TDBFieldConfigData& entry) = 0;
    virtual TPropertyPage* MakePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                                    TFileExpData& entry) = 0;
    virtual TPropertyPage* MakePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                                    TEmailData& entry) = 0;
    virtual TPropertyPage* MakePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                                    TReplaceData& entry) = 0;
    virtual TPropertyPage* MakePage(int32_t page, TExPropertySheet* parent, TDBManager* database,
                                    TCalcData& entry) = 0;
};

} // namespace korvax
