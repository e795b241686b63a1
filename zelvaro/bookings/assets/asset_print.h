#pragma once
// The two print-outs of the asset register through the engine's table
// print: the depreciation plan as the register shows it (the table
// "AfA-Plan-Druck.dbd" of the templates folder, set-up "AfaPlan") and the
// asset list ("anlagen.dbd", set-up "Afa"). Both set-ups ship with the
// templates; the engine shows the preview.

#include <ctime>
#include <string>
#include <vector>

#include "zelvaro/bookings/assets/afa_plan.h"

namespace zelvaro::bookings {

inline constexpr const char* kPlanPrintFile = "AfA-Plan-Druck.dbd";
inline constexpr const char* kPlanPrintSetup = "AfaPlan";
inline constexpr const char* kAssetListSetup = "Afa";

// The plan print table of the templates folder (with its trailing
// separator) holds exactly the rows, one record each, and is printed and
// closed (saved). False when the table cannot be opened: nothing is printed.
bool PrintAfaPlan(const std::vector<PlanRowTexts>& rows, const std::string& templatesFolder);

// Rebuilds the automatic asset bookings as of now (Restbuchwert and Afa
// kumuliert follow) and prints the asset list; the warnings of the rebuild.
std::vector<std::string> PrintAssetList(std::time_t now);

} // namespace zelvaro::bookings
