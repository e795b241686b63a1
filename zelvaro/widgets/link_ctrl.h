#pragma once
// CJRTSLinkCtrl: one line of text shown as a web link. It takes the visited
// colour once followed, underlines itself in the hover colour while the
// mouse is over it (hover effect, on by default), shows a hand cursor and a
// tooltip, follows the link on a click or the Enter key, and reports mouse
// and focus events to its owner through `onNotify`, where the owner may veto
// following (value set to 0).
//
// Only http, https and mailto addresses are opened, through the desktop,
// with the address as one argument.

#include <functional>
#include <string>

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QMimeData;

namespace zelvaro {

// What the owner receives; value is read back after the signal returns.
struct LinkNotification {
    int code = 0;
    int value = 0;
    int keyState = 0;   // 0x040 Ctrl, 0x080 Shift, 0x100 Alt
    QPoint position;    // global cursor position
};

class CJRTSLinkCtrl : public QWidget {
public:
    // Style and state bits.
    static constexpr uint32_t kHoverEffect = 1u << 0;
    static constexpr uint32_t kVisited = 1u << 2;
    static constexpr uint32_t kToolTip = 1u << 4;
    // Notification codes.
    static constexpr int kDoubleClick = -3, kRightClick = -5, kRightDoubleClick = -6, kSetFocus = -7,
                         kKillFocus = -8, kMiddleDoubleClick = -81, kMiddleClick = -82, kRightDragEnd = -83,
                         kRightDragStart = -84, kDragEnd = -85, kDragStart = -86, kMouseLeave = -87,
                         kMouseHover = -88, kMouseEnter = -89, kFollow = -90;

    explicit CJRTSLinkCtrl(QWidget* parent = nullptr);

    void SetUrl(const char* url);
    void SetText(const char* text);
    void SetToolTipText(const char* text);
    // Clears, then sets bits of the low 24; gives the old word.
    uint32_t ModifyLinkStyle(uint32_t clear, uint32_t set);
    uint32_t LinkStyle() const { return style_; }
    void SetLinkFont(const QFont& font);
    void SetHoverFont(const QFont& font);

    const std::string& Url() const { return url_; }
    // The colour the text is drawn in now, and whether it is underlined.
    QColor TextColour() const;
    bool Underlined() const;

    // Follows the link as a click does: asks the owner, then opens it.
    // False when vetoed or refused.
    bool Follow();

    // Opens an address; the default goes to the desktop. Tests replace it.
    using Opener = std::function<bool(const std::string& address)>;
    void SetOpener(Opener opener) { opener_ = std::move(opener); }
    // Only these kinds of address are ever opened.
    static bool IsOpenableAddress(const std::string& address);

    // Runs a drag of the link (an internet shortcut: the URL as a URL list
    // and as "UniformResourceLocator"), taking the data over, and gives the
    // drop effect; the default is a QDrag. Tests replace it.
    using DragRunner = std::function<int(QMimeData* data)>;
    void SetDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

    QSize sizeHint() const override;

    // The owner's notification handler (none: every value stays preset).
    std::function<void(LinkNotification& notification)> onNotify;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static constexpr uint32_t kRightDragPossible = 1u << 24;
    static constexpr uint32_t kDoubleClickSeen = 1u << 25;
    static constexpr uint32_t kInside = 1u << 29;
    static constexpr uint32_t kDragPossible = 1u << 30;
    static constexpr uint32_t kButtonDown = 1u << 31;

    int Notify(int code, int value = 0);
    void StartDrag(bool right);
    void UpdateToolTip();
    std::string Shown() const { return text_.empty() ? url_ : text_; }

    std::string url_, text_, toolTip_;
    uint32_t style_ = kHoverEffect | kToolTip;
    QColor link_, disabled_, visited_{128, 0, 128}, hover_;
    QFont font_, hoverFont_;
    bool fontsSet_ = false;
    Opener opener_;
    DragRunner dragRunner_;
    QPoint dragStart_;
    QTimer hoverTimer_;
};

} // namespace zelvaro
