#pragma once
// Moved: plain stored values are korvax/base/stored_forms.h. This header only
// forwards there while code written against the old place lands.

#include "korvax/base/stored_forms.h"
