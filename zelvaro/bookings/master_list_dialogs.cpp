/*
 * Shows a company's tax rates, receipt numbers and booking texts, each in an editable list beside
 * a column of buttons, and asks for bank connections in a wizard. A shared base builds the list
 * and buttons; each list dialog wires them to its own logic object, which decides what may be
 * created, edited or deleted. Edits go on in the open table until the dialog closes, when the
 * logic either keeps or drops them. The open cell editor has to be ended before that. The wizard
 * has no list and hands its rows over when it closes.
 */
#include "zelvaro/bookings/master_list_dialogs.h"

#include "zelvaro/base/calendar.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/bookings/master_data_print.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/shell/controls/buttons.h"
#include "zelvaro/shell/controls/data_list.h"
#include "zelvaro/shell/qt_shell.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvaro::bookings {

namespace {

// A hex escape swallows each hex digit that follows it. These texts work because the letter after
// the umlaut is none of a to f; otherwise the literal has to be split in two.
constexpr const char* kListHint = "Die Daten k\xF6nnen direkt in der Listenansicht bearbeitet werden.";

} // namespace

// ---------------------------------------------------------------- base

CMasterListDialog::CMasterListDialog(const char* caption, BookingPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts)
{
    setWindowTitle(ToQ(caption));
    resize(720, 420);
}

// Gives null for an id that Build was not given. The dialogs use the result unchecked, so each id
// they wire must be in their button list.
QPushButton* CMasterListDialog::Button(int id) const
{
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

// Called from the derived constructors, not from the base's: the table comes from the logic
// object, a member of the derived class that does not exist yet while the base is constructed. Id
// 0 in the button list makes a stretch that pushes the buttons after it to the bottom.
void CMasterListDialog::Build(KORVAX_DB table, const std::vector<std::pair<int, const char*>>& buttons,
                              bool filterButton)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    if (filterButton) {
        filterRow_ = new QWidget(this);
        filter_ = new CCoolBtn(filterRow_);
        filter_->Create("Kontenfilter", 1045);
        for (const auto& [id, text] : KontenfilterMenu())
            filter_->AddMenuItem(id, text ? text : "", text ? 0u : kMenuSeparator);
        // A click only opens the menu. The chosen command arrives through onCommand, which the
        // derived dialog sets.
        filter_->onClicked = [this](int) { filter_->showMenu(); };
        filter_->adjustSize();
        // The button is in no layout, so that AlignFilterButton can move it freely. The row
        // therefore gets no height from its content and needs a fixed one.
        filterRow_->setFixedHeight(filter_->sizeHint().height() + 2);
        left->addWidget(filterRow_);
    }
    DBListOptions options;
    list_ = new CDBBaseList(table, &options, this);
    list_->setObjectName(QStringLiteral("Liste"));
    left->addWidget(list_, 1);
    left->addWidget(new QLabel(ToQ(kListHint), this));
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    for (const auto& [id, text] : buttons) {
        if (id == 0) {
            right->addStretch(1);
            continue;
        }
        auto* button = new QPushButton(ToQ(text), this);
        // Push buttons in a QDialog are auto-default, so Enter could press one of them while the
        // user works in the list.
        button->setAutoDefault(false);
        buttons_[id] = button;
        right->addWidget(button);
    }
    layout->addLayout(right);
}

void CMasterListDialog::AlignFilterButton()
{
    // Does nothing in a dialog built without the filter button, or as long as the list has no
    // fourth column.
    if (!filter_ || !list_ || list_->model()->columnCount() < 4) return;
    // Both lie in the dialog: the column's edge goes through the dialog's
    // coordinates into the button's row.
    const QPoint inDialog = list_->viewport()->mapTo(this, QPoint(list_->columnViewportPosition(3), 0));
    // With the column at 300 in the viewport, the viewport at 12 in the dialog and the row at 11,
    // the edge is 312 in the dialog and 301 in the row.
    const QPoint column = filterRow_->mapFrom(this, inDialog);
    // Scrolled sideways, the column's edge can lie left of the row; the button then stops at 0
    // instead of leaving the row.
    filter_->move(std::max(0, column.x()), 0);
}

void CMasterListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The layout has placed the widgets by the time the dialog shows; a position worked out in the
    // constructor may still be provisional.
    AlignFilterButton();
}

void CMasterListDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    AlignFilterButton();
}

// Gives the chosen path, or an empty string when cancelled. lastPath is where the dialog starts
// and changes only on a choice, so cancelling keeps the earlier one.
std::string CMasterListDialog::ChooseFile(bool save, const char* filter, const char* extension, std::string& lastPath)
{
    std::string path;
    if (chooseFile) {
        path = chooseFile(save);
    } else {
        const QString start = ToQ(lastPath);
        const QString chosen = save ? QFileDialog::getSaveFileName(this, QString(), start, ToQ(filter))
                                    : QFileDialog::getOpenFileName(this, QString(), start, ToQ(filter));
        path = chosen.isEmpty() ? std::string{} : FromQ(chosen);
        // Only a dot after the last slash counts as an extension: "/a.b/liste" is searched from
        // index 5, has none and gets one, while "/a.b/liste.txt" stays. Without a slash, npos + 1
        // wraps to 0 and the whole name is searched.
        if (save && !path.empty() && path.find('.', path.rfind('/') + 1) == std::string::npos) path += extension;
    }
    if (!path.empty()) lastPath = path;
    return path;
}

// ---------------------------------------------------------------- tax rates

CSteuersaetzeDialog::CSteuersaetzeDialog(BookingPrompts& prompts, QWidget* parent)
    : CMasterListDialog("Steuers\xE4tze verwalten", prompts, parent), logic_(prompts)
{
    Build(logic_.Table(), {{1002, "Neu"}, {1001, "L\xF6schen"}, {1003, "Drucken"}, {0, nullptr}, {1, "OK"},
                           {2, "Abbrechen"}},
          false);
    resize(1060, 420);
    // The rule takes record and field, so a cell can be locked in one row and open in another.
    list_->m_EditCheck = [](CDBBaseList*, int32_t id, int32_t field) { return TaxRatesLogic::MayEdit(id, field); };
    // -2 is the root of the table, the same value OnNeu passes for a new row.
    list_->Fill(CGlobal::kSteuersaetzeView, CGlobal::kSteuersaetzeView, -2, true, false, nullptr);
    list_->onSelectionChanged = [this](int32_t id, CDBBaseList*) { Button(1001)->setEnabled(logic_.CanDelete(id)); };
    // The handler above runs only on a selection change, so the starting state is set by hand.
    Button(1001)->setEnabled(false);
    connect(Button(1002), &QPushButton::clicked, this, [this] { OnNeu(); });
    connect(Button(1001), &QPushButton::clicked, this, [this] { OnLoeschen(); });
    connect(Button(1003), &QPushButton::clicked, this, [this] { OnDrucken(); });
    connect(Button(1), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(2), &QPushButton::clicked, this, &QDialog::reject);
    logic_.Open();
}

void CSteuersaetzeDialog::OnNeu()
{
    const int32_t id = logic_.New();
    // A negative id means no record was made. Otherwise only the new row is added and the rest of
    // the list is not filled again.
    if (id >= 0) list_->AddRecordRow(-2, id, true);
}

void CSteuersaetzeDialog::OnLoeschen()
{
    int32_t id = -1;
    // The selection is tested first, so nobody is asked to confirm a deletion with no record
    // selected. The list then deletes the record together with its row.
    if (!list_->GetSelectedRecord(id) || !logic_.ConfirmDelete(id)) return;
    list_->DeleteSelectedRecords();
}

void CSteuersaetzeDialog::OnDrucken()
{
    PrintMasterList(logic_.Table(), CGlobal::kSteuersaetzeView, "DruckSteuersaetze", "Steuers\xE4tze");
}

void CSteuersaetzeDialog::accept()
{
    // Takes a value still being typed into the table before the logic finishes with it. Column
    // widths are stored on this path only, not on cancel.
    CDBBaseList::EndCurrentEditor();
    list_->StoreColumnWidths();
    logic_.Ok();
    QDialog::accept();
}

// Escape and the window's close button end here too, so both count as "Abbrechen".
void CSteuersaetzeDialog::reject()
{
    // The editor has to end before Cancel, or its value could be written after the changes were
    // dropped.
    CDBBaseList::EndCurrentEditor();
    logic_.Cancel();
    QDialog::reject();
}

