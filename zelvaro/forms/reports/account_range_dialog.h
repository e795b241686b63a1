#pragma once
// "Bitte wählen Sie ein Konto aus..." (the account book's first and last
// account, or all accounts) and "Bilanzausgabeinstellungen" (the parts of
// the balance sheet print). The account range's rules are in
// zelvaro/bookings/account_range_logic.h.

#include "zelvaro/bookings/account_range_logic.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zelvaro {

class CCoolBtn;

class CKontenauswahl : public QDialog {
public:
    CKontenauswahl(zlv::ProfileStore& profile, bookings::BookingPrompts& prompts, QWidget* parent = nullptr);
    ~CKontenauswahl() override;

    bookings::AccountRangeLogic& Logic() { return logic_; }
    // Results after OK.
    std::string FromNumber() const { return logic_.fromNumber; }
    std::string ToNumber() const { return logic_.toNumber; }
    bool AllAccounts() const { return logic_.allAccounts; }

    QComboBox* List(int which) const { return lists_[which]; }
    QLineEdit* Number(int which) const { return numbers_[which]; }
    QCheckBox* AllBox() const { return all_; }
    CCoolBtn* FilterButton(int which) const { return filters_[which]; }
    void OnFilter(int command);

    void accept() override;

private:
    void Show(int which);
    bookings::AccountRangeLogic logic_;
    QComboBox* lists_[2];
    QLineEdit* numbers_[2];
    CCoolBtn* filters_[2];
    QCheckBox* all_;
    bool updating_ = false;
};

class CBilanzOptionen : public QDialog {
public:
    explicit CBilanzOptionen(QWidget* parent = nullptr);
    bool bilanz = true;
    bool guv = true;
    int exec() override;
    void accept() override;
    QCheckBox* BilanzBox() const { return bilanzBox_; }
    QCheckBox* GuvBox() const { return guvBox_; }

private:
    QCheckBox *bilanzBox_, *guvBox_;
};

} // namespace zelvaro
