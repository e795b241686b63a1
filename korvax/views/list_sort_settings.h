#pragma once
// Moved: the list views and sort settings are korvax/settings/list_sort_settings.h,
// the database's list is ListAndSortSettingsOf (korvax/core/db_manager.h). This
// header only forwards there while code written against the old place lands;
// include the new ones.

#include "korvax/core/db_manager.h"
#include "korvax/settings/list_sort_settings.h"
