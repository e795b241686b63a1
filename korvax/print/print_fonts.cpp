#include "korvax/print/print_fonts.h"

#include <cstring>

#include "korvax/print/hooks.h"

namespace korvax {

namespace {

ScreenResolutionSource g_screenResolution = nullptr;

// The screen's resolution when a display can tell it, else the standard
// logical resolution of a desktop screen.
int32_t ScreenPixelsPerInchY()
{
    const int32_t dpi = g_screenResolution ? g_screenResolution() : 0;
    return dpi > 0 ? dpi : 96;
}

// Multiply-divide rounding to the nearest integer, halves away from zero.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const int64_t half = denominator / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

void SetScreenResolutionSource(ScreenResolutionSource source)
{
    g_screenResolution = source;
}

TFontRecord MakePrintFont(int32_t points, bool bold)
{
    TFontRecord font;
    font.Flags = 0x30103; // scalable fonts only
    font.LogFont.lfHeight = -MulDiv(points, ScreenPixelsPerInchY(), 72);
    font.LogFont.lfOutPrecision = 11;
    font.LogFont.lfQuality = 6;
    std::strcpy(font.LogFont.lfFaceName, "Arial");
    font.PointSize = points * 10;
    font.Color = 0;
    font.FontType = 0x6000;
    if (bold)
        font.LogFont.lfWeight = 700;
    return font;
}

} // namespace korvax
