/*
 * Asks the questions of the DATEV and tax-audit exchange in modal Qt dialogs and returns the
 * answers through reference parameters. Each QtExchangeDialogs method returns false on cancel and
 * then leaves the caller's variables alone. The export sheet keeps references to the caller's
 * settings and period, which must outlive it, and writes to them in accept once both pages have
 * agreed.
 */
#include "zelvaro/shell/exchange_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/cp1252_literal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/widgets/period_dialogs.h"
#include "zelvaro/shell/settings_dialogs.h"
#include "zelvaro/shell/settings_page_rules.h"
#include "zelvaro/widgets/qt_shell.h"

namespace zelvaro {

namespace {

// The DATEV export's own slot of saved periods.
constexpr int kDatevPeriodSlot = 7000;

// The connections call accept and reject virtually, so OK runs the overrides of the two dialogs
// below. The box belongs to the dialog and is deleted with it.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(ToQ("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(ToQ("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

CJahresAuswahl::CJahresAuswahl(const std::vector<int>& years, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Bitte wählen Sie ein Ausgabejahr aus:"_cp1252));
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    // Stops Qt from adding a typed year to the list when Enter is pressed.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // Sorts a copy, so the caller's order stays: 2023, 2021 is offered as 2021, 2023. Duplicates
    // are not removed.
    std::vector<int> sorted = years;
    std::sort(sorted.begin(), sorted.end());
    for (int year : sorted) combo_->addItem(QString::number(year));
    // Qt selects the first item added to an empty combo box, so the selection has to be cleared
    // after the loop.
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());
    form->addRow(ToQ("Auswahl:"), combo_);
    layout->addLayout(form);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(OkCancel(this));
}

void CJahresAuswahl::accept()
{
    // Stores the text as typed; it can be empty or not a number, so whoever reads it has to check.
    text = FromQ(combo_->currentText());
    QDialog::accept();
}

CDatevExportSheet::CDatevExportSheet(CEinstellungen& settings, int selection, CDateSelection& period,
                                     QWidget* parent)
    : QDialog(parent), settings_(settings), period_(period)
{
    setWindowTitle(ToQ("Einstellungen zum DATEV-Export"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    // Both page titles stay readable.
    tabs_->setUsesScrollButtons(false);
    datev_ = new CDatevProperties(tabs_);
    // The page works on its own copy of the values, which is why cancelling leaves settings_
    // unchanged.
    datev_->values = DatevSettings::FromRecord(settings_);
    // Numbers are shown through their integer value.
    for (std::string* number : {&datev_->values.beraterNummer, &datev_->values.mandantenNummer,
                                &datev_->values.datentraeger, &datev_->values.abrechnung})
        *number = std::to_string(zlv::ReadInteger(*number));
    // A QTabWidget knows nothing of OnSetActive and OnKillActive, so the sheet calls them itself:
    // here once the values are filled in, and in accept before they are taken over.
    datev_->OnSetActive();
    tabs_->addTab(datev_, ToQ("DATEV-Einstellungen"));
    periodPage_ = new CDatumsAuswahlDialog(kDatevPeriodSlot, selection, tabs_);
    periodPage_->OnSetActive();
    tabs_->addTab(periodPage_, ToQ("Auswertungszeitraum festlegen"));
    layout->addWidget(tabs_);
    layout->addWidget(OkCancel(this));
}

void CDatevExportSheet::accept()
{
    // The first page that refuses is brought to the front and ends the attempt, so the period page
    // is not asked until the DATEV page has agreed.
    if (!datev_->OnKillActive()) {
        tabs_->setCurrentWidget(datev_);
        return;
    }
    if (!periodPage_->OnKillActive()) {
        tabs_->setCurrentWidget(periodPage_);
        return;
    }
    // The user may have edited the numbers since the constructor normalised them, so this is done
    // again on a copy.
    DatevSettings values = datev_->values;
    for (std::string* number :
         {&values.beraterNummer, &values.mandantenNummer, &values.datentraeger, &values.abrechnung})
        *number = std::to_string(zlv::ReadInteger(*number));
    // Both results are written before the base accept closes the sheet, so they are ready when
    // exec returns.
    values.ToRecord(settings_);
    period_ = periodPage_->Rules().selection;
    QDialog::accept();
}

bool QtExchangeDialogs::EditDatevExport(CEinstellungen& settings, int selection, CDateSelection& period)
{
    CDatevExportSheet sheet(settings, selection, period, QApplication::activeWindow());
    return sheet.exec() == QDialog::Accepted;
}

bool QtExchangeDialogs::ChooseTargetFolder(const std::string& start, std::string& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), ToQ("Bitte wählen Sie das Zielverzeichnis aus..."_cp1252),
        QString::fromStdString(start));
    // Qt returns an empty string on cancel.
    if (chosen.isEmpty()) return false;
    folder = chosen.toStdString();
    return true;
}

bool QtExchangeDialogs::ChooseDatevFile(std::string& path)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt takes the part in brackets as the file pattern, so the dialog lists files named EV01, and
    // that name is also preset.
    dialog.setNameFilter(QStringLiteral("DATEV-KNE (EV01)"));
    dialog.selectFile(QStringLiteral("EV01"));
    // The check for an empty list protects the front() call below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().front().toStdString();
    return true;
}

bool QtExchangeDialogs::ChooseYear(const std::vector<int>& years, std::string& text)
{
    CJahresAuswahl dialog(years, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    text = dialog.text;
    return true;
}

} // namespace zelvaro
