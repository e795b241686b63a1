#pragma once
// A progress bar that paints itself and writes its percentage (or a text of
// its own) centred across the bar: over the done part in the background
// colour, over the rest in the bar colour, so the text changes colour where
// the bar ends.

#include <QColor>
#include <QString>
#include <QWidget>

namespace backup {

class CTextProgressCtrl : public QWidget {
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const { lower = lower_, upper = upper_; }
    // Each gives the previous position (or step).
    int SetPos(int position);
    int GetPos() const { return position_; }
    int StepIt() { return SetPos(position_ + step_); }
    int OffsetPos(int offset) { return SetPos(position_ + offset); }
    int SetStep(int step);
    void SetShowText(bool show);
    bool GetShowText() const { return showText_; }

    void SetBarColour(const QColor& colour) { barColour_ = colour; }
    void SetBackgroundColour(const QColor& colour) { backgroundColour_ = colour; }
    void SetTextColour(const QColor& colour) { textColour_ = colour; }
    void SetTextOnBarColour(const QColor& colour) { textOnBarColour_ = colour; }
    QColor GetBarColour() const { return barColour_; }
    QColor GetBackgroundColour() const { return backgroundColour_; }
    QColor GetTextColour() const { return textColour_; }
    QColor GetTextOnBarColour() const { return textOnBarColour_; }

    // The control's own text; while it is empty the percentage is shown.
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return text_; }
    // The text drawn now ("" when none).
    QString ShownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int position_ = 0;
    int step_ = 1;
    int upper_ = 100;
    int lower_ = 0;
    QString text_;
    bool showText_ = true;
    int barWidth_ = -1;
    QColor barColour_;
    QColor backgroundColour_;
    QColor textColour_;
    QColor textOnBarColour_;
};

} // namespace backup
