#pragma once
// The order of receipt numbers ("RE9" before "RE10"): by their parts rather
// than as plain text. The engine sorts the receipt number field with it, so
// it is a strict weak order: texts equal ignoring case compare 0, and every
// other pair is ordered one way.

#include <cstdint>

namespace zlv {

// 0 when equal ignoring case, -1 when a orders before b, else 1; either text
// NULL gives -1.
int32_t CompareBelegnummer(const char* a, const char* b);

} // namespace zlv
