#pragma once
// The company chooser ("Auswahl:"), the company page "Firma" and the sheets
// it runs in: the settings sheet "Einstellungen" and the new-company wizard
// "Neuen Mandanten anlegen".

#include "zelvaro/shell/company_rules.h"

#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zelvaro {

class CompanyServices;
class CProgrammEinstellungen;
class CFinanzamtPage;

class CFirmenauswahl : public QDialog {
public:
    CFirmenauswahl(CompanyServices& companies, QWidget* parent = nullptr);

    std::string title;
    std::vector<std::string> exclusions;
    std::string preselected;
    bool backupEnabled = false;
    bool dataFolderEnabled = false;
    std::string programFolder; // where the backup program lives

    int exec() override;
    // The chosen name; false when cancelled or the list was empty.
    bool GetSelectedCompany(std::string& name) const;
    // Refills the list from the data folder; with no company it says so and
    // ends the dialog as cancelled.
    void FillList();

    void OnDatensicherung();
    void OnDatenpfad();
    // The folder picker; tests replace it.
    std::function<std::string(const std::string& start)> browseForFolder;

    QComboBox* List() const { return list_; }
    QPushButton* BackupButton() const { return backup_; }
    QPushButton* FolderButton() const { return folder_; }

    void accept() override;

private:
    CompanyServices& companies_;
    std::vector<std::string> names_;
    int selected_ = -1;
    bool emptyClose_ = false;
    QComboBox* list_ = nullptr;
    QPushButton* backup_ = nullptr;
    QPushButton* folder_ = nullptr;
};

// The page "Firma": the company's address, business year, profit method and chart.
class CFirmenProp : public QWidget {
public:
    CFirmenProp(CompanyServices& companies, bool newCompany, QWidget* parent = nullptr);

    CompanySettings values;   // copied in before the sheet runs, read back after
    CompanyPageRules& Rules() { return rules_; }

    void OnSetActive();
    // false: a message was shown and the page stays.
    bool OnKillActive();
    void OnAnderer();
    void OnVorlageFirma();

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* YearEdit() const { return year_; }
    QComboBox* ChartBox() const { return chart_; }
    QCheckBox* OtherBox() const { return other_; }
    QRadioButton* IncomeSurplus() const { return incomeSurplus_; }
    QRadioButton* DoubleEntry() const { return doubleEntry_; }

private:
    CompanyServices& companies_;
    CompanyPageRules rules_;
    QLineEdit *name_, *name2_, *street_, *postcode_, *city_, *country_, *phone_, *fax_, *email_, *year_;
    QRadioButton *incomeSurplus_, *doubleEntry_;
    QComboBox* chart_;
    QCheckBox* other_;
    QPushButton* dots_;
    QLabel* template_;
};

// "Einstellungen" over the open company; the pages in order, the first one
// the company page. OK writes the record back.
class SettingsSheet : public QDialog {
public:
    SettingsSheet(CompanyServices& companies, QWidget* parent = nullptr);
    CFirmenProp* CompanyPage() const { return page_; }
    CProgrammEinstellungen* ProgramPage() const { return program_; }
    CFinanzamtPage* TaxOfficePage() const { return taxOffice_; }
    void accept() override;

private:
    CFirmenProp* page_;
    CProgrammEinstellungen* program_;
    CFinanzamtPage* taxOffice_;
    QTabWidget* tabs_ = nullptr;
    bool taxOfficeActive_ = false, leavingTaxOffice_ = false;
};

// The new-company wizard; true when finished, with the entered values.
bool RunNewCompanyWizard(CompanyServices& companies, CompanySettings& settings, QWidget* parent = nullptr);

} // namespace zelvaro
