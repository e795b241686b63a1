#pragma once
// Moved: the stored form of named filters is korvax/settings/filter_list.h, what
// a filter means korvax/views/filter_conditions.h, the database's list
// FilterListOf (korvax/core/db_manager.h). This header only forwards there
// while code written against the old place lands; include the new ones.

#include "korvax/core/db_manager.h"
#include "korvax/views/filter_conditions.h"
