#pragma once
// The view's style flags (profile "DLG_BUCHEN"/"STYLE", default 4) and which
// layout of the booking form they choose.

namespace zelvaro {

inline constexpr int kStyleFullFormForced = 1;
inline constexpr int kStyleNoAccountNumbers = 2;
inline constexpr int kStyleSimpleForm = 4;
inline constexpr int kDefaultViewStyle = kStyleSimpleForm;

enum class BookingLayout { Full = 140, Simple = 161 };

inline BookingLayout LayoutForStyle(int style)
{
    if (style & kStyleFullFormForced) return BookingLayout::Full;
    return (style & kStyleSimpleForm) ? BookingLayout::Simple : BookingLayout::Full;
}

// "Expertenmodus" toggles the simple-form bit.
inline int ToggleExpertMode(int style) { return style ^ kStyleSimpleForm; }

// After the settings sheet: bit 2 set while account numbers are not shown.
inline int WithAccountNumbersShown(int style, bool shown)
{
    return shown ? (style & ~kStyleNoAccountNumbers) : (style | kStyleNoAccountNumbers);
}

} // namespace zelvaro
