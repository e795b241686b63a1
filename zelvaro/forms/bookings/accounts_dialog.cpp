/*
 * Runs the modal account manager, with a category tree at the left, an account list at the right
 * and a combo box for the user-defined chart, all fed by one AccountsLogic that holds the rules
 * and the table. A click reaches one of the On... handlers, which asks the logic, lets it or the
 * engine change the table and then brings tree, list or chart up to date. A selection in the tree
 * refills the list and one in the list scrolls the tree, so two suppress flags keep them from
 * setting each other off. The account dialog is filled from its public values when it runs.
 */
#include "zelvaro/forms/bookings/accounts_dialog.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/bookings/master_data_print.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/widgets/list_editors.h"
#include "zelvaro/widgets/tree_list.h"
#include "zelvaro/widgets/qt_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvaro::bookings {

namespace {

// The category tree of the dialog: only categories the user created are
// renamed; account rows are never renamed here (their names go through the
// account dialog and its checks).
class AccountTree : public CTreeListCtrl {
public:
    AccountTree(AccountsLogic& logic, QWidget* parent) : CTreeListCtrl(parent), logic_(logic) {}
    // Three tests come before the base class gets the name: the entry is a category, the user
    // created it and the new name is not empty. A refusal returns false and leaves the entry as it
    // was. OnNeueKategorie marks new categories as user created, which is what opens this path for
    // them.
    bool RenameEntry(int32_t id, const std::string& name) override
    {
        if (!logic_.IsCategory(id) || !logic_.UserCreated(id) || name.empty()) return false;
        return CTreeListCtrl::RenameEntry(id, name);
    }

private:
    AccountsLogic& logic_;
};

// Both signals are tied to the virtual accept and reject, so a dialog that overrides accept, as
// CNewAccountDialog does, still gets to run its checks before it closes. The box is a child of the
// dialog and is deleted with it.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ---------------------------------------------------------------- account dialog

CNewAccountDialog::CNewAccountDialog(BookingPrompts& prompts, bool newAccount, const std::time_t* date,
                                     QWidget* parent)
    : QDialog(parent), logic_(prompts, newAccount, date)
{
    setWindowTitle(ToQ(logic_.Caption()));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    number_ = new CIntegerEdit(this);
    // The field itself lets an empty number through; whether that is acceptable is decided by
    // logic_.Check when the user confirms.
    number_->m_bEmptyAllowed = true;
    number_->m_bMinusAllowed = false;
    number_->setMaxLength(5);
    name_ = new QLineEdit(this);
    type_ = new QComboBox(this);
    tax_ = new QComboBox(this);
    type_->setEditable(true);
    tax_->setEditable(true);
    // The combo boxes are editable so that an entry can be typed. NoInsert keeps Enter from adding
    // the typed text as a new item, which would carry no id from the logic.
    type_->setInsertPolicy(QComboBox::NoInsert);
    tax_->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(ToQ("Kontonummer:"), number_);
    form->addRow(ToQ("Kontobezeichnung:"), name_);
    form->addRow(ToQ("Kontentyp:"), type_);
    form->addRow(ToQ("Steuersatz:"), tax_);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
    setMinimumWidth(380);
}

QLineEdit* CNewAccountDialog::NumberEdit() const { return number_; }

// The controls are filled here and not in the constructor, because callers set values and the two
// restrictions between construction and this call. Open has to come first: it takes those inputs,
// and the choices and selected indexes are read from the logic afterwards.
int CNewAccountDialog::exec()
{
    logic_.Open(values, typeRestriction, taxRestriction);
    auto fill = [](QComboBox* box, const std::vector<NewAccountLogic::Choice>& choices, int selected) {
        // Clearing first keeps a second run of the same dialog from listing every choice twice.
        box->clear();
        int widest = 0;
        for (const auto& c : choices) {
            box->addItem(ToQ(c.text), c.id);
            widest = std::max(widest, QFontMetrics(box->font()).horizontalAdvance(ToQ(c.text)));
        }
        // The popup is made at least as wide as its longest text plus 30 pixels, so a widest text
        // of 200 pixels gives a list of at least 230, even where the combo box itself is narrower.
        box->view()->setMinimumWidth(widest + 6 + 24);
        box->setCurrentIndex(selected);
    };
    fill(tax_, logic_.TaxRates(), logic_.taxSelected);
    fill(type_, logic_.Types(), logic_.typeSelected);
    number_->setText(ToQ(values.number));
    name_->setText(ToQ(values.name));
    return QDialog::exec();
}

// A failed check returns without closing, so the user can correct the entry and values stay as
// they were. On success values must be set before QDialog::accept, since that ends exec and the
// caller reads them right after it.
void CNewAccountDialog::accept()
{
    // A typed text that names no entry counts as no selection.
    auto index = [](QComboBox* box) { return box->findText(box->currentText()) >= 0 ? box->currentIndex() : -1; };
    // The tax index comes before the type index. Both are plain ints, so swapping them would
    // compile and check the wrong choices.
    if (!logic_.Check(FromQ(number_->text()), FromQ(name_->text()), index(tax_), index(type_))) return;
    values = logic_.Result();
    QDialog::accept();
}

CNewCategoryDialog::CNewCategoryDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQ("Neue Kategorie erzeugen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ToQ("Bitte geben Sie den Namen der Kategorie ein:"), this));
    name_ = new QLineEdit(this);
    layout->addWidget(name_);
    auto* note = new QLabel(ToQ("Hinweis: Die Position der Kategorie können Sie nach dem Einfügen jederzeit "
                                "mittels Drag & Drop verändern."_cp1252),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(OkCancel(this));
    setMinimumWidth(360);
}

std::string CNewCategoryDialog::Name() const { return FromQ(name_->text()); }

// ---------------------------------------------------------------- "Konten verwalten"

CKontenDialog::CKontenDialog(BookingPrompts& prompts, const std::time_t* date, QWidget* parent)
    : QDialog(parent), logic_(prompts, date), prompts_(prompts)
{
    setWindowTitle(ToQ("Konten verwalten"));
    // Registers each button under its id, which is how Button() and the enabling code find it
    // again. In a QDialog push buttons are auto-default unless told otherwise, and would then take
    // Enter when focused; with that switched off, the default stays with OK.
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(ToQ(text), this);
        b->setAutoDefault(false);
        buttons_[id] = b;
        return b;
    };
    auto check = [&](int id, const char* text) {
        auto* c = new QCheckBox(ToQ(text), this);
        checks_[id] = c;
        return c;
    };
    tree_ = new AccountTree(logic_, this);
    tree_->m_bShowDataField = true;
    tree_->m_nDataField = konto::NAME;
    DBListOptions options;
    // The list starts without a table, because logic_ is opened only further down; m_Table is set
    // there, just before the first Fill.
    list_ = new CDBBaseList(nullptr, &options, this);
    list_->setObjectName(QStringLiteral("Konten"));
    chart_ = new QComboBox(this);
    chart_->setMinimumWidth(200);

    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(ToQ("Kategorien:"), this));
    left->addWidget(tree_, 1);
    auto* catButtons = new QGridLayout;
    catButtons->addWidget(button(1001, "Neue Kategorie"), 0, 0);
    catButtons->addWidget(button(1002, "Kategorien sortieren"), 0, 1);
    catButtons->addWidget(button(1008, "Kategorie entfernen"), 1, 0);
    catButtons->addWidget(button(1009, "Kategorie umbenennen"), 1, 1);
    left->addLayout(catButtons);
    left->addWidget(check(1013, "Ansicht ohne Konteneinträge"_cp1252));
    left->addWidget(check(1034, "Sichtbar in der Kontenauswahl im Expertenmodus"));
    left->addWidget(check(1035, "Sichtbar in der Kontenauswahl im Nicht-Expertenmodus"));
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(ToQ("Konten:"), this));
    right->addWidget(list_, 1);
    auto* accountButtons = new QHBoxLayout;
    accountButtons->addWidget(button(1007, "Neues Konto"));
    accountButtons->addWidget(button(1011, "Konto löschen"_cp1252));
    accountButtons->addWidget(button(1012, "Konto bearbeiten"));
    right->addLayout(accountButtons);
    auto* chartRow = new QGridLayout;
    chartRow->addWidget(button(1010, "Konto einfügen in --->"_cp1252), 0, 0);
    chartRow->addWidget(new QLabel(ToQ("Benutzerdefinierten Kontenrahmen"), this), 0, 1);
    chartRow->addWidget(button(1014, "<--- Konto entfernen aus"), 1, 0);
    chartRow->addWidget(chart_, 1, 1);
    chartRow->setColumnStretch(1, 1);
    right->addLayout(chartRow);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    // Spare width is shared two to three between the tree side and the list side, so 500 extra
    // pixels give 200 to the tree and 300 to the list.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(button(1003, "Drucken"));
    bottom->addWidget(button(1004, "Hilfe"));
    bottom->addStretch(1);
    auto* ok = button(1, "OK");
    ok->setDefault(true);
    bottom->addWidget(ok);
    bottom->addWidget(button(2, "Abbrechen"));
    grid->addLayout(bottom, 1, 0, 1, 2);
    resize(900, 560);

    connect(buttons_[1001], &QPushButton::clicked, this, [this] { OnNeueKategorie(); });
    connect(buttons_[1002], &QPushButton::clicked, this, [this] { OnKategorienSortieren(); });
    connect(buttons_[1008], &QPushButton::clicked, this, [this] { OnKategorieEntfernen(); });
    connect(buttons_[1009], &QPushButton::clicked, this, [this] { OnKategorieUmbenennen(); });
    // The check boxes are wired to clicked and not to toggled. OnTreeSelection sets them with
    // setChecked to show a category's state, and with toggled that would run OnSichtbar and write
    // the state back as if the user had changed it.
    connect(checks_[1013], &QCheckBox::clicked, this, [this] { OnOhneKonten(); });
    connect(checks_[1034], &QCheckBox::clicked, this, [this] { OnSichtbar(true); });
    connect(checks_[1035], &QCheckBox::clicked, this, [this] { OnSichtbar(false); });
    connect(buttons_[1007], &QPushButton::clicked, this, [this] { OnNeuesKonto(); });
    connect(buttons_[1011], &QPushButton::clicked, this, [this] { OnKontoLoeschen(); });
    connect(buttons_[1012], &QPushButton::clicked, this, [this] { OnKontoBearbeiten(); });
    connect(buttons_[1010], &QPushButton::clicked, this, [this] { OnKontoEinfuegen(); });
    connect(buttons_[1014], &QPushButton::clicked, this, [this] { OnKontoEntfernen(); });
    connect(buttons_[1003], &QPushButton::clicked, this, [this] { PrintAccountChart(logic_.Table()); });
    connect(buttons_[1004], &QPushButton::clicked, this, [this] { ShowProgramHelp(this, 1140); });
    // The call is dispatched virtually, so OK ends in CKontenDialog::accept with its storing
    // steps, and the cancel button in its reject.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons_[2], &QPushButton::clicked, this, &QDialog::reject);

    // Opening.
    suppressTree_ = suppressList_ = true;
    // The order matters here: Table() is read after Open, and the list needs m_Table before Fill
    // can read records from it.
    logic_.Open();
    list_->m_Table = logic_.Table();
    // The rule for editing in place comes from a static method, so the callback captures nothing
    // and does not depend on the dialog's lifetime.
    list_->m_EditCheck = [](CDBBaseList*, int32_t id, int32_t field) { return AccountsLogic::MayEdit(id, field); };
    list_->Fill(CGlobal::kKontenSort, CGlobal::kKontenSort, -1, true, false, nullptr);
    list_->onSelectionChanged = [this](int32_t id, CDBBaseList*) { OnListSelection(id); };
    tree_->onSelectionChanged = [this](int32_t id, CTreeListCtrl*) { OnTreeSelection(id); };
    tree_->onDeleteRequest = [this](int flags, int32_t id) { return logic_.DeleteRequest(flags, id); };
    FillTree();
    suppressTree_ = suppressList_ = false;
    FillChart(0);
    // The buttons and check boxes that act on a selection start disabled; OnTreeSelection and
    // OnListSelection switch them on when the selected entry allows it.
    for (int id : {1008, 1009, 1011, 1012}) buttons_[id]->setEnabled(false);
    for (int id : {1034, 1035}) checks_[id]->setEnabled(false);
}

