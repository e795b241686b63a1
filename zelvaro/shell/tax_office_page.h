#pragma once
// The page "Finanzamt" of the settings sheet and the new-company wizard:
// Bundesland and tax office from the transfer module's lists, the office's
// address and the tax number, which is checked before the page may be
// left. The rules are TaxOfficePageRules; the page mirrors them.

#include <QWidget>

#include "zelvaro/shell/tax_office_rules.h"

class QComboBox;
class QLineEdit;

namespace zelvaro {

class CFinanzamtPage : public QWidget {
public:
    explicit CFinanzamtPage(QWidget* parent = nullptr);

    // Copied in before the page is shown and read back after OK.
    TaxOfficeSettings& Values() { return rules_.values; }
    TaxOfficePageRules& Rules() { return rules_; }

    void OnSetActive();
    // false: a message was shown and the page stays.
    bool OnKillActive();

    QComboBox* LandBox() const { return land_; }
    QComboBox* OfficeBox() const { return office_; }
    QLineEdit* NumberEdit() const { return number_; }
    QLineEdit* TaxNumberEdit() const { return taxNumber_; }

private:
    void FillLaender();
    void FillOffices();
    void ReadControls();

    TaxOfficePageRules rules_;
    QComboBox *land_, *office_;
    QLineEdit *number_, *phone_, *fax_, *email_, *taxNumber_, *street_, *postcode_, *town_;
    bool filling_ = false;
};

} // namespace zelvaro
