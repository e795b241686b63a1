#include "korvax/ui/parent_window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace korvax {

struct ParentWindowWrapper {
    QPointer<QWidget> window;
};

namespace {

// Guarded pointers: a host window closed while it is the owner reads as null
// instead of dangling.
QPointer<QWidget> currentParent;
QPointer<QWidget> rememberedParent;

} // namespace

QWidget* WidgetFromHandle(void* window)
{
    if (!window || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    // Compared by address only, so a stale handle is never dereferenced.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        if (static_cast<void*>(widget) == window) return widget;
    return nullptr;
}

QWidget* GetTopLevelWindow(void* window)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget && qobject_cast<QApplication*>(QCoreApplication::instance())) widget = QApplication::activeWindow();
    return widget ? widget->window() : nullptr;
}

ParentWindowWrapper* PushParentWindow(void* window)
{
    auto* wrapper = new ParentWindowWrapper{GetTopLevelWindow(window)};
    rememberedParent = currentParent;
    currentParent = wrapper->window;
    return wrapper;
}

void PopParentWindow(ParentWindowWrapper* wrapper)
{
    currentParent = rememberedParent;
    delete wrapper;
}

QWidget* CurrentParentWindow() { return currentParent.data(); }

QWidget* DialogOwner(QWidget* parent) { return parent ? parent : CurrentParentWindow(); }

} // namespace korvax
