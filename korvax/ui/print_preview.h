#pragma once
// The page area of the print preview without widgets: the zoom table, how
// the pages are placed side by side at a zoom, the scroll geometry (page
// mode when whole pages fit the client's height, continuous otherwise),
// the page keys and the status text. All lengths are 0.1 mm at the zoom
// (the screen is mapped to 0.1 mm like the printer); the window
// (print_preview_window.cpp) converts its pixels and draws what this class
// places.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/ui/preview_scroller.h"

namespace korvax {

class PreviewPages {
public:
    struct ZoomEntry {
        const char* text;
        float factor;
    };
    static const std::vector<ZoomEntry>& ZoomTable();
    static constexpr int kStartZoom = 8;   // "100%"

    // What LayoutPages worked out.
    struct Layout {
        bool horizontalScroll = false;
        bool verticalScroll = false;
        double pageWidth = 0, pageHeight = 0;
        double top = 0;
        int32_t columns = 1, rows = 1;
    };
    // One page to draw: its number and the top-left corner of its sheet.
    struct PlacedPage {
        int32_t number;
        double x, y;
    };

    PreviewPages();

    TProfiScroller& Scroller() { return scroller_; }
    const TProfiScroller& Scroller() const { return scroller_; }

    // The pages to show: paper size (0.1 mm at 100 %) and count; zero pages
    // mean no print-out.
    void SetPages(double paperWidth, double paperHeight, int32_t count);
    bool HasPages() const { return hasPrintOut_; }
    int32_t PageCount() const { return pageCount_; }
    // The client area in 0.1 mm.
    void SetClientSize(double width, double height);

    // Applies a zoom entry (a negative index does nothing) and sets the
    // scroll geometry; the page that was first on screen stays first.
    void SetZoom(int index);
    int ZoomIndex() const { return zoomIndex_; }
    float Zoom() const { return zoom_; }
    bool PageMode() const { return pageMode_; }
    int32_t FirstPage() const { return firstPage_; }

    // Places the pages as they are on screen now; the pages to draw go into
    // placed. Nothing while busy or without pages.
    Layout LayoutPages(std::vector<PlacedPage>* placed);
    // "Seite %d von %d" of the last layout.
    std::string StatusText() const;

    bool busy = false;

    enum class Key { PageUp, PageDown, End, Home, Left, Right, Up, Down, ZoomIn, ZoomOut, Other };
    // A key in the page area; gives the zoom index to select when the key
    // chose another zoom entry, else -1.
    int KeyDown(Key key, bool ctrl);

    // The gap between pages and the margin around them.
    double Gap() const;
    static constexpr double kMargin = 50;

private:
    TProfiScroller scroller_;
    double paperWidth_ = 2100, paperHeight_ = 2970;
    int32_t pageCount_ = 0;
    bool hasPrintOut_ = false;
    double clientWidth_ = 0, clientHeight_ = 0;
    int zoomIndex_ = -1;
    float zoom_ = 1.0f;
    bool pageMode_ = false;
    int32_t firstPage_ = 1;
};

} // namespace korvax
