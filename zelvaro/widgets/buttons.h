#pragma once
// The drop-down button (a push button with a menu of commands behind an
// arrow at its right edge) and the shaded button (a push button with a
// textured face computed once from the system's button colours).

#include <QImage>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <map>
#include <string>

class QMenu;
class QAction;

namespace zelvaro {

inline constexpr unsigned kMenuChecked = 8;
inline constexpr unsigned kMenuSeparator = 2048;

class CCoolBtn : public QToolButton {
public:
    explicit CCoolBtn(QWidget* parent = nullptr);
    ~CCoolBtn() override;

    // Caption and command id (the id the click reports).
    void Create(const std::string& caption, int id);
    // Appends an item (flags: kMenuChecked, kMenuSeparator); false when the
    // item cannot be added.
    bool AddMenuItem(int id, const std::string& text, unsigned flags);
    // Checks or unchecks an item; its previous state (-1 for no such item).
    int CheckMenuItem(int id, bool checked);
    bool IsChecked(int id) const;
    void SetCaption(const std::string& caption);
    int Id() const { return id_; }
    QMenu* Menu() const { return menu_; }

    // A click on the button part (its id), and a menu choice (the item's id).
    std::function<void(int id)> onClicked;
    std::function<void(int id)> onCommand;

private:
    QMenu* menu_;
    std::map<int, QAction*> items_;
    bool hasItems_ = false;
    int id_ = 0;
};

class CxShadeButton : public QPushButton {
public:
    explicit CxShadeButton(const QString& text = {}, QWidget* parent = nullptr);

    // The faces for the button's present size (the program passes 8, 8, 10,
    // 0, 0: style 8 strokes and grain, 10 % brighter under the pointer).
    void CreateShadeBitmaps(int shadeStyle, int granularity, int highlight, int colouring, QRgb colour);
    void SetToolTip(const std::string& text, const std::string& checkedText = {});
    bool SetCaptionFont(const std::string& face, int height, int weight, bool italic, bool underline);
    const QImage& NormalFace() const { return normal_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage normal_, hover_;
    int granularity_ = 8, highlight_ = 10;
    bool built_ = false;
    bool hover_flag_ = false;
    unsigned seed_;
};

} // namespace zelvaro
