#pragma once
// Small arithmetic helpers: prime bucket counts, rounding, a bit test.

#include <cstdint>

namespace korvax {

// True for 2 and 3 and every odd n with no odd divisor d (d*d <= n); false
// below 2 and for every even number above 2.
bool IsPrime(int64_t n);

// The odd prime of at least n (an even n is raised by one first), so 0, 1 and
// 2 all give 3. Numbers below 0 give 3 too.
int32_t NextPrime(int32_t n);

// x + 0.5 truncated toward zero: 2.5 gives 3, -1.7 gives -1, -2.5 gives -2.
int32_t RoundToInt(float x);

// True when a and b share at least one set bit.
inline bool TestFlag(uint32_t a, uint32_t b) { return (a & b) != 0; }

} // namespace korvax
