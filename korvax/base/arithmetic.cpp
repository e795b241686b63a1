/*
 * Finds primes by trial division and rounds floats by truncation; NextPrime steps through odd
 * candidates until IsPrime accepts one.
 */
#include "korvax/base/arithmetic.h"

namespace korvax {

bool IsPrime(int64_t n)
{
    if (n == 2 || n == 3)
        return true;
    if (n < 2 || n % 2 == 0)
        return false;
    // Odd divisors suffice here: 49 tries 3, 5 and 7.
    for (int64_t d = 3; d * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

int32_t NextPrime(int32_t n)
{
    int64_t candidate = n < 0 ? 0 : n;
    if (candidate % 2 == 0)
        ++candidate;
    while (!IsPrime(candidate))
        candidate += 2;
    // The largest odd prime below 2^31 is 2147483647 itself, so this fits.
    return static_cast<int32_t>(candidate);
}

int32_t RoundToInt(float x)
{
    return static_cast<int32_t>(x + 0.5f);
}

} // namespace korvax
