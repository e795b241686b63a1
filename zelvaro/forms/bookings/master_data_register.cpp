/*
 * Turns a menu command into one master-data dialog, runs it and reports whether it ended with OK.
 * Run serves the commands, and RegisterMasterDataDialogs packs it with three lambdas into one
 * value that it moves to the shell. The modal dialogs need their prompts only while exec() runs
 * and get them from the stack; the search window outlives the call and gets static ones. Prompts
 * and dialogs share one profile store.
 */
#include "zelvaro/forms/bookings/master_data_register.h"

#include "platform/profile_store.h"
#include "zelvaro/forms/bookings/accounts_dialog.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/forms/bookings/master_list_dialogs.h"
#include "zelvaro/forms/bookings/search_dialogs.h"
#include "zelvaro/widgets/command_ids.h"
#include "zelvaro/widgets/hooks.h"

namespace zelvaro::bookings {

namespace {

zlv::ProfileStore& Profile()
{
    static zlv::ProfileStore profile;
    return profile;
}

// True only when a modal dialog was accepted. Opening the search gives false as well, like an
// unknown command.
bool Run(int command, QWidget* parent)
{
    QtBookingPrompts prompts(Profile(), parent);
    switch (command) {
    case cmd::Steuersaetze: {
        CSteuersaetzeDialog dialog(prompts, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    case cmd::Belegnummern: {
        CBelegnummmerndialog dialog(prompts, Profile(), parent);
        return dialog.exec() == QDialog::Accepted;
    }
    case cmd::Buchungstexte: {
        CBuchungstexteDialog dialog(prompts, Profile(), {}, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    case cmd::Konten: {
        CKontenDialog dialog(prompts, nullptr, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    case cmd::BuchungSuchen: {
        auto* page = dynamic_cast<BookingFormPage*>(ViewBookingForm());
        // The search takes its logic from the form by reference, so page and logic must exist, and
        // one window at a time is allowed.
        if (!page || !page->Form()->Logic() || CSuchDialog::Current()) return false;
        // The search lives as long as its window; its prompts with it.
        static QtBookingPrompts searchPrompts(Profile(), nullptr);
        // On the heap because show() returns at once; WA_DeleteOnClose, set by the dialog, frees
        // it.
        auto* search = new CSuchDialog(searchPrompts, *page->Form(), parent);
        search->show();
        return false;
    }
    default:
        return false;
    }
}

} // namespace

void RegisterMasterDataDialogs()
{
    MasterDataDialogs dialogs;
    dialogs.run = Run;
    dialogs.searchOpen = [] { return CSuchDialog::Current() != nullptr; };
    dialogs.receiptWizard = [](QWidget* parent) {
        CBelgenummernWizard wizard(parent);
        wizard.exec();
    };
    dialogs.createAccount = [](const std::string& number, const std::string& name, std::time_t date,
                               QWidget* parent) {
        QtBookingPrompts prompts(Profile(), parent);
        // The dialog gets the address of the parameter, which lasts because exec() returns before
        // the lambda does.
        CKontenDialog dialog(prompts, &date, parent);
        dialog.presetNumber = number;
        dialog.presetName = name;
        return dialog.exec() == QDialog::Accepted;
    };
    SetMasterDataDialogs(std::move(dialogs));
}

} // namespace zelvaro::bookings
