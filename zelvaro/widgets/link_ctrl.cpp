/*
 * Draws a link and turns mouse, key and focus events into notifications to the owner. One word,
 * style_, holds both the public style bits and the private state of the mouse: the press sets
 * bits, moving may turn them into a drag, and the release reads and clears them to decide whether
 * a click happened. A left click and the Enter key both end in Follow. Colour, underline and
 * tooltip are derived from the same word, so code that changes a visible bit must also ask for a
 * repaint.
 */
#include "zelvaro/widgets/link_ctrl.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDrag>
#include <QMimeData>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QUrl>

namespace zelvaro {

namespace {

// The bits add up, so Ctrl with Shift gives 0x0C0.
int KeyState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ControlModifier ? 0x040 : 0) | (modifiers & Qt::ShiftModifier ? 0x080 : 0) |
           (modifiers & Qt::AltModifier ? 0x100 : 0);
}

} // namespace

CJRTSLinkCtrl::CJRTSLinkCtrl(QWidget* parent) : QWidget(parent)
{
    const QPalette p = palette();
    // The colours are copied once here; a later palette change does not reach them.
    link_ = p.color(QPalette::Active, QPalette::Highlight);
    disabled_ = p.color(QPalette::Disabled, QPalette::Text);
    hover_ = p.color(QPalette::Active, QPalette::Link);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    opener_ = [](const std::string& address) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
    };
    dragRunner_ = [this](QMimeData* data) {
        auto* drag = new QDrag(this);
        // The drag object owns the data from here on, which is what StartDrag expects of a runner.
        drag->setMimeData(data);
        return static_cast<int>(drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::LinkAction));
    };
    // The mouse resting over the control for the tooltip's time.
    hoverTimer_.setSingleShot(true);
    // mouseMoveEvent restarts this timer on each move inside, so the hover notification comes 400
    // ms after the last move, once per rest.
    hoverTimer_.setInterval(400);
    QObject::connect(&hoverTimer_, &QTimer::timeout, this, [this] {
        if (style_ & kInside) Notify(kMouseHover);
    });
    // Without tracking, moves arrive only while a button is held, and the hover timer would not
    // start from plain pointing.
    setMouseTracking(true);
}

// Strict parsing comes first, then the scheme, compared in lower case. "mailto:" alone fails for
// its empty path, a web address without a host fails too, and other schemes such as file are
// refused.
bool CJRTSLinkCtrl::IsOpenableAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void CJRTSLinkCtrl::SetUrl(const char* url)
{
    url_ = url ? url : "";
    UpdateToolTip();
    updateGeometry();
    update();
}

void CJRTSLinkCtrl::SetText(const char* text)
{
    text_ = text ? text : "";
    UpdateToolTip();
    updateGeometry();
    update();
}

void CJRTSLinkCtrl::SetToolTipText(const char* text)
{
    toolTip_ = text ? text : "";
    UpdateToolTip();
}

uint32_t CJRTSLinkCtrl::ModifyLinkStyle(uint32_t clear, uint32_t set)
{
    const uint32_t old = style_;
    // The masks keep callers away from bits 24 and up, where the mouse state lives. From 0x11,
    // clearing 0x01 and setting 0x04 gives 0x14 and returns 0x11. A bit in both arguments ends up
    // set.
    style_ = (style_ & ~(clear & 0xFFFFFFu)) | (set & 0xFFFFFFu);
    UpdateToolTip();
    update();
    return old;
}

void CJRTSLinkCtrl::SetLinkFont(const QFont& font)
{
    font_ = font;
    fontsSet_ = true;
    update();
}

void CJRTSLinkCtrl::SetHoverFont(const QFont& font)
{
    hoverFont_ = font;
    update();
}

void CJRTSLinkCtrl::UpdateToolTip()
{
    // The first non-empty one wins: explicit tip, then address, then text. Each setter of these
    // calls here to keep the tip current.
    const std::string tip = !toolTip_.empty() ? toolTip_ : !url_.empty() ? url_ : text_;
    setToolTip(style_ & kToolTip ? QString::fromStdString(tip) : QString());
}

QColor CJRTSLinkCtrl::TextColour() const
{
    // The order matters: disabled beats hover, and hover beats visited, so a followed link still
    // changes colour under the mouse.
    if (!isEnabled()) return disabled_;
    if ((style_ & kHoverEffect) && (style_ & kInside)) return hover_;
    return style_ & kVisited ? visited_ : link_;
}

// Without the hover effect the link counts as underlined all the time. paintEvent uses this to
// choose between hoverFont_ and font_.
bool CJRTSLinkCtrl::Underlined() const { return !(style_ & kHoverEffect) || (style_ & kInside); }

QSize CJRTSLinkCtrl::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int edge = 2;
    // Text of 100 by 16 pixels asks for 106 by 22: 2 before the text, 4 after it.
    return QSize(metrics.horizontalAdvance(QString::fromStdString(Shown())) + 3 * edge, metrics.height() + 3 * edge);
}

int CJRTSLinkCtrl::Notify(int code, int value)
{
    LinkNotification n;
    n.code = code;
    n.value = value;
    n.keyState = KeyState(QApplication::keyboardModifiers());
    n.position = QCursor::pos();
    // The handler gets the notification by reference and may change value; without a handler the
    // preset comes back, so a question asked with 1 means yes.
    if (onNotify) onNotify(n);
    return n.value;
}

