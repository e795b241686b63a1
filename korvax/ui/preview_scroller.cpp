/*
 * Keeps a scroll position per axis inside its range and tells the window of changes through
 * callbacks. Bar events and captured-mouse moves become a wanted position, which ScrollTo clamps
 * and stores before it asks for a repaint and moves the bars. A range above kBarMaximum is shown
 * on its bar through a scale factor, which SetRange recomputes with the range. The last values
 * sent to the bars are kept, so that only changes are reported.
 */
#include "korvax/ui/preview_scroller.h"

#include <algorithm>

namespace korvax {

TProfiScroller::TProfiScroller(int32_t xUnit_, int32_t yUnit_, int32_t xRange_, int32_t yRange_)
    : xRange(xRange_), yRange(yRange_), xUnit(xUnit_), yUnit(yUnit_)
{
    // The base takes the units given; the profi scroller starts at 1.
    xUnit = yUnit = 1;
    xLine = yLine = 1;
    xScale_ = ScaleOf(xRange);
    yScale_ = ScaleOf(yRange);
}

// A range of 65534 gives 2.0; one up to 32767 gives exactly 1.0, which the other methods take as
// the sign that no conversion is needed.
double TProfiScroller::ScaleOf(int32_t range)
{
    return range > kBarMaximum ? static_cast<double>(range) / kBarMaximum : 1.0;
}

int32_t TProfiScroller::BarPosition(bool horizontal, int32_t position) const
{
    const double scale = horizontal ? xScale_ : yScale_;
    return scale != 1.0 ? static_cast<int32_t>(position / scale) : position;
}

int32_t TProfiScroller::BarMaximum(bool horizontal) const
{
    if (horizontal)
        return xScale_ != 1.0 ? kBarMaximum : xRange;
    return yScale_ != 1.0 ? kBarMaximum : yRange;
}

// The order matters: SetSBarRange reads the new scales, and ScrollTo clamps to the new ranges, so
// position 70 moves to 40 when the range shrinks to 40. Without a window only ranges and scales
// change.
void TProfiScroller::SetRange(int32_t xRange_, int32_t yRange_)
{
    xRange = xRange_;
    yRange = yRange_;
    xScale_ = ScaleOf(xRange);
    yScale_ = ScaleOf(yRange);
    SetSBarRange();
    ScrollTo(xPos, yPos);
    if (window_.hasWindow && recomputeLineSteps) {
        xLine = std::max(1, window_.clientWidth / 10);
        yLine = std::max(1, window_.clientHeight / 10);
    }
}

// The stored maxima start at -1, which no range of 0 or more equals, so the first call reports
// each bar the window has.
void TProfiScroller::SetSBarRange()
{
    if (!window_.hasWindow)
        return;
    if (window_.hasHorizontalBar) {
        const int32_t wanted = BarMaximum(true);
        if (wanted != xBarMax_) {
            xBarMax_ = wanted;
            if (window_.barRange)
                window_.barRange(true, wanted);
        }
    }
    if (window_.hasVerticalBar) {
        const int32_t wanted = BarMaximum(false);
        if (wanted != yBarMax_) {
            yBarMax_ = wanted;
            if (window_.barRange)
                window_.barRange(false, wanted);
        }
    }
}

void TProfiScroller::ScrollTo(int32_t x, int32_t y)
{
    if (!window_.hasWindow)
        return;
    // max() keeps the upper bound from falling below 0, which std::clamp does not allow.
    x = std::clamp(x, 0, std::max(0, xRange));
    y = std::clamp(y, 0, std::max(0, yRange));
    if (x == xPos && y == yPos)
        return;
    // Stored before the callbacks, so that a repaint reads the new position.
    xPos = x;
    yPos = y;
    if (invalidateOnScroll && window_.repaint)
        window_.repaint();
    if (window_.hasHorizontalBar) {
        const int32_t bar = BarPosition(true, xPos);
        if (bar != xBarPos_) {
            xBarPos_ = bar;
            if (window_.barPosition)
                window_.barPosition(true, bar);
        }
    }
    if (window_.hasVerticalBar) {
        const int32_t bar = BarPosition(false, yPos);
        if (bar != yBarPos_) {
            yBarPos_ = bar;
            if (window_.barPosition)
                window_.barPosition(false, bar);
        }
    }
}

namespace {

// The new position along one axis for a bar event, or false to ignore it.
bool Scrolled(TProfiScroller::ScrollEvent event, int32_t thumb, int32_t pos, int32_t line, int32_t page,
              int32_t range, double scale, int32_t& result)
{
    using E = TProfiScroller::ScrollEvent;
    // The result may lie outside the range, as position 3 minus a line of 10 does; ScrollTo clamps
    // it. A thumb value is scaled back from the bar: 500 becomes 1000 at scale 2.0.
    switch (event) {
    case E::LineUp: result = pos - line; return true;
    case E::LineDown: result = pos + line; return true;
    case E::PageUp: result = pos - page; return true;
    case E::PageDown: result = pos + page; return true;
    case E::ThumbPosition:
    case E::ThumbTrack:
        result = scale != 1.0 ? static_cast<int32_t>(thumb * scale) : thumb;
        return true;
    case E::Top: result = 0; return true;
    case E::Bottom: result = range; return true;
    default: return false;
    }
}

} // namespace

void TProfiScroller::VScroll(ScrollEvent event, int32_t thumb)
{
    int32_t y = 0;
    if (Scrolled(event, thumb, yPos, yLine, yPage, yRange, yScale_, y))
        ScrollTo(xPos, y);
}

void TProfiScroller::HScroll(ScrollEvent event, int32_t thumb)
{
    int32_t x = 0;
    if (Scrolled(event, thumb, xPos, xLine, xPage, xRange, xScale_, x))
        ScrollTo(x, yPos);
}

void TProfiScroller::AutoScroll(int32_t cursorX, int32_t cursorY)
{
    const int32_t w = window_.clientWidth;
    const int32_t h = window_.clientHeight;
    int32_t dy = 0;
    // Ten pixels beyond the edge count as one line, with at least a line and at most a page per
    // call. With height 400, yLine 1 and yPage 5, cursorY 405 scrolls 1, 430 scrolls 3 and 500
    // scrolls 5.
    if (cursorY < 0)
        dy = std::clamp((cursorY / 10) * yLine, std::min(-yLine, -yPage), -yLine);
    else if (cursorY > h)
        dy = std::clamp(((cursorY - h) / 10) * yLine, yLine, std::max(yLine, yPage));
    int32_t dx = 0;
    if (cursorX <= 0)
        dx = std::clamp((cursorX / 10) * xLine, std::min(-xLine, -xPage), -xLine);
    else if (cursorX >= w)
        dx = std::clamp(((cursorX - w) / 10) * xLine, xLine, std::max(xLine, xPage));
    ScrollTo(xPos + dx, yPos + dy);
}

} // namespace korvax
