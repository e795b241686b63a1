#pragma once
// The dialogs of the DATEV export and import and of the tax-audit export:
// the sheet "Einstellungen zum DATEV-Export" (the adviser's DATEV data and
// the period), the target folder, the file "EV01" and the year dialog
// "Bitte wählen Sie ein Ausgabejahr aus:".

#include "zelvaro/reports/exchange/datev_commands.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace zelvaro {

class CDBDateEdit;

// Dialog 185: a sorted, editable drop-down of the booking years; the text
// starts empty, so no year is preselected.
class CJahresAuswahl : public QDialog {
public:
    explicit CJahresAuswahl(const std::vector<int>& years, QWidget* parent = nullptr);
    QComboBox* Combo() const { return combo_; }
    std::string text;   // the combo box text after "OK"
    void accept() override;

private:
    QComboBox* combo_;
};

// "Einstellungen zum DATEV-Export": the page "DATEV-Einstellungen" over
// fields 35 to 40 of a settings copy and the period of the export.
class CDatevExportSheet : public QDialog {
public:
    CDatevExportSheet(CEinstellungen& settings, CDateSelection& period, QWidget* parent = nullptr);
    // The DATEV edits in the order of fields 35 to 40.
    QLineEdit* Edit(int field) const { return edits_[field - 35]; }
    CDBDateEdit* From() const { return from_; }
    CDBDateEdit* To() const { return to_; }
    QTabWidget* Tabs() const { return tabs_; }
    // Checks the ranges and lengths (a value outside keeps the sheet open
    // with the message) and writes the values back.
    void accept() override;

private:
    CEinstellungen& settings_;
    CDateSelection& period_;
    QTabWidget* tabs_;
    QLineEdit* edits_[6];
    CDBDateEdit *from_, *to_;
};

// The range or length a DATEV field allows: the refusal text, empty when
// the text fits.
std::string DatevFieldProblem(int field, const std::string& text);

class QtExchangeDialogs : public exchange::ExchangeDialogs {
public:
    bool EditDatevExport(CEinstellungen& settings, int selection, CDateSelection& period) override;
    bool ChooseTargetFolder(const std::string& start, std::string& folder) override;
    bool ChooseDatevFile(std::string& path) override;
    bool ChooseYear(const std::vector<int>& years, std::string& text) override;
};

} // namespace zelvaro
