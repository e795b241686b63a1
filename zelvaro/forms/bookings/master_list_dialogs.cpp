/*
 * Builds the editable list dialogs for tax rates, receipt numbers and booking texts, and the
 * wizard that creates a new company's ranges. The work is layered: the base lays out list and
 * buttons, a template over it ties them to a logic object, and a filtered layer adds the account
 * filter, import and export. A constructor calls Build before it touches list or buttons, and the
 * filtered dialogs open their logic before they fill the list. OK and Cancel both end the open
 * cell editor before the logic hears of the closing.
 */
#include "zelvaro/forms/bookings/master_list_dialogs.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/bookings/master_data_print.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/qt_shell.h"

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

constexpr const char* kListHint = "Die Daten können direkt in der Listenansicht bearbeitet werden."_cp1252;

} // namespace

// ---------------------------------------------------------------- base

CMasterListDialog::CMasterListDialog(const char* caption, BookingPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts)
{
    setWindowTitle(ToQ(caption));
    resize(720, 420);
}

// Gives nullptr for an id that Build did not get. The constructors and ConnectButtons use the
// result unchecked, so their ids must stand in the list handed to Build.
QPushButton* CMasterListDialog::Button(int id) const
{
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void CMasterListDialog::Build(KORVAX_DB table, const std::vector<std::pair<int, const char*>>& buttons,
                              bool filterButton)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    if (filterButton) {
        filterRow_ = new QWidget(this);
        filter_ = new CCoolBtn(filterRow_);
        filter_->Create("Kontenfilter", 1045);
        // An entry without text becomes a separator of the menu.
        for (const auto& [id, text] : KontenfilterMenu())
            filter_->AddMenuItem(id, text ? text : "", text ? 0u : kMenuSeparator);
        filter_->onClicked = [this](int) { filter_->showMenu(); };
        filter_->adjustSize();
        // The button lies in no layout, because AlignFilterButton moves it sideways within this
        // row. The row would not know its height otherwise.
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
        // Id 0 is no button but a stretch that pushes the following ones to the bottom; its
        // caption is not read and may be null.
        if (id == 0) {
            right->addStretch(1);
            continue;
        }
        auto* button = new QPushButton(ToQ(text), this);
        // Push buttons in a QDialog are auto-default by themselves, and Enter would then click one
        // of them, for example "Neu", while the user works in the list.
        button->setAutoDefault(false);
        buttons_[id] = button;
        right->addWidget(button);
    }
    layout->addLayout(right);
}

// Runs on show, on resize and after each Refill, as each of them can shift the column. With fewer
// than four columns, or without a filter button as in the tax rates, nothing happens.
void CMasterListDialog::AlignFilterButton()
{
    if (!filter_ || !list_ || list_->model()->columnCount() < 4) return;
    // Both lie in the dialog: the column's edge goes through the dialog's
    // coordinates into the button's row.
    const QPoint inDialog = list_->viewport()->mapTo(this, QPoint(list_->columnViewportPosition(3), 0));
    const QPoint column = filterRow_->mapFrom(this, inDialog);
    // A list scrolled sideways can put the column left of the view, for example at -40; the button
    // then stops at 0 instead of leaving its row.
    filter_->move(std::max(0, column.x()), 0);
}

void CMasterListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    AlignFilterButton();
}

void CMasterListDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    AlignFilterButton();
}

// Gives an empty path when the user cancels, and then leaves lastPath alone, so that the next
// dialog still starts at the last file chosen. A path from chooseFile is taken as it comes,
// without an added extension.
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
        // Only the part after the last slash is searched for a dot: "/data/v1.2/list" gets the
        // extension, "/data/list.txt" keeps its own. Without a slash rfind gives npos, npos + 1
        // wraps to 0, and the whole name is searched.
        if (save && !path.empty() && path.find('.', path.rfind('/') + 1) == std::string::npos) path += extension;
    }
    if (!path.empty()) lastPath = path;
    return path;
}

// ---------------------------------------------------------------- a list over its logic