// ---------------------------------------------------------------- receipt numbers

namespace {
// The last paths outlive the dialogs but not the program. Import and export keep separate ones, so
// choosing a file for one does not move the start of the other.
std::string lastReceiptImport, lastReceiptExport, lastTextImport, lastTextExport;
}

CBelegnummmerndialog::CBelegnummmerndialog(BookingPrompts& prompts, zlv::ProfileStore& profile, QWidget* parent)
    : CMasterListDialog("Belegnummern verwalten", prompts, parent), logic_(prompts, profile)
{
    Build(logic_.Table(), {{1002, "Neu"}, {1001, "L\xF6schen"}, {1003, "Drucken..."}, {1005, "Import..."},
                           {1004, "Export..."}, {1007, "Hilfe"}, {0, nullptr}, {1, "OK"}, {2, "Abbrechen"}},
          true);
    resize(790, 420);
    filter_->onCommand = [this](int id) { OnFilter(id); };
    list_->m_EmptyChoice = true;
    // Any selected record enables the button; whether it may go is left to ConfirmDelete, unlike
    // the tax rates, which ask CanDelete on each selection.
    list_->onSelectionChanged = [this](int32_t id, CDBBaseList*) { Button(1001)->setEnabled(id != -1); };
    list_->onCellChanged = [this](int32_t id, int32_t field, CDBBaseList*) { logic_.CellChanged(id, field); };
    connect(Button(1002), &QPushButton::clicked, this, [this] { OnNeu(); });
    connect(Button(1001), &QPushButton::clicked, this, [this] { OnLoeschen(); });
    connect(Button(1003), &QPushButton::clicked, this, [this] { OnDrucken(); });
    connect(Button(1005), &QPushButton::clicked, this, [this] { OnImport(); });
    connect(Button(1004), &QPushButton::clicked, this, [this] { OnExport(); });
    connect(Button(1007), &QPushButton::clicked, this, [this] { ShowProgramHelp(this, 1210); });
    connect(Button(1), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(2), &QPushButton::clicked, this, &QDialog::reject);
    logic_.Open();
    // The choices and the menu marks are taken from the logic after Open, and the list is filled
    // once they are in place.
    ApplyChoices();
    Refill();
    // Comes after the fill, so that a selection change during it cannot leave the button enabled.
    Button(1001)->setEnabled(false);
}

// Carries the logic's filter over to the list and the menu. Must run after each accepted filter
// change, since the list holds its own copy of the ids and names, which belong together by
// position.
void CBelegnummmerndialog::ApplyChoices()
{
    list_->m_ChoiceCache = !logic_.OffersAll();
    list_->m_ChoiceIds = logic_.OfferedIds();
    list_->m_ChoiceTexts = logic_.OfferedNames();
    // Each item is set or cleared, so the mark of the earlier choice goes away. Separators have no
    // text and are skipped.
    for (const auto& [id, text] : KontenfilterMenu())
        if (text) filter_->CheckMenuItem(id, id == logic_.filter.type);
}

void CBelegnummmerndialog::Refill()
{
    list_->Fill(CGlobal::kBelegnummernView, CGlobal::kBelegnummernView, -2, true, false, nullptr);
    // Filling can change the columns, so the button is lined up again.
    AlignFilterButton();
}

void CBelegnummmerndialog::OnFilter(int command)
{
    // A refused command leaves choices and mark as they were. The rows need no refill, because
    // this list is filled without a filter and only the accounts on offer change.
    if (logic_.ChooseFilter(command)) ApplyChoices();
}

void CBelegnummmerndialog::OnNeu()
{
    const int32_t id = logic_.New();
    if (id >= 0) list_->AddRecordRow(-2, id, true);
}

void CBelegnummmerndialog::OnLoeschen()
{
    int32_t id = -1;
    if (!list_->GetSelectedRecord(id) || !logic_.ConfirmDelete(id)) return;
    list_->DeleteSelectedRecords();
}

void CBelegnummmerndialog::OnDrucken()
{
    PrintMasterList(logic_.Table(), CGlobal::kBelegnummernView, "DruckBelegnummern", "Belegnummern");
}

