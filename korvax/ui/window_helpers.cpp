/*
 * Reads and writes the text of widgets as 1252 strings, and builds number entry, shortening to a
 * width, centring and font set-up around that. The number functions go through the string
 * functions, which end in two chains of casts that pick the right property for the class of the
 * widget. The font record takes its height from the screen resolution and the rounding division
 * found here. No state is kept between calls, and a null window is accepted by the text, number,
 * fitting and centring functions.
 */
#include "korvax/ui/window_helpers.h"

#include "korvax/ui/dialog_strings.h"
#include "korvax/ui/qt_text.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvax {

namespace {

// The first cast that succeeds decides which property is read; a widget of another class gives its
// window title. The window must not be null, which GetWindowTextStr checks beforehand.
QString WidgetText(QWidget* window)
{
    if (auto* edit = qobject_cast<QLineEdit*>(window)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(window)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(window)) return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(window)) return combo->currentText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(window)) return edit->toPlainText();
    if (auto* edit = qobject_cast<QTextEdit*>(window)) return edit->toPlainText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(window)) return spin->text();
    if (auto* group = qobject_cast<QGroupBox*>(window)) return group->title();
    return window->windowTitle();
}

// Mirrors the order of WidgetText, so that a text set here is read back from the same property.
// The window must not be null.
void SetWidgetText(QWidget* window, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(window)) return edit->setText(text);
    if (auto* label = qobject_cast<QLabel*>(window)) return label->setText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(window)) return button->setText(text);
    if (auto* combo = qobject_cast<QComboBox*>(window)) {
        // A drop-down list without an edit part has no text of its own to set.
        if (combo->isEditable()) combo->setEditText(text);
        return;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(window)) return edit->setPlainText(text);
    if (auto* edit = qobject_cast<QTextEdit*>(window)) return edit->setPlainText(text);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(window)) {
        // QAbstractSpinBox keeps its lineEdit() protected, so the edit is reached as a child
        // widget instead.
        if (auto* edit = spin->findChild<QLineEdit*>()) edit->setText(text);
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(window)) return group->setTitle(text);
    window->setWindowTitle(text);
}

} // namespace

void SetWindowTextStr(const std::string& text, QWidget* window)
{
    if (window) SetWidgetText(window, ToQString(text));
}

// The string is overwritten in either case; a null window leaves it empty, not unchanged.
void GetWindowTextStr(std::string& text, QWidget* window)
{
    text = window ? FromQString(WidgetText(window)) : std::string();
}

void SetWindowNumber(long double number, int decimals, QWidget* window)
{
    SetWindowTextStr(FormatNumber(number, decimals, true), window);
}

long double GetWindowNumber(int decimals, QWidget* window)
{
    std::string text;
    GetWindowTextStr(text, window);
    if (text.size() > 127) text.resize(127);
    return NumberFromText(text, decimals);
}

std::string FitWindowText(QWidget* window, const std::string& text, bool setText)
{
    std::string result = text;
    if (window && !text.empty()) {
        const QFontMetrics metrics(window->font());
        const int available = window->contentsRect().width();
        // 1252 has one character per byte, so tails of the text and of its
        // Qt form have the same lengths.
        const QString whole = ToQString(text);
        // With 100 pixels available and 12 for the dots, the room is 88, and characters are
        // dropped from the front until the rest measures 88 or less. The remaining tail is
        // measured as a whole at each step because the widths of single characters need not add up
        // to it, for instance with kerning.
        if (metrics.horizontalAdvance(whole) > available) {
            const QString ellipsis = QStringLiteral("...");
            const int room = available - metrics.horizontalAdvance(ellipsis);
            qsizetype tail = whole.size();
            while (tail > 0 && metrics.horizontalAdvance(whole.right(tail)) > room) --tail;
            // The tail length counts characters of the Qt form but cuts bytes of the 1252 text: 10
            // characters with a tail of 4 give substr(6).
            result = "..." + (tail > 0 ? text.substr(text.size() - static_cast<size_t>(tail)) : text);
        }
    }
    if (setText && window) SetWindowTextStr(result, window);
    return result;
}

void CenterWindow(QWidget* window, QWidget* other)
{
    if (!window) return;
    QRect area;
    if (other) {
        // A top-level window has its frame in screen coordinates already, whereas a child's
        // position is relative to its parent and must be mapped first.
        area = other->isWindow() ? other->frameGeometry()
                                 : QRect(other->mapToGlobal(QPoint(0, 0)), other->size());
    } else {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->geometry();
    }
    // The size includes the window frame, matching move(), which places the frame of a top-level
    // window. An area at x 100 of width 800 and a window of width 300 give x = 100 + 500 / 2 =
    // 350.
    const QSize size = window->frameGeometry().size();
    // Integer halves truncate toward zero, as the position rules ask.
    const QPoint topLeft(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
    // move() expects screen coordinates for a top-level window but the parent's coordinates for a
    // child, hence the mapping back.
    if (window->isWindow() || !window->parentWidget())
        window->move(topLeft);
    else
        window->move(window->parentWidget()->mapFromGlobal(topLeft));
}

int ScreenPixelsPerInchY()
{
    // The screen may be asked for only when a GUI application exists; a plain QCoreApplication, or
    // none at all, ends here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    // The product is formed in 64 bits, so two large int factors do not overflow before the
    // division.
    const long long product = static_cast<long long>(number) * numerator;
    // Rounds half away from zero.
    const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    // The sign is taken off first so that adding half rounds both directions alike. MulDiv(10, 96,
    // 72) gives (960 + 36) / 72 = 13, and MulDiv(-5, 1, 2) gives (5 + 1) / 2 = 3, returned as -3.
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

void InitFontRecord(TFontRecord& record, int points, bool scalableOnly, const char* faceName)
{
    // Whatever the caller stored in the record before is lost here, so further fields have to be
    // set after this call.
    record = TFontRecord{};
    record.Flags = scalableOnly ? 0x30103u : 0x10103u;
    record.Color = 0;
    record.FontType = 0x6000;
    record.LogFont.lfOutPrecision = 11;
    record.LogFont.lfQuality = 6;
    const char* face = faceName ? faceName : "Arial";
    // A longer name is cut one byte short of the array, leaving the last byte as the fresh record
    // set it.
    const size_t length = std::min(std::strlen(face), sizeof record.LogFont.lfFaceName - 1);
    std::memcpy(record.LogFont.lfFaceName, face, length);
    // A negative height asks for the character height without internal leading. For 12 points at
    // 96 dots per inch it is -16, while PointSize, in tenths of a point, becomes 120.
    record.LogFont.lfHeight = -MulDiv(points, ScreenPixelsPerInchY(), 72);
    record.PointSize = points * 10;
}

} // namespace korvax
