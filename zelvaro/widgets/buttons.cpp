/*
 * Implements two push buttons: one with a menu of checkable commands behind an arrow, and one that
 * paints its own textured face. The first reports through the callbacks onClicked and onCommand
 * and finds its menu actions again by id in items_. The second draws a normal and a hover image in
 * CreateShadeBitmaps, and paintEvent picks between them; before that call the face is a plain
 * fill, and after it a change of size draws both anew.
 */
#include "zelvaro/widgets/buttons.h"

#include "zelvaro/widgets/engine_text.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <qdrawutil.h>

#include <algorithm>
#include <atomic>

namespace zelvaro {

using controls::FromEngine;

// --- CCoolBtn ------------------------------------------------------------------

CCoolBtn::CCoolBtn(QWidget* parent) : QToolButton(parent), menu_(new QMenu(this))
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(false);
    // The handler reads id_ at the time of the click, so the id that Create sets later is the one
    // reported.
    connect(this, &QToolButton::clicked, this, [this] {
        if (onClicked) onClicked(id_);
    });
}

CCoolBtn::~CCoolBtn() = default;

void CCoolBtn::Create(const std::string& caption, int id)
{
    id_ = id;
    SetCaption(caption);
    show();
}

void CCoolBtn::SetCaption(const std::string& caption) { setText(FromEngine(caption)); }

bool CCoolBtn::AddMenuItem(int id, const std::string& text, unsigned flags)
{
    // A separator returns before it counts as an item, so a menu holding nothing else is not
    // attached to the arrow.
    if (flags & kMenuSeparator) {
        menu_->addSeparator();
        return true;
    }
    QAction* action = menu_->addAction(FromEngine(text));
    if (!action) return false;
    // Qt flips a checkable action's mark before it emits triggered, so IsChecked called from
    // onCommand already gives the new state.
    action->setCheckable(true);
    action->setChecked(flags & kMenuChecked);
    connect(action, &QAction::triggered, this, [this, id] {
        if (onCommand) onCommand(id);
    });
    items_[id] = action;
    // The arrow part opens the menu only once it has items.
    if (!hasItems_) setMenu(menu_);
    hasItems_ = true;
    return true;
}

int CCoolBtn::CheckMenuItem(int id, bool checked)
{
    const auto found = items_.find(id);
    if (found == items_.end()) return -1;
    const int before = found->second->isChecked() ? 1 : 0;
    // setChecked emits toggled, not triggered, so onCommand does not run for a change made here.
    found->second->setChecked(checked);
    return before;
}

bool CCoolBtn::IsChecked(int id) const
{
    const auto found = items_.find(id);
    return found != items_.end() && found->second->isChecked();
}

// --- CxShadeButton ---------------------------------------------------------------

namespace {

// The 256 colours from the shadow through the face to the highlight.
QList<QRgb> ShadeTable(const QPalette& palette)
{
    const QColor shadow = palette.color(QPalette::Dark), face = palette.color(QPalette::Button),
                 light = palette.color(QPalette::Light);
    QList<QRgb> table(256);
    auto mix = [](const QColor& a, const QColor& b, int i) {
        return qRgb((a.red() * (128 - i) + b.red() * i) / 128, (a.green() * (128 - i) + b.green() * i) / 128,
                    (a.blue() * (128 - i) + b.blue() * i) / 128);
    };
    for (int i = 0; i <= 128; ++i) table[i] = mix(shadow, face, i);
    // This run starts at index 128, over the pure face colour the first run left there, and ends
    // at 127 + 128 = 255 with the full highlight.
    for (int i = 1; i <= 128; ++i) table[127 + i] = mix(face, light, i);
    return table;
}

// The table comes by value, so the caller's copy stays as it was. Example: 10 percent from 200
// toward 255 gives (200 * 90 + 255 * 10) / 100 = 205.
QList<QRgb> Blend(QList<QRgb> table, QColor toward, int percent)
{
    percent = std::min(percent, 100);
    for (QRgb& c : table)
        c = qRgb((qRed(c) * (100 - percent) + toward.red() * percent) / 100,
                 (qGreen(c) * (100 - percent) + toward.green() * percent) / 100,
                 (qBlue(c) * (100 - percent) + toward.blue() * percent) / 100);
    return table;
}

unsigned NextSeed()
{
    static std::atomic<unsigned> counter{0x5eed};
    // Both constants are odd, so the seeds do not repeat until the 32-bit counter has gone round.
    return counter.fetch_add(7919) * 2654435761u;
}

} // namespace

CxShadeButton::CxShadeButton(const QString& text, QWidget* parent) : QPushButton(text, parent), seed_(NextSeed())
{
    setAttribute(Qt::WA_Hover);
}