bool CJRTSLinkCtrl::Follow()
{
    // The owner is asked before the address is checked, so it hears of a click even when the
    // address is then refused.
    if (Notify(kFollow, 1) == 0) return false;
    if (!IsOpenableAddress(url_) || !opener_ || !opener_(url_)) return false;
    // Marked as visited only after the opener reported success.
    style_ |= kVisited;
    update();
    return true;
}

void CJRTSLinkCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!fontsSet_) {
        font_ = font();
        hoverFont_ = font();
        hoverFont_.setUnderline(true);
        fontsSet_ = true;
    }
    painter.setFont(Underlined() ? hoverFont_ : font_);
    painter.setPen(TextColour());
    const int edge = 2;
    const QFontMetrics metrics(painter.font());
    const QRect text(edge, edge, metrics.horizontalAdvance(QString::fromStdString(Shown())), metrics.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(Shown()));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = text.adjusted(-edge / 2, -edge / 2, edge / 2, edge / 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CJRTSLinkCtrl::enterEvent(QEnterEvent*)
{
    // Set before the notification, so an owner that asks for TextColour in its handler already
    // gets the hover state.
    style_ |= kInside;
    Notify(kMouseEnter);
    update();
}

void CJRTSLinkCtrl::leaveEvent(QEvent*)
{
    // Stopped so that a rest begun inside is not reported after the mouse has gone.
    hoverTimer_.stop();
    style_ &= ~kInside;
    Notify(kMouseLeave);
    update();
}

void CJRTSLinkCtrl::mousePressEvent(QMouseEvent* event)
{
    style_ |= kButtonDown;
    // A drag may start from a press of the left or the right button.
    if (event->button() == Qt::LeftButton) style_ |= kDragPossible;
    if (event->button() == Qt::RightButton) style_ |= kRightDragPossible;
    dragStart_ = event->position().toPoint();
    event->accept();
}

void CJRTSLinkCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (style_ & kInside) hoverTimer_.start();
    if (!(style_ & kButtonDown)) return;
    const bool left = (style_ & kDragPossible) && (event->buttons() & Qt::LeftButton);
    const bool right = !left && (style_ & kRightDragPossible) && (event->buttons() & Qt::RightButton);
    if (!left && !right) return;
    // The distance is the sum of both axes: with a limit of 10, a move of 6 across and 4 down
    // starts the drag.
    if ((event->position().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before asking the owner, so one press offers at most one drag. After a veto
    // kButtonDown stays set and the release can still count as a click.
    style_ &= ~(kDragPossible | kRightDragPossible);
    StartDrag(right);
}

void CJRTSLinkCtrl::StartDrag(bool right)
{
    if (Notify(right ? kRightDragStart : kDragStart, 1) == 0) return;
    // A link without an address drags its shown text instead.
    const std::string address = url_.empty() ? Shown() : url_;
    auto* data = new QMimeData;
    const QUrl url(QString::fromStdString(address));
    if (url.isValid()) data->setUrls({url});
    data->setText(QString::fromStdString(address));
    data->setData(QStringLiteral("UniformResourceLocator"), QByteArray::fromStdString(address));
    // The button goes up inside the drag: no click follows it.
    style_ &= ~kButtonDown;
    const int effect = dragRunner_ ? dragRunner_(data) : 0;
    // A runner takes the data over; without one it is still ours to delete.
    if (!dragRunner_) delete data;
    Notify(right ? kRightDragEnd : kDragEnd, effect);
}

void CJRTSLinkCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Read before the next line clears the bit.
    const bool wasDown = style_ & kButtonDown;
    style_ &= ~(kButtonDown | kDragPossible | kRightDragPossible);
    // After a double click the release sends no click.
    if (style_ & kDoubleClickSeen) {
        style_ &= ~kDoubleClickSeen;
        return;
    }
    // A release outside the control, or one after a drag, is no click.
    if (!wasDown || !rect().contains(event->position().toPoint())) return;
    switch (event->button()) {
    case Qt::LeftButton: Follow(); break;
    case Qt::RightButton: Notify(kRightClick); break;
    case Qt::MiddleButton: Notify(kMiddleClick); break;
    default: break;
    }
}

void CJRTSLinkCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Qt sends this event in place of the second press, so no drag bit is set and the second press
    // cannot start a drag.
    style_ |= kDoubleClickSeen | kButtonDown;
    switch (event->button()) {
    case Qt::LeftButton: Notify(kDoubleClick); break;
    case Qt::RightButton: Notify(kRightDoubleClick); break;
    case Qt::MiddleButton: Notify(kMiddleDoubleClick); break;
    default: break;
    }
}

void CJRTSLinkCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Follow();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CJRTSLinkCtrl::focusInEvent(QFocusEvent* event)
{
    // The owner is told before the base class handles the event.
    Notify(kSetFocus);
    QWidget::focusInEvent(event);
    update();
}

void CJRTSLinkCtrl::focusOutEvent(QFocusEvent* event)
{
    Notify(kKillFocus);
    QWidget::focusOutEvent(event);
    update();
}

} // namespace zelvaro
