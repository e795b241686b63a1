#pragma once
// The dialogs that ask for dates: the period page "Auswertungszeitraum
// festlegen" (alone in the sheet "Datumsbereich" of a report, or beside the
// DATEV page), the free range "Bitte geben Sie einen Datumsbereich an:",
// "Datumseingabe" and "Bitte wählen Sie ein Belegdatum aus:".

#include "zelvaro/widgets/period_page_rules.h"

#include <QDialog>
#include <QWidget>

#include <ctime>
#include <memory>
#include <string>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace zelvaro {

class CDBDateEdit;

class CDatumsAuswahlDialog : public QWidget {
public:
    // slot: the report type, 7000 for the DATEV export; variant: 0 journal,
    // 1 Stapel, 2 both.
    CDatumsAuswahlDialog(int slot, int variant, QWidget* parent = nullptr);

    void OnSetActive();
    // false (after the message) keeps the page active; else the slot is stored.
    bool OnKillActive();
    PeriodPageRules& Rules() { return rules_; }

    QLineEdit* BaseYear() const { return year_; }
    QRadioButton* Radio(PeriodChoice choice) const;
    QComboBox* Months() const { return months_; }
    QComboBox* Quarters() const { return quarters_; }
    CDBDateEdit* From() const { return from_; }
    CDBDateEdit* To() const { return to_; }

private:
    PeriodPageRules rules_;
    QLineEdit* year_;
    QRadioButton *month_, *quarter_, *wholeYear_, *range_, *all_;
    QComboBox *months_, *quarters_;
    CDBDateEdit *from_, *to_;
};

// "Datumsbereich": the period page alone in a sheet; true after OK (the
// slot then holds the chosen period).
class CDatumsbereichSheet : public QDialog {
public:
    CDatumsbereichSheet(int slot, int variant, QWidget* parent = nullptr);
    CDatumsAuswahlDialog* Page() const { return page_; }
    void accept() override;

private:
    CDatumsAuswahlDialog* page_;
};

// "Bitte geben Sie einen Datumsbereich an:": the two texts are handed back
// whatever button closed the dialog; they are not checked here.
class CDatumVonBisDlg : public QDialog {
public:
    explicit CDatumVonBisDlg(QWidget* parent = nullptr);
    std::string from, to;
    int exec() override;
    void done(int result) override;
    CDBDateEdit* FromEdit() const { return fromEdit_; }
    CDBDateEdit* ToEdit() const { return toEdit_; }

private:
    CDBDateEdit *fromEdit_, *toEdit_;
};

// One date from a date picker: "Datumseingabe" (an invalid receipt date of
// an import) and "Bitte wählen Sie ein Belegdatum aus:" (disposals).
class CDateChoiceDialog : public QDialog {
public:
    std::time_t date = 0;
    int exec() override;
    void accept() override;
    QDateEdit* Picker() const { return picker_; }

protected:
    CDateChoiceDialog(const char* caption, const char* text, QWidget* parent);

private:
    QDateEdit* picker_;
};

class CDatumsEingabeDialog : public CDateChoiceDialog {
public:
    explicit CDatumsEingabeDialog(QWidget* parent = nullptr);
};

class CBelegDatumDialog : public CDateChoiceDialog {
public:
    explicit CBelegDatumDialog(QWidget* parent = nullptr);
};

} // namespace zelvaro