void CxShadeButton::CreateShadeBitmaps(int, int granularity, int highlight, int colouring, QRgb colour)
{
    granularity_ = granularity;
    highlight_ = highlight;
    const int w = std::max(1, width()), h = std::max(1, height());
    QImage face(w, h, QImage::Format_Indexed8);
    QList<QRgb> table = ShadeTable(palette());
    if (colouring > 0) table = Blend(table, QColor(colour), colouring);
    face.setColorTable(table);
    face.fill(0);
    // Starting from the button's own seed repeats the same random sequence at a rebuild.
    unsigned state = seed_;
    auto rnd = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    // Strokes of random shade, then a light gradient toward the top left and
    // a grain over it.
    for (int s = 0; s < 200; ++s) {
        // For a width of 100 the divisor is 32767 / 100 = 327 and x0 runs from 0 to 100, one past
        // the last column, which is why valid() is asked before a pixel is set.
        const int x0 = rnd() / std::max(1, 32767 / w), y0 = rnd() / std::max(1, 32767 / h);
        const int length = (rnd() / std::max(1, 32767 / std::min(w, h))) / 2;
        const int v = rnd() / (32767 / 40);
        for (int i = 0; i < length; ++i) {
            if (x0 - i > 0 && y0 + i < h && face.valid(x0 - i, y0 + i))
                face.setPixel(x0 - i, y0 + i, static_cast<uint>(v));
            if (x0 + i < w && y0 - i > 0 && face.valid(w - x0 + i, y0 - i))
                face.setPixel(w - x0 + i, y0 - i, static_cast<uint>(v));
        }
    }
    // Granularity 8 gives u = (247 - 8 - 40) / 2 = 99. A stroke value up to 40, two gradients up
    // to 99 and a grain up to 16 sum to 254 at most, which still fits the 256 colours.
    const int u = ((255 - granularity) - granularity - 40) / 2;
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;   // counted from the bottom
        uchar* line = face.scanLine(row);
        for (int x = 0; x < w; ++x) {
            int value = (line[x] + u * y / h + u * (w - x) / w) & 0xFF;
            value = (value + rnd() / (32767 / std::max(1, 2 * granularity))) & 0xFF;
            line[x] = static_cast<uchar>(value);
        }
    }
    normal_ = face;
    // The hover image keeps the pixels and changes the colour table alone, so the texture does not
    // jump under the pointer.
    hover_ = face.copy();
    hover_.setColorTable(Blend(table, palette().color(QPalette::Light), highlight));
    built_ = true;
}

void CxShadeButton::SetToolTip(const std::string& text, const std::string&) { setToolTip(FromEngine(text)); }

bool CxShadeButton::SetCaptionFont(const std::string& face, int height, int weight, bool italic, bool underline)
{
    QFont f(FromEngine(face.substr(0, 31)));
    f.setPixelSize(std::max(1, height));
    // A weight of 0 or less means the normal 400.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 100, 900)));
    f.setItalic(italic);
    f.setUnderline(underline);
    setFont(f);
    return true;
}

void CxShadeButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    if (built_ && normal_.size() != size()) CreateShadeBitmaps(8, granularity_, highlight_, 0, 0);
}

void CxShadeButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of a double click already ran the command.
    event->accept();
}

void CxShadeButton::enterEvent(QEnterEvent* event)
{
    hover_flag_ = true;
    update();
    QPushButton::enterEvent(event);
}

void CxShadeButton::leaveEvent(QEvent* event)
{
    hover_flag_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void CxShadeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    const bool pressed = isDown() || isChecked();
    const QImage& face = (hover_flag_ && isEnabled() && !hover_.isNull()) ? hover_ : normal_;
    if (face.isNull())
        p.fillRect(r, pal.color(QPalette::Button));
    else
        p.drawImage(pressed ? QPoint(1, 1) : QPoint(0, 0), face);
    qDrawShadePanel(&p, r, pal, pressed, 1);
    QRect caption = r.adjusted(6, 0, -6, 0);
    if (pressed) caption.translate(1, 1);
    p.setFont(font());
    // The light copy one pixel down and right, drawn first, makes the disabled caption look
    // engraved; the return leaves out the focus frame.
    if (!isEnabled()) {
        p.setPen(pal.color(QPalette::Light));
        p.drawText(caption.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text());
        p.setPen(pal.color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    if (hasFocus()) {
        QPen dots(pal.color(QPalette::Dark), 1, Qt::DotLine);
        p.setPen(dots);
        // A one-pixel pen paints one pixel past the rectangle's width and height, so -5 leaves the
        // same 4 pixel margin as on the left and top.
        p.drawRect(r.adjusted(4, 4, -5, -5));
    }
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace zelvaro
