/*
 * Shows the asset register's rules in a window and feeds the user's input back to them. The
 * constructor builds the panes, lets the rules load, shows them and connects the controls last;
 * from then on a handler sees the whole form, because Pull copies all fields first and Push writes
 * the result back afterwards. The flag pushing_ keeps the signals Push causes from starting
 * another round. Questions from the rules come back through the prompts object, which opens modal
 * windows, among them the disposal dialog. That one is simpler: it is filled once and read once,
 * on OK.
 */
#include "zelvaro/forms/assets/asset_register_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>
#include <vector>

#include "platform/cp1252_literal.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/bookings/assets/asset_print.h"
#include "zelvaro/bookings/assets/asset_register_logic.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/widgets/tree_list.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/period_dialogs.h"
#include "zelvaro/widgets/qt_shell.h"

namespace zelvaro::bookings {

namespace {

// Makes a combo box match its model. The list is rebuilt when an id or text differs and otherwise
// left alone, so the frequent calls from Push do not tear down lists that did not change.
void PushCombo(QComboBox* c, const Combo& model)
{
    // Equal counts are tested first, which keeps the index valid on both sides; the loop ends at
    // the first difference.
    bool same = c->count() == model.Count();
    for (int i = 0; same && i < model.Count(); ++i)
        same = c->itemData(i).toInt() == model.ids[i] && FromQ(c->itemText(i)) == model.texts[i];
    if (!same) {
        c->clear();
        // The id travels as item data, which ComboChosen later reads to tell the rules which
        // record was picked.
        for (int i = 0; i < model.Count(); ++i) c->addItem(ToQ(model.texts[i]), model.ids[i]);
    }
    // Set even when the list was kept, since the rules may have moved the selection alone. An
    // index of -1 shows no entry.
    c->setCurrentIndex(model.selected);
}

// Takes over the selection, not the entries. An index outside the model counts as no selection:
// with three entries, index 2 gives the third text, while -1 gives -1 and an empty editText. For
// an editable combo, typed text is not looked at here.
void PullCombo(const QComboBox* c, Combo& model)
{
    model.selected = c->currentIndex() < model.Count() ? c->currentIndex() : -1;
    model.editText = model.selected >= 0 ? model.texts[model.selected] : std::string();
}

// The parent widget owns what these two helpers make, so nothing in the dialogs deletes the
// pointers.
QPushButton* Button(const char* text, QWidget* parent) { return new QPushButton(ToQ(text), parent); }
QLabel* Label(const char* text, QWidget* parent) { return new QLabel(ToQ(text), parent); }

} // namespace

// Answers the rules' questions with modal windows. The rules ask in the middle of a handler, so
// the register behind keeps its old display until the handler returns and Push runs.
class QtAssetPrompts : public AssetPrompts {
public:
    explicit QtAssetPrompts(QWidget* owner) : owner_(owner) {}
    void Message(const std::string& text) override
    {
        ShowMessage(text, zlv::MessageIcon::Information, zlv::MessageButtons::Ok, owner_);
    }
    // The namespace has to be written out: inside the class the plain name finds the member and
    // not the free function with the owner argument. The same holds for AskDelete.
    bool AskYesNo(const std::string& text) override { return zelvaro::AskYesNo(text, owner_); }
    bool AskDelete(const std::string& text) override { return zelvaro::AskDelete(text, owner_); }
    bool ChooseDate(std::time_t& date) override
    {
        CBelegDatumDialog dialog(owner_);
        // A date of 0 means none is set yet, and the dialog then starts at the current time. The
        // caller's date is written after acceptance, so cancelling leaves it as it was.
        dialog.date = date ? date : std::time(nullptr);
        if (dialog.exec() != QDialog::Accepted) return false;
        date = dialog.date;
        return true;
    }
    bool RunDisposal(CAFAVerkauf& logic) override
    {
        // Has to come before the dialog is made, because its constructor copies the caption, hint,
        // lists and field texts out of the logic once and does not refresh them.
        logic.OnInitDialog();
        CAFAVerkaufDialog dialog(logic, owner_);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    // Not owned. The register passes itself here and owns this object in turn, so the pointer
    // stays valid as long as the prompts exist.
    QWidget* owner_;
};

// The buttons the panes make, for the tab order and the connections.
struct CAFAVerwaltungDialog::PaneButtons {
    // Null until the Make functions fill them. The struct lives as long as the constructor runs;
    // the buttons belong to their parent widgets and outlast it.
    QPushButton *setzenKonto = nullptr, *setzenBeweglich = nullptr, *setzenJahr = nullptr;
    QPushButton *neu = nullptr, *aendern = nullptr, *loeschen = nullptr;
    QPushButton* planDrucken = nullptr;
    QPushButton *bearbeiten = nullptr, *deaktivieren = nullptr;
    QPushButton *drucken = nullptr, *hilfe = nullptr, *beenden = nullptr;
};

CAFAVerwaltungDialog::CAFAVerwaltungDialog(QWidget* parent)
    : QDialog(parent), prompts_(std::make_unique<QtAssetPrompts>(this))
{
    setWindowTitle(ToQ("Anlagen verwalten"));
    // The rules are built on the prompts object, so it must exist first. The members are declared
    // in the same order, which destroys the rules before the prompts.
    logic_ = std::make_unique<CAFAVerwaltung>(*prompts_);

    // All panes must be made before SetTabOrder, Push and ConnectControls, which use the widget
    // pointers without checking them; those members have no initial value.
    PaneButtons buttons;
    QGroupBox* table = MakeTablePane(buttons);
    QGroupBox* asset = MakeAssetPane(buttons);
    QGroupBox* planBox = MakePlanPane(buttons);
    QGroupBox* actionBox = MakeActionPane(buttons);
    QHBoxLayout* bottom = MakeBottomRow(buttons);
    // Left the table, right the asset, below the plan and the buttons.
    auto* layout = new QGridLayout(this);
    layout->addWidget(table, 0, 0, 2, 1);
    layout->addWidget(asset, 0, 1);
    layout->addWidget(actionBox, 1, 1);
    layout->addWidget(planBox, 2, 0, 1, 2);
    layout->addLayout(bottom, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    SetTabOrder(buttons);

    // The order matters: the rules load first, then the tree can take their table, then Push shows
    // the rest. Connecting comes last because Fill runs outside pushing_, and a selection change
    // during it must not reach OnTreeSelect.
    logic_->OnInitDialog();
    // Without a table the tree stays empty and the rest of the dialog still opens.
    if (logic_->AfaTable()) tree_->Fill(logic_->AfaTable(), "AfaTabelle#1", 3);
    Push();
    ConnectControls(buttons);
}

// The depreciation table and its presets.
QGroupBox* CAFAVerwaltungDialog::MakeTablePane(PaneButtons& buttons)
{
    auto* table = new QGroupBox(ToQ("AfA-Tabelle"), this);
    tree_ = new CTreeListCtrl(table);
    // Several rows can be marked at once; Pull hands all their ids to the rules as treeSelection.
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setMinimumSize(300, 260);
    alphabetisch_ = new QComboBox(table);
    // Together with the size policy this takes the width from 28 characters and not from the
    // longest entry, so long names cannot widen the window.
    alphabetisch_->setMinimumContentsLength(28);
    alphabetisch_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    buttons.setzenKonto = Button("Anlagekonto setzen", table);
    buttons.setzenBeweglich = Button("Beweglich setzen", table);
    buttons.setzenJahr = Button("Jahr setzen", table);
    unterkategorien_ = new QCheckBox(ToQ("Mit Unterkategorien"), table);
    auto* tableLayout = new QGridLayout(table);
    tableLayout->addWidget(tree_, 0, 0, 1, 2);
    tableLayout->addWidget(Label("Alphabetisch:", table), 1, 0);
    tableLayout->addWidget(alphabetisch_, 1, 1);
    tableLayout->addWidget(Label("Voreinstelllungen bearbeiten:", table), 2, 0, 1, 2);
    tableLayout->addWidget(buttons.setzenKonto, 3, 0);
    tableLayout->addWidget(buttons.setzenBeweglich, 3, 1);
    tableLayout->addWidget(buttons.setzenJahr, 4, 0);
    tableLayout->addWidget(unterkategorien_, 4, 1);
    tableLayout->setColumnStretch(1, 1);
    return table;
}

// The asset's fields and its three buttons.
QGroupBox* CAFAVerwaltungDialog::MakeAssetPane(PaneButtons& buttons)
{
    auto* asset = new QGroupBox(ToQ("Anlage"), this);
    auswahl_ = new QComboBox(asset);
    titel_ = new QLineEdit(asset);
    datum_ = new CDBDateEdit(asset);
    betrag_ = new CIntegerEdit(asset);
    betrag_->m_nDecimals = 2;
    betrag_->m_bEmptyAllowed = true;
    brutto_ = new QCheckBox(ToQ("Brutto"), asset);
    steuern_ = new QComboBox(asset);
    konto_ = new QComboBox(asset);
    kontoNummer_ = new QLineEdit(asset);
    kontoNummer_->setMaximumWidth(70);
    anlagekonto_ = new QComboBox(asset);
    jahre_ = new QLineEdit(asset);
    jahre_->setMaximumWidth(70);
    beweglich_ = new QCheckBox(ToQ("Bewegliches Wirtschaftsgut"), asset);
    auto* hint = Label("Bewegliche Wirtschaftsgüter sind nicht: Gebäude, Gebäudeteile, Grund- und Boden."_cp1252, asset);
    hint->setWordWrap(true);
    linear_ = new QCheckBox(ToQ("Linear abschreiben"), asset);
    erinnerung_ = new QCheckBox(ToQ("Erinnerungswert buchen"), asset);
    for (QComboBox* c : {auswahl_, steuern_, konto_, anlagekonto_}) {
        c->setMinimumContentsLength(24);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    auto* assetLayout = new QGridLayout(asset);
    // Counts the grid lines; the last widget of a line advances it. The title is on row 1 and the
    // date on row 2; the amount uses row 3 without advancing, so the gross box shares row 3 and
    // the tax line gets row 4.
    int row = 0;
    assetLayout->addWidget(Label("Auswahl:", asset), row, 0);
    assetLayout->addWidget(auswahl_, row++, 1, 1, 2);
    assetLayout->addWidget(Label("Titel:", asset), row, 0);
    assetLayout->addWidget(titel_, row++, 1, 1, 2);
    assetLayout->addWidget(Label("Datum:", asset), row, 0);
    assetLayout->addWidget(datum_, row++, 1);
    assetLayout->addWidget(Label("Betrag:", asset), row, 0);
    assetLayout->addWidget(betrag_, row, 1);
    assetLayout->addWidget(brutto_, row++, 2);
    assetLayout->addWidget(Label("Steuern:", asset), row, 0);
    assetLayout->addWidget(steuern_, row++, 1, 1, 2);
    assetLayout->addWidget(Label("Konto:", asset), row, 0);
    assetLayout->addWidget(konto_, row++, 1, 1, 2);
    assetLayout->addWidget(Label("Anlagekonto:", asset), row, 0);
    // The number field and the account list share one grid cell through this inner layout, with
    // the spare width going to the list.
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(kontoNummer_);
    accountRow->addWidget(anlagekonto_, 1);
    assetLayout->addLayout(accountRow, row++, 1, 1, 2);
    assetLayout->addWidget(Label("Abschreibung in Jahren:", asset), row, 0);
    assetLayout->addWidget(jahre_, row++, 1);
    assetLayout->addWidget(beweglich_, row++, 0, 1, 3);
    assetLayout->addWidget(hint, row++, 0, 1, 3);
    assetLayout->addWidget(linear_, row, 0, 1, 2);
    assetLayout->addWidget(erinnerung_, row++, 2);
    buttons.neu = Button("Neue Anlage erzeugen", asset);
    buttons.aendern = Button("Anlage ändern"_cp1252, asset);
    buttons.loeschen = Button("Anlage löschen"_cp1252, asset);
    auto* assetButtons = new QHBoxLayout;
    assetButtons->addWidget(buttons.neu);
    assetButtons->addWidget(buttons.aendern);
    assetButtons->addWidget(buttons.loeschen);
    assetLayout->addLayout(assetButtons, row++, 0, 1, 3);
    assetLayout->setColumnStretch(1, 1);
    return asset;
}

QGroupBox* CAFAVerwaltungDialog::MakePlanPane(PaneButtons& buttons)
{
    auto* planBox = new QGroupBox(ToQ("Abschreibungsplan:"), this);
    plan_ = new QTreeWidget(planBox);
    plan_->setRootIsDecorated(false);
    plan_->setAlternatingRowColors(true);
    // The six columns also appear in the widths, in the loop below and in Push, which reads row[0]
    // to row[5]. A change has to touch all of these places.
    plan_->setColumnCount(6);
    QStringList titles;
    for (const char* t : PlanColumnTitles()) titles << ToQ(t);
    plan_->setHeaderLabels(titles);
    const int widths[] = {60, 70, 90, 100, 120, 140};
    for (int i = 0; i < 6; ++i) {
        plan_->setColumnWidth(i, widths[i]);
        // Column 2 is centred and the others are right-aligned, the same rule Push applies to the
        // cells, so headings and values line up.
        plan_->headerItem()->setTextAlignment(i, i == 2 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    }
    plan_->setMinimumHeight(150);
    buttons.planDrucken = Button("Drucken...", planBox);
    auto* planLayout = new QVBoxLayout(planBox);
    planLayout->addWidget(plan_);
    auto* planButtons = new QHBoxLayout;
    planButtons->addStretch(1);
    planButtons->addWidget(buttons.planDrucken);
    planLayout->addLayout(planButtons);
    return planBox;
}

// The disposal action.
QGroupBox* CAFAVerwaltungDialog::MakeActionPane(PaneButtons& buttons)
{
    auto* actionBox = new QGroupBox(ToQ("Entnahme"), this);
    aktion_ = new QComboBox(actionBox);
    // The position is the value: Pull stores the index in the rules' aktion and Push sets it back.
    // Blank is 0, Verkauf 1, Privatentnahme 2 and the scrapping entry 3, so reordering the list
    // changes what the rules receive.
    for (const char* item : {"", "Verkauf", "Privatentnahme", "Außerplanmäßige Verschrottung, z.B. Anlage zerstört"_cp1252})
        aktion_->addItem(ToQ(item));
    buttons.bearbeiten = Button("Bearbeiten...", actionBox);
    buttons.deaktivieren = Button("Deaktivieren", actionBox);
    auto* actionLayout = new QHBoxLayout(actionBox);
    actionLayout->addWidget(Label("Aktion:", actionBox));
    actionLayout->addWidget(aktion_, 1);
    actionLayout->addWidget(buttons.bearbeiten);
    actionLayout->addWidget(buttons.deaktivieren);
    return actionBox;
}

// The dialog's own buttons.
QHBoxLayout* CAFAVerwaltungDialog::MakeBottomRow(PaneButtons& buttons)
{
    buttons.drucken = Button("Drucken", this);
    buttons.hilfe = Button("&Hilfe", this);
    buttons.beenden = Button("Beenden", this);
    // Enter in a field closes the register, unless another push button takes it.
    buttons.beenden->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buttons.drucken);
    bottom->addStretch(1);
    bottom->addWidget(buttons.hilfe);
    bottom->addWidget(buttons.beenden);
    return bottom;
}

// Tab order as the form reads: asset first, then the table.
void CAFAVerwaltungDialog::SetTabOrder(const PaneButtons& b)
{
    const std::vector<QWidget*> order{auswahl_, titel_, datum_, betrag_, brutto_, steuern_, konto_, kontoNummer_,
                                      anlagekonto_, jahre_, beweglich_, linear_, erinnerung_, b.neu, b.aendern,
                                      b.loeschen, aktion_, b.bearbeiten, b.deaktivieren, tree_, alphabetisch_,
                                      b.setzenKonto, b.setzenBeweglich, b.setzenJahr, unterkategorien_, plan_,
                                      b.planDrucken, b.drucken, b.hilfe, b.beenden};
    // Links neighbours pairwise. Each call builds on the one before, so the chain must be laid
    // from front to back.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void CAFAVerwaltungDialog::ConnectControls(const PaneButtons& b)
{
    // Push can move the tree's selection when it brings a record into view. With pushing_ set that
    // change is ignored, so the rules do not treat their own request as a user's choice.
    tree_->onSelectionChanged = [this](int32_t id, CTreeListCtrl*) {
        if (pushing_) return;
        Act([&] { logic_->OnTreeSelect(id); });
    };
    // The activated signal comes from the user and not from setCurrentIndex, so PushCombo does not
    // trigger it. The konto_ and aktion_ boxes are not connected; their choice reaches the rules
    // with the next Pull.
    auto chosen = [this](QComboBox* c, int id) {
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this, c, id](int) { ComboChosen(c, id); });
    };
    chosen(alphabetisch_, assetctl::Alphabetisch);
    chosen(anlagekonto_, assetctl::Anlagekonto);
    chosen(auswahl_, assetctl::Auswahl);
    chosen(steuern_, assetctl::Steuern);
    // textEdited reports typing but not setText, so the text Push writes does not come back as an
    // edit.
    connect(kontoNummer_, &QLineEdit::textEdited, this, [this] { Act([&] { logic_->OnChangeAnlagekonto(); }); });
    // The casts give the braced list a single element type, as two of the fields are derived
    // classes. ZeigePlan runs at every keystroke and therefore also meets half-typed dates and
    // amounts.
    for (QLineEdit* e : {static_cast<QLineEdit*>(jahre_), static_cast<QLineEdit*>(datum_),
                         static_cast<QLineEdit*>(betrag_)})
        connect(e, &QLineEdit::textEdited, this, [this] { Act([&] { logic_->ZeigePlan(); }); });
    // clicked is not sent by setChecked, which lets Push set these boxes without recalculating the
    // plan.
    for (QCheckBox* box : {linear_, beweglich_, brutto_, erinnerung_})
        connect(box, &QCheckBox::clicked, this, [this] { Act([&] { logic_->ZeigePlan(); }); });
    // Wraps a handler in Act, so the button code below can rely on current fields and need not
    // refresh the display itself. The handler is copied into the connection and outlives this
    // function.
    auto click = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Act(handler); });
    };
    click(b.setzenKonto, [this] { logic_->OnAnlagekontoSetzen(); });
    click(b.setzenBeweglich, [this] { logic_->OnBeweglichSetzen(); });
    click(b.setzenJahr, [this] { logic_->OnJahrSetzen(); });
    click(b.neu, [this] { logic_->OnNeueAnlage(); });
    click(b.aendern, [this] { logic_->OnAnlageAendern(); });
    click(b.loeschen, [this] { logic_->OnAnlageLoeschen(); });
    click(b.bearbeiten, [this] { logic_->OnAktionBearbeiten(); });
    click(b.deaktivieren, [this] { logic_->OnAktionDeaktivieren(); });
    // Prints the rows the rules hold from their last calculation; Pull updates the fields but does
    // not compute the plan anew.
    click(b.planDrucken, [this] {
        if (!PrintAfaPlan(logic_->plan, theGlobal.m_VorlagenPath))
            prompts_->Message("Der Abschreibungsplan kann nicht gedruckt werden.");
    });
    click(b.drucken, [this] {
        for (const std::string& warning : PrintAssetList(std::time(nullptr))) prompts_->Message(warning);
    });
    // Help and closing bypass Act, since neither needs the rules.
    connect(b.hilfe, &QPushButton::clicked, this, [this] { ShowProgramHelp(this, assetctl::kHelpContext); });
    connect(b.beenden, &QPushButton::clicked, this, &QDialog::accept);
}