void CBelegnummmerndialog::OnImport()
{
    const std::string path = ChooseFile(false, "Belegnummern-Dateien (*.Belegnummern)", ".Belegnummern",
                                        lastReceiptImport);
    if (path.empty()) return;
    // An import replaces the records, so the rows shown no longer match and the whole list is
    // filled again. After a failure the list stays.
    if (logic_.Import(path)) Refill();
}

void CBelegnummmerndialog::OnExport()
{
    const std::string path = ChooseFile(true, "Belegnummern-Dateien (*.Belegnummern)", ".Belegnummern",
                                        lastReceiptExport);
    if (!path.empty()) logic_.Export(path);
}

void CBelegnummmerndialog::accept()
{
    // The typed value must be in the table before Ok, as for the tax rates.
    CDBBaseList::EndCurrentEditor();
    list_->StoreColumnWidths();
    logic_.Ok();
    QDialog::accept();
}

void CBelegnummmerndialog::reject()
{
    CDBBaseList::EndCurrentEditor();
    logic_.Cancel();
    QDialog::reject();
}

// ---------------------------------------------------------------- booking texts

CBuchungstexteDialog::CBuchungstexteDialog(BookingPrompts& prompts, zlv::ProfileStore& profile,
                                           const std::string& preset, QWidget* parent)
    : CMasterListDialog("Buchungstexte verwalten", prompts, parent), logic_(prompts, profile)
{
    // OK and Abbrechen have the ids 3 and 4 here, not 1 and 2 as in the other two lists, so
    // Button(1) is null in this dialog.
    Build(logic_.Table(), {{1002, "Neu"}, {1001, "L\xF6schen"}, {1003, "Drucken"}, {1005, "Import..."},
                           {1004, "Export..."}, {1007, "Hilfe"}, {0, nullptr}, {3, "OK"}, {4, "Abbrechen"}},
          true);
    resize(860, 460);
    filter_->onCommand = [this](int id) { OnFilter(id); };
    list_->m_EmptyChoice = true;
    list_->onSelectionChanged = [this](int32_t id, CDBBaseList*) { Button(1001)->setEnabled(id != -1); };
    list_->onCellChanged = [this](int32_t id, int32_t field, CDBBaseList*) { logic_.CellChanged(id, field); };
    connect(Button(1002), &QPushButton::clicked, this, [this] { OnNeu(); });
    connect(Button(1001), &QPushButton::clicked, this, [this] { OnLoeschen(); });
    connect(Button(1003), &QPushButton::clicked, this, [this] { OnDrucken(); });
    connect(Button(1005), &QPushButton::clicked, this, [this] { OnImport(); });
    connect(Button(1004), &QPushButton::clicked, this, [this] { OnExport(); });
    connect(Button(1007), &QPushButton::clicked, this, [this] { ShowProgramHelp(this, 1330); });
    connect(Button(3), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(4), &QPushButton::clicked, this, &QDialog::reject);
    // Build turned auto-default off for all buttons, so Enter needs this one named.
    Button(3)->setDefault(true);
    // Open may add a record for the preset text and gives its id, or a negative value when there
    // is none to select.
    const int32_t added = logic_.Open(preset);
    ApplyChoices();
    Refill();
    Button(1001)->setEnabled(false);
    // The row exists only after the fill. Selecting it after the button was disabled lets the
    // selection handler enable "Löschen" for it.
    if (added >= 0) list_->selectRow(list_->FindRecordRow(added));
}

void CBuchungstexteDialog::ApplyChoices()
{
    // Stays on whatever the filter is, while the receipt numbers switch it off when all accounts
    // are offered.
    list_->m_ChoiceCache = true;
    list_->m_ChoiceIds = logic_.OfferedIds();
    list_->m_ChoiceTexts = logic_.OfferedNames();
    for (const auto& [id, text] : KontenfilterMenu())
        if (text) filter_->CheckMenuItem(id, id == logic_.filter.type);
}

void CBuchungstexteDialog::Refill()
{
    // Kept in a local so that the pointer from c_str stays valid throughout Fill.
    const std::string filter = logic_.ListFilter();
    list_->Fill(CGlobal::kBuchungstexteView, CGlobal::kBuchungstexteView, -2, true, false, filter.c_str());
    AlignFilterButton();
}

