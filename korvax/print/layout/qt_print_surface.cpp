/*
 * Turns text and line calls given in 0.1 mm and code page 1252 into QPainter calls in device dots.
 * The measurer keeps an entry per distinct font with its Qt font, metrics and text widths, and the
 * surface draws with those same fonts, so measured and drawn text agree. The surface remembers the
 * font, pen and lines it has used in order to skip repeated painter calls. This holds only while
 * no other code changes the painter's font or pen, and NewPage must be called between pages, or
 * lines at the same place on the next page are left out.
 */
#include "korvax/print/layout/qt_print_surface.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "platform/text.h"

namespace korvax {

QString QStringFrom1252(std::string_view text)
{
    // Each byte becomes one character, so the length is known beforehand and the loop fills the
    // whole uninitialized string.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (size_t i = 0; i < text.size(); ++i)
        data[i] = QChar(static_cast<char16_t>(zlv::codePointFromCp1252(static_cast<unsigned char>(text[i]))));
    return out;
}

QString PrintFontFamily(const std::string& face)
{
    if (zlv::equalsNoCase(face, "Arial") || face.empty())
        return QStringLiteral("Liberation Sans");
    if (zlv::equalsNoCase(face, "Times New Roman"))
        return QStringLiteral("Liberation Serif");
    if (zlv::equalsNoCase(face, "Courier New"))
        return QStringLiteral("Liberation Mono");
    return QStringFrom1252(face);
}

namespace {

QColor ColourOf(uint32_t colourRef)
{
    return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                  static_cast<int>((colourRef >> 16) & 0xFF));
}

} // namespace

namespace {

// Looks texts up by view, so a measure that is known allocates nothing.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

} // namespace

// Metrics stay in device dots, while height, leading and widths are kept in 0.1 mm. The key
// compares all of PrintFont, colour included, so one face in two colours makes two entries.
struct QtTextMeasurer::Entry {
    PrintFont key;
    QFont font;
    QFontMetricsF metrics;
    int32_t height;
    int32_t leading;
    std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> widths;

    Entry(const PrintFont& k, const QFont& f, double scale)
        : key(k), font(f), metrics(f), height(static_cast<int32_t>(std::lround((metrics.ascent() + metrics.descent()) / scale))),
          leading(static_cast<int32_t>(std::lround(metrics.leading() / scale)))
    {
    }
};

// An inch has 254 tenths of a millimetre, so 600 dpi give about 2.362 dots per unit.
QtTextMeasurer::QtTextMeasurer(double dpi) : scale_(dpi / 254.0) {}
QtTextMeasurer::~QtTextMeasurer() = default;

QtTextMeasurer::Entry& QtTextMeasurer::Find(const PrintFont& font)
{
    // Callers often ask for the same font many times in a row, so the last entry is tried before
    // the list. Entries are held by pointer, which keeps last_ and returned references valid when
    // the list grows.
    if (last_ && last_->key == font)
        return *last_;
    for (auto& entry : fonts_)
        if (entry->key == font)
            return *(last_ = entry.get());
    QFont f(PrintFontFamily(font.face));
    // A height of -35 at 600 dpi becomes 83 pixels (82.68 rounded). The minimum of 1 is there
    // because Qt takes only pixel sizes above zero.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(font.height) * scale_))));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    // Unhinted outlines scale linearly, so widths do not depend on the size.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    fonts_.push_back(std::make_unique<Entry>(font, f, scale_));
    return *(last_ = fonts_.back().get());
}

int32_t QtTextMeasurer::Width(const PrintFont& font, std::string_view text)
{
    if (text.empty())
        return 0;
    Entry& e = Find(font);
    if (&e == lastWidthFont_ && text == lastWidthText_)
        return lastWidth_;
    int32_t w;
    if (const auto it = e.widths.find(text); it != e.widths.end()) {
        w = it->second;
    } else {
        w = static_cast<int32_t>(std::lround(e.metrics.horizontalAdvance(QStringFrom1252(text)) / scale_));
        // Limits the memory taken by the widths of one font. The width just measured is already in
        // w, so emptying the map does not lose it.
        if (e.widths.size() > 200000)
            e.widths.clear();
        e.widths.emplace(std::string(text), w);
    }
    lastWidthFont_ = &e;
    lastWidthText_.assign(text);
    lastWidth_ = w;
    return w;
}