CAFAVerwaltungDialog::~CAFAVerwaltungDialog()
{
    // Cleared first, because emptying the tree below can change the selection and the callback
    // would then run the rules during destruction.
    tree_->onSelectionChanged = nullptr;
    // The depreciation table goes with the window.
    tree_->Fill(nullptr, nullptr, 3);
    // Comes after the tree has let go of the table it got from the rules. The tree itself is a
    // child widget and is deleted later than logic_, so it must not keep that pointer.
    logic_->OnDestroy();
}

// One round for a user action. Pull comes first so that the action works on what is on screen, and
// Push then shows whatever it changed. During a Push it returns at once; a Pull at that moment
// would read half-updated widgets back into the rules.
template <typename F> void CAFAVerwaltungDialog::Act(F&& action)
{
    if (pushing_) return;
    Pull();
    action();
    Push();
}

// The same round as Act, with the record id of the chosen entry added. The id argument names the
// control, the record comes from the item data, and -1 stands for no entry.
void CAFAVerwaltungDialog::ComboChosen(QComboBox* combo, int id)
{
    if (pushing_) return;
    Pull();
    const int32_t record = combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
    logic_->OnComboSelect(id, record);
    Push();
}

// Copies the whole form and not just the control that changed, so a handler may use any field.
// Dates, amounts and years go over as typed text; nothing is parsed or checked here.
void CAFAVerwaltungDialog::Pull()
{
    CAFAVerwaltung& l = *logic_;
    PullCombo(alphabetisch_, l.alphabetisch);
    PullCombo(anlagekonto_, l.anlagekonto);
    PullCombo(steuern_, l.steuern);
    PullCombo(konto_, l.konto);
    PullCombo(auswahl_, l.auswahl);
    l.anlagekontoNummer = FromQ(kontoNummer_->text());
    l.titel = FromQ(titel_->text());
    l.datum = FromQ(datum_->text());
    l.betrag = FromQ(betrag_->text());
    l.jahre = FromQ(jahre_->text());
    l.brutto = brutto_->isChecked();
    l.beweglich = beweglich_->isChecked();
    l.linear = linear_->isChecked();
    l.erinnerungswert = erinnerung_->isChecked();
    l.mitUnterkategorien = unterkategorien_->isChecked();
    // No current entry counts as the blank action 0, so the rules never see a negative action.
    l.aktion = aktion_->currentIndex() < 0 ? 0 : aktion_->currentIndex();
    l.treeSelection.clear();
    // Gives one index per selected row. Rows with a negative id are left out, so the list can be
    // empty even though something is marked.
    for (const QModelIndex& index : tree_->selectionModel()->selectedRows())
        if (const int32_t id = TreeListModel::IdOf(index); id >= 0) l.treeSelection.push_back(id);
}

