/*
 * Turns F1 into a click on the "Hilfe" button of the window in front, or into the fallback if
 * there is none. The filter sits on the application object, so it sees the key before the focused
 * widget does.
 */
#include "zelvaro/shell/help_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QWidget>

namespace zelvaro {
namespace {

bool IsHelpButton(const QAbstractButton* button)
{
    // Tool buttons don't count, nor do buttons on hidden pages.
    if (qobject_cast<const QToolButton*>(button) || !button->isVisible() || !button->isEnabled()) return false;
    QString text = button->text();
    // Removes the shortcut marker, so "&Hilfe" matches too.
    text.remove(QLatin1Char('&'));
    return text == QStringLiteral("Hilfe");
}

class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(QObject* owner, std::function<void()> fallback) : QObject(owner), fallback_(std::move(fallback)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only plain F1 is taken; Shift+F1, for example, passes through.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        QWidget* window = QApplication::activeModalWidget();
        if (!window) window = QApplication::activeWindow();
        if (window)
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                if (IsHelpButton(button)) {
                    button->click();
                    return true;
                }
        if (fallback_) fallback_();
        // The key is consumed even without a fallback.
        return true;
    }

private:
    std::function<void()> fallback_;
};

} // namespace

void InstallHelpKey(QObject* owner, std::function<void()> fallback)
{
    // Destroying owner deletes the filter, and Qt then drops it from the application.
    qApp->installEventFilter(new HelpKeyFilter(owner, std::move(fallback)));
}

} // namespace zelvaro
