/*
 * Asks the questions of a report print in modal dialogs over the active window. Each method builds
 * its dialog on the stack, runs it to the end and returns true only when it was closed with OK.
 */
#include "zelvaro/forms/reports/report_dialogs.h"

#include <QApplication>

#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/forms/reports/account_range_dialog.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/period_dialogs.h"

namespace zelvaro {

namespace {

// The account range's filters ask the main window's account tree and show
// their messages over the dialog.
class RangePrompts : public bookings::BookingPrompts {
public:
    void Message(const std::string& text) override
    {
        ShowMessage(text, zlv::MessageIcon::None, zlv::MessageButtons::Ok, QApplication::activeWindow());
    }
    bool AccountTreeSelection(int32_t& id) override { return MainAccountTreeSelection(id); }
};

} // namespace

bool QtReportDialogs::ChooseAccountRange(std::string& from, std::string& to, bool& all)
{
    // Declared before the dialog, whose logic is built on it, so that it is destroyed after the
    // dialog.
    RangePrompts prompts;
    CKontenauswahl dialog(profile_, prompts, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    from = dialog.FromNumber();
    to = dialog.ToNumber();
    all = dialog.AllAccounts();
    return true;
}

bool QtReportDialogs::ChooseDateRange(int type, int variant)
{
    CDatumsbereichSheet sheet(type, variant, QApplication::activeWindow());
    return sheet.exec() == QDialog::Accepted;
}

bool QtReportDialogs::ChooseBilanzOptions(bool& bilanz, bool& guv)
{
    CBilanzOptionen dialog(QApplication::activeWindow());
    dialog.bilanz = bilanz;
    dialog.guv = guv;
    // After "Abbrechen" the caller's two flags stay as they were; they are written only once OK
    // has closed the dialog.
    if (dialog.exec() != QDialog::Accepted) return false;
    bilanz = dialog.bilanz;
    guv = dialog.guv;
    return true;
}

} // namespace zelvaro