// Writes the complete state of the rules into the widgets. It can run after every keystroke, which
// is why texts, lists and the plan are compared before they are replaced.
void CAFAVerwaltungDialog::Push()
{
    pushing_ = true;
    CAFAVerwaltung& l = *logic_;
    PushCombo(alphabetisch_, l.alphabetisch);
    PushCombo(anlagekonto_, l.anlagekonto);
    PushCombo(steuern_, l.steuern);
    PushCombo(konto_, l.konto);
    PushCombo(auswahl_, l.auswahl);
    // Setting a text moves the cursor to the end. If the user types 5 after the 1 in "1200", Pull
    // stores "15200"; as long as the rules leave that alone, the texts match here and the cursor
    // stays in place.
    auto setText = [](QLineEdit* e, const std::string& text) {
        if (FromQ(e->text()) != text) e->setText(ToQ(text));
    };
    setText(kontoNummer_, l.anlagekontoNummer);
    setText(titel_, l.titel);
    setText(datum_, l.datum);
    setText(betrag_, l.betrag);
    setText(jahre_, l.jahre);
    brutto_->setChecked(l.brutto);
    beweglich_->setChecked(l.beweglich);
    linear_->setChecked(l.linear);
    erinnerung_->setChecked(l.erinnerungswert);
    unterkategorien_->setChecked(l.mitUnterkategorien);
    aktion_->setCurrentIndex(l.aktion);
    // -2 means nothing is requested. A request for record 57 scrolls to it once and is then reset
    // to -2, so later calls leave the tree where the user put it; -1 is used up without any
    // scrolling.
    if (l.treeShowRequest != -2) {
        if (l.treeShowRequest >= 0) tree_->EnsureRecordVisible(l.treeShowRequest);
        l.treeShowRequest = -2;
    }
    // The plan is rebuilt when its version number differs from the one last shown, which otherwise
    // keeps the list's scroll position and selection. Rows changed without a new version would not
    // appear.
    if (shownPlan_ != l.planVersion) {
        shownPlan_ = l.planVersion;
        plan_->clear();
        for (const PlanRowTexts& row : l.plan) {
            auto* item = new QTreeWidgetItem(plan_);
            for (int i = 0; i < 6; ++i) {
                item->setText(i, ToQ(row[static_cast<size_t>(i)]));
                item->setTextAlignment(i, i == 2 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    }
    // Must be reached on every path: a return added further up would leave the flag set, and Act
    // and ComboChosen would then ignore all input.
    pushing_ = false;
}

// --- the disposal dialog ---------------------------------------------------------------

CAFAVerkaufDialog::CAFAVerkaufDialog(CAFAVerkauf& logic, QWidget* parent) : QDialog(parent), logic_(logic)
{
    setWindowTitle(ToQ(logic_.caption));
    setMinimumWidth(420);
    auto* hinweis = Label(logic_.hinweis.c_str(), this);
    hinweis->setVisible(logic_.hinweisVisible);
    hinweis->setWordWrap(true);
    datum_ = new CDBDateEdit(this);
    betrag_ = new CIntegerEdit(this);
    betrag_->m_nDecimals = 2;
    betrag_->m_bEmptyAllowed = true;
    brutto_ = new QCheckBox(ToQ("Brutto"), this);
    steuern_ = new QComboBox(this);
    konto_ = new QComboBox(this);
    // Lets the user type an account instead of picking it, which is why Pull compares the text
    // with the selected entry.
    konto_->setEditable(true);
    konto_->setMinimumContentsLength(28);
    konto_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    steuern_->setMinimumContentsLength(20);
    steuern_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ToQ("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(ToQ("Abbrechen"), QDialogButtonBox::RejectRole);
    // accept is virtual, so OK arrives at the override below, where the rules can refuse.
    // Cancelling goes straight to reject and copies nothing into the logic.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(hinweis, 0, 0, 1, 3);
    layout->addWidget(Label("Datum:", this), 1, 0);
    layout->addWidget(datum_, 1, 1);
    layout->addWidget(Label("Betrag:", this), 2, 0);
    layout->addWidget(betrag_, 2, 1);
    layout->addWidget(brutto_, 2, 2);
    layout->addWidget(Label("Steuern:", this), 3, 0);
    layout->addWidget(steuern_, 3, 1, 1, 2);
    layout->addWidget(Label("Konto:", this), 4, 0);
    layout->addWidget(konto_, 4, 1, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    // Filled a single time. No field signal is connected in this dialog, so no guard like pushing_
    // is needed.
    PushCombo(steuern_, logic_.steuernCombo);
    PushCombo(konto_, logic_.konto);
    datum_->setText(ToQ(logic_.datum));
    betrag_->setText(ToQ(logic_.betrag));
    brutto_->setChecked(logic_.bruttoChecked);
}

// Runs on OK alone, so until then the logic keeps the values it had when the dialog opened.
void CAFAVerkaufDialog::Pull()
{
    logic_.datum = FromQ(datum_->text());
    logic_.betrag = FromQ(betrag_->text());
    logic_.bruttoChecked = brutto_->isChecked();
    PullCombo(steuern_, logic_.steuernCombo);
    // The index can still point to the entry picked earlier after the user has typed something
    // else, so the result needs the text comparison that follows.
    PullCombo(konto_, logic_.konto);
    // A typed text that is no entry chooses no account.
    if (logic_.konto.selected >= 0 && FromQ(konto_->currentText()) != logic_.konto.texts[logic_.konto.selected])
        logic_.konto.selected = -1;
}

// The dialog closes when OnOK agrees. Otherwise it stays open with the input as typed, and the
// user can correct it and press OK again.
void CAFAVerkaufDialog::accept()
{
    Pull();
    if (logic_.OnOK()) QDialog::accept();
}

void RegisterAssetRegister()
{
    // Each call builds a new dialog on the stack, so every opening loads fresh rules and closing
    // runs the clean-up in the destructor. The result of exec is not used.
    SetAssetRegisterRunner([](QWidget* parent) {
        CAFAVerwaltungDialog dialog(parent);
        dialog.exec();
    });
}

} // namespace zelvaro::bookings
