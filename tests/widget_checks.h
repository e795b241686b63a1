#pragma once
// Checks any window's keyboard use the way a user meets it:
//   DuplicateMnemonics  - two controls of one window (or two items of one
//                         menu) answering the same Alt key;
//   FocusChainAgainstScreen - Tab running against the reading order of the
//                         screen (back up a column, or leftwards in a row).
// Both give one line per fault, empty when there is none, so a test reads
// EXPECT_EQ(DuplicateMnemonics(window), std::vector<std::string>{}).

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace zlvtest {

namespace widget_checks_detail {

// The Alt key a caption answers ("&Buchen" -> 'b', "A&&B" none), lower case.
inline QChar MnemonicOf(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

using Scope = std::map<QChar, QStringList>;

inline void Add(Scope& scope, const QString& text)
{
    const QChar key = MnemonicOf(text);
    if (!key.isNull()) scope[key] << text;
}

inline void Report(const Scope& scope, const QString& where, std::vector<std::string>& faults)
{
    for (const auto& [key, texts] : scope)
        if (texts.size() > 1)
            faults.push_back(QStringLiteral("%1: Alt+%2 is %3").arg(where, key.toUpper(), texts.join(QStringLiteral(", ")))
                                 .toStdString());
}

void CheckMenu(QMenu* menu, const QString& where, std::vector<std::string>& faults);

// The captions of the widgets below `root` that the window shows now, the
// pages of stacked widgets (tabs, wizards) left to `pages`.
inline void Collect(QWidget* window, QWidget* root, Scope& scope, std::vector<QStackedWidget*>& pages,
                    std::vector<QMenu*>& menus)
{
    for (QObject* object : root->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
        if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            pages.push_back(stack);
            continue;
        }
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (!a->isVisible() || a->isSeparator()) continue;
                Add(scope, a->text());
                if (a->menu()) menus.push_back(a->menu());
            }
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            auto* tool = qobject_cast<QToolButton*>(w);
            if (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly) Add(scope, button->text());
            if (auto* push = qobject_cast<QPushButton*>(w); push && push->menu()) menus.push_back(push->menu());
            if (tool && tool->menu()) menus.push_back(tool->menu());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy()) Add(scope, label->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            Add(scope, group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) Add(scope, tabs->tabText(i));
        }
        Collect(window, w, scope, pages, menus);
    }
}

inline void CheckMenu(QMenu* menu, const QString& where, std::vector<std::string>& faults)
{
    Scope scope;
    const QString here = where + QStringLiteral(" > ") + menu->title();
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        Add(scope, a->text().section(QLatin1Char('\t'), 0, 0));
        if (a->menu()) CheckMenu(a->menu(), here, faults);
    }
    Report(scope, here, faults);
}

// Every page of the stacks together with what lies around them.
inline void CheckScope(QWidget* window, QWidget* root, Scope outer, std::vector<std::string>& faults)
{
    std::vector<QStackedWidget*> stacks;
    std::vector<QMenu*> menus;
    Collect(window, root, outer, stacks, menus);
    for (QMenu* menu : menus) CheckMenu(menu, window->objectName(), faults);
    if (stacks.empty()) {
        Report(outer, window->objectName(), faults);
        return;
    }
    for (QStackedWidget* stack : stacks)
        for (int i = 0; i < stack->count(); ++i) CheckScope(window, stack->widget(i), outer, faults);
}

} // namespace widget_checks_detail

// Duplicate Alt keys of the window as shown now: its visible buttons,
// labels with a buddy, group boxes, tabs and menu bar titles share one set
// of keys (each page of a tab widget or wizard with the controls around it);
// every menu reached from the menu bar or a button has its own.
inline std::vector<std::string> DuplicateMnemonics(QWidget* window)
{
    std::vector<std::string> faults;
    widget_checks_detail::CheckScope(window, window, {}, faults);
    return faults;
}

// Walks the Tab chain of the visible controls inside `form` and reports
// every step to a control that the reading order (top-left to bottom-right)
// puts before an earlier one: higher up in the same column, or to the left
// in the same row. A step up to a column further right is allowed.
inline std::vector<std::string> FocusChainAgainstScreen(QWidget* form)
{
    struct Stop {
        QWidget* widget;
        QRect place;
    };
    std::vector<Stop> chain;
    QWidget* w = form;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (w == form) break;
        if (!form->isAncestorOf(w) || !w->isVisibleTo(form) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        // A part of a control that is itself a stop (a combo's line edit).
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
            if (p->focusPolicy() & Qt::TabFocus) inner = true;
        if (inner) continue;
        chain.push_back({w, QRect(w->mapTo(form, QPoint(0, 0)), w->size())});
    }
    const auto name = [](QWidget* x) {
        QString text = x->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(x)) text += QStringLiteral(" \"%1\"").arg(b->text());
        return (text.isEmpty() ? QString::fromLatin1(x->metaObject()->className()) : text).toStdString();
    };
    std::vector<std::string> faults;
    for (std::size_t j = 1; j < chain.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            const QRect& a = chain[i].place;
            const QRect& b = chain[j].place;
            const bool sameColumn = b.left() < a.right() && a.left() < b.right();
            const bool sameRow = b.center().y() > a.top() && b.center().y() < a.bottom();
            const bool above = b.bottom() < a.top();
            const bool left = b.right() < a.left();
            if ((sameColumn && above) || (sameRow && left && !sameColumn) || (above && left)) {
                faults.push_back(name(chain[j].widget) + " comes after " + name(chain[i].widget));
                break;
            }
        }
    }
    return faults;
}

} // namespace zlvtest
