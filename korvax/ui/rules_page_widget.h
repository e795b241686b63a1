#pragma once
// Base of a page widget over its rule class: controls carry object names (the
// tests find them by name), a button or a list's selection acts on the rules
// and then shows the state they left, and a list box shows the rows of the
// state.

#include "korvax/ui/page_widgets.h"
#include "korvax/ui/qt_text.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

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

    // The user's choice of a row goes into target; then the handler runs on
    // the rules and the page shows their state.
    void FollowRow(QListWidget* list, int& target, void (Rules::*handler)())
    {
        connect(list, &QListWidget::currentRowChanged, this, [this, &target, handler](int row) {
            target = row;
            std::invoke(handler, rules_);
            Refresh();
        });
    }

    // The row becomes the current and only selected one; -1: no current row.
    static void ShowCurrentRow(QListWidget* list, int row)
    {
        if (row >= 0)
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        else
            list->setCurrentRow(-1);
    }

    // The list box holds the rows (filled anew) with the row `current`
    // current and selected, without sending its change signals.
    static void ShowRows(QListWidget* list, const QStringList& rows, int current)
    {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(rows);
        ShowCurrentRow(list, current);
    }
    static void ShowRows(QListWidget* list, const std::vector<std::string>& rows, int current)
    {
        QStringList texts;
        for (const std::string& text : rows)
            texts << ToQString(text);
        ShowRows(list, texts, current);
    }

    Rules& rules_;
};

} // namespace korvax