template <typename ListLogic> void CMasterLogicDialog<ListLogic>::ConnectButtons(int ok, int cancel)
{
    connect(Button(1002), &QPushButton::clicked, this, [this] { OnNeu(); });
    connect(Button(1001), &QPushButton::clicked, this, [this] { OnLoeschen(); });
    connect(Button(1003), &QPushButton::clicked, this, [this] { OnDrucken(); });
    // accept() and reject() are virtual, so these connections reach the overrides below and not
    // just the plain closing of QDialog.
    connect(Button(ok), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(cancel), &QPushButton::clicked, this, &QDialog::reject);
}

// The logic creates the record first and the list then adds a row for its id. A negative id means
// that there is no new record, and the list stays as it is.
template <typename ListLogic> void CMasterLogicDialog<ListLogic>::OnNeu()
{
    const int32_t id = logic_.New();
    if (id >= 0) list_->AddRecordRow(-2, id, true);
}

// The logic is asked about the selected id, but the deletion itself goes through the list and its
// selection. Without a selected record the question is not put at all.
template <typename ListLogic> void CMasterLogicDialog<ListLogic>::OnLoeschen()
{
    int32_t id = -1;
    if (!list_->GetSelectedRecord(id) || !logic_.ConfirmDelete(id)) return;
    list_->DeleteSelectedRecords();
}

// Prints from the table by the name of the view; the filter of the list on screen is not handed
// over.
template <typename ListLogic> void CMasterLogicDialog<ListLogic>::OnDrucken()
{
    PrintMasterList(logic_.Table(), listing_.view, listing_.printSetup, listing_.printTitle);
}

// The open editor has to end before Ok(), or the text still being typed could miss what the logic
// keeps. Column widths are stored here and not in reject().
template <typename ListLogic> void CMasterLogicDialog<ListLogic>::accept()
{
    CDBBaseList::EndCurrentEditor();
    list_->StoreColumnWidths();
    logic_.Ok();
    QDialog::accept();
}

// Escape and the window's close box arrive here too, through QDialog. The editor ends first so
// that it cannot write into the table after Cancel() has restored it.
template <typename ListLogic> void CMasterLogicDialog<ListLogic>::reject()
{
    CDBBaseList::EndCurrentEditor();
    logic_.Cancel();
    QDialog::reject();
}

// The bodies of the template stand in this file, and the header declares these instances extern. A
// further logic type needs a line in both places, or the program does not link.
template class CMasterLogicDialog<TaxRatesLogic>;
template class CMasterLogicDialog<ReceiptNumbersLogic>;
template class CMasterLogicDialog<BookingTextsLogic>;

// ---------------------------------------------------------------- tax rates

CSteuersaetzeDialog::CSteuersaetzeDialog(BookingPrompts& prompts, QWidget* parent)
    : CMasterLogicDialog("Steuersätze verwalten"_cp1252,
                         {CGlobal::kSteuersaetzeView, "DruckSteuersaetze", "Steuersätze"_cp1252}, prompts, parent)
{
    Build(logic_.Table(), {{1002, "Neu"}, {1001, "Löschen"_cp1252}, {1003, "Drucken"}, {0, nullptr}, {1, "OK"},
                           {2, "Abbrechen"}},
          false);
    resize(1060, 420);
    // A static rule of the logic decides by record and field which cells open for editing.
    list_->m_EditCheck = [](CDBBaseList*, int32_t id, int32_t field) { return TaxRatesLogic::MayEdit(id, field); };
    list_->Fill(CGlobal::kSteuersaetzeView, CGlobal::kSteuersaetzeView, -2, true, false, nullptr);
    // Being selected is not enough here, unlike in the filtered lists: the logic must also allow
    // the record's deletion.
    list_->onSelectionChanged = [this](int32_t id, CDBBaseList*) { Button(1001)->setEnabled(logic_.CanDelete(id)); };
    Button(1001)->setEnabled(false);
    ConnectButtons(1, 2);
    logic_.Open();
}

// ---------------------------------------------------------------- filtered lists

