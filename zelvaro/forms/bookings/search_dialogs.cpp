/*
 * Two modeless windows that work beside the booking form: one searches the bookings and steps
 * through the hits, the other is an index whose entries yield an account on double-click. Each
 * constructor enters its window in a file-level pointer, which Current() returns. Every way of
 * closing runs through Finish(), which does its work once and clears that pointer. The search
 * shares the form's logic, so it refreshes the form after a search, a step and the closing.
 */
#include "zelvaro/forms/bookings/search_dialogs.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/bookings/master_data_common.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/widgets/qt_shell.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvaro::bookings {

namespace {
// Neither pointer owns its window, which deletes itself on closing; null means that none is open.
CSuchDialog* openSearch = nullptr;
CABCKontenDialog* openIndex = nullptr;
} // namespace

// ---------------------------------------------------------------- search

CSuchDialog::CSuchDialog(BookingPrompts& prompts, CBuchungsDialog& form, QWidget* parent)
    : QDialog(parent), logic_(prompts, *form.Logic()), form_(form)
{
    openSearch = this;
    setWindowTitle(ToQ("Eintrag suchen"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QFormLayout;
    word_ = new QLineEdit(this);
    fields_ = new QListWidget(this);
    fields_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addRow(ToQ("Suchwort:"), word_);
    left->addRow(ToQ("Datenfeld:"), fields_);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    search_ = new QPushButton(ToQ("Suchen"), this);
    next_ = new QPushButton(ToQ("Nächster Eintrag"_cp1252), this);
    auto* end = new QPushButton(ToQ("Beenden"), this);
    search_->setDefault(true);
    right->addWidget(search_);
    right->addWidget(next_);
    right->addStretch(1);
    right->addWidget(end);
    layout->addLayout(right);
    connect(search_, &QPushButton::clicked, this, [this] { OnSuchen(); });
    connect(next_, &QPushButton::clicked, this, [this] { OnNaechster(); });
    connect(end, &QPushButton::clicked, this, &QDialog::reject);
    connect(word_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(fields_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

    logic_.Open(CBuchungsDialog::ListFields());
    // Row i of the list must remain entry i of logic_.fields, because UpdateButtons copies the
    // ticks back by index.
    for (const SearchField& f : logic_.fields) {
        auto* item = new QListWidgetItem(ToQ(f.caption), fields_);
        item->setData(Qt::UserRole, f.fieldIndex);
        item->setSelected(f.ticked);
    }
    next_->setEnabled(false);
    UpdateButtons();
    resize(420, 260);
}

CSuchDialog::~CSuchDialog()
{
    // Covers a window destroyed without being closed, for instance together with its parent.
    // Finish() refreshes the form, so the form must still exist at this point.
    Finish();
    if (openSearch == this) openSearch = nullptr;
}

CSuchDialog* CSuchDialog::Current() { return openSearch; }

void CSuchDialog::UpdateButtons()
{
    // Selecting items in the constructor already triggers this while the list is still growing.
    // With two of five rows present only fields 0 and 1 are written, and the others keep their
    // ticks until their rows exist.
    for (int i = 0; i < fields_->count() && i < static_cast<int>(logic_.fields.size()); ++i)
        logic_.fields[static_cast<size_t>(i)].ticked = fields_->item(i)->isSelected();
    search_->setEnabled(logic_.CanSearch(FromQ(word_->text())));
}

void CSuchDialog::OnSuchen()
{
    UpdateButtons();
    // Enter can lead here through accept() although the button is off, so its state is checked
    // again after the update.
    if (!search_->isEnabled()) return;
    logic_.Search(FromQ(word_->text()));
    form_.Refresh();
    // With a single hit the button stays off whatever CanStepNext() says; from two hits on, that
    // call decides.
    next_->setEnabled(logic_.Found().size() > 1 && logic_.CanStepNext());
}

void CSuchDialog::OnNaechster()
{
    logic_.Next();
    form_.Refresh();
    next_->setEnabled(logic_.CanStepNext());
}

// Accepting means searching here, so the base is not called and the window stays open; reject()
// and the close box end it.
void CSuchDialog::accept() { OnSuchen(); }

// One closing can come here several times, from closeEvent, reject() and the destructor, and the
// flag lets only the first through. The ticks are read once more before the logic closes. The
// pointer is cleared at once, since Qt may delete the window later.
void CSuchDialog::Finish()
{
    if (finished_) return;
    finished_ = true;
    UpdateButtons();
    logic_.Close();
    form_.Refresh();
    if (openSearch == this) openSearch = nullptr;
}

void CSuchDialog::reject()
{
    Finish();
    QDialog::reject();
}

void CSuchDialog::closeEvent(QCloseEvent* event)
{
    Finish();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- Kontierungs-ABC

QPoint& CABCKontenDialog::StoredPosition()
{
    // (-1000, -1000) means that no position is known yet. The static keeps the last one until the
    // program ends, across windows.
    static QPoint position(-1000, -1000);
    return position;
}

CABCKontenDialog::CABCKontenDialog(BookingPrompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts)
{
    openIndex = this;
    setWindowTitle(ToQ("Kontierungs-ABC"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ToQ("Auswahl mit Doppelklick:"), this));
    DBListOptions options;
    options.inPlaceEditing = false;
    list_ = new CDBBaseList(theGlobal.m_dbKontenABC, &options, this);
    // Refuses each cell, in addition to the option above that turns editing in place off.
    list_->m_EditCheck = [](CDBBaseList*, int32_t, int32_t) { return false; };
    layout->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* end = new QPushButton(ToQ("Beenden"), this);
    end->setDefault(true);
    row->addWidget(end);
    layout->addLayout(row);
    connect(end, &QPushButton::clicked, this, &QDialog::accept);
    list_->onDoubleClick = [this](int32_t id, CDBBaseList*) { OnPick(id); };
    list_->Fill(CGlobal::kABCView, CGlobal::kABCView, -2, true, false, nullptr);
    resize(640, 480);
}

CABCKontenDialog::~CABCKontenDialog()
{
    Finish();
    if (openIndex == this) openIndex = nullptr;
}

CABCKontenDialog* CABCKontenDialog::Current() { return openIndex; }

void CABCKontenDialog::showEvent(QShowEvent* event)
{
    QPoint& stored = StoredPosition();
    // The first window opens at the main window's top left corner, later ones where the last was
    // closed. Without a main window the marker stays and Qt chooses the place. The move must
    // precede the base call, which positions a dialog that was not moved.
    if (stored == QPoint(-1000, -1000))
        if (QWidget* frame = MainWindow()) stored = frame->frameGeometry().topLeft();
    if (stored != QPoint(-1000, -1000)) move(stored);
    QDialog::showEvent(event);
}

void CABCKontenDialog::OnPick(int32_t entryId)
{
    int32_t selected = entryId;
    // A negative id falls back on the selected row, and without one nothing is picked.
    if (selected < 0 && !list_->GetSelectedRecord(selected)) return;
    const int32_t account = KontierungsAbcPick(selected, prompts_);
    // A negative account means no pick. The window stays open afterwards, so several accounts can
    // be taken in turn.
    if (account >= 0 && onPick) onPick(account);
}

// Saves the index table and the position once, whichever way the window closes. The callback comes
// last, when Current() no longer returns this window.
void CABCKontenDialog::Finish()
{
    if (finished_) return;
    finished_ = true;
    SaveTable(theGlobal.m_dbKontenABC);
    StoredPosition() = frameGeometry().topLeft();
    if (openIndex == this) openIndex = nullptr;
    if (onClosed) onClosed();
}

// Ends the window just as reject() does: both save the table, and neither takes anything back.
void CABCKontenDialog::accept()
{
    Finish();
    QDialog::accept();
}

void CABCKontenDialog::reject()
{
    Finish();
    QDialog::reject();
}

void CABCKontenDialog::closeEvent(QCloseEvent* event)
{
    Finish();
    QDialog::closeEvent(event);
}

} // namespace zelvaro::bookings
