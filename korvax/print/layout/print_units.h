#pragma once
// The one logical unit of the engine's printing: 0.1 mm, on printers and
// screens alike. Set-up values in mm are multiplied by 10, font sizes in
// tenths of a point become character heights in 0.1 mm, and device
// resolutions in dots per inch become dots per 0.1 mm.

#include <cstdint>

#include "korvax/base/stored_forms.h"

namespace korvax {

// Dots per inch to dots per 0.1 mm.
inline float PerInchToPerTenthMm(float perInch) { return perInch * 0.003937f; }
inline float MmToTenthMm(float mm) { return mm * 10.0f; }
// Points to mm; tenths of a point give 0.1 mm.
inline float PointsToMm(float points) { return points * 0.351f; }
// The value plus one half, fraction dropped (also for negative values, as the
// print-out's geometry never needs them rounded otherwise).
inline int32_t RoundHalfUp(double value) { return static_cast<int32_t>(value + 0.5); }
inline int32_t RoundToInt(double value) { return RoundHalfUp(value); }

struct FloatPoint {
    float x = 0;
    float y = 0;
};

struct PrintRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

struct IntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

IntPoint RoundPoint(FloatPoint point);

// Paper size and the margins the printer cannot print on, in 0.1 mm.
struct PageMetrics {
    float width = 2100;
    float height = 2970;
    float unprintableLeft = 0;
    float unprintableTop = 0;
    float unprintableRight = 0;
    float unprintableBottom = 0;
};

// What a printer reports, in device units: resolution, physical page size,
// the offset of the printable area and its size in mm.
struct DeviceCaps {
    float dpiX = 600;
    float dpiY = 600;
    float physicalWidth = 0;   // device dots
    float physicalHeight = 0;
    float physicalOffsetX = 0;
    float physicalOffsetY = 0;
    float horzSizeMm = 0;      // printable area
    float vertSizeMm = 0;
};

// Page size and unprintable margins from a printer's figures. The printable
// area is cut to 3275 mm, which keeps page coordinates in 16 bits.
PageMetrics PageMetricsFromDevice(const DeviceCaps& caps);

// How a device is mapped to 0.1 mm: the viewport origin in device dots and
// the window and viewport extents of one axis.
struct AxisMapping {
    int32_t windowExtent = 0;
    int32_t viewportExtent = 0;
};
AxisMapping TenthMmAxisMapping(float dotsPerTenthMm);
// The device point of a logical origin (x, y in 0.1 mm) on a device of the
// resolution.
IntPoint TenthMmOriginOnDevice(float dpiX, float dpiY, float x, float y);

// A font as the print-out draws it on a surface mapped to 0.1 mm.
struct PrintFont {
    std::string face;        // 1252
    int32_t height = -35;    // negative: character height in 0.1 mm
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint32_t color = 0;      // colour reference 0x00BBGGRR

    bool operator==(const PrintFont&) const = default;
};

// The record's font with its height in 0.1 mm: minus the rounded size in
// tenths of a point times 0.351 (10 pt gives -35, 12 pt gives -42).
PrintFont MakeScaledFont(const TFontRecord& record);

} // namespace korvax
