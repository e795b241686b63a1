/*
 * Puts the tax office rules on screen: combo boxes and edits show what rules_ holds, and user
 * choices go back into it. A change of Land flows through SelectLand to a refilled office list,
 * and a chosen office sets the number. OnSetActive loads the controls from the values,
 * OnKillActive reads them back and lets the rules decide whether the page may go. While filling_
 * is set, the combo boxes' signals are ignored.
 */
#include "zelvaro/shell/tax_office_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "zelvaro/widgets/qt_shell.h"

namespace zelvaro {

CFinanzamtPage::CFinanzamtPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CFinanzamtPage"));
    auto* grid = new QGridLayout(this);
    land_ = new QComboBox(this);
    office_ = new QComboBox(this);
    number_ = new QLineEdit(this);
    number_->setMaxLength(4);
    phone_ = new QLineEdit(this);
    fax_ = new QLineEdit(this);
    email_ = new QLineEdit(this);
    taxNumber_ = new QLineEdit(this);
    taxNumber_->setMaxLength(13);
    taxNumber_->setPlaceholderText(QStringLiteral("xx/xxx/xxxxx"));
    street_ = new QLineEdit(this);
    postcode_ = new QLineEdit(this);
    town_ = new QLineEdit(this);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Bundesland:", land_}, {"Name:", office_},   {"Finanzamt:", number_},     {"Telefon:", phone_},
        {"Fax:", fax_},         {"Email:", email_},    {"Steuernummer:", taxNumber_}, {"Strasse:", street_},
        {"PLZ:", postcode_},    {"Ort:", town_},
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        auto* text = new QLabel(ToQ(label), this);
        text->setBuddy(control);
        grid->addWidget(text, row, 0);
        grid->addWidget(control, row++, 1);
        // row is already advanced here, so at row 2 the first control is chained to the second.
        if (row > 1) setTabOrder(rows[row - 2].second, control);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    connect(land_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_) return;
        rules_.SelectLand(index);
        FillOffices();
    });
    // The second test protects typed numbers: Enter in an editable combo box can add an item and
    // change the index, and setText would then replace the typed number with the stored one.
    connect(office_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || rules_.OfficeNumberTyped()) return;
        rules_.SelectOffice(index);
        number_->setText(ToQ(rules_.values.nummer));
    });
    rules_.Open();
    FillLaender();
}

// clear() and addItem() change the current index themselves; without filling_ those signals would
// run SelectLand and lose the chosen office.
void CFinanzamtPage::FillLaender()
{
    filling_ = true;
    land_->clear();
    for (const ModuleListItem& item : rules_.laender) land_->addItem(ToQ(item.text), item.data);
    land_->setCurrentIndex(rules_.land);
    filling_ = false;
}

void CFinanzamtPage::FillOffices()
{
    filling_ = true;
    office_->clear();
    for (const ModuleListItem& item : rules_.offices) office_->addItem(ToQ(item.text), item.data);
    // Without an office list (the module has no directory) the office's name
    // and number are typed.
    const bool typed = rules_.OfficeNumberTyped();
    office_->setEditable(typed);
    if (typed) office_->setEditText(ToQ(rules_.values.name));
    else office_->setCurrentIndex(rules_.office);
    number_->setReadOnly(!typed);
    filling_ = false;
}

void CFinanzamtPage::OnSetActive()
{
    // A reference, so the number that SetActive() may take from the office list is the one shown
    // below.
    const TaxOfficeSettings& v = rules_.values;
    rules_.SetActive();
    FillLaender();
    FillOffices();
    number_->setText(ToQ(v.nummer));
    phone_->setText(ToQ(v.telefon));
    fax_->setText(ToQ(v.fax));
    email_->setText(ToQ(v.email));
    taxNumber_->setText(ToQ(v.steuernummer));
    street_->setText(ToQ(v.strasse));
    postcode_->setText(ToQ(v.plz));
    town_->setText(ToQ(v.ort));
}

void CFinanzamtPage::ReadControls()
{
    TaxOfficeSettings& v = rules_.values;
    // With an office list the name is left alone here; Leave() takes it from the selected entry.
    if (rules_.OfficeNumberTyped()) v.name = FromQ(office_->currentText());
    v.nummer = FromQ(number_->text().trimmed());
    v.telefon = FromQ(phone_->text());
    v.fax = FromQ(fax_->text());
    v.email = FromQ(email_->text());
    v.steuernummer = FromQ(taxNumber_->text().trimmed());
    v.strasse = FromQ(street_->text());
    v.plz = FromQ(postcode_->text());
    v.ort = FromQ(town_->text());
}

bool CFinanzamtPage::OnKillActive()
{
    // Must precede Leave(), which checks rules_.values and not the controls.
    ReadControls();
    const bool leave = rules_.Leave();
    if (!leave) taxNumber_->setFocus();
    return leave;
}

} // namespace zelvaro
