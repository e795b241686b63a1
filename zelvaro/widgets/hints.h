#pragma once
// The hints the booking form asks before questionable bookings, and their
// "do not show again" flags in the profile (section "HINTS", one value per
// hint number, the same for every company).

#include <string>

namespace zlv { class ProfileStore; }

namespace zelvaro {

inline constexpr int kHintCount = 3;

// The hint's 1252 text; empty for a number outside the table.
std::string HintText(int number);

bool HintSuppressed(const zlv::ProfileStore& profile, int number);
void SetHintSuppressed(zlv::ProfileStore& profile, int number, bool suppressed);

} // namespace zelvaro
