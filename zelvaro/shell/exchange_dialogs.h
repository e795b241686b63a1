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

class CDatevProperties;
class CDatumsAuswahlDialog;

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
// fields 35 to 40 of a settings copy (numbers through their integer value)
// and the period page of slot 7000 for the selection's bookings.
class CDatevExportSheet : public QDialog {
public:
    CDatevExportSheet(CEinstellungen& settings, int selection, CDateSelection& period, QWidget* parent = nullptr);
    CDatevProperties* Datev() const { return datev_; }
    CDatumsAuswahlDialog* Period() const { return periodPage_; }
    QTabWidget* Tabs() const { return tabs_; }
    // Each page checks what it holds (a refusal keeps the sheet open on that
    // page); then the values go into the settings copy ("%d" for numbers)
    // and the chosen period into period.
    void accept() override;

private:
    CEinstellungen& settings_;
    CDateSelection& period_;
    QTabWidget* tabs_;
    CDatevProperties* datev_;
    CDatumsAuswahlDialog* periodPage_;
};

class QtExchangeDialogs : public exchange::ExchangeDialogs {
public:
    bool EditDatevExport(CEinstellungen& settings, int selection, CDateSelection& period) override;
    bool ChooseTargetFolder(const std::string& start, std::string& folder) override;
    bool ChooseDatevFile(std::string& path) override;
    bool ChooseYear(const std::vector<int>& years, std::string& text) override;
};

} // namespace zelvaro
