#pragma once
// The math functions of the language on 80-bit values. Each sets errno the
// same way whatever the C library does: a domain error, a pole (log of 0) and
// a total loss of precision (sin, cos, tan of 2^63 or more) give EDOM; an
// overflow gives ERANGE with a non-zero result, an underflow ERANGE with 0.

#include "korvax/query/expressions.h"

#include <string_view>

namespace korvax::query {

struct QX_MathEntry {
    const char* name;
    int16_t tokenCode;
    int argumentCount;
    QX_MathFunction1 function1;
    QX_MathFunction2 function2;
};

// The 18 math keywords in token order (codes 40 to 57).
std::span<const QX_MathEntry> QX_MathFunctions();
const QX_MathEntry* QX_FindMathFunction(int16_t tokenCode);

} // namespace korvax::query
