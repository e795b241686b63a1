#pragma once
// Base of a page widget over its rule class: controls carry object names (the
// tests find them by name), and a button acts on the rules and then shows the
// state they left.

#include "korvax/ui/qt_text.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

namespace korvax {

template <class Rules>
class RulesPageWidget : public QWidget {
protected:
    RulesPageWidget(Rules& rules, QWidget* parent) : QWidget(parent), rules_(rules) {}
    ~RulesPageWidget() override { rules_.SetChangedCallback(nullptr); }

    virtual void Refresh() = 0;

    template <class W>
    static W* Named(W* widget, const char* name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    template <class Action>
    QPushButton* Button(const char* text, const char* name, Action action)
    {
        auto* button = Named(new QPushButton(ToQString(text), this), name);
        connect(button, &QPushButton::clicked, this, [this, action] {
            action(rules_);
            Refresh();
        });
        return button;
    }

    Rules& rules_;
};

} // namespace korvax
