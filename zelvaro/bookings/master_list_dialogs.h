#pragma once
// The list dialogs of master data on Qt Widgets: "Steuersätze verwalten",
// "Belegnummern verwalten" with the wizard "Buchungskonten erstellen", and
// "Buchungstexte verwalten". Each shows its company table in an editable
// list and calls one rule of master_lists_logic.h per button.

#include "zelvaro/bookings/master_lists_logic.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zlv { class ProfileStore; }

namespace zelvaro {
class CCoolBtn;
class CDBBaseList;
}

namespace zelvaro::bookings {

class CMasterListDialog : public QDialog {
public:
    CDBBaseList* List() const { return list_; }
    QPushButton* Button(int id) const;
    CCoolBtn* FilterButton() const { return filter_; }
    // The file a file dialog would give (tests answer it); empty: cancelled.
    std::function<std::string(bool save)> chooseFile;

protected:
    CMasterListDialog(const char* caption, BookingPrompts& prompts, QWidget* parent);
    // The list over the table and the buttons (id, caption) beside it.
    void Build(KORVAX_DB table, const std::vector<std::pair<int, const char*>>& buttons, bool filterButton);
    // The "Kontenfilter" button lines up with the list's fourth column.
    void AlignFilterButton();
    std::string ChooseFile(bool save, const char* filter, const char* extension, std::string& lastPath);
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    BookingPrompts& prompts_;
    CDBBaseList* list_ = nullptr;
    CCoolBtn* filter_ = nullptr;
    QWidget* filterRow_ = nullptr;
    std::map<int, QPushButton*> buttons_;
};

class CSteuersaetzeDialog : public CMasterListDialog {
public:
    CSteuersaetzeDialog(BookingPrompts& prompts, QWidget* parent = nullptr);
    TaxRatesLogic& Logic() { return logic_; }
    void OnNeu();
    void OnLoeschen();
    void OnDrucken();
    void accept() override;
    void reject() override;

private:
    TaxRatesLogic logic_;
};

class CBelegnummmerndialog : public CMasterListDialog {
public:
    CBelegnummmerndialog(BookingPrompts& prompts, zlv::ProfileStore& profile, QWidget* parent = nullptr);
    ReceiptNumbersLogic& Logic() { return logic_; }
    void OnFilter(int command);
    void OnNeu();
    void OnLoeschen();
    void OnDrucken();
    void OnImport();
    void OnExport();
    void accept() override;
    void reject() override;

private:
    void ApplyChoices();
    void Refill();
    ReceiptNumbersLogic logic_;
};

class CBuchungstexteDialog : public CMasterListDialog {
public:
    // preset: the text typed in the booking form ("..." beside its text box).
    CBuchungstexteDialog(BookingPrompts& prompts, zlv::ProfileStore& profile, const std::string& preset = {},
                         QWidget* parent = nullptr);
    BookingTextsLogic& Logic() { return logic_; }
    void OnFilter(int command);
    void OnNeu();
    void OnLoeschen();
    void OnDrucken();
    void OnImport();
    void OnExport();
    void accept() override;
    void reject() override;

private:
    void ApplyChoices();
    void Refill();
    BookingTextsLogic logic_;
};

// "Buchungskonten erstellen": up to six bank connections of a new company.
class CBelgenummernWizard : public QDialog {
public:
    explicit CBelgenummernWizard(QWidget* parent = nullptr);
    QLineEdit* Kuerzel(int row) const { return kuerzel_[row]; }
    QLineEdit* Bezeichnung(int row) const { return bezeichnung_[row]; }
    // Whatever closed it: the ranges (only "Kasse" and "Bank" when cancelled).
    void done(int result) override;

private:
    QLineEdit* kuerzel_[6];
    QLineEdit* bezeichnung_[6];
    bool finished_ = false;
};

} // namespace zelvaro::bookings
