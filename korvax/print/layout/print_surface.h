#pragma once
// What the print-out draws on: a page in 0.1 mm with a movable origin, a
// selected font, a text colour and pens. Text is measured by a TextMeasurer
// that the layout and every surface of one print-out share, so that the
// preview, the printed pages and the page breaks agree to the unit.
//
// Two measurers exist: Qt's font metrics at the printer's resolution
// (qt_print_surface.h) and FixedAdvanceMeasurer below, whose exact figures
// the layout tests are written against.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvax/print/layout/print_units.h"

namespace korvax {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height of the text's extent in the font (0.1 mm).
    virtual int32_t Width(const PrintFont& font, std::string_view text) = 0;
    virtual int32_t Height(const PrintFont& font, std::string_view text) = 0;
    // The font's height, plus its external leading when asked.
    virtual int32_t LineHeight(const PrintFont& font, bool withLeading) = 0;
};

// Every character advances |height| / 2 (one more in a bold font); a text is
// |height| + |height| / 5 high, whatever it holds (also when empty); the
// external leading is |height| / 10. A 10-point font (height -35): 17 per
// character (bold 18), 42 high, line height with leading 45.
class FixedAdvanceMeasurer : public TextMeasurer {
public:
    static int32_t Advance(const PrintFont& font);
    static int32_t FontHeight(const PrintFont& font);
    static int32_t Leading(const PrintFont& font);

    int32_t Width(const PrintFont& font, std::string_view text) override;
    int32_t Height(const PrintFont& font, std::string_view text) override;
    int32_t LineHeight(const PrintFont& font, bool withLeading) override;
};

class PrintSurface {
public:
    explicit PrintSurface(TextMeasurer& measurer) : measurer_(measurer) {}
    virtual ~PrintSurface() = default;
    PrintSurface(const PrintSurface&) = delete;
    PrintSurface& operator=(const PrintSurface&) = delete;

    // Moves the origin to (x, y) on the page; what follows is drawn
    // relative to it.
    virtual void SetOrigin(float x, float y) { origin_ = {x, y}; }
    FloatPoint Origin() const { return origin_; }

    virtual void SelectFont(const PrintFont& font) { font_ = font; }
    const PrintFont& Font() const { return font_; }
    void SetTextColor(uint32_t colour) { textColour_ = colour; }
    uint32_t TextColor() const { return textColour_; }

    int32_t TextWidth(std::string_view text) { return measurer_.Width(font_, text); }
    int32_t TextHeight(std::string_view text) { return measurer_.Height(font_, text); }
    int32_t LineHeight(bool withLeading) { return measurer_.LineHeight(font_, withLeading); }

    // Text with its top-left corner at (x, y) in the selected font and text
    // colour; clipped to the rectangle when one is given.
    virtual void DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect* clip)
    {
        (void)x, (void)y, (void)text, (void)clip;
    }
    // A line of the pen width (0.1 mm) and colour.
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint32_t colour)
    {
        (void)x1, (void)y1, (void)x2, (void)y2, (void)width, (void)colour;
    }

private:
    TextMeasurer& measurer_;
    FloatPoint origin_;
    PrintFont font_;
    uint32_t textColour_ = 0;
};

// A surface that keeps what is drawn on it, with the absolute position on
// the page (origin added): what tests look at.
class RecordingSurface : public PrintSurface {
public:
    struct Text {
        int32_t x;
        int32_t y;
        std::string text;
        PrintFont font;
        bool clipped;
        PrintRect clip;   // absolute
    };
    struct Line {
        int32_t x1, y1, x2, y2;
        int32_t width;
        uint32_t colour;
    };

    using PrintSurface::PrintSurface;

    void DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect* clip) override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint32_t colour) override;

    void Clear()
    {
        texts.clear();
        lines.clear();
    }

    std::vector<Text> texts;
    std::vector<Line> lines;
};

} // namespace korvax
