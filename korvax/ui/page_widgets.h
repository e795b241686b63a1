#pragma once
// What the engine's page widgets do alike when they show their rules' state:
// the change signals of the page's children are held back meanwhile, and an
// edit gets a text only when it shows another one (so its caret stays).

#include "korvax/ui/qt_text.h"

#include <QLineEdit>
#include <QObject>
#include <QSignalBlocker>

#include <memory>
#include <string>
#include <vector>

namespace korvax {

// Holds back the signals of every child of the parent of the kind Child
// (QWidget or QObject) while it lives.
template <class Child>
class ChildSignalsBlocked {
public:
    explicit ChildSignalsBlocked(const QObject* parent)
    {
        for (Child* child : parent->findChildren<Child*>())
            blockers_.push_back(std::make_unique<QSignalBlocker>(child));
    }

private:
    std::vector<std::unique_ptr<QSignalBlocker>> blockers_;
};

inline void ShowText(QLineEdit* edit, const std::string& text)
{
    const QString shown = ToQString(text);
    if (edit->text() != shown)
        edit->setText(shown);
}

} // namespace korvax
