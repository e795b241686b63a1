/*
 * Converts between device dots and the 0.1 mm unit in which pages are laid out, and builds page
 * sizes, mapping extents and fonts in that unit. The functions keep no state, so they can be
 * called in any order.
 */
#include "korvax/print/layout/print_units.h"

#include <algorithm>
#include <cstdlib>

namespace korvax {

IntPoint RoundPoint(FloatPoint point)
{
    return {RoundHalfUp(point.x), RoundHalfUp(point.y)};
}

PageMetrics PageMetricsFromDevice(const DeviceCaps& caps)
{
    const float px = PerInchToPerTenthMm(caps.dpiX);
    const float py = PerInchToPerTenthMm(caps.dpiY);
    PageMetrics m;
    // Without a usable resolution the default page of 2100 by 2970 is returned, and the divisions
    // below are not reached.
    if (px <= 0 || py <= 0)
        return m;
    m.width = caps.physicalWidth / px;
    m.height = caps.physicalHeight / py;
    // One device dot is taken off the printable size: at 600 dpi a dot is about 0.42, so 200 mm
    // give about 1999.58.
    const float printableWidth = std::min(MmToTenthMm(caps.horzSizeMm) - 1.0f / px, 32750.0f);
    const float printableHeight = std::min(MmToTenthMm(caps.vertSizeMm) - 1.0f / py, 32750.0f);
    m.unprintableLeft = caps.physicalOffsetX / px;
    m.unprintableTop = caps.physicalOffsetY / py;
    m.unprintableRight = m.width - printableWidth - m.unprintableLeft;
    m.unprintableBottom = m.height - printableHeight - m.unprintableTop;
    return m;
}

AxisMapping TenthMmAxisMapping(float p)
{
    // The larger extent is pinned to 32767 so that both stay within 16 bits. At 600 dpi p is about
    // 2.3622, which gives a window of 13871 to a viewport of 32767.
    if (p > 1)
        return {static_cast<int32_t>(32767 / p), 32767};
    return {32767, static_cast<int32_t>(p * 32767)};
}

IntPoint TenthMmOriginOnDevice(float dpiX, float dpiY, float x, float y)
{
    return RoundPoint({x * PerInchToPerTenthMm(dpiX), y * PerInchToPerTenthMm(dpiY)});
}

PrintFont MakeScaledFont(const TFontRecord& record)
{
    PrintFont font;
    font.face = FaceName(record.LogFont);
    // The size is rounded while still positive and negated afterwards; rounding -35.1 directly
    // would give -34, not -35.
    font.height = -std::abs(RoundToInt(PointsToMm(static_cast<float>(record.PointSize))));
    font.weight = record.LogFont.lfWeight;
    font.italic = record.LogFont.lfItalic != 0;
    font.underline = record.LogFont.lfUnderline != 0;
    font.strikeOut = record.LogFont.lfStrikeOut != 0;
    font.color = record.Color;
    return font;
}

} // namespace korvax
