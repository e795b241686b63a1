#pragma once
// TProfiScroller: the scroller of the print preview's page area. Positions,
// ranges, units and steps are scroll units of any size; a scroll bar only
// takes positions up to 32767, so a larger range is shown on a bar of
// 0 .. 32767 with a scale factor. Plain C++: the window it scrolls is told
// through the callbacks below, so tests drive it without a display.

#include <cstdint>
#include <functional>

namespace korvax {

class TProfiScroller {
public:
    static constexpr int32_t kBarMaximum = 32767;

    enum class ScrollEvent { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

    // What the scroller needs of its window. Without a window (hasWindow
    // false) nothing scrolls and no bar is set.
    struct Window {
        bool hasWindow = true;
        bool hasHorizontalBar = true;
        bool hasVerticalBar = true;
        int32_t clientWidth = 0;
        int32_t clientHeight = 0;
        // The whole window is to be repainted now.
        std::function<void()> repaint;
        // A bar's maximum and position changed (horizontal when the flag
        // is set).
        std::function<void(bool horizontal, int32_t maximum)> barRange;
        std::function<void(bool horizontal, int32_t position)> barPosition;
    };

    TProfiScroller(int32_t xUnit, int32_t yUnit, int32_t xRange, int32_t yRange);

    Window& WindowState() { return window_; }

    void SetRange(int32_t xRange, int32_t yRange);
    void SetSBarRange();
    void ScrollTo(int32_t x, int32_t y);
    void VScroll(ScrollEvent event, int32_t thumb);
    void HScroll(ScrollEvent event, int32_t thumb);
    // Scrolling while the mouse is captured: the cursor in client
    // coordinates.
    void AutoScroll(int32_t cursorX, int32_t cursorY);

    // The position a bar shows for a scroll position.
    int32_t BarPosition(bool horizontal, int32_t position) const;
    int32_t BarMaximum(bool horizontal) const;
    double XScale() const { return xScale_; }
    double YScale() const { return yScale_; }

    int32_t xPos = 0, yPos = 0;
    int32_t xRange = 0, yRange = 0;
    int32_t xUnit = 1, yUnit = 1;
    int32_t xLine = 1, yLine = 1;
    int32_t xPage = 1, yPage = 1;
    bool recomputeLineSteps = true;
    bool eraseOnScroll = false;
    bool invalidateOnScroll = true;

private:
    static double ScaleOf(int32_t range);

    Window window_;
    double xScale_ = 1.0, yScale_ = 1.0;
    int32_t xBarMax_ = -1, yBarMax_ = -1;
    int32_t xBarPos_ = 0, yBarPos_ = 0;
};

} // namespace korvax