void CBuchungstexteDialog::OnFilter(int command)
{
    if (logic_.ChooseFilter(command)) ApplyChoices();
}

void CBuchungstexteDialog::OnNeu()
{
    const int32_t id = logic_.New();
    if (id >= 0) list_->AddRecordRow(-2, id, true);
}

void CBuchungstexteDialog::OnLoeschen()
{
    int32_t id = -1;
    if (!list_->GetSelectedRecord(id) || !logic_.ConfirmDelete(id)) return;
    list_->DeleteSelectedRecords();
}

void CBuchungstexteDialog::OnDrucken()
{
    PrintMasterList(logic_.Table(), CGlobal::kBuchungstexteView, "DruckBuchungstexte", "Buchungstexte");
}

void CBuchungstexteDialog::OnImport()
{
    const std::string path = ChooseFile(false, "Buchungstexte-Dateien (*.Buchungstexte)", ".Buchungstexte",
                                        lastTextImport);
    if (path.empty()) return;
    if (logic_.Import(path)) Refill();
}

void CBuchungstexteDialog::OnExport()
{
    const std::string path = ChooseFile(true, "Buchungstexte-Dateien (*.Buchungstexte)", ".Buchungstexte",
                                        lastTextExport);
    if (!path.empty()) logic_.Export(path);
}

void CBuchungstexteDialog::accept()
{
    CDBBaseList::EndCurrentEditor();
    list_->StoreColumnWidths();
    logic_.Ok();
    QDialog::accept();
}

void CBuchungstexteDialog::reject()
{
    // Ends the editor first, so that no late edit follows the logic's Cancel.
    CDBBaseList::EndCurrentEditor();
    logic_.Cancel();
    QDialog::reject();
}

// ---------------------------------------------------------------- wizard

CBelgenummernWizard::CBelgenummernWizard(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Buchungskonten erstellen"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    // The line ends are reduced to a single newline, so that each pair gives one line break.
    text->setPlainText(ToQ(ReceiptWizardText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    text->setFixedHeight(120);
    layout->addWidget(text);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ToQ("K\xFCrzel:"), this), 0, 1);
    grid->addWidget(new QLabel(ToQ("Bezeichnung:"), this), 0, 2);
    for (int row = 0; row < 6; ++row) {
        // Grid row 0 holds the captions, so entry 0 sits in grid row 1 and is labelled "#1"; the
        // object names count from 1 as well, while Kuerzel() and Bezeichnung() count from 0.
        grid->addWidget(new QLabel(ToQ("Bankverbindung #" + std::to_string(row + 1) + ":"), this), row + 1, 0);
        kuerzel_[row] = new QLineEdit(this);
        bezeichnung_[row] = new QLineEdit(this);
        kuerzel_[row]->setMaximumWidth(110);
        kuerzel_[row]->setObjectName(QStringLiteral("Kuerzel%1").arg(row + 1));
        bezeichnung_[row]->setObjectName(QStringLiteral("Bezeichnung%1").arg(row + 1));
        grid->addWidget(kuerzel_[row], row + 1, 1);
        grid->addWidget(bezeichnung_[row], row + 1, 2);
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ok->setDefault(true);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(help, &QPushButton::clicked, this, [this] { ShowProgramHelp(this, 1010); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
    // The read-only text comes first in the tab order and would otherwise take the focus.
    kuerzel_[0]->setFocus();
}

// QDialog's accept and reject both end in done, so this one place covers OK, "Abbrechen", Escape
// and closing the window.
void CBelgenummernWizard::done(int result)
{
    if (!finished_) {
        // Set before the ranges are made, so that a second call, even one arriving meanwhile, does
        // not create them again.
        finished_ = true;
        std::vector<BankRow> rows;
        // All six rows are passed on, blank ones included and also after a cancel; the second
        // argument tells whether the user confirmed them.
        for (int row = 0; row < 6; ++row) rows.push_back({FromQ(kuerzel_[row]->text()), FromQ(bezeichnung_[row]->text())});
        CreateReceiptRanges(rows, result == QDialog::Accepted);
    }
    QDialog::done(result);
}

} // namespace zelvaro::bookings
