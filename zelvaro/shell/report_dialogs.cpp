/*
 * Asks for the settings of a report print in three modal Qt dialogs: an account range, a period
 * and the parts of the balance sheet. Each method builds its dialog on the stack, fills it with
 * the current choice, runs exec() and takes the input over after OK. A result of false means that
 * no choice was taken over, and reference arguments then keep the caller's values. The account
 * range is remembered in the user profile and the period in the report type's slot of
 * CDateSelection, while the balance sheet choice goes back to the caller alone.
 */
#include "zelvaro/shell/report_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/profile_store.h"
#include "platform/text.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/shell/controls/edits.h"
#include "zelvaro/shell/controls/engine_text.h"
#include "zelvaro/shell/controls/period_rules.h"

namespace zelvaro {

namespace {

// Takes cp1252 bytes, which is why the umlaut in a caption is written as an escape such as \xE4.
QString Q(const char* cp1252) { return QString::fromStdString(zlv::utf8FromCp1252(cp1252)); }

} // namespace

// The arguments are output only: the presets come from the profile, not from the caller. The
// numbers come back as text, and an edit left empty gives an empty string. Ticking the box for all
// accounts does not clear the two numbers; they are returned and stored beside it.
bool QtReportDialogs::ChooseAccountRange(std::string& from, std::string& to, bool& all)
{
    // The choices are remembered per user, as the account book's dialog does.
    zlv::ProfileStore profile;
    // The dialog owns its child widgets and lives on the stack, so the edits can still be read
    // after exec() has returned.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Q("Bitte w\xE4hlen Sie ein Konto aus..."));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* fromEdit = new QLineEdit(&dialog);
    auto* toEdit = new QLineEdit(&dialog);
    for (QLineEdit* edit : {fromEdit, toEdit}) edit->setValidator(new QIntValidator(0, 999999, edit));
    fromEdit->setText(QString::fromStdString(profile.readString("KONTENBUCH", "NUMMER_VON", "")));
    toEdit->setText(QString::fromStdString(profile.readString("KONTENBUCH", "NUMMER_BIS", "")));
    form->addRow(Q("Ausgabe ab Konto:"), fromEdit);
    form->addRow(Q("Ausgabe bis Konto:"), toEdit);
    layout->addLayout(form);
    auto* allBox = new QCheckBox(Q("Alle Konten ausgeben"), &dialog);
    allBox->setChecked(profile.readInt("KONTENBUCH", "ALLE_KONTEN", 0) != 0);
    layout->addWidget(allBox);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(Q("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Q("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel leaves before the first assignment, so neither the arguments nor the remembered
    // values change.
    if (dialog.exec() != QDialog::Accepted) return false;
    from = fromEdit->text().toStdString();
    to = toEdit->text().toStdString();
    all = allBox->isChecked();
    profile.writeString("KONTENBUCH", "NUMMER_VON", from);
    profile.writeString("KONTENBUCH", "NUMMER_BIS", to);
    profile.writeInt("KONTENBUCH", "ALLE_KONTEN", all ? 1 : 0);
    return true;
}

bool QtReportDialogs::ChooseDateRange(int type, int /*variant*/)
{
    // The report type's own period, else the tool pane's; stored in the
    // report type's slot, where the next code 1 finds it.
    CDateSelection selection = theGlobal.m_Buchungszeitraum;
    // selection starts as a copy of the global period. The edits below show m_Start and m_Ende as
    // they stand after Load() and ComputeRange(), so both calls have to come before the setText()
    // lines.
    selection.Load(type);
    selection.ComputeRange();
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Q("Datumsbereich"));
    auto* form = new QFormLayout(&dialog);
    auto* from = new CDBDateEdit(&dialog);
    auto* to = new CDBDateEdit(&dialog);
    from->setText(controls::FromEngine(zlv::FormatDateDMY(selection.m_Start)));
    to->setText(controls::FromEngine(zlv::FormatDateDMY(selection.m_Ende)));
    form->addRow(Q("Von:"), from);
    form->addRow(Q("Bis:"), to);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(Q("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Q("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Complete() runs before the text is read, so that whatever it changes in the edits is part of
    // what gets parsed.
    from->Complete();
    to->Complete();
    // Both dates must parse. Otherwise the method returns false just as on Cancel, and since
    // Save() is not reached the stored period stays as it was.
    std::time_t start = selection.m_Start, end = selection.m_Ende;
    if (!zlv::ParseDateDMY(controls::ToEngine(from->text()), start) ||
        !zlv::ParseDateDMY(controls::ToEngine(to->text()), end))
        return false;
    // A reversed entry is accepted and turned round: from the 20th to the 5th of a month becomes
    // from the 5th to the 20th.
    if (end < start) std::swap(start, end);
    controls::ApplyUserRange(selection, start, end);
    selection.Save(type);
    return true;
}

// Here the arguments are input as well: they preset the boxes, and OK overwrites both. Unticking
// both boxes is accepted and returns true with two false values.
bool QtReportDialogs::ChooseBilanzOptions(bool& bilanz, bool& guv)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Q("Bilanzausgabeinstellungen"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* bilanzBox = new QCheckBox(Q("Bilanz"), &dialog);
    auto* guvBox = new QCheckBox(Q("Gewinn und Verlust"), &dialog);
    bilanzBox->setChecked(bilanz);
    guvBox->setChecked(guv);
    layout->addWidget(bilanzBox);
    layout->addWidget(guvBox);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(Q("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Q("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    bilanz = bilanzBox->isChecked();
    guv = guvBox->isChecked();
    return true;
}

} // namespace zelvaro
