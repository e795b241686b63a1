#pragma once
// The print-out on Qt: text measured with Qt's font metrics at the printer's
// resolution, and a surface that draws on a QPainter of any paint device
// (a PDF writer, a printer, a recorded preview page). "Arial", "Times New
// Roman" and "Courier New" are drawn with the metric-compatible Liberation
// fonts, so measurements are the same on every machine.

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvax/print/layout/print_surface.h"

class QPainter;

namespace korvax {

// The Qt family a face name of a print set-up is drawn with.
QString PrintFontFamily(const std::string& face);
QString QStringFrom1252(std::string_view text);

class QtTextMeasurer : public TextMeasurer {
public:
    // dpi: dots per inch of the device the pages are made for.
    explicit QtTextMeasurer(double dpi);
    ~QtTextMeasurer() override;

    int32_t Width(const PrintFont& font, std::string_view text) override;
    int32_t Height(const PrintFont& font, std::string_view text) override;
    int32_t LineHeight(const PrintFont& font, bool withLeading) override;

    // Device dots per 0.1 mm.
    double Scale() const { return scale_; }
    // The font at device size, and its ascent in device dots.
    const QFont& DeviceFont(const PrintFont& font);
    double DeviceAscent(const PrintFont& font);

private:
    struct Entry;
    Entry& Find(const PrintFont& font);

    double scale_;
    std::vector<std::unique_ptr<Entry>> fonts_;
    Entry* last_ = nullptr;
    // The text measured last: a line is measured for its place and then
    // again when it is drawn.
    const Entry* lastWidthFont_ = nullptr;
    std::string lastWidthText_;
    int32_t lastWidth_ = 0;
};

// Draws on a painter whose coordinates are device dots of the measurer's
// resolution; (0, 0) of the page is the painter's offset point.
class PainterSurface : public PrintSurface {
public:
    PainterSurface(QPainter& painter, QtTextMeasurer& measurer, QPointF offset = {});

    void DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect* clip) override;
    // A line already drawn on the page with the same pen (the shared edge
    // of two cells, in either direction) is not drawn again: the page looks
    // the same, nothing being filled, and holds half the lines.
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint32_t colour) override;
    // The next page begins: every line may be drawn again.
    void NewPage() { drawnLines_.clear(); }

private:
    QPointF Device(double x, double y) const;

    struct LineKey {
        float x1, y1, x2, y2;
        int32_t width;
        uint32_t colour;
        bool operator==(const LineKey&) const = default;
    };
    struct LineKeyHash {
        size_t operator()(const LineKey& k) const;
    };
    std::unordered_set<LineKey, LineKeyHash> drawnLines_;

    QPainter& painter_;
    QtTextMeasurer& qtMeasurer_;
    QPointF offset_;
    // The painter's pen: its colour, and its width in 0.1 mm (0 for the
    // pen texts are drawn with). A text takes any pen of its colour, so
    // cells and their frames of one colour share one pen.
    const QFont* currentFont_ = nullptr;
    uint32_t currentColour_ = 0xFFFFFFFF;
    int32_t currentWidth_ = -1;
};

} // namespace korvax
