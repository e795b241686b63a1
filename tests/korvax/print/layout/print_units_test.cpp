// Print units, printer metrics and scaled fonts.

#include <gtest/gtest.h>

#include "korvax/print/layout/print_units.h"
#include "korvax/print/print_fonts.h"

namespace korvax {
namespace {

// A half goes up while 2.49 still gives 2, and RoundPoint applies the same rule to each
// coordinate, so {1.5, 2.4} becomes {2, 2}.
TEST(PrintUnits, Conversions)
{
    EXPECT_NEAR(PerInchToPerTenthMm(600), 2.362, 0.001);
    EXPECT_NEAR(PerInchToPerTenthMm(96), 0.378, 0.001);
    EXPECT_FLOAT_EQ(MmToTenthMm(12.5f), 125);
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(2.49), 2);
    const IntPoint p = RoundPoint({1.5f, 2.4f});
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 2);
}

// Points turn into tenths of a millimetre at 254/72 per point, rounded and negated: 10 points are
// 35.28 and give -35. One point is 3.53 and gives -4, where truncation would give -3.
TEST(PrintUnits, ScaledFontHeights)
{
    struct Case {
        int32_t points;
        bool bold;
        int32_t height;
    } cases[] = {{10, false, -35}, {12, true, -42}, {8, false, -28}, {1, false, -4}};
    for (const Case& k : cases) {
        const PrintFont f = MakeScaledFont(MakePrintFont(k.points, k.bold));
        EXPECT_EQ(f.height, k.height) << k.points;
        EXPECT_EQ(f.weight, k.bold ? 700 : 0) << k.points;
        EXPECT_EQ(f.face, "Arial");
    }
}

TEST(PrintUnits, MappingToTenthMillimetres)
{
    // Printers have more than one dot per 0.1 mm, screens less.
    const AxisMapping printer = TenthMmAxisMapping(PerInchToPerTenthMm(600));
    EXPECT_EQ(printer.viewportExtent, 32767);
    EXPECT_EQ(printer.windowExtent, 13871);   // 32767 / 2.3622
    const AxisMapping screen = TenthMmAxisMapping(PerInchToPerTenthMm(96));
    // Below one dot per unit the roles swap: the window extent takes 32767 and the viewport extent
    // shrinks to about 12384 (32767 x 0.378).
    EXPECT_EQ(screen.windowExtent, 32767);
    EXPECT_LT(screen.viewportExtent, screen.windowExtent);
    // 100 x 2.362 = 236.2 and 50 x 2.362 = 118.1, rounded to whole dots.
    const IntPoint origin = TenthMmOriginOnDevice(600, 600, 100, 50);
    EXPECT_EQ(origin.x, 236);
    EXPECT_EQ(origin.y, 118);
}

TEST(PrintUnits, PageMetricsFromAPrinter)
{
    DeviceCaps a4;   // 600 dpi, 5 mm unprintable all round
    a4.physicalWidth = 4960;
    a4.physicalHeight = 7016;
    a4.physicalOffsetX = 118;
    a4.physicalOffsetY = 118;
    a4.horzSizeMm = 200;
    a4.vertSizeMm = 287;
    const PageMetrics m = PageMetricsFromDevice(a4);
    EXPECT_NEAR(m.width, 2100, 1);
    EXPECT_NEAR(m.height, 2970, 1);
    EXPECT_NEAR(m.unprintableLeft, 50, 0.5);
    // The far margins are what the near margin and the printable size leave over: 2099.7 - 2000 -
    // 49.95 is about 49.8.
    EXPECT_NEAR(m.unprintableRight, 50, 1);
    EXPECT_NEAR(m.unprintableBottom, 2970 - 2870 - 50, 1);

    // The sheet converts to 50800 tenths and its printable part to 50000, but the span between the
    // margins stops at 32750.
    DeviceCaps banner = a4;   // more than 3275 mm across
    banner.physicalWidth = 600 * 200;
    banner.horzSizeMm = 5000;
    const PageMetrics b = PageMetricsFromDevice(banner);
    EXPECT_NEAR(b.width - b.unprintableLeft - b.unprintableRight, 32750, 0.5);
}

} // namespace
} // namespace korvax
