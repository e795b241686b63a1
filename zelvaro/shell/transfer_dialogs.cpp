/*
 * Connects the transfer of imported bookings to modal Qt dialogs and the main window. The transfer
 * calls the QtTransferDialogs overrides, which open their dialog over the active window and hand
 * the result back through the reference parameter or the return value. TransferDone passes the
 * number of transferred bookings to the main frame.
 */
#include "zelvaro/shell/transfer_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/widgets/period_dialogs.h"

namespace zelvaro {

namespace {

// Goes through UTF-8 because QString does not read 1252 bytes directly; umlauts would be garbled
// otherwise.
QString Q(const std::string& cp1252) { return QString::fromStdString(zlv::utf8FromCp1252(cp1252)); }

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(Q("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Q("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

CImportAbfrage1::CImportAbfrage1(int answer, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CImportAbfrage1"));
    setWindowTitle(Q("Frage:"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(Q("Wie sollen Buchungen bei denen weder ein Steuerschlüssel noch ein  Steuersatz "
                              "angegeben wurde interpretiert werden?"_cp1252),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    const char* captions[3] = {
        "Die voreingestellte Steuer der Konten zuweisen, wenn für das Konto die DATEV-Steuerautomatik aktiviert "
        "ist, ansonsten keine Steuer zuweisen."_cp1252,
        "Die voreingestellte Steuer der Konten zuweisen.", "Keine Steuer zuweisen."};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QRadioButton(Q(captions[i]), this);
        layout->addWidget(buttons_[i]);
    }
    // Any value other than 0 or 1 selects the third button, so a stored 7 reads as 2. One button
    // is thus checked from the start.
    buttons_[answer == 0 ? 0 : answer == 1 ? 1 : 2]->setChecked(true);
    layout->addWidget(OkCancel(this));
}

// Radio buttons under one parent exclude each other, so two tests are enough; the third is what
// remains.
int CImportAbfrage1::Answer() const { return buttons_[0]->isChecked() ? 0 : buttons_[1]->isChecked() ? 1 : 2; }

bool QtTransferDialogs::ChooseDate(std::time_t& date)
{
    CDatumsEingabeDialog dialog(QApplication::activeWindow());
    dialog.date = date;
    // On cancel the caller's date stays as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    date = dialog.date;
    return true;
}

// Gives false as well when no createAccount handler is registered, so the caller cannot tell that
// from a refusal.
bool QtTransferDialogs::CreateAccount(const std::string& nummer, const std::string& text, std::time_t date)
{
    const MasterDataDialogs& dialogs = GetMasterDataDialogs();
    return dialogs.createAccount && dialogs.createAccount(nummer, text, date, QApplication::activeWindow());
}

bool QtTransferDialogs::AskTaxTreatment(int& answer)
{
    CImportAbfrage1 dialog(answer, QApplication::activeWindow());
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Read before the result is returned, so a changed choice reaches the caller even after
    // "Abbrechen"; the return value alone tells whether to go on.
    answer = dialog.Answer();
    return ok;
}

void QtTransferDialogs::TransferDone(const exchange::TransferCounts& counts)
{
    // Without a main window the base class handles the end of the transfer.
    if (CMainFrame* frame = CMainFrame::Current()) frame->OnBookingsImported(counts.transferred);
    else TransferDialogs::TransferDone(counts);
}

} // namespace zelvaro
