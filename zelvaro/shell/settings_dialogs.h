#pragma once
// The settings pages "Programm" and "DATEV-Einstellungen" (they only hold
// values; their owners load and store the settings record) and the dialog
// "Einstellungen zum Datenaustausch", which reads and writes the settings
// table itself. Their rules are in settings_page_rules.h.

#include "zelvaro/shell/settings_page_rules.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace zelvaro {

class CProgrammEinstellungen : public QWidget {
public:
    explicit CProgrammEinstellungen(QWidget* parent = nullptr);

    ProgramSettings values;
    // Whether the company keeps an income-surplus reckoning, asked when the
    // page is shown the first time (the page "Firma" may change it before).
    std::function<bool()> incomeSurplus;

    // The first showing: the layout rules and the carry-over list.
    void OnCreate();
    // Leaving the page: the ticks become the values.
    void OnKillActive();

    QCheckBox* AccountNumbersBox() const { return numbers_; }
    QCheckBox* TextRequiredBox() const { return text_; }
    QCheckBox* ReceiptRequiredBox() const { return receipt_; }
    QListWidget* CarryOverList() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox *numbers_, *text_, *receipt_;
    QListWidget* list_;
    bool created_ = false;
};

class CDatevProperties : public QWidget {
public:
    explicit CDatevProperties(QWidget* parent = nullptr);

    DatevSettings values;
    // Shows the values in the edits.
    void OnSetActive();
    // The edits become the values; false (with the standard message, the
    // refused edit focused) when a range or length does not fit.
    bool OnKillActive();
    QLineEdit* Edit(int control) const;

private:
    QLineEdit* edits_[6];
};

class CDatenaustausch : public QDialog {
public:
    explicit CDatenaustausch(QWidget* parent = nullptr);
    QLineEdit* EmailEdit() const { return email_; }
    QLineEdit* CustomerEdit() const { return customer_; }
    void accept() override;

private:
    QLineEdit *email_, *customer_;
};

} // namespace zelvaro
