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

#include "zelvaro/data/date_selection.h"
#include "zelvaro/shell/controls/edits.h"
#include "zelvaro/shell/controls/period_rules.h"
#include "zelvaro/shell/messages.h"
#include "zelvaro/shell/qt_shell.h"

namespace zelvaro {

namespace {

struct DatevField {
    int field;
    const char* label;
    long maximum;       // numbers 1..maximum; 0: a text of at most `length` characters
    int length;
};
constexpr DatevField kDatevFields[] = {
    {35, "Beraternummer:", 9999999, 7},
    {36, "Beratername:", 0, 9},
    {37, "Mandantennummer:", 99999, 5},
    {38, "DFV-Kennzeichen:", 0, 2},
    {39, "Datentr\xE4gernummer:", 999, 3},
    {40, "Abrechnungsnummer:", 999999, 6},
};

const DatevField* FindField(int field)
{
    for (const DatevField& f : kDatevFields)
        if (f.field == field) return &f;
    return nullptr;
}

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

std::string DatevFieldProblem(int field, const std::string& text)
{
    const DatevField* f = FindField(field);
    if (!f) return {};
    if (f->maximum == 0) {
        if (text.size() <= static_cast<size_t>(f->length)) return {};
        return "Geben Sie nicht mehr als " + std::to_string(f->length) + " Zeichen ein.";
    }
    const std::string refusal = "Geben Sie eine ganze Zahl zwischen 1 und " + std::to_string(f->maximum) + " ein.";
    size_t start = 0, end = text.size();
    while (start < end && text[start] == ' ') ++start;
    while (end > start && text[end - 1] == ' ') --end;
    if (start == end || end - start > 9) return refusal;
    long value = 0;
    for (size_t i = start; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return refusal;
        value = value * 10 + (text[i] - '0');
    }
    return value >= 1 && value <= f->maximum ? std::string() : refusal;
}

CJahresAuswahl::CJahresAuswahl(const std::vector<int>& years, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Bitte w\xE4hlen Sie ein Ausgabejahr aus:"));
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    std::vector<int> sorted = years;
    std::sort(sorted.begin(), sorted.end());
    for (int year : sorted) combo_->addItem(QString::number(year));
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
    text = FromQ(combo_->currentText());
    QDialog::accept();
}

CDatevExportSheet::CDatevExportSheet(CEinstellungen& settings, CDateSelection& period, QWidget* parent)
    : QDialog(parent), settings_(settings), period_(period)
{
    setWindowTitle(ToQ("Einstellungen zum DATEV-Export"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    // Both page titles stay readable.
    tabs_->setUsesScrollButtons(false);

    auto* datev = new QWidget(tabs_);
    auto* datevLayout = new QVBoxLayout(datev);
    auto* form = new QFormLayout;
    for (int i = 0; i < 6; ++i) {
        const DatevField& f = kDatevFields[i];
        edits_[i] = new QLineEdit(datev);
        edits_[i]->setObjectName(QStringLiteral("datev%1").arg(1003 + i));
        // Numbers are shown through their integer value.
        const std::string& value = settings_[f.field];
        edits_[i]->setText(f.maximum ? QString::number(zlv::ReadInteger(value)) : ToQ(value));
        form->addRow(ToQ(f.label), edits_[i]);
    }
    datevLayout->addLayout(form);
    datevLayout->addWidget(new QLabel(ToQ("Diese Daten erhalten Sie von Ihrem Steuerberater."), datev));
    datevLayout->addStretch(1);
    tabs_->addTab(datev, ToQ("DATEV-Einstellungen"));

    auto* range = new QWidget(tabs_);
    auto* rangeForm = new QFormLayout(range);
    from_ = new CDBDateEdit(range);
    to_ = new CDBDateEdit(range);
    CDateSelection shown = period_;
    shown.ComputeRange();
    from_->setText(ToQ(zlv::FormatDateDMY(shown.m_Start)));
    to_->setText(ToQ(zlv::FormatDateDMY(shown.m_Ende)));
    rangeForm->addRow(ToQ("Von:"), from_);
    rangeForm->addRow(ToQ("Bis:"), to_);
    tabs_->addTab(range, ToQ("Auswertungszeitraum festlegen"));

    layout->addWidget(tabs_);
    layout->addWidget(OkCancel(this));
}

void CDatevExportSheet::accept()
{
    for (int i = 0; i < 6; ++i) {
        const std::string text = FromQ(edits_[i]->text());
        const std::string problem = DatevFieldProblem(kDatevFields[i].field, text);
        if (!problem.empty()) {
            tabs_->setCurrentIndex(0);
            ShowMessage(problem, zlv::MessageIcon::Warning, zlv::MessageButtons::Ok, this);
            edits_[i]->setFocus();
            edits_[i]->selectAll();
            return;
        }
    }
    from_->Complete();
    to_->Complete();
    std::time_t start = 0, end = 0;
    if (!zlv::ParseDateDMY(FromQ(from_->text()), start) || !zlv::ParseDateDMY(FromQ(to_->text()), end)) {
        tabs_->setCurrentIndex(1);
        ShowMessage("Bitte geben Sie ein g\xFCltiges Datum ein.", zlv::MessageIcon::Warning, zlv::MessageButtons::Ok,
                    this);
        return;
    }
    if (end < start) std::swap(start, end);
    for (int i = 0; i < 6; ++i) {
        const DatevField& f = kDatevFields[i];
        const std::string text = FromQ(edits_[i]->text());
        settings_[f.field] = f.maximum ? std::to_string(zlv::ReadInteger(text)) : text;
    }
    controls::ApplyUserRange(period_, start, end);
    period_.Save(7000);
    QDialog::accept();
}

bool QtExchangeDialogs::EditDatevExport(CEinstellungen& settings, int /*selection*/, CDateSelection& period)
{
    CDatevExportSheet sheet(settings, period, QApplication::activeWindow());
    return sheet.exec() == QDialog::Accepted;
}

bool QtExchangeDialogs::ChooseTargetFolder(const std::string& start, std::string& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), ToQ("Bitte w\xE4hlen Sie das Zielverzeichnis aus..."),
        QString::fromStdString(start));
    if (chosen.isEmpty()) return false;
    folder = chosen.toStdString();
    return true;
}

bool QtExchangeDialogs::ChooseDatevFile(std::string& path)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("DATEV-KNE (EV01)"));
    dialog.selectFile(QStringLiteral("EV01"));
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
