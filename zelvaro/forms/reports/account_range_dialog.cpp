/*
 * Two modal dialogs whose answers the caller reads after OK. In the account range dialog a list
 * pick, a typed number, a filter command or the tick for all accounts goes to logic_ first, and
 * Show then copies one side's state back into the widgets. Both sides share their code and differ
 * by the index which, 0 for the first account and 1 for the last. The balance sheet dialog has no
 * logic object and keeps its state in two public flags.
 */
#include "zelvaro/forms/reports/account_range_dialog.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/qt_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvaro {

using bookings::AccountRangeLogic;

CKontenauswahl::CKontenauswahl(zlv::ProfileStore& profile, bookings::BookingPrompts& prompts, QWidget* parent)
    : QDialog(parent), logic_(prompts, profile)
{
    setWindowTitle(ToQ("Bitte wählen Sie ein Konto aus..."_cp1252));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* const captions[2] = {"Ausgabe ab Konto:", "Ausgabe bis Konto:"};
    for (int which : {AccountRangeLogic::From, AccountRangeLogic::To}) {
        lists_[which] = new QComboBox(this);
        lists_[which]->setMinimumWidth(260);
        numbers_[which] = new QLineEdit(this);
        numbers_[which]->setMaximumWidth(90);
        filters_[which] = new CCoolBtn(this);
        filters_[which]->Create("Filter", 1045 + which);
        // The from-list has the Haben menu (odd ids), the to-list the Soll menu.
        for (const auto& [id, text] : bookings::KontenfilterMenu()) {
            if (!text) {
                filters_[which]->AddMenuItem(0, {}, kMenuSeparator);
                continue;
            }
            // Subtracting which gives the to-list the even neighbour of an odd id: 5001 stays 5001
            // for the first account and becomes 5000 for the last. OnFilter tells the sides apart
            // by this parity.
            filters_[which]->AddMenuItem(id - which, text, 0);
        }
        filters_[which]->AddMenuItem(0, {}, kMenuSeparator);
        filters_[which]->AddMenuItem(bookings::filtercmd::Anlagen, "Anlagen...", 0);
        filters_[which]->onCommand = [this](int id) { OnFilter(id); };
        filters_[which]->onClicked = [this, which](int) { filters_[which]->showMenu(); };
        const int row = which * 2;
        grid->addWidget(new QLabel(ToQ(captions[which]), this), row, 0, 1, 2);
        grid->addWidget(lists_[which], row + 1, 0);
        grid->addWidget(new QLabel(ToQ("Kontonummer:"), this), row + 1, 1);
        grid->addWidget(numbers_[which], row + 1, 2);
        grid->addWidget(filters_[which], row + 1, 3);
        connect(lists_[which], &QComboBox::activated, this, [this, which](int index) {
            logic_.Choose(which, index);
            Show(which);
        });
        connect(numbers_[which], &QLineEdit::textEdited, this, [this, which](const QString& text) {
            if (updating_) return;
            logic_.TypeNumber(which, FromQ(text));
            Show(which);
        });
    }
    all_ = new QCheckBox(ToQ("Alle Konten ausgeben"), this);
    // clicked, unlike toggled, stays silent when setChecked runs below, so showing the opening
    // state does not count as a choice by the user.
    connect(all_, &QCheckBox::clicked, this, [this](bool checked) {
        logic_.SetAllAccounts(checked);
        Show(AccountRangeLogic::From);
        Show(AccountRangeLogic::To);
    });
    layout->addLayout(grid);
    layout->addWidget(all_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Open comes before anything reads logic_, and after the widgets exist, since Show writes to
    // all of them on its side.
    logic_.Open();
    all_->setChecked(logic_.allAccounts);
    Show(AccountRangeLogic::From);
    Show(AccountRangeLogic::To);
}

CKontenauswahl::~CKontenauswahl() = default;

void CKontenauswahl::Show(int which)
{
    const AccountRangeLogic::List& list = logic_.lists[which];
    updating_ = true;
    QComboBox* box = lists_[which];
    // names.back() is reached only when the box holds at least two entries and there are as many
    // names, so it never runs on an empty list.
    if (box->count() != static_cast<int>(list.names.size()) ||
        (box->count() > 1 && box->itemText(box->count() - 1) != ToQ(list.names.back()))) {
        box->clear();
        for (const std::string& name : list.names) box->addItem(ToQ(name));
    }
    box->setCurrentIndex(list.selected);
    // setText moves the cursor to the end; skipping it for equal text lets the user go on typing
    // in the middle of a number.
    if (numbers_[which]->text() != ToQ(list.number)) numbers_[which]->setText(ToQ(list.number));
    // filter.type holds the shifted id: for the to-list a type of 5000 ticks the entry whose menu
    // id is 5001.
    for (const auto& [id, text] : bookings::KontenfilterMenu())
        if (text) filters_[which]->CheckMenuItem(id - which, id - which == list.filter.type);
    updating_ = false;
}

void CKontenauswahl::OnFilter(int command)
{
    // "Anlagen..." lies outside the range the dialog acts on.
    if (command < 5000 || command > 5081) return;
    // When ChooseFilter answers false the widgets stay as they are; otherwise only the side given
    // by the parity is redrawn.
    if (!logic_.ChooseFilter(command)) return;
    Show(command % 2 == 1 ? AccountRangeLogic::From : AccountRangeLogic::To);
}

// The order counts: the tick is copied before Ok runs, and Ok runs before the dialog closes,
// because the caller reads logic_ once exec returns.
void CKontenauswahl::accept()
{
    logic_.allAccounts = all_->isChecked();
    logic_.Ok();
    QDialog::accept();
}

// ---------------------------------------------------------------- balance sheet

CBilanzOptionen::CBilanzOptionen(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Bilanzausgabeinstellungen"));
    auto* layout = new QVBoxLayout(this);
    bilanzBox_ = new QCheckBox(ToQ("Bilanz"), this);
    guvBox_ = new QCheckBox(ToQ("Gewinn und Verlust"), this);
    layout->addWidget(bilanzBox_);
    layout->addWidget(guvBox_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(280);
}

// Loads the flags on each run, so the caller sets bilanz and guv after construction and before
// this call. Only accept writes them back; after "Abbrechen" they keep the caller's values.
int CBilanzOptionen::exec()
{
    bilanzBox_->setChecked(bilanz);
    guvBox_->setChecked(guv);
    return QDialog::exec();
}

void CBilanzOptionen::accept()
{
    bilanz = bilanzBox_->isChecked();
    guv = guvBox_->isChecked();
    QDialog::accept();
}

} // namespace zelvaro
