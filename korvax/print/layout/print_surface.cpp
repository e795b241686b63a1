/*
 * Measures text by plain integer arithmetic on the font's height and weight, and records drawn
 * texts and lines at their absolute page positions.
 */
#include "korvax/print/layout/print_surface.h"

#include <cstdlib>

namespace korvax {

int32_t FixedAdvanceMeasurer::Advance(const PrintFont& font)
{
    return std::abs(font.height) / 2 + (font.weight >= 700 ? 1 : 0);
}

int32_t FixedAdvanceMeasurer::FontHeight(const PrintFont& font)
{
    const int32_t h = std::abs(font.height);
    return h + h / 5;
}

int32_t FixedAdvanceMeasurer::Leading(const PrintFont& font)
{
    return std::abs(font.height) / 10;
}

int32_t FixedAdvanceMeasurer::Width(const PrintFont& font, std::string_view text)
{
    // The size counts bytes, so a character stored in two bytes is twice as wide.
    return static_cast<int32_t>(text.size()) * Advance(font);
}

int32_t FixedAdvanceMeasurer::Height(const PrintFont& font, std::string_view)
{
    return FontHeight(font);
}

int32_t FixedAdvanceMeasurer::LineHeight(const PrintFont& font, bool withLeading)
{
    return FontHeight(font) + (withLeading ? Leading(font) : 0);
}

void RecordingSurface::DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect* clip)
{
    // The origin is rounded before the whole-number coordinates are added, so distances between
    // items drawn under one origin stay exact: origin 10.4 with x 5 and 8 gives 15 and 18.
    const IntPoint o = RoundPoint(Origin());
    Text t{x + o.x, y + o.y, std::string(text), Font(), clip != nullptr, {}};
    if (clip)
        t.clip = {clip->left + o.x, clip->top + o.y, clip->right + o.x, clip->bottom + o.y};
    texts.push_back(std::move(t));
}

void RecordingSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint32_t colour)
{
    const IntPoint o = RoundPoint(Origin());
    lines.push_back({x1 + o.x, y1 + o.y, x2 + o.x, y2 + o.y, width, colour});
}

} // namespace korvax
