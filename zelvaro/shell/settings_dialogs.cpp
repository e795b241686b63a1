/*
 * Builds two settings pages and one dialog and moves their values between widgets and plain
 * structures. The "Programm" page fills its controls from values on its first showing, the DATEV
 * page on each OnSetActive(); both write back in OnKillActive(), so the owner sets values
 * beforehand and reads them afterwards. The DATEV page can refuse to be left, in which case its
 * values stay as they were. The data exchange dialog has no such owner: it reads the settings
 * table in its constructor and writes it in accept().
 */
#include "zelvaro/shell/settings_dialogs.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/qt_shell.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zelvaro {

// ---------------------------------------------------------------- "Programm"

CProgrammEinstellungen::CProgrammEinstellungen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Programm"));
    auto* layout = new QVBoxLayout(this);
    numbers_ = new QCheckBox(ToQ("Kontonummern im Buchungsdialog verwenden"), this);
    text_ = new QCheckBox(ToQ("Buchungstexteingabe erforderlich"), this);
    receipt_ = new QCheckBox(ToQ("Belegnummerneingabe erforderlich"), this);
    layout->addWidget(numbers_);
    layout->addWidget(text_);
    layout->addWidget(receipt_);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(ToQ("Folgende Einträge schleppen:"_cp1252), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CarryOver"));
    layout->addWidget(list_, 1);
}

void CProgrammEinstellungen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page is shown again whenever the user returns to it. Filling it just the first time keeps
    // ticks that have not been written back yet.
    if (!created_) OnCreate();
}

void CProgrammEinstellungen::OnCreate()
{
    created_ = true;
    // Has to run before the boxes are set, because it may change values.textRequired. If no
    // incomeSurplus function was supplied, an income-surplus reckoning is assumed and the full
    // page is shown.
    const ProgramPageLayout layout = ProgramPageCreated(incomeSurplus ? incomeSurplus() : true, values);
    numbers_->setVisible(layout.accountNumbersShown);
    text_->setEnabled(layout.textRequiredEnabled);
    numbers_->setChecked(values.accountNumbers);
    text_->setChecked(values.textRequired);
    receipt_->setChecked(values.receiptRequired);
    // Keeps the entries from doubling if OnCreate(), which is public, is called again.
    list_->clear();
    for (const CarryOverItem& item : CarryOverItems()) {
        auto* entry = new QListWidgetItem(ToQ(item.text), list_);
        entry->setData(Qt::UserRole, item.bit);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // With flags 5, which is 1 + 4, "Belegdatum" and "Buchungstexte" start out ticked and the
        // other entries do not.
        entry->setCheckState((values.flags & item.bit) ? Qt::Checked : Qt::Unchecked);
    }
}

void CProgrammEinstellungen::OnKillActive()
{
    // A page that was not shown has an empty list and unset boxes. Without this return, leaving it
    // would overwrite the owner's values with zeros.
    if (!created_) return;
    std::vector<bool> ticked;
    // Collected in list order, which is the order of CarryOverItems() and the one CarryOverFlags()
    // relies on to find the bit of each tick.
    for (int i = 0; i < list_->count(); ++i) ticked.push_back(list_->item(i)->checkState() == Qt::Checked);
    values.flags = CarryOverFlags(ticked);
    values.accountNumbers = numbers_->isChecked();
    values.textRequired = text_->isChecked();
    values.receiptRequired = receipt_->isChecked();
}

// ---------------------------------------------------------------- DATEV

namespace {

// The index i links this table with kDatevLabels, DatevValue() and edits_, so all four must keep
// the same order. The ids are also the ones CheckDatev() reports for a refused field.
constexpr int kDatevControls[6] = {1003, 1004, 1005, 1006, 1007, 1008};
const char* const kDatevLabels[6] = {"Beraternummer:", "Beratername:", "Mandantennummer:",
                                     "DFV-Kennzeichen:", "Datenträgernummer:"_cp1252, "Abrechnungsnummer:"};

// Returns a pointer into s, usable for reading and writing as long as s exists. i must be 0 to 5;
// it is not checked.
std::string* DatevValue(DatevSettings& s, int i)
{
    std::string* values[] = {&s.beraterNummer, &s.beraterName, &s.mandantenNummer,
                             &s.kennzeichen,   &s.datentraeger, &s.abrechnung};
    return values[i];
}

} // namespace

CDatevProperties::CDatevProperties(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DatevEinstellungen"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (int i = 0; i < 6; ++i) {
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QStringLiteral("Edit%1").arg(kDatevControls[i]));
        // Numbers take digits only; the range is checked when the page is left.
        if (i % 2 == 0 || i == 5) edits_[i]->setValidator(new QRegularExpressionValidator(digits, edits_[i]));
        // The digit validator went to rows 0, 2, 4 and 5, the four numbers; rows 1 and 3, the name
        // and the "DFV-Kennzeichen", take free text.
        form->addRow(ToQ(kDatevLabels[i]), edits_[i]);
    }
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(ToQ("Diese Daten erhalten Sie von Ihrem Steuerberater."), this));
    layout->addStretch(1);
}

QLineEdit* CDatevProperties::Edit(int control) const
{
    for (int i = 0; i < 6; ++i)
        if (kDatevControls[i] == control) return edits_[i];
    return nullptr;
}

// Must precede OnKillActive(): with edits still empty the check there would refuse the first
// number.
void CDatevProperties::OnSetActive()
{
    for (int i = 0; i < 6; ++i) edits_[i]->setText(ToQ(*DatevValue(values, i)));
}

bool CDatevProperties::OnKillActive()
{
    // The input is gathered in a separate structure, so that values changes completely or not at
    // all.
    DatevSettings typed;
    for (int i = 0; i < 6; ++i) *DatevValue(typed, i) = FromQ(edits_[i]->text());
    std::string message;
    int control = 0;
    if (!CheckDatev(typed, message, control)) {
        ShowMessage(message, zlv::MessageIcon::Warning, zlv::MessageButtons::Ok, this);
        // Edit() returns null for an id that is not in kDatevControls, hence the test. Selecting
        // the text lets the user type over the refused entry.
        if (QLineEdit* edit = Edit(control)) {
            edit->setFocus();
            edit->selectAll();
        }
        return false;
    }
    values = typed;
    return true;
}

// ---------------------------------------------------------------- Datenaustausch

CDatenaustausch::CDatenaustausch(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Einstellungen zum Datenaustausch"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    email_ = new QLineEdit(this);
    customer_ = new QLineEdit(this);
    email_->setMinimumWidth(260);
    form->addRow(ToQ("Emailadresse des Steuerberaters:"), email_);
    form->addRow(ToQ("Kundennummer:"), customer_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    // accept() is virtual, so connecting to QDialog::accept still reaches the override below,
    // which saves. Cancel goes to reject() and writes nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const ExchangeSettings s = ReadExchangeSettings();
    email_->setText(ToQ(s.email));
    customer_->setText(ToQ(s.customer));
}

void CDatenaustausch::accept()
{
    // Saved before the base call, which closes the dialog.
    WriteExchangeSettings({FromQ(email_->text()), FromQ(customer_->text())});
    QDialog::accept();
}

} // namespace zelvaro