template <typename ListLogic>
CFilteredListDialog<ListLogic>::CFilteredListDialog(const FilteredListKind& kind, BookingPrompts& prompts,
                                                    zlv::ProfileStore& profile, QWidget* parent)
    : CMasterLogicDialog<ListLogic>(kind.caption, kind.listing, prompts, parent, profile), kind_(kind)
{
    // The base class depends on the template parameter, so its members are found only through
    // this-> or a qualified name; the same holds for QObject::connect below.
    this->Build(this->logic_.Table(),
                {{1002, "Neu"}, {1001, "Löschen"_cp1252}, {1003, kind.printCaption}, {1005, "Import..."},
                 {1004, "Export..."}, {1007, "Hilfe"}, {0, nullptr}, {kind.ok, "OK"}, {kind.cancel, "Abbrechen"}},
                true);
    this->resize(kind.width, kind.height);
    this->filter_->onCommand = [this](int id) { OnFilter(id); };
    CDBBaseList* list = this->list_;
    list->m_EmptyChoice = true;
    // The id -1 stands for no selected record.
    list->onSelectionChanged = [this](int32_t id, CDBBaseList*) { this->Button(1001)->setEnabled(id != -1); };
    list->onCellChanged = [this](int32_t id, int32_t field, CDBBaseList*) { this->logic_.CellChanged(id, field); };
    this->ConnectButtons(kind.ok, kind.cancel);
    QObject::connect(this->Button(1005), &QPushButton::clicked, this, [this] { OnImport(); });
    QObject::connect(this->Button(1004), &QPushButton::clicked, this, [this] { OnExport(); });
    QObject::connect(this->Button(1007), &QPushButton::clicked, this,
                     [this] { ShowProgramHelp(this, kind_.helpTopic); });
}

// Called by the derived constructors and not by the one above, because the two logics open
// differently: the booking texts take a preset and give back an id. Choices and filter are read
// from the logic, so it must be open by now.
template <typename ListLogic> void CFilteredListDialog<ListLogic>::ShowOpened()
{
    ApplyChoices();
    Refill();
    this->Button(1001)->setEnabled(false);
}

template <typename ListLogic> void CFilteredListDialog<ListLogic>::ApplyChoices()
{
    CDBBaseList* list = this->list_;
    // The choices are held in the list only when the logic does not offer all accounts. Ids and
    // names are set together, from the same state of the logic, so that they belong to each other.
    list->m_ChoiceCache = !this->logic_.OffersAll();
    list->m_ChoiceIds = this->logic_.OfferedIds();
    list->m_ChoiceTexts = this->logic_.OfferedNames();
    // Works like a radio group: the entry whose id equals the current filter type gets the tick,
    // the others lose theirs, and separators are skipped.
    for (const auto& [id, text] : KontenfilterMenu())
        if (text) this->filter_->CheckMenuItem(id, id == this->logic_.filter.type);
}

template <typename ListLogic> void CFilteredListDialog<ListLogic>::Refill()
{
    // A named local, because the pointer from c_str() must stay valid while Fill runs.
    const std::string filter = this->logic_.ListFilter();
    this->list_->Fill(kind_.listing.view, kind_.listing.view, -2, true, false, filter.c_str());
    this->AlignFilterButton();
}

// Renews the offered accounts and the tick, but does not fill the list again. When the logic turns
// the command down, both stay as they were.
template <typename ListLogic> void CFilteredListDialog<ListLogic>::OnFilter(int command)
{
    if (this->logic_.ChooseFilter(command)) ApplyChoices();
}

// The import changes the table behind the list, so the rows are read anew once it reports success.
// The path is remembered before the import runs, hence even a file that fails is where the next
// dialog starts.
template <typename ListLogic> void CFilteredListDialog<ListLogic>::OnImport()
{
    const std::string path = this->ChooseFile(false, kind_.fileFilter, kind_.extension, *kind_.lastImport);
    if (path.empty()) return;
    if (this->logic_.Import(path)) Refill();
}

template <typename ListLogic> void CFilteredListDialog<ListLogic>::OnExport()
{
    const std::string path = this->ChooseFile(true, kind_.fileFilter, kind_.extension, *kind_.lastExport);
    if (!path.empty()) this->logic_.Export(path);
}