CKontenDialog::~CKontenDialog() = default;

// An unknown id gives null instead of adding an empty map entry, so the caller has to test the
// result when the id may not exist.
QPushButton* CKontenDialog::Button(int id) const
{
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

QCheckBox* CKontenDialog::Check(int id) const
{
    const auto it = checks_.find(id);
    return it == checks_.end() ? nullptr : it->second;
}

// An empty presetNumber means the normal opening. Otherwise the create step runs first, and the
// manager opens afterwards whether or not the account was created.
int CKontenDialog::exec()
{
    if (!presetNumber.empty()) CreateOnOpen();
    return QDialog::exec();
}

// The check box decides between the two ways of filling the tree. Sorting comes through here as
// well, so it keeps the view the user has chosen.
void CKontenDialog::FillTree()
{
    if (checks_[1013]->isChecked()) tree_->Fill(logic_.Table(), "KontenView2", 1);
    else tree_->Fill(logic_.Table(), nullptr, 3);
}

// Rebuilds the chart and then selects an entry. An index past the end becomes no selection: with
// two entries, 1 picks the second and 2 gives -1, as does an empty chart with any index.
void CKontenDialog::FillChart(int select)
{
    chart_->clear();
    for (const UserChartEntry& e : logic_.UserChart()) chart_->addItem(ToQ(e.name), ToQ(e.number));
    chart_->setCurrentIndex(select < chart_->count() ? select : -1);
}

// Returns -1 when nothing is selected. Callers that need a real record test for id >= 0.
int32_t CKontenDialog::SelectedTreeId() const
{
    int32_t id = -1;
    return tree_->GetSelectedRecord(id) ? id : -1;
}

// A set hook takes the place of the modal loop. It must leave its result in dialog.values, because
// the callers read them as soon as this returns true.
bool CKontenDialog::RunAccount(CNewAccountDialog& dialog)
{
    if (runAccountDialog) return runAccountDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Looks for an existing account that can serve as a template for the missing number. The new
// account takes its tax rate and type from that template and goes into the category found for it,
// while name and number come from the presets.
void CKontenDialog::CreateOnOpen()
{
    const int32_t templateId = logic_.FindTemplate(presetNumber);
    // Without a template the step is left out and the manager simply opens.
    if (templateId < 0) return;
    const AccountValues from = logic_.ReadAccount(templateId);
    CNewAccountDialog dialog(prompts_, false, logic_.Date(), this);
    // The initializer follows the member order of AccountValues, with the name before the number.
    // Both are strings, so a reversed order would compile unnoticed.
    dialog.values = {presetName, presetNumber, from.taxRateId, from.typeId};
    if (!RunAccount(dialog)) return;
    const int32_t category = logic_.TargetCategory(templateId);
    // Inserting rows can move the selection in either widget. The flags keep that from refilling
    // the list or scrolling the tree halfway through the two insertions.
    suppressTree_ = suppressList_ = true;
    const int32_t id = logic_.CreateAccount(category, dialog.values);
    // A negative id means that no record was created, so neither widget gets a row for it.
    if (id >= 0) {
        list_->AddRecordRow(category, id, true);
        tree_->InsertChildRow(category, id);
    }
    suppressTree_ = suppressList_ = false;
}

// Lets the logic judge the entry, sets the category buttons and check boxes by its answer and then
// refills the list for the entry. Selections that the code causes itself are dropped at the top.
void CKontenDialog::OnTreeSelection(int32_t id)
{
    if (suppressTree_) return;
    const CategoryState s = logic_.TreeSelected(id);
    buttons_[1008]->setEnabled(s.canRemove);
    buttons_[1009]->setEnabled(s.canRename);
    checks_[1034]->setEnabled(s.checksEnabled);
    checks_[1035]->setEnabled(s.checksEnabled);
    // For an entry without visibility settings the boxes are only disabled; they keep the state
    // last shown.
    if (s.checksEnabled) {
        checks_[1034]->setChecked(s.expert);
        checks_[1035]->setChecked(s.nonExpert);
    }
    // The refill can report a selection of its own. Without the flags OnListSelection would scroll
    // the tree away from the entry the user has just clicked.
    suppressTree_ = suppressList_ = true;
    // True only for a real record that is not a category, meaning an account row in the tree.
    // Categories and negative ids are filled with false.
    const bool single = id >= 0 && !logic_.IsCategory(id);
    list_->Fill(CGlobal::kKontenSort, CGlobal::kKontenSort, id, false, single, nullptr);
    suppressTree_ = suppressList_ = false;
    // The refill may have changed which row is selected, so the edit and delete buttons are worked
    // out again from the list's present state.
    OnListSelection(-1);
}

// A negative id is a request to re-evaluate: the list is asked for its selected record, the two
// account buttons are set and the tree stays where it is. The buttons are updated even while
// suppressList_ is set; only the scrolling of the tree is held back.
void CKontenDialog::OnListSelection(int32_t id)
{
    int32_t selected = id;
    if (selected < 0) list_->GetSelectedRecord(selected);
    buttons_[1011]->setEnabled(logic_.AccountEditable(selected));
    buttons_[1012]->setEnabled(logic_.AccountEditable(selected));
    if (suppressList_ || id < 0) return;
    // Bringing the record into view may select it in the tree. Without this flag OnTreeSelection
    // would then refill the list in which the user has just picked a row.
    suppressTree_ = true;
    tree_->EnsureRecordVisible(id);
    tree_->scrollTo(tree_->currentIndex());
    suppressTree_ = false;
}

void CKontenDialog::OnNeueKategorie()
{
    CNewCategoryDialog dialog(this);
    const bool ok = runCategoryDialog ? runCategoryDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return;
    int32_t parent = SelectedTreeId();
    // Without a usable selection the category goes to the top level: the -1 for nothing selected
    // becomes kTreeRootId, while the root itself and real record ids pass unchanged.
    if (parent < 0 && parent != kTreeRootId) parent = kTreeRootId;
    const int32_t id = tree_->AddCategory(parent, dialog.Name());
    // The mark is what later lets AccountTree::RenameEntry accept a new name for this category.
    logic_.MarkUserCreated(id);
}

void CKontenDialog::OnKategorienSortieren()
{
    // The engine changes the order in the table only; the rows of the tree keep the old order
    // until FillTree reads them again.
    theKorvaxApi.SortCategories(logic_.Table(), 1, 1, 1, -2, 0, 0);
    FillTree();
}

void CKontenDialog::OnKategorieEntfernen()
{
    const int32_t id = SelectedTreeId();
    // Negative ids, which include nothing selected, are ignored here.
    if (id >= 0) tree_->DeleteRecord(id);
}

void CKontenDialog::OnKategorieUmbenennen()
{
    tree_->setFocus();
    if (QLineEdit* editor = tree_->EditSelectedLabel()) editor->setFocus();
}

void CKontenDialog::OnOhneKonten() { FillTree(); }

// The tree selection is read once before the dialog and used twice: for the restrictions on type
// and tax rate, and for finding the category that takes the new account. The restrictions must be
// set before the run, since exec hands them to the logic.
void CKontenDialog::OnNeuesKonto()
{
    const int32_t selected = SelectedTreeId();
    CNewAccountDialog dialog(prompts_, true, logic_.Date(), this);
    logic_.RestrictionsFor(selected, dialog.typeRestriction, dialog.taxRestriction);
    if (!RunAccount(dialog)) return;
    const int32_t category = logic_.TargetCategory(selected);
    suppressTree_ = suppressList_ = true;
    const int32_t id = logic_.CreateAccount(category, dialog.values);
    if (id >= 0) {
        list_->AddRecordRow(category, id, true);
        tree_->InsertChildRow(category, id);
    }
    suppressTree_ = suppressList_ = false;
}

void CKontenDialog::OnKontoBearbeiten()
{
    int32_t id = -1;
    // The handler is public and can be called while its button is disabled, so it tests again that
    // the selected account may be edited.
    if (!list_->GetSelectedRecord(id) || !logic_.AccountEditable(id)) return;
    CNewAccountDialog dialog(prompts_, false, logic_.Date(), this);
    dialog.values = logic_.ReadAccount(id);
    if (!RunAccount(dialog)) return;
    logic_.WriteAccount(id, dialog.values);
    list_->setFocus();
    // List and tree can both show this record. Each model is told about the change, because
    // writing the record goes through the logic and not through the widgets.
    list_->Model()->RowChanged(list_->FindRecordRow(id));
    tree_->Model()->EntryChanged(id);
    tree_->viewport()->update();
}

void CKontenDialog::OnKontoLoeschen()
{
    int32_t id = -1;
    if (!list_->GetSelectedRecord(id) || !logic_.ConfirmDeleteAccount(id)) return;
    // Removing a row moves the list's selection to another account. The flag keeps that from
    // scrolling the tree while the two widgets are out of step.
    suppressList_ = true;
    // The row goes only after the engine has reported success with 1; after a failure the list
    // still matches the table.
    if (theKorvaxApi.DeleteRecord(logic_.Table(), id, 0, 0, nullptr, 1) == 1) {
        list_->Model()->RemoveRowAt(list_->FindRecordRow(id));
        tree_->Refill();
    }
    suppressList_ = false;
    // Sets the edit and delete buttons for whichever row is selected after the removal.
    OnListSelection(-1);
}

void CKontenDialog::OnKontoEinfuegen()
{
    int32_t id = -1;
    if (!list_->GetSelectedRecord(id)) return;
    // AddToUserChart returns the index to select, so the chart is rebuilt with that entry chosen.
    FillChart(logic_.AddToUserChart(id));
}

void CKontenDialog::OnKontoEntfernen() { FillChart(logic_.RemoveFromUserChart(chart_->currentIndex())); }

void CKontenDialog::OnSichtbar(bool expert)
{
    const int32_t id = SelectedTreeId();
    if (id < 0 || !logic_.IsCategory(id)) return;
    // By the time clicked arrives the box already has its new state, so isChecked gives the value
    // to store. The flag picks the box and tells the logic which of the two visibilities is meant.
    logic_.SetVisibility(id, expert, checks_[expert ? 1034 : 1035]->isChecked());
}

// An open cell editor is ended first, so that its text is handed over before logic_.Ok runs.
// Column widths are stored on this path only; cancelling does not store them.
void CKontenDialog::accept()
{
    CDBBaseList::EndCurrentEditor();
    list_->StoreColumnWidths();
    logic_.Ok();
    QDialog::accept();
}

// Escape and the window's close button lead here too, as in any QDialog. The editor is ended
// before Cancel, so that it cannot hand over a value after the logic has finished.
void CKontenDialog::reject()
{
    CDBBaseList::EndCurrentEditor();
    logic_.Cancel();
    QDialog::reject();
}

} // namespace zelvaro::bookings
