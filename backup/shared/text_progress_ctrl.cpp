/*
 * Paints a progress bar whose text changes colour at the bar's end. SetPos turns the position into
 * a width in pixels and repaints only when that differs from barWidth_, the width it last worked
 * out. Painting takes the split afresh from position and range, fills both sides and draws the
 * text once for each. A new text or a change of its visibility repaints at once, while a new range
 * waits for the next paint.
 */
#include "backup/shared/text_progress_ctrl.h"

#include "backup/shared/progress_text.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace backup {

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent)
{
    const QPalette& colours = palette();
    barColour_ = colours.color(QPalette::Highlight);
    backgroundColour_ = colours.color(QPalette::Base);
    textColour_ = colours.color(QPalette::Highlight);
    textOnBarColour_ = colours.color(QPalette::Base);
    // Every pixel is painted by the control itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTextProgressCtrl::SetRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
}

int CTextProgressCtrl::SetPos(int position)
{
    const int old = position_;
    position_ = position;
    const int width = ProgressBarWidth(this->width(), position_, lower_, upper_);
    if (width != barWidth_) {
        barWidth_ = width;
        repaint();
    }
    return old;
}

int CTextProgressCtrl::SetStep(int step)
{
    const int old = step_;
    step_ = step;
    return old;
}

void CTextProgressCtrl::SetShowText(bool show)
{
    if (show == showText_) return;
    showText_ = show;
    repaint();
}

void CTextProgressCtrl::SetWindowText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    repaint();
}

QString CTextProgressCtrl::ShownText() const
{
    if (!showText_) return {};
    return QString::fromStdString(ProgressBarText(text_.toStdString(), position_, lower_, upper_));
}

QSize CTextProgressCtrl::sizeHint() const
{
    return {200, fontMetrics().height() + 6};
}

void CTextProgressCtrl::paintEvent(QPaintEvent*)
{
    if (lower_ >= upper_) return;
    QPainter painter(this);
    const QRect all = rect();
    const int split = all.left() + ProgressBarWidth(all.width(), position_, lower_, upper_);
    // QRect::right() is the last pixel inside, hence the + 1 for the rest: at width 200 and split
    // 50, done is 50 wide and rest is 199 + 1 - 50 = 150.
    const QRect done(all.left(), all.top(), std::max(0, split - all.left()), all.height());
    const QRect rest(split, all.top(), std::max(0, all.right() + 1 - split), all.height());
    painter.fillRect(done, barColour_);
    painter.fillRect(rest, backgroundColour_);
    const QString text = ShownText();
    if (!text.isEmpty()) {
        // Both passes draw the same text at the same place and only the clip differs, so a letter
        // that straddles the split gets both colours.
        painter.setClipRect(done);
        painter.setPen(textOnBarColour_);
        painter.drawText(all, Qt::AlignCenter | Qt::TextSingleLine, text);
        painter.setClipRect(rest);
        painter.setPen(textColour_);
        painter.drawText(all, Qt::AlignCenter | Qt::TextSingleLine, text);
        painter.setClipping(false);
    }
    // A thin frame, as the system's own progress bar has one.
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle it is given, so
    // one pixel comes off each to keep them in the widget.
    painter.drawRect(all.adjusted(0, 0, -1, -1));
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No width from 0 upwards equals -1, so the next SetPos repaints even if the position is the
    // same.
    barWidth_ = -1;
}

} // namespace backup