template class CFilteredListDialog<ReceiptNumbersLogic>;
template class CFilteredListDialog<BookingTextsLogic>;

namespace {

// The files last imported and exported: the file dialogs start there.
std::string lastReceiptImport, lastReceiptExport, lastTextImport, lastTextExport;

// The size is 790 by 420, OK and Cancel have the ids 1 and 2, and 1210 is the help topic. The two
// pointers make the remembered paths outlive a single dialog: the next one of this kind starts
// there, until the program ends.
const FilteredListKind kReceiptNumbers{
    "Belegnummern verwalten", {CGlobal::kBelegnummernView, "DruckBelegnummern", "Belegnummern"}, "Drucken...",
    790, 420, 1, 2, 1210, "Belegnummern-Dateien (*.Belegnummern)", ".Belegnummern", &lastReceiptImport,
    &lastReceiptExport};

// OK and Cancel are 3 and 4 here, not 1 and 2, so shared code must take the ids from the kind.
const FilteredListKind kBookingTexts{
    "Buchungstexte verwalten", {CGlobal::kBuchungstexteView, "DruckBuchungstexte", "Buchungstexte"}, "Drucken",
    860, 460, 3, 4, 1330, "Buchungstexte-Dateien (*.Buchungstexte)", ".Buchungstexte", &lastTextImport,
    &lastTextExport};

} // namespace

// ---------------------------------------------------------------- receipt numbers

CBelegnummmerndialog::CBelegnummmerndialog(BookingPrompts& prompts, zlv::ProfileStore& profile, QWidget* parent)
    : CFilteredListDialog(kReceiptNumbers, prompts, profile, parent)
{
    logic_.Open();
    ShowOpened();
}

// ---------------------------------------------------------------- booking texts

CBuchungstexteDialog::CBuchungstexteDialog(BookingPrompts& prompts, zlv::ProfileStore& profile,
                                           const std::string& preset, QWidget* parent)
    : CFilteredListDialog(kBookingTexts, prompts, profile, parent)
{
    // Build switched auto-default off for each button, so Enter reaches OK only through this line.
    Button(3)->setDefault(true);
    // A value of 0 or more is the id of a record added for the preset. Its row can be looked up
    // only after ShowOpened has filled the list; a negative value leaves the selection alone.
    const int32_t added = logic_.Open(preset);
    ShowOpened();
    if (added >= 0) list_->selectRow(list_->FindRecordRow(added));
}

// ---------------------------------------------------------------- wizard

CBelgenummernWizard::CBelgenummernWizard(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Buchungskonten erstellen"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setPlainText(ToQ(ReceiptWizardText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    text->setFixedHeight(120);
    layout->addWidget(text);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ToQ("Kürzel:"_cp1252), this), 0, 1);
    grid->addWidget(new QLabel(ToQ("Bezeichnung:"), this), 0, 2);
    // Grid row 0 holds the headings, so index 0 goes to grid row 1, is captioned "#1" and has the
    // object names "Kuerzel1" and "Bezeichnung1"; index 5 ends at row 6.
    for (int row = 0; row < 6; ++row) {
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
    kuerzel_[0]->setFocus();
}

// accept() and reject() both end in done(), as do Escape and the close box, so the ranges are
// created on each of these ways out. The result only tells CreateReceiptRanges whether the user
// agreed.
void CBelgenummernWizard::done(int result)
{
    if (!finished_) {
        // Set before the work starts, so that a further call, even a nested one, cannot create the
        // ranges twice.
        finished_ = true;
        std::vector<BankRow> rows;
        // Rows left empty are handed over too, so the position in the vector remains the number of
        // the bank connection less one.
        for (int row = 0; row < 6; ++row) rows.push_back({FromQ(kuerzel_[row]->text()), FromQ(bezeichnung_[row]->text())});
        CreateReceiptRanges(rows, result == QDialog::Accepted);
    }
    QDialog::done(result);
}

} // namespace zelvaro::bookings
