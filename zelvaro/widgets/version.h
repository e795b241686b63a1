#pragma once
// The program's name and version as its windows and the update check use them.

namespace zelvaro {

inline constexpr const char* kProductName = "Zelvaro";
// Shown in the window title ("Nordlicht - Zelvaro 1.80") and the About dialog.
inline constexpr const char* kVersionText = "1.80";
// The same version as the number the update check compares with.
inline constexpr double kOwnVersion = 1.8;

} // namespace zelvaro

#include <string>

namespace zelvaro {

// The main window's text for an open company: "Nordlicht - Zelvaro 1.80";
// the product name alone while no company is open.
inline std::string MainWindowTitle(const std::string& company)
{
    const std::string product = std::string(kProductName) + " " + kVersionText;
    return company.empty() ? product : company + " - " + product;
}

} // namespace zelvaro
