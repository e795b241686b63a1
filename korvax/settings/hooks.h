#pragma once
// The process-wide hooks of the stored settings: the pages that edit a
// settings entry or a list view or sort setting come from the engine's
// dialogs above this library (InstallUiHooks).

namespace korvax {

class TDBManager;
class TExPropertySheet;
class TPropertyPage;
class TSettingsPageFactory;
struct TListAndSortDisplayFieldInfoData;

// The factory stays owned by the caller; null removes it.
void SetSettingsPageFactory(TSettingsPageFactory* factory);
TSettingsPageFactory* GetSettingsPageFactory();

// The page editing one list view or sort setting; without a maker no page
// is offered. Null removes it.
using ListSortPageMaker = TPropertyPage* (*)(TExPropertySheet* parent, TDBManager* database,
                                             TListAndSortDisplayFieldInfoData& setting);
void SetListSortPageMaker(ListSortPageMaker maker);

} // namespace korvax
