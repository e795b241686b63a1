/*
 * Turns a line edit into one for passwords: the echo mode hides the text, and an event filter
 * stops the keys and mouse actions that would move text through clipboard or selection before the
 * edit sees them.
 */
#include "korvax/ui/password_edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>

namespace korvax {

namespace {

// Copy, cut and paste keys, the middle-button paste of the selection and
// drops are swallowed.
class PasswordGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            // matches() covers the platform's own bindings; Insert with Shift or Ctrl is tested
            // apart, as not every platform lists it. ShortcutOverride comes before KeyPress, so
            // both are caught.
            if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)
                || key->matches(QKeySequence::Paste)
                || (key->key() == Qt::Key_Insert && key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Press and release are both taken, since QLineEdit pastes the selection on release.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) return true;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void MakePasswordEdit(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setDragEnabled(false);
    edit->setAcceptDrops(false);
    // The edit is the guard's parent and deletes it.
    edit->installEventFilter(new PasswordGuard(edit));
}

} // namespace korvax
