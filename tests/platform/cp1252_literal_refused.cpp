// Compiled by the tests with one of the defines: the build must refuse the
// texts below and accept the last one.
#include "platform/cp1252_literal.h"

#if defined(ZLV_NOT_IN_1252)
const char* text = "Stra\u0142e"_cp1252;
#elif defined(ZLV_RAW_BYTE)
const char* text = "\xFC" "bersprungen"_cp1252;
#else
const char* text = "übersprungen"_cp1252;
#endif