int32_t QtTextMeasurer::Height(const PrintFont& font, std::string_view)
{
    return Find(font).height;
}

int32_t QtTextMeasurer::LineHeight(const PrintFont& font, bool withLeading)
{
    const Entry& e = Find(font);
    // A negative leading is ignored, so lines do not move closer together than the font height.
    return e.height + (withLeading ? std::max(0, e.leading) : 0);
}

const QFont& QtTextMeasurer::DeviceFont(const PrintFont& font)
{
    return Find(font).font;
}

double QtTextMeasurer::DeviceAscent(const PrintFont& font)
{
    return Find(font).metrics.ascent();
}

PainterSurface::PainterSurface(QPainter& painter, QtTextMeasurer& measurer, QPointF offset)
    : PrintSurface(measurer), painter_(painter), qtMeasurer_(measurer), offset_(offset)
{
}

QPointF PainterSurface::Device(double x, double y) const
{
    // The origin is in 0.1 mm and is scaled with the point; the offset is already in dots and is
    // added afterwards.
    const double s = qtMeasurer_.Scale();
    return {offset_.x() + (Origin().x + x) * s, offset_.y() + (Origin().y + y) * s};
}

void PainterSurface::DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect* clip)
{
    if (text.empty())
        return;
    const QFont& font = qtMeasurer_.DeviceFont(Font());
    if (currentFont_ != &font) {
        painter_.setFont(font);
        currentFont_ = &font;
    }
    if (currentColour_ != TextColor()) {
        painter_.setPen(ColourOf(TextColor()));
        currentColour_ = TextColor();
        // The new pen is made from a colour alone. Width 0 records that, so the next line, whose
        // width is above zero, sets its own pen.
        currentWidth_ = 0;
    }
    // Callers give the top of the text, but QPainter places text by its baseline, hence the added
    // ascent.
    const QPointF at = Device(x, y) + QPointF(0, qtMeasurer_.DeviceAscent(Font()));
    const QString q = QStringFrom1252(text);
    // Clipping costs a clip path in the output; only a text that leaves its
    // cell needs one.
    const bool leaves = clip && (x < clip->left || x + TextWidth(text) > clip->right ||
                                 y < clip->top || y + TextHeight(text) > clip->bottom);
    if (leaves) {
        painter_.save();
        const QPointF tl = Device(clip->left, clip->top);
        const QPointF br = Device(clip->right, clip->bottom);
        painter_.setClipRect(QRectF(tl, br), Qt::IntersectClip);
        painter_.drawText(at, q);
        painter_.restore();
        // After the restore nothing is assumed about the painter's font and pen: these values make
        // the next call set them again.
        currentFont_ = nullptr;
        currentColour_ = 0xFFFFFFFF;
        currentWidth_ = -1;
    } else {
        painter_.drawText(at, q);
    }
}

size_t PainterSurface::LineKeyHash::operator()(const LineKey& k) const
{
    size_t h = std::hash<float>{}(k.x1);
    for (const float v : {k.y1, k.x2, k.y2})
        h = h * 1000003u ^ std::hash<float>{}(v);
    return h * 1000003u ^ (static_cast<size_t>(k.width) << 32 ^ k.colour);
}

void PainterSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint32_t colour)
{
    if (width <= 0)
        return;
    // The key holds page positions with the origin added, so edges drawn under different origins
    // still compare equal when they coincide.
    LineKey key{Origin().x + x1, Origin().y + y1, Origin().x + x2, Origin().y + y2, width, colour};
    // The end points are put in order, so a line from (10, 5) to (0, 5) gets the same key as one
    // from (0, 5) to (10, 5).
    if (std::tie(key.x2, key.y2) < std::tie(key.x1, key.y1)) {
        std::swap(key.x1, key.x2);
        std::swap(key.y1, key.y2);
    }
    if (!drawnLines_.insert(key).second)
        return;
    if (width != currentWidth_ || colour != currentColour_) {
        // Square caps extend a line by half its width at both ends, which closes the corners where
        // separately drawn frame edges meet.
        painter_.setPen(QPen(ColourOf(colour), width * qtMeasurer_.Scale(), Qt::SolidLine, Qt::SquareCap,
                             Qt::MiterJoin));
        currentWidth_ = width;
        currentColour_ = colour;
    }
    painter_.drawLine(Device(x1, y1), Device(x2, y2));
}

} // namespace korvax
