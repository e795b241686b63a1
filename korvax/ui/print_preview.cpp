/*
 * Lays out the pages of a print preview and turns keys into scrolling. SetPages and SetClientSize
 * take the sizes; SetZoom has to follow them, as it derives the scroller's units and ranges.
 * LayoutPages then computes the page places and the first visible page from the scroll position.
 * That position has two meanings: when a page is lower than the window it counts whole screens of
 * pages, otherwise steps of a tenth of the window height.
 */
#include "korvax/ui/print_preview.h"

#include <algorithm>
#include <cmath>

#include "korvax/base/text_helpers.h"

namespace korvax {

const std::vector<PreviewPages::ZoomEntry>& PreviewPages::ZoomTable()
{
    static const std::vector<ZoomEntry> table = {
        {"2.5%", 0.025f}, {"4.0%", 0.04f}, {"6.3%", 0.063f}, {"10%", 0.1f}, {"16%", 0.16f},  {"25%", 0.25f},
        {"40%", 0.4f},    {"63%", 0.63f},  {"100%", 1.0f},   {"120%", 1.2f}, {"160%", 1.6f}, {"250%", 2.5f}};
    return table;
}

// With recomputeLineSteps on, SetRange would replace the line steps of 1 that SetZoom sets.
PreviewPages::PreviewPages() : scroller_(1, 1, 0, 0)
{
    // The owner sets the line steps; scrolling repaints without erasing.
    scroller_.recomputeLineSteps = false;
    scroller_.eraseOnScroll = false;
}

void PreviewPages::SetPages(double paperWidth, double paperHeight, int32_t count)
{
    paperWidth_ = paperWidth;
    paperHeight_ = paperHeight;
    pageCount_ = std::max(0, count);
    hasPrintOut_ = true;
    // max() keeps the clamp's bounds in order when there are no pages; the first page is then 1.
    firstPage_ = std::clamp(firstPage_, 1, std::max(1, pageCount_));
}

void PreviewPages::SetClientSize(double width, double height)
{
    clientWidth_ = std::max(0.0, width);
    clientHeight_ = std::max(0.0, height);
    scroller_.WindowState().clientWidth = static_cast<int32_t>(clientWidth_);
    scroller_.WindowState().clientHeight = static_cast<int32_t>(clientHeight_);
}

// Grows with the zoom but stays at 5 or more: 40 at 100%, 5 at 10%, where the product is only
// about 4.
double PreviewPages::Gap() const
{
    return std::max(5.0, 40.0 * zoom_);
}

void PreviewPages::SetZoom(int index)
{
    if (index < 0 || index >= static_cast<int>(ZoomTable().size()))
        return;
    zoomIndex_ = index;
    if (!hasPrintOut_)
        return;
    // Kept here because the trial layout below, run at position 0, sets firstPage_ to 1.
    const int32_t first = firstPage_;
    TProfiScroller& s = scroller_;
    s.xUnit = s.yUnit = s.xLine = s.yLine = s.xPage = s.yPage = 1;
    zoom_ = ZoomTable()[static_cast<size_t>(index)].factor;

    const bool wasPageMode = pageMode_;
    // Laid out from the top: the geometry does not depend on the position.
    const int32_t keepX = s.xPos, keepY = s.yPos;
    s.xPos = s.yPos = 0;
    const Layout r = LayoutPages(nullptr);
    s.xPos = keepX;
    s.yPos = keepY;
    const double cw = clientWidth_, ch = clientHeight_;

    int32_t xRange = 0;
    // Width 800 gives xUnit 80 and xPage 5, half a window. A page 1000 wide then needs ceil(200 /
    // 80) = 3 units.
    if (r.horizontalScroll) {
        s.xUnit = std::max(1, static_cast<int32_t>(cw / 10));
        s.xPage = std::max(1, static_cast<int32_t>(cw / (2.0 * s.xUnit)));
        xRange = static_cast<int32_t>(std::ceil((r.pageWidth - cw) / s.xUnit));
    }
    if (r.verticalScroll) {
        // With height 300, yUnit 30 and a period of 500, page 3 needs 1000 / 30, rounded up to 34:
        // offset 1020 lies in page 3, while 33 would give 990, still in page 2.
        const double period = r.pageHeight + kMargin;
        s.yUnit = std::max(1, static_cast<int32_t>(ch / 10));
        const int32_t yRange = static_cast<int32_t>(std::ceil((pageCount_ * period - ch) / s.yUnit));
        s.yPage = std::max(1, static_cast<int32_t>(ch / (2.0 * s.yUnit)));
        s.SetRange(std::max(0, xRange), std::max(0, yRange));
        // Rounded up, so that the page that was first stays first.
        if (wasPageMode)
            s.ScrollTo(0, static_cast<int32_t>(std::ceil((first - 1) * period / s.yUnit)));
    } else {
        // One position is one screen here. With 3 columns, 2 rows and 20 pages there are 4 screens
        // of 6, so the range is 0 to 3; page 14 goes to position 2, whose first page is 13. yPage
        // stays 1, so a page step turns one screen.
        const int32_t perScreen = std::max(1, r.columns * r.rows);
        const int32_t screens = (pageCount_ + perScreen - 1) / perScreen;
        s.SetRange(std::max(0, xRange), std::max(0, screens - 1));
        s.yUnit = perScreen;
        if (!wasPageMode)
            s.ScrollTo(0, (first - 1) / perScreen);
    }
    pageMode_ = !r.verticalScroll;
    LayoutPages(nullptr);
}

// Sets firstPage_ as well as returning the geometry; placed may be null when no places are wanted.
// While busy or without a print-out, firstPage_ and placed stay untouched.
PreviewPages::Layout PreviewPages::LayoutPages(std::vector<PlacedPage>* placed)
{
    Layout r;
    if (busy || !hasPrintOut_)
        return r;
    const TProfiScroller& s = scroller_;
    const double gap = Gap();
    const double pw = paperWidth_ * zoom_;
    const double ph = paperHeight_ * zoom_;
    const double cw = clientWidth_, ch = clientHeight_;
    double xOffset = static_cast<double>(s.xPos) * s.xUnit;
    double yOffset = static_cast<double>(s.yPos) * s.yUnit;

    // Width 1000, page width 300 and gap 40 give 1000 / 340 = 2 columns; left is then (1000 - 40 -
    // 600) / 2 = 180, which centres them.
    r.columns = std::max(1, static_cast<int32_t>(cw / (pw + gap)));
    r.rows = std::max(1, static_cast<int32_t>(ch / (ph + gap)));
    double left = kMargin;
    double top = kMargin;
    if (pw < cw) {
        xOffset = 0;
        left = (cw - (r.columns - 1) * gap - r.columns * pw) / 2;
    } else {
        r.horizontalScroll = true;
    }
    int32_t first;
    if (ph < ch) {
        yOffset = 0;
        top = (ch - (r.rows - 1) * gap - r.rows * ph) / 2;
        first = s.yPos * s.yUnit + 1;
    } else {
        r.verticalScroll = true;
        // Splits the offset into whole pages above the window and a rest within the first one. The
        // page is at least as high as the window, so two rows cover the end of one page and the
        // start of the next.
        const double period = ph + kMargin;
        const int64_t whole = static_cast<int64_t>(yOffset / period);
        first = static_cast<int32_t>(std::min<int64_t>(whole + 1, INT32_MAX));
        yOffset -= static_cast<double>(whole) * period;
        r.rows = 2;
    }
    firstPage_ = std::max(1, first);
    r.pageWidth = pw;
    r.pageHeight = ph;
    r.top = top;
    if (placed) {
        placed->clear();
        int32_t page = firstPage_;
        for (int32_t row = 0; row < r.rows && page <= pageCount_; ++row)
            for (int32_t column = 0; column < r.columns && page <= pageCount_; ++column, ++page)
                placed->push_back({page, column * (pw + gap) - xOffset + left, row * (ph + gap) - yOffset + top});
    }
    return r;
}

std::string PreviewPages::StatusText() const
{
    return FormatString("Seite %d von %d", firstPage_, pageCount_);
}

// Scroll keys move the scroller at once; zoom keys only return the index to zoom to. -1 means no
// zoom change, also at either end of the table.
int PreviewPages::KeyDown(Key key, bool ctrl)
{
    TProfiScroller& s = scroller_;
    switch (key) {
    case Key::PageUp:
        if (ctrl) s.HScroll(TProfiScroller::ScrollEvent::PageUp, 0);
        else s.VScroll(TProfiScroller::ScrollEvent::PageUp, 0);
        break;
    case Key::PageDown:
        if (ctrl) s.HScroll(TProfiScroller::ScrollEvent::PageDown, 0);
        else s.VScroll(TProfiScroller::ScrollEvent::PageDown, 0);
        break;
    // End and Home move horizontally without Ctrl and vertically with it, the reverse of the page
    // keys.
    case Key::End:
        if (ctrl) s.ScrollTo(s.xPos, s.yRange);
        else s.ScrollTo(s.xRange, s.yPos);
        break;
    case Key::Home:
        if (ctrl) s.ScrollTo(s.xPos, 0);
        else s.ScrollTo(0, s.yPos);
        break;
    case Key::Left: s.HScroll(TProfiScroller::ScrollEvent::LineUp, 0); break;
    case Key::Right: s.HScroll(TProfiScroller::ScrollEvent::LineDown, 0); break;
    case Key::Up: s.VScroll(TProfiScroller::ScrollEvent::LineUp, 0); break;
    case Key::Down: s.VScroll(TProfiScroller::ScrollEvent::LineDown, 0); break;
    case Key::ZoomIn:
        if (zoomIndex_ + 1 < static_cast<int>(ZoomTable().size())) return zoomIndex_ + 1;
        break;
    case Key::ZoomOut:
        if (zoomIndex_ > 0) return zoomIndex_ - 1;
        break;
    case Key::Other: break;
    }
    return -1;
}

} // namespace korvax
