#pragma once
// The number edit and the date edit. Each lets through only the characters
// its value needs (a validator, so typed and pasted text pass the same rule
// while keys such as Insert, Delete and the arrows keep working), and tidies
// its text when the focus leaves it.

#include "zelvaro/widgets/control_rules.h"

#include <QLineEdit>
#include <QValidator>

#include <ctime>
#include <functional>

namespace zelvaro {

class CIntegerEdit : public QLineEdit {
public:
    explicit CIntegerEdit(QWidget* parent = nullptr);

    // Set by the owner directly after construction.
    bool m_bEmptyAllowed = false;
    int m_nDecimals = 0;
    bool m_bMinusAllowed = true;

    double Value() const;
    void SetValue(double value);
    // The owner hears of every focus loss after the text was tidied, with
    // the widget that gets the focus (or null).
    std::function<void(QWidget* next, CIntegerEdit* edit)> onFocusLost;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    controls::NumberEditRules Rules() const;
};

class CDBDateEdit : public QLineEdit {
public:
    explicit CDBDateEdit(QWidget* parent = nullptr);

    // The reference date for completing a partial date: the earlier of the
    // last receipt date of the bookings and the end of the tool pane's
    // period, unless a reference is given here (tests, dialogs).
    std::function<std::time_t()> reference;
    // Completes the present text as the focus loss does.
    void Complete();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace zelvaro
