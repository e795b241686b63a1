/*
 * Tests the application object's type; a missing or widgetless application gives false.
 */
#include "korvax/ui/dialog_run.h"

#include <QApplication>

namespace korvax {

bool WidgetsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace korvax
