/*
 * Asks the user for a period or a date and moves the values between Qt controls and plain data.
 * The period page fills its controls from PeriodPageRules in OnSetActive and hands them back in
 * OnKillActive, which the sheet calls from accept() before it closes. The two smaller dialogs work
 * through public fields: the caller sets them, runs exec(), and reads them afterwards. Texts pass
 * through ToQ and FromQ on their way into and out of Qt.
 */
#include "zelvaro/widgets/period_dialogs.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/qt_shell.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelvaro {

namespace {

// The position is the combo box index, so "Januar" is 0. The name with an umlaut takes the _cp1252
// suffix; the others are plain ASCII and need none.
const char* const kMonths[12] = {"Januar", "Februar", "März"_cp1252,     "April",   "Mai",      "Juni",
                                 "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    // accept() is virtual, so this connection reaches the override of the dialog's own class: the
    // checks in CDatumsbereichSheet::accept and CDateChoiceDialog::accept run when OK is pressed.
    // The box is a child of the dialog, which deletes it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ---------------------------------------------------------------- period page

CDatumsAuswahlDialog::CDatumsAuswahlDialog(int slot, int variant, QWidget* parent)
    : QWidget(parent), rules_(slot, variant)
{
    // The constructor only builds the controls; their values come with OnSetActive. The five radio
    // buttons share this widget as parent, which is what makes Qt treat them as one exclusive
    // group.
    setObjectName(QStringLiteral("Auswertungszeitraum"));
    auto* grid = new QGridLayout(this);
    year_ = new QLineEdit(this);
    year_->setValidator(new QIntValidator(0, 9999, year_));
    year_->setMaximumWidth(80);
    month_ = new QRadioButton(QStringLiteral("Monat"), this);
    months_ = new QComboBox(this);
    for (const char* name : kMonths) months_->addItem(ToQ(name));
    quarter_ = new QRadioButton(QStringLiteral("Quartal"), this);
    quarters_ = new QComboBox(this);
    for (int q = 1; q <= 4; ++q) quarters_->addItem(QStringLiteral("%1. Quartal").arg(q));
    wholeYear_ = new QRadioButton(QStringLiteral("Jahr"), this);
    range_ = new QRadioButton(QStringLiteral("Datum"), this);
    from_ = new CDBDateEdit(this);
    to_ = new CDBDateEdit(this);
    all_ = new QRadioButton(QStringLiteral("Alle Buchungen"), this);
    int row = 0;
    grid->addWidget(new QLabel(ToQ("Jahresbasis:"), this), row, 0);
    grid->addWidget(year_, row++, 1, Qt::AlignLeft);
    grid->addWidget(month_, row, 0);
    grid->addWidget(months_, row++, 1);
    grid->addWidget(quarter_, row, 0);
    grid->addWidget(quarters_, row++, 1);
    grid->addWidget(wholeYear_, row++, 0);
    grid->addWidget(range_, row, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(ToQ("von:"), this));
    dates->addWidget(from_);
    dates->addWidget(new QLabel(ToQ("bis:"), this));
    dates->addWidget(to_);
    grid->addLayout(dates, row++, 1);
    grid->addWidget(all_, row++, 0, 1, 2);
    // The row after the last control takes the spare height, so the controls stay together at the
    // top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
}

// Gives nullptr for None, so a caller that may hold None has to test the result, as OnSetActive
// does.
QRadioButton* CDatumsAuswahlDialog::Radio(PeriodChoice choice) const
{
    switch (choice) {
    case PeriodChoice::Month: return month_;
    case PeriodChoice::Quarter: return quarter_;
    case PeriodChoice::Year: return wholeYear_;
    case PeriodChoice::Range: return range_;
    case PeriodChoice::All: return all_;
    case PeriodChoice::None: break;
    }
    return nullptr;
}

void CDatumsAuswahlDialog::OnSetActive()
{
    const PeriodPageState s = rules_.Activate();
    // Qt does not let the checked button of an exclusive group be unchecked. Exclusivity is
    // therefore lifted for a moment; otherwise a state with choice None would leave the earlier
    // choice visible.
    for (QRadioButton* r : {month_, quarter_, wholeYear_, range_, all_}) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    months_->setCurrentIndex(s.monthIndex);
    quarters_->setCurrentIndex(s.quarterIndex);
    year_->setText(ToQ(s.baseYear));
    from_->setText(ToQ(s.from));
    to_->setText(ToQ(s.to));
    if (QRadioButton* r = Radio(s.choice)) r->setChecked(true);
}

bool CDatumsAuswahlDialog::OnKillActive()
{
    PeriodPageState s;
    // With no button checked, choice stays None. The other controls are read whatever the choice
    // is, and Leave picks out those that belong to it.
    for (PeriodChoice c : {PeriodChoice::Month, PeriodChoice::Quarter, PeriodChoice::Year, PeriodChoice::Range,
                           PeriodChoice::All})
        if (Radio(c)->isChecked()) s.choice = c;
    s.monthIndex = months_->currentIndex();
    s.quarterIndex = quarters_->currentIndex();
    s.baseYear = FromQ(year_->text());
    s.from = FromQ(from_->text());
    s.to = FromQ(to_->text());
    std::string message;
    // Leave has stored nothing when it returns false, so the user can correct the dates and try
    // again.
    if (!rules_.Leave(s, message)) {
        ShowMessage(message, zlv::MessageIcon::None, zlv::MessageButtons::Ok, this);
        return false;
    }
    return true;
}

CDatumsbereichSheet::CDatumsbereichSheet(int slot, int variant, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Datumsbereich"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    page_ = new CDatumsAuswahlDialog(slot, variant, tabs);
    tabs->addTab(page_, ToQ("Auswertungszeitraum festlegen"));
    layout->addWidget(tabs);
    layout->addWidget(OkCancel(this));
    // The page is filled here, once, before the sheet is shown; the sheet connects no tab change
    // to it.
    page_->OnSetActive();
}

void CDatumsbereichSheet::accept()
{
    // Returning without QDialog::accept() keeps the sheet open after a refused date. Cancel goes
    // to reject() instead, so the page is never asked to store and the slot keeps its period.
    if (!page_->OnKillActive()) return;
    QDialog::accept();
}

// ---------------------------------------------------------------- free range

CDatumVonBisDlg::CDatumVonBisDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Bitte geben Sie einen Datumsbereich an:"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    fromEdit_ = new CDBDateEdit(this);
    toEdit_ = new CDBDateEdit(this);
    form->addRow(ToQ("Vom:"), fromEdit_);
    form->addRow(ToQ("bis zum:"), toEdit_);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
    setMinimumWidth(320);
}

// Copies the public texts into the edits at each run, so values set by the caller after
// construction are shown.
int CDatumVonBisDlg::exec()
{
    fromEdit_->setText(ToQ(from));
    toEdit_->setText(ToQ(to));
    return QDialog::exec();
}

// QDialog sends both accept() and reject() through done(), so this one place hands the texts back
// for either button. Complete() comes first, since the texts are read from the edits straight
// after it.
void CDatumVonBisDlg::done(int result)
{
    fromEdit_->Complete();
    toEdit_->Complete();
    from = FromQ(fromEdit_->text());
    to = FromQ(toEdit_->text());
    if (result == QDialog::Accepted) {
        // A day that does not exist keeps the dialog open.
        std::time_t day = 0;
        // Cancel skips this check. The start is tested before the end, and the first text that
        // fails is reported, gets the focus and ends the call before QDialog::done(), which would
        // close the dialog.
        for (auto [text, edit] : {std::pair{&from, fromEdit_}, std::pair{&to, toEdit_}}) {
            if (zlv::ParseDateDMY(*text, day)) continue;
            ShowMessage("Das Datum '" + *text + "' gibt es nicht.", zlv::MessageIcon::None, zlv::MessageButtons::Ok,
                        this);
            edit->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// ---------------------------------------------------------------- one date

CDateChoiceDialog::CDateChoiceDialog(const char* caption, const char* text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ(caption));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(ToQ(text), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    picker_ = new QDateEdit(this);
    picker_->setObjectName(QStringLiteral("Datum1024"));
    picker_->setCalendarPopup(true);
    picker_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    layout->addWidget(picker_);
    layout->addWidget(OkCancel(this));
    setMinimumWidth(360);
}

int CDateChoiceDialog::exec()
{
    // A date of 0 counts as not set, and the picker then starts at today. The field itself stays 0
    // until OK.
    std::time_t shown = date ? date : std::time(nullptr);
    std::tm local{};
    localtime_r(&shown, &local);
    // std::tm counts years from 1900 and months from 0: March 2024 is held as 124 and 2, and
    // becomes 2024 and 3 for QDate.
    picker_->setDate(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    return QDialog::exec();
}

// The field is written here only, so after Cancel the caller still finds the value it put in.
void CDateChoiceDialog::accept()
{
    const QDate d = picker_->date();
    zlv::MakeLocalDate(d.day(), d.month(), d.year(), date);
    QDialog::accept();
}

CDatumsEingabeDialog::CDatumsEingabeDialog(QWidget* parent)
    : CDateChoiceDialog("Datumseingabe",
                        "Es wurde ein ungültiges oder nicht vorhandenes Belegdatum gefunden, bitte wählen Sie "
                        "ein Datum aus, das für ungültige Eingaben genutzt werden soll:"_cp1252,
                        parent)
{
}

CBelegDatumDialog::CBelegDatumDialog(QWidget* parent)
    : CDateChoiceDialog("Bitte wählen Sie ein Belegdatum aus:"_cp1252, "Datum:", parent)
{
}

} // namespace zelvaro
