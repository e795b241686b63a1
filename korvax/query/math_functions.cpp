/*
 * Wraps the C library's long double functions so that a caller can judge a call by errno alone.
 * Each wrapper clears errno, computes, and passes the result through settle, except for absolute,
 * which cannot fail on a range. The parser takes names, token codes and argument counts from the
 * one table below.
 */
#include "korvax/query/math_functions.h"

#include <cerrno>
#include <cfloat>
#include <cmath>

namespace korvax::query {

namespace {

// Brings glibc's report in line with the rules above.
long double settle(long double result, bool inputsFinite, bool pole)
{
    int error = errno;
    // The pole test comes first because log(0) is an infinity from a finite input and would
    // otherwise be reported as an overflow.
    if (pole) {
        error = EDOM;
    } else if (std::isnan(result) && inputsFinite) {
        error = EDOM;
    } else if (std::isinf(result) && inputsFinite) {
        // Infinite or NaN inputs do not reach this case; for them the library's own errno stands.
        error = ERANGE;
    } else if (error == ERANGE && std::fabs(result) < LDBL_MIN) {
        result = 0; // underflow
    }
    errno = error;
    return result;
}

template <long double (*F)(long double)>
long double plain(long double x)
{
    errno = 0;
    return settle(F(x), std::isfinite(x), false);
}

long double logarithm(long double x)
{
    errno = 0;
    return settle(logl(x), std::isfinite(x), x == 0);
}

long double logarithm10(long double x)
{
    errno = 0;
    return settle(log10l(x), std::isfinite(x), x == 0);
}

// The x87 reduction gives up at 2^63; the result is then meaningless.
template <long double (*F)(long double)>
long double trigonometric(long double x)
{
    errno = 0;
    // Infinity is caught here too, while NaN fails the comparison and goes on to F.
    if (std::fabs(x) >= 0x1p63L) {
        errno = EDOM;
        return 0;
    }
    return settle(F(x), std::isfinite(x), false);
}

long double modulo(long double x, long double y)
{
    errno = 0;
    return settle(fmodl(x, y), std::isfinite(x) && std::isfinite(y), false);
}

long double power(long double x, long double y)
{
    errno = 0;
    // Zero to a negative power is a division by zero, so it counts as a pole.
    return settle(powl(x, y), std::isfinite(x) && std::isfinite(y), x == 0 && y < 0);
}

long double absolute(long double x) { errno = 0; return fabsl(x); }

// The argument count decides which of the two function pointers is set; the other is null.
constexpr QX_MathEntry kMath[] = {
    {"abs", 40, 1, absolute, nullptr},
    {"acos", 41, 1, plain<acosl>, nullptr},
    {"asin", 42, 1, plain<asinl>, nullptr},
    {"atan", 43, 1, plain<atanl>, nullptr},
    {"ceil", 44, 1, plain<ceill>, nullptr},
    {"cosh", 45, 1, plain<coshl>, nullptr},
    {"cos", 46, 1, trigonometric<cosl>, nullptr},
    {"exp", 47, 1, plain<expl>, nullptr},
    {"floor", 48, 1, plain<floorl>, nullptr},
    {"log10", 49, 1, logarithm10, nullptr},
    {"log", 50, 1, logarithm, nullptr},
    {"mod", 51, 2, nullptr, modulo},
    {"pow", 52, 2, nullptr, power},
    {"sinh", 53, 1, plain<sinhl>, nullptr},
    {"sin", 54, 1, trigonometric<sinl>, nullptr},
    {"sqrt", 55, 1, plain<sqrtl>, nullptr},
    {"tanh", 56, 1, plain<tanhl>, nullptr},
    {"tan", 57, 1, trigonometric<tanl>, nullptr},
};

} // namespace

std::span<const QX_MathEntry> QX_MathFunctions() { return kMath; }

const QX_MathEntry* QX_FindMathFunction(int16_t tokenCode)
{
    // Any code outside the table gives null.
    for (const QX_MathEntry& entry : kMath)
        if (entry.tokenCode == tokenCode)
            return &entry;
    return nullptr;
}

} // namespace korvax::query
