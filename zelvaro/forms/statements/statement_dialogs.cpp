/*
 * Connects two Qt dialogs to rule objects that hold the real state: one lists the lines of a bank
 * statement file and posts them as bookings, the other edits the keyword rules that assign an
 * account to such lines. In both, the controls are pulled into the rule object, a handler runs
 * there, and its fields are pushed back to the controls. The controls must be built before the
 * first push, because they are looked up by id in a map. During an import the statement dialog
 * works on a copy of the booking form's receipt numbers and hands the counter back. The assistant
 * is a single window held in a file-wide pointer, which a follower of the booking form creates,
 * feeds and shows, and which closing resets.
 */
#include "zelvaro/forms/statements/statement_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/widgets/hooks.h"

namespace zelvaro::statements {

namespace {

using zelvaro::bookings::CBuchungsDialog;
using zelvaro::bookings::BookingFormLogic;

// The help buttons of both dialogs open this same context.
constexpr int kHelpContext = 1430;

// Control ids of "Kontoauszüge buchen".
namespace k {
// These ids are the keys of the dialog's control map. Control() returns a plain QWidget that
// callers cast without a check, so an id must keep the widget class it is given in Build().
inline constexpr int Importieren = 1, Abbrechen = 2, Liste = 1000, Datei = 1001, Vor = 1002, Datum = 1003,
                     Buchungstext = 1004, Empfaenger = 1005, Zurueck = 1006, Betrag = 1007, Hilfe = 1008,
                     Kontonummer = 1009, Bank = 1010, Finanzkonto = 1011, Kategorie = 1012, Stichworte = 1016,
                     Einnahme = 1030, Ausgabe = 1031, Richtung = 1034, FlagText = 1035, FlagName = 1041,
                     Position = 1042, TexteSpeichern = 1043, KontierungsABC = 1044, DateiName = 1052;
}
// Control ids of "Automatisch buchen".
namespace a {
// Numbers overlap with those in k, for example 1001 is Datei there and Einfuegen here. That works
// because each dialog has its own map, so an id must not be looked up in the other dialog.
inline constexpr int Beenden = 1, Hilfe = 3, Einfuegen = 1001, Entfernen = 1002, Kontonummer = 1003,
                     Buchungstext = 1004, Empfaenger = 1005, Stichwort = 1010, FlagText = 1035, FlagName = 1041;
}

QLineEdit* ReadOnly(QLineEdit* edit)
{
    // Handing the edit back lets the call be nested in the expression that creates and registers
    // the control.
    edit->setReadOnly(true);
    return edit;
}

void FillCombo(QComboBox* combo, const AccountChoice& choice)
{
    // Long account names must not widen the dialog.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
    combo->clear();
    // Items are added in the order of choice.texts, so a combo index is also an index into the
    // choice. The handlers receive that index, and Push() sets it from choice.selected.
    for (int i = 0; i < choice.Count(); ++i) combo->addItem(ToQ(choice.texts[static_cast<size_t>(i)]));
}

// The booking form's receipt numbers as the statement posting takes them.
ReceiptNumbering ReceiptsOf(const BookingFormLogic& form)
{
    ReceiptNumbering r;
    r.use = form.belegnummernNutzen;
    r.prefix = form.belegnummern.Text();
    r.counter = form.belegnummerText;
    const auto& series = form.belegnummern;
    // The simple layout accepts a selection from index 0, the other one only from index 1. With
    // selected = 0 the simple form takes SelectedId(), while the other form falls through to the
    // comparison by text.
    if (form.Simple() ? series.selected >= 0 : series.selected >= 1) {
        r.seriesId = series.SelectedId();
    } else {
        // Looks for a series whose text equals the prefix exactly. Entries with a negative id and
        // an empty prefix never match, in which case seriesId keeps its initial value. The loop
        // does not stop at a hit, so with equal texts the last one counts.
        for (int i = 0; i < series.Count(); ++i)
            if (series.ids[static_cast<size_t>(i)] >= 0 && !r.prefix.empty() &&
                series.texts[static_cast<size_t>(i)] == r.prefix)
                r.seriesId = series.ids[static_cast<size_t>(i)];
    }
    return r;
}

// The one assistant window, or null. It is set by the follower below and reset in done() and in
// the destructor, so it must not be used to keep a window alive.
CKontoauszugsAssistentDialog* theAssistant = nullptr;

// The Kontierungs-ABC's messages go through the statement dialog's prompts.
class AbcPrompts : public zelvaro::bookings::BookingPrompts {
public:
    explicit AbcPrompts(StatementPrompts& prompts) : prompts_(prompts) {}
    void Message(const std::string& text) override { prompts_.Message(text); }

private:
    // Only a reference is kept, so the prompts must outlive this adapter and any index that
    // reports through it.
    StatementPrompts& prompts_;
};

} // namespace

void QtStatementPrompts::Message(const std::string& text)
{
    ShowMessage(text, zlv::MessageIcon::Information, zlv::MessageButtons::Ok, owner_);
}

bool QtStatementPrompts::AskYesNo(const std::string& text) { return zelvaro::AskYesNo(text, owner_); }

// --- "Kontoauszüge buchen" ----------------------------------------------------------

std::function<std::string(QWidget*, const std::string&)>& CKontoauszuegeBuchenDialog::FileChooser()
{
    // The chooser is created on the first call and returned by reference. Assigning to it replaces
    // it for every statement dialog in the process, not just for one.
    static std::function<std::string(QWidget*, const std::string&)> chooser =
        [](QWidget* parent, const std::string& last) -> std::string {
        QFileDialog dialog(parent, QString(), ToQ(last),
                           QStringLiteral("Text-Dateien (*.txt *.asc *.csv *.tsv)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, true);
        // Cancelling gives an empty string, which the button's handler takes as "read nothing".
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return zlv::engineName(dialog.selectedFiles().front().toStdString());
    };
    return chooser;
}

// The members are initialised in the order the class declares them, and each builds on the one
// before: own prompts are made only if none were passed, prompts_ points to whichever applies, and
// the ABC adapter and the rules then refer to *prompts_. Reordering the declarations would hand
// out a pointer that is not yet set.
CKontoauszuegeBuchenDialog::CKontoauszuegeBuchenDialog(QWidget* parent, CBuchungsDialog* form,
                                                       StatementPrompts* prompts)
    : QDialog(parent),
      ownPrompts_(prompts ? nullptr : std::make_unique<QtStatementPrompts>(this)),
      prompts_(prompts ? prompts : ownPrompts_.get()),
      abcPrompts_(std::make_unique<AbcPrompts>(*prompts_)),
      logic_(*prompts_, TheKontoFinder()),
      form_(form)
{
    setWindowTitle(ToQ("Kontoauszüge buchen"_cp1252));
    // The order matters: Build() creates the controls, OnInitDialog() prepares the rules, the two
    // combos are filled from the rules' choices, and only then can Push() select an entry in them.
    // Push() sets just the index later on and does not refill the lists.
    Build();
    logic_.OnInitDialog();
    FillCombo(static_cast<QComboBox*>(Control(k::Finanzkonto)), logic_.finance);
    FillCombo(static_cast<QComboBox*>(Control(k::Kategorie)), logic_.kategorie);
    Push();
}

CKontoauszuegeBuchenDialog::~CKontoauszuegeBuchenDialog()
{
    // The index goes with this dialog, before the prompts it reports to.
    if (abc_) {
        // The callbacks are cleared first because their guarded pointer is still valid while this
        // destructor runs, so deleting the index could otherwise call back into a dialog that is
        // being taken down.
        abc_->onPick = nullptr;
        abc_->onClosed = nullptr;
        // The index is also a Qt child of this dialog, but the base class would delete it only
        // after the members are gone, including the prompts adapter it refers to. Hence the
        // explicit delete here.
        delete abc_.data();
    }
    logic_.OnDestroy();
}

void CKontoauszuegeBuchenDialog::OnKontierungsABC()
{
    using zelvaro::bookings::CABCKontenDialog;
    auto* box = static_cast<QCheckBox*>(Control(k::KontierungsABC));
    // The tick is read before the open index is closed, since closing may run onClosed, which
    // clears the box. Reading it afterwards could lose the user's click.
    const bool open = box->isChecked();
    // The program has one index: an open one closes, whoever opened it.
    if (CABCKontenDialog* index = CABCKontenDialog::Current()) index->close();
    // Restores the tick that closing may have removed, but only if the ABC table is there. Without
    // it the box goes back to unticked and no index opens.
    box->setChecked(open && theGlobal.m_dbKontenABC);
    logic_.kontierungsABC = box->isChecked();
    if (!logic_.kontierungsABC) return;
    auto* index = new CABCKontenDialog(*abcPrompts_, this);
    // abc_ is a guarded pointer, so it turns null by itself if the index is deleted elsewhere, and
    // the destructor then has nothing to delete.
    abc_ = index;
    // The callbacks capture a guarded pointer instead of this, so a call that arrives after the
    // dialog is gone does nothing.
    QPointer<CKontoauszuegeBuchenDialog> self(this);
    // A pick runs through Act() like any other user action, so text typed so far is taken over
    // before the handler changes the account and the controls are shown again.
    index->onPick = [self](int32_t account) {
        if (self) self->Act([&] { self->logic_.OnKontierungsAbcPick(account); });
    };
    index->onClosed = [self] {
        if (!self) return;
        // Field and box are changed together. With only the field reset, the next Pull() would
        // read the ticked box and turn it on again. setChecked() does not emit clicked, so
        // OnKontierungsABC() is not entered from here.
        self->logic_.kontierungsABC = false;
        static_cast<QCheckBox*>(self->Control(k::KontierungsABC))->setChecked(false);
    };
    index->show();
}

QWidget* CKontoauszuegeBuchenDialog::Control(int id) const
{
    // An unknown id gives null and, unlike operator[], adds no entry to the map. Callers here use
    // the result directly, so each id they pass must have been registered in Build().
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* CKontoauszuegeBuchenDialog::Make(int id, QWidget* widget)
{
    // Registers the widget and returns it, so that creation, registration and layout fit into one
    // expression. Using an id twice would replace the first widget in the map.
    controls_[id] = widget;
    return widget;
}

void CKontoauszuegeBuchenDialog::Build()
{
    auto* root = new QVBoxLayout(this);

    auto* source = new QGroupBox(QStringLiteral("Quelldaten:"), this);
    auto* sg = new QGridLayout(source);
    auto* bank = static_cast<QComboBox*>(Make(k::Bank, new QComboBox(source)));
    // The position in the combo is the bank number that BankName() takes and that
    // OnSelchangeBank() receives, so the items must not be sorted or filtered.
    for (int i = 0; i < kBankCount; ++i) bank->addItem(ToQ(BankName(i)));
    sg->addWidget(new QLabel(QStringLiteral("Bank:"), source), 0, 0);
    sg->addWidget(bank, 0, 1);
    sg->addWidget(Make(k::Datei, new QPushButton(QStringLiteral("Kontoauszugsdatei..."), source)), 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("ZLV-Finanzkonto, das dem Bankkonto entspricht:"), source), 1, 0, 1, 2);
    sg->addWidget(Make(k::Finanzkonto, new QComboBox(source)), 1, 2);
    auto* fileName = static_cast<QLabel*>(Make(k::DateiName, new QLabel(source)));
    fileName->setAlignment(Qt::AlignCenter);
    sg->addWidget(fileName, 2, 0, 1, 3);
    sg->setColumnStretch(1, 1);
    sg->setColumnStretch(2, 1);

    auto* buttonsBox = new QGroupBox(this);
    auto* bl = new QHBoxLayout(buttonsBox);
    auto* importieren = static_cast<QPushButton*>(Make(k::Importieren, new QPushButton(QStringLiteral("Importieren"), buttonsBox)));
    importieren->setDefault(true);
    bl->addStretch(1);
    bl->addWidget(importieren);
    bl->addWidget(Make(k::Abbrechen, new QPushButton(QStringLiteral("Abbrechen"), buttonsBox)));
    bl->addWidget(Make(k::Hilfe, new QPushButton(QStringLiteral("Hilfe"), buttonsBox)));

    auto* top = new QHBoxLayout;
    top->addWidget(source, 3);
    top->addWidget(buttonsBox, 1);
    root->addLayout(top);

    auto* statement = new QGroupBox(ToQ("Kontoauszug:"), this);
    auto* stl = new QVBoxLayout(statement);
    // The five columns must match the header labels below and the cells and align arrays in
    // Push().
    list_ = static_cast<QTableWidget*>(Make(k::Liste, new QTableWidget(0, 5, statement)));
    list_->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Einnahme"),
                                      QStringLiteral("Buchungstext"), ToQ("Empfänger"_cp1252)});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 80);
    list_->setColumnWidth(2, 80);
    list_->setColumnWidth(3, 300);
    list_->horizontalHeader()->setStretchLastSection(true);
    stl->addWidget(list_);
    auto* nav = new QHBoxLayout;
    nav->addWidget(Make(k::Zurueck, new QPushButton(ToQ("Zurück"_cp1252), statement)));
    nav->addWidget(Make(k::Vor, new QPushButton(QStringLiteral("Vor"), statement)));
    nav->addStretch(1);
    auto* position = static_cast<QLabel*>(Make(k::Position, new QLabel(statement)));
    position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nav->addWidget(position);
    stl->addLayout(nav);
    root->addWidget(statement, 1);

    auto* entry = new QGroupBox(QStringLiteral("Buchungsdialog:"), this);
    auto* eg = new QGridLayout(entry);
    eg->addWidget(new QLabel(QStringLiteral("Datum:"), entry), 0, 0);
    auto* date = static_cast<QLineEdit*>(Make(k::Datum, ReadOnly(new QLineEdit(entry))));
    // Wide enough for a full date of ten characters plus 16 pixels for frame and margins, measured
    // in the current font. The account number field takes the same minimum width.
    date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 16);
    eg->addWidget(date, 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("Betrag:"), entry), 0, 2);
    eg->addWidget(Make(k::Betrag, ReadOnly(new QLineEdit(entry))), 0, 3);
    auto* einnahme = static_cast<QRadioButton*>(Make(k::Einnahme, new QRadioButton(QStringLiteral("Einnahme"), entry)));
    auto* ausgabe = static_cast<QRadioButton*>(Make(k::Ausgabe, new QRadioButton(QStringLiteral("Ausgabe"), entry)));
    // The direction comes from the statement line, so the radio buttons only display it. They can
    // still be switched by Push() while disabled.
    einnahme->setEnabled(false);
    ausgabe->setEnabled(false);
    auto* radios = new QHBoxLayout;
    radios->addWidget(einnahme);
    radios->addWidget(ausgabe);
    radios->addStretch(1);
    eg->addLayout(radios, 0, 4, 1, 2);
    eg->addWidget(new QLabel(QStringLiteral("Buchungstext:"), entry), 1, 0);
    eg->addWidget(Make(k::Buchungstext, new QLineEdit(entry)), 1, 1, 1, 5);
    eg->addWidget(new QLabel(ToQ("Auftraggeber/ Empfänger:"_cp1252), entry), 2, 0);
    eg->addWidget(Make(k::Empfaenger, ReadOnly(new QLineEdit(entry))), 2, 1, 1, 5);
    eg->addWidget(new QLabel(QStringLiteral("Kategorie:"), entry), 3, 0);
    auto* number = static_cast<QLineEdit*>(Make(k::Kontonummer, new QLineEdit(entry)));
    number->setMinimumWidth(date->minimumWidth());
    eg->addWidget(number, 3, 1);
    eg->addWidget(Make(k::Kategorie, new QComboBox(entry)), 3, 2, 1, 2);
    eg->addWidget(Make(k::KontierungsABC, new QCheckBox(QStringLiteral("Kontierungs-ABC"), entry)), 3, 4);
    eg->addWidget(Make(k::TexteSpeichern, new QCheckBox(QStringLiteral("Texteingaben als Buchungstext abspeichern"), entry)),
                  4, 1, 1, 5);
    auto* rule = new QHBoxLayout;
    rule->addWidget(new QLabel(QStringLiteral("Wenn das Feld"), entry));
    rule->addWidget(Make(k::FlagText, new QCheckBox(QStringLiteral("Buchungstext"), entry)));
    rule->addWidget(Make(k::FlagName, new QCheckBox(QStringLiteral("Namenstext"), entry)));
    rule->addWidget(new QLabel(QStringLiteral("den Text"), entry));
    rule->addWidget(Make(k::Stichworte, new QLineEdit(entry)), 1);
    eg->addLayout(rule, 5, 0, 1, 6);
    eg->addWidget(new QLabel(ToQ("enthält, dann immer auf das ausgewählte Gegenkonto buchen"_cp1252), entry), 6, 1, 1, 5);
    auto* hint = new QLabel(ToQ("Mehrfacheingaben bitte mit Semikolon trennen, eine Leereingabe löscht die Zuordnung"_cp1252), entry);
    hint->setWordWrap(true);
    eg->addWidget(hint, 7, 1, 1, 5);
    eg->addWidget(Make(k::Richtung, new QCheckBox(ToQ("Einnahme muß dem aktuellen Typ entsprechen"_cp1252), entry)), 8, 1, 1, 5);
    eg->setColumnStretch(3, 1);
    eg->setColumnStretch(5, 1);
    root->addWidget(entry);

    // The user's actions.
    connect(bank, qOverload<int>(&QComboBox::activated), this, [this](int i) { Act([&] { logic_.OnSelchangeBank(i); }); });
    connect(static_cast<QComboBox*>(Control(k::Finanzkonto)), qOverload<int>(&QComboBox::activated), this,
            [this](int i) { Act([&] { logic_.OnSelchangeFinanzkonto(i); }); });
    connect(static_cast<QComboBox*>(Control(k::Kategorie)), qOverload<int>(&QComboBox::activated), this,
            [this](int i) { Act([&] { logic_.OnSelchangeKategorie(i); }); });
    connect(number, &QLineEdit::textEdited, this, [this] { Act([&] { logic_.OnChangeKontonummer(); }); });
    connect(static_cast<QCheckBox*>(Control(k::KontierungsABC)), &QCheckBox::clicked, this,
            [this] { OnKontierungsABC(); });
    connect(static_cast<QPushButton*>(Control(k::Datei)), &QPushButton::clicked, this, [this] {
        // The chooser starts from the last path the rules know. An empty result leaves the present
        // lines untouched.
        const std::string path = FileChooser()(this, logic_.lastPath);
        if (!path.empty()) ReadFile(path);
    });
    connect(static_cast<QPushButton*>(Control(k::Vor)), &QPushButton::clicked, this, [this] { Act([&] { logic_.OnVor(); }); });
    connect(static_cast<QPushButton*>(Control(k::Zurueck)), &QPushButton::clicked, this,
            [this] { Act([&] { logic_.OnZurueck(); }); });
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
        // Unlike the signals above, this one also fires when Push() fills the table or selects a
        // row, so such calls are dropped here.
        if (pushing_) return;
        const auto rows = list_->selectionModel()->selectedRows();
        // Nothing is done for an empty selection or for the row already shown. The table row
        // equals the index into logic_.lines, which is why it can be passed on directly.
        if (rows.isEmpty() || rows.front().row() == logic_.current) return;
        const int row = rows.front().row();
        Act([&] { logic_.ShowBuchung(row); });
    });
    // The click leads to the accept() override below, where the rules decide whether the dialog
    // really closes.
    connect(importieren, &QPushButton::clicked, this, &QDialog::accept);
    connect(static_cast<QPushButton*>(Control(k::Abbrechen)), &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(Control(k::Hilfe)), &QPushButton::clicked, this,
            [this] { ShowProgramHelp(this, kHelpContext); });
    resize(760, 720);
}

void CKontoauszuegeBuchenDialog::ReadFile(const std::string& path)
{
    // Takes over what the user has typed before the file is read. Otherwise the Push() at the end
    // would overwrite those entries with the rules' older values.
    Pull();
    logic_.OnDatei(path);
    Push();
}

// Frames a handler with Pull() and Push(). For example, if a keyword was typed and Vor is clicked,
// Pull() first stores the keyword, OnVor() works with it, and Push() shows the line that is
// current afterwards. A call that arrives while Push() is running is ignored, so a half-updated
// set of controls is never read back.
template <typename F> void CKontoauszuegeBuchenDialog::Act(F&& action)
{
    if (pushing_) return;
    Pull();
    action();
    Push();
}

void CKontoauszuegeBuchenDialog::Pull()
{
    auto text = [&](int id) { return FromQ(static_cast<QLineEdit*>(Control(id))->text()); };
    auto checked = [&](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked(); };
    // Date, amount, payee and direction are not read back, because the user cannot edit them and
    // the rules already hold them.
    logic_.kontonummer = text(k::Kontonummer);
    logic_.stichworte = text(k::Stichworte);
    logic_.kontierungsABC = checked(k::KontierungsABC);
    logic_.texteSpeichern = checked(k::TexteSpeichern);
    logic_.flagBuchungstext = checked(k::FlagText);
    logic_.flagName = checked(k::FlagName);
    logic_.flagRichtung = checked(k::Richtung);
}

void CKontoauszuegeBuchenDialog::Push()
{
    // Stays set until the end of Push(), because both rebuilding the table and selecting a row can
    // emit itemSelectionChanged. An early return added in between would have to reset it, or the
    // dialog would ignore all further input.
    pushing_ = true;
    const CKontoauszuegeBuchen& l = logic_;
    auto setText = [&](int id, const std::string& value) {
        auto* e = static_cast<QLineEdit*>(Control(id));
        // Text is set only if it differs, because setText() moves the cursor to the end. While the
        // user types in the middle of the account number, each key press ends in a Push(), and an
        // unchanged value leaves the cursor where it is.
        if (FromQ(e->text()) != value) e->setText(ToQ(value));
    };
    static_cast<QComboBox*>(Control(k::Bank))->setCurrentIndex(l.bank);
    static_cast<QComboBox*>(Control(k::Finanzkonto))->setCurrentIndex(l.finance.selected);
    static_cast<QComboBox*>(Control(k::Kategorie))->setCurrentIndex(l.kategorie.selected);
    static_cast<QLabel*>(Control(k::DateiName))->setText(ToQ(l.fileName));
    static_cast<QLabel*>(Control(k::Position))->setText(ToQ(l.position));
    setText(k::Datum, l.datum);
    setText(k::Betrag, l.betrag);
    setText(k::Buchungstext, l.buchungstext);
    setText(k::Empfaenger, l.empfaenger);
    setText(k::Kontonummer, l.kontonummer);
    setText(k::Stichworte, l.stichworte);
    // The two radio buttons share a parent and are therefore mutually exclusive, so checking one
    // unchecks the other. Unchecking a button by setChecked(false) would not work for the one that
    // is set.
    static_cast<QRadioButton*>(Control(l.einnahme ? k::Einnahme : k::Ausgabe))->setChecked(true);
    static_cast<QCheckBox*>(Control(k::KontierungsABC))->setChecked(l.kontierungsABC);
    static_cast<QCheckBox*>(Control(k::TexteSpeichern))->setChecked(l.texteSpeichern);
    static_cast<QCheckBox*>(Control(k::FlagText))->setChecked(l.flagBuchungstext);
    static_cast<QCheckBox*>(Control(k::FlagName))->setChecked(l.flagName);
    static_cast<QCheckBox*>(Control(k::FlagName))->setEnabled(l.flagNameEnabled);
    static_cast<QCheckBox*>(Control(k::Richtung))->setChecked(l.flagRichtung);
    Control(k::Vor)->setEnabled(l.vorEnabled);
    Control(k::Zurueck)->setEnabled(l.zurueckEnabled);
    Control(k::Importieren)->setEnabled(l.importierenEnabled);

    // The rows are rebuilt when the lines changed; the row of the current
    // line is selected and scrolled to.
    if (shownLines_ != static_cast<int>(l.lines.size()) || list_->rowCount() != static_cast<int>(l.lines.size())) {
        list_->setRowCount(static_cast<int>(l.lines.size()));
        for (int r = 0; r < static_cast<int>(l.lines.size()); ++r) {
            const CBuchDaten1& line = l.lines[static_cast<size_t>(r)];
            // Cell texts and alignments are matched by column index, in the order of the header
            // labels: date, amount, income yes or no, text, payee.
            const std::string cells[5] = {line.m_DatumText, line.m_Betrag, line.m_Einnahme ? "Ja" : "Nein",
                                          line.m_Buchungstext, line.m_Empfaenger};
            const Qt::Alignment align[5] = {Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter,
                                            Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter};
            for (int c = 0; c < 5; ++c) {
                auto* item = new QTableWidgetItem(ToQ(cells[c]));
                item->setTextAlignment(align[c]);
                // The table takes ownership of the item and deletes the one it replaces, so
                // nothing has to be freed here.
                list_->setItem(r, c, item);
            }
        }
        shownLines_ = static_cast<int>(l.lines.size());
    }
    // An index outside the table, such as -1, or any index while the table is empty, clears the
    // selection instead of reaching for an item that does not exist.
    if (l.current >= 0 && l.current < list_->rowCount()) {
        list_->selectRow(l.current);
        list_->scrollToItem(list_->item(l.current, 0));
    } else {
        list_->clearSelection();
    }
    pushing_ = false;
}

// Runs the import: the controls are pulled, the form's receipt numbers are copied and lent to the
// rules, OnOK() posts, the counter goes back to the form, and the result is shown. The dialog
// closes only if OnOK() returns true; otherwise it stays open with the state the rules left.
void CKontoauszuegeBuchenDialog::accept()
{
    Pull();
    // Copied anew on each attempt, so a second click on Importieren starts from what the booking
    // form holds at that moment.
    if (form_ && form_->Logic()) receipts_ = ReceiptsOf(*form_->Logic());
    // The rules get a pointer to the member copy, not to the form's own fields. Without a form, or
    // with a form that has no logic, they get null.
    logic_.receipts = form_ && form_->Logic() ? &receipts_ : nullptr;
    const bool close = logic_.OnOK();
    // The counter is written back whether or not the dialog closes, since numbers may have been
    // used up either way. If OnOK() leaves the copy at "20", the form shows "20" next. With
    // receipt numbers switched off the form stays as it is.
    if (logic_.receipts && receipts_.use && form_ && form_->Logic()) {
        form_->Logic()->belegnummerText = receipts_.counter;
        form_->Refresh();
    }
    // The loan ends with OnOK(), so handlers that run later in a dialog that stayed open do not
    // work with the numbers of this attempt.
    logic_.receipts = nullptr;
    Push();
    if (close) QDialog::accept();
}

// Returns the posted total and not the result of exec(). A run that posts something and is then
// cancelled still reports its number. The rules are read while the dialog is still in scope.
int RunKontoauszuegeDialog(QWidget* owner, CBuchungsDialog* form)
{
    CKontoauszuegeBuchenDialog dialog(owner, form);
    dialog.exec();
    return dialog.Logic().postedTotal;
}

// --- "Automatisch buchen" ------------------------------------------------------------

QPoint& CKontoauszugsAssistentDialog::LastPosition()
{
    // The position is shared by successive assistants and lasts as long as the program runs. The
    // initial value serves as the mark for "not closed yet".
    static QPoint position(-1000, -1000);
    return position;
}

CKontoauszugsAssistentDialog::CKontoauszugsAssistentDialog(QWidget* parent, CKontoFinder& finder)
    : QDialog(parent, Qt::Tool), logic_(finder)
{
    setWindowTitle(QStringLiteral("Automatisch buchen"));
    // Showing the window must not take the keyboard focus, because the assistant appears while the
    // user is typing an account number in the booking form.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    Build();
    logic_.OnInitDialog();
    // Reopens where the last assistant was closed, or else at the top left corner of the parent. A
    // tool window is placed in screen coordinates, hence the conversion of the parent's origin.
    if (LastPosition() != QPoint(-1000, -1000)) move(LastPosition());
    else if (parent) move(parent->mapToGlobal(QPoint(0, 0)));
    Push();
}

CKontoauszugsAssistentDialog::~CKontoauszugsAssistentDialog()
{
    // Needed when the window is deleted without being closed, for example together with its
    // parent. After done() the flag is already set, so the position is not stored twice and
    // OnDestroy() does not run a second time.
    if (!destroyed_) {
        destroyed_ = true;
        LastPosition() = pos();
        logic_.OnDestroy();
    }
    // Compared first, because by the time deleteLater() takes effect a newer assistant may already
    // be registered, and its pointer must stay.
    if (theAssistant == this) theAssistant = nullptr;
}

QWidget* CKontoauszugsAssistentDialog::Control(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void CKontoauszugsAssistentDialog::Build()
{
    auto make = [&](int id, QWidget* w) {
        controls_[id] = w;
        return w;
    };
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Wenn das Feld"), this), 0, 0);
    auto* flags = new QHBoxLayout;
    flags->addWidget(make(a::FlagText, new QCheckBox(QStringLiteral("Buchungstext"), this)));
    flags->addWidget(make(a::FlagName, new QCheckBox(ToQ("Auftraggeber/Empfänger"_cp1252), this)));
    flags->addStretch(1);
    grid->addLayout(flags, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("den Text"), this), 1, 0);
    auto* keyword = static_cast<QComboBox*>(make(a::Stichwort, new QComboBox(this)));
    keyword->setEditable(true);
    // Keywords can be typed freely, but pressing Enter does not add them to the list. The list
    // comes from the rules alone, through Push().
    keyword->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(keyword, 1, 1);
    auto* account = new QHBoxLayout;
    account->addWidget(new QLabel(ToQ("enthält, dann immer auf die ausgewählte Kategorie"_cp1252), this));
    auto* number = static_cast<QLineEdit*>(make(a::Kontonummer, ReadOnly(new QLineEdit(this))));
    // Fixed at the width of nine digits plus 16 pixels, so the field sits inside the sentence and
    // does not stretch with the window.
    number->setFixedWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    account->addWidget(number);
    account->addWidget(new QLabel(QStringLiteral("buchen."), this));
    account->addStretch(1);
    grid->addLayout(account, 2, 0, 1, 2);
    auto* hint = new QLabel(ToQ("Mehrfacheingaben bitte mit Semikolon trennen, eine Leereingabe löscht die Zuordnung."_cp1252), this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Buchungstext:"), this), 5, 0);
    grid->addWidget(make(a::Buchungstext, ReadOnly(new QLineEdit(this))), 5, 1);
    grid->addWidget(new QLabel(ToQ("Auftraggeber/ Empfänger:"_cp1252), this), 6, 0);
    grid->addWidget(make(a::Empfaenger, ReadOnly(new QLineEdit(this))), 6, 1);
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* einfuegen = static_cast<QPushButton*>(make(a::Einfuegen, new QPushButton(ToQ("Einfügen"_cp1252), this)));
    auto* entfernen = static_cast<QPushButton*>(make(a::Entfernen, new QPushButton(QStringLiteral("Entfernen"), this)));
    auto* hilfe = static_cast<QPushButton*>(make(a::Hilfe, new QPushButton(QStringLiteral("Hilfe"), this)));
    auto* beenden = static_cast<QPushButton*>(make(a::Beenden, new QPushButton(QStringLiteral("Beenden"), this)));
    beenden->setDefault(true);
    buttons->addWidget(einfuegen);
    buttons->addWidget(entfernen);
    buttons->addStretch(1);
    buttons->addWidget(hilfe);
    buttons->addWidget(beenden);
    root->addLayout(buttons);
    connect(einfuegen, &QPushButton::clicked, this, [this] { Einfuegen(); });
    connect(entfernen, &QPushButton::clicked, this, [this] { Entfernen(); });
    connect(hilfe, &QPushButton::clicked, this, [this] { ShowProgramHelp(this, kHelpContext); });
    // accept() ends in done(), as does closing the window by other means, so the clean-up there
    // covers each way of closing.
    connect(beenden, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, sizeHint().height());
}

void CKontoauszugsAssistentDialog::Pull()
{
    // For an editable combo this is the text in the edit field, even if it matches no entry of the
    // list.
    logic_.stichwort = FromQ(static_cast<QComboBox*>(Control(a::Stichwort))->currentText());
    logic_.flagBuchungstext = static_cast<QCheckBox*>(Control(a::FlagText))->isChecked();
    logic_.flagName = static_cast<QCheckBox*>(Control(a::FlagName))->isChecked();
}

void CKontoauszugsAssistentDialog::Push()
{
    pushing_ = true;
    auto* keyword = static_cast<QComboBox*>(Control(a::Stichwort));
    QStringList items;
    for (const std::string& s : logic_.stichwortListe) items << ToQ(s);
    QStringList shown;
    for (int i = 0; i < keyword->count(); ++i) shown << keyword->itemText(i);
    // The list is rebuilt only when it differs from the rules' list, compared entry by entry and
    // in order.
    if (shown != items) {
        keyword->clear();
        keyword->addItems(items);
    }
    // Must come after the rebuild: clear() empties the edit field, and adding items to an empty
    // combo selects the first one and shows its text. Setting the text earlier would lose it.
    keyword->setEditText(ToQ(logic_.stichwort));
    keyword->setEnabled(logic_.stichwortEnabled);
    static_cast<QLineEdit*>(Control(a::Kontonummer))->setText(ToQ(logic_.kontonummer));
    static_cast<QLineEdit*>(Control(a::Buchungstext))->setText(ToQ(logic_.buchungstext));
    static_cast<QLineEdit*>(Control(a::Empfaenger))->setText(ToQ(logic_.empfaenger));
    static_cast<QCheckBox*>(Control(a::FlagText))->setChecked(logic_.flagBuchungstext);
    static_cast<QCheckBox*>(Control(a::FlagName))->setChecked(logic_.flagName);
    Control(a::FlagText)->setEnabled(logic_.flagsEnabled);
    Control(a::FlagName)->setEnabled(logic_.flagsEnabled);
    pushing_ = false;
}

// Gathers what the rules need to know about the booking form, stores the keyword rule and
// refreshes the form if that succeeded. Without a form the state keeps its defaults and the rule
// is still handed over.
void CKontoauszugsAssistentDialog::Einfuegen()
{
    Pull();
    AssistantFormState state;
    BookingFormLogic* form = form_ ? form_->Logic() : nullptr;
    if (form) {
        state.exists = true;
        state.simpleLayout = form->Simple();
        state.stapel = form->stapelMode;
        state.accountNumber = form->sollNummerText;
        state.einnahme = form->einnahme;
    }
    // OnEinfuegen() stands first in the condition, so it runs even without a form. A negative
    // result means the form has nothing new to show.
    if (logic_.OnEinfuegen(state) >= 0 && form) {
        // The form's rules reload their list first, and the widget then displays them; the other
        // way round it would show the old list.
        form->RefreshBuchungsliste(nullptr, false);
        form_->Refresh();
    }
    Push();
}

void CKontoauszugsAssistentDialog::Entfernen()
{
    Pull();
    logic_.OnEntfernen();
    Push();
}

// The base call hides the window and reports the result, after which the state is kept and the
// pointer released. theAssistant is cleared at once, although the object lives until the event
// loop deletes it, so that the follower cannot feed a closed assistant in the meantime.
void CKontoauszugsAssistentDialog::done(int result)
{
    QDialog::done(result);
    // Closing ends the assistant: position and rules are kept, the booking
    // form makes a new one next time.
    if (!destroyed_) {
        destroyed_ = true;
        LastPosition() = pos();
        logic_.OnDestroy();
    }
    if (theAssistant == this) theAssistant = nullptr;
    // Deletion is deferred because this normally runs inside the click of one of the window's own
    // buttons, and deleting the window there would destroy the button while its signal is still
    // being handled.
    deleteLater();
}

CKontoauszugsAssistentDialog* OpenAssistant() { return theAssistant; }

// --- The assistant beside the booking form -------------------------------------------

namespace {

// Watches the booking form and tells two events apart: a different entry is being edited, or the
// account number of the same entry has changed. It remembers the entry id, whether that entry
// qualifies, and the last number seen, so that calls without either event do nothing.
class AssistantFollower : public zelvaro::bookings::BookingFormFollower {
public:
    void FormActed(CBuchungsDialog& form) override
    {
        BookingFormLogic* logic = form.Logic();
        if (!logic || !theGlobal.IsOpen()) return;
        if (!logic->editing) {
            // Forgetting the id makes a later edit of the same entry count as new. With entry 12
            // edited, left and edited again, the id goes 12, -1, 12, and the assistant is loaded
            // afresh the second time.
            shownId_ = -1;
            return;
        }
        if (logic->editedId != shownId_) {
            shownId_ = logic->editedId;
            KORVAX_DB b = theGlobal.m_dbBuchungen;
            auto flag = [&](int field) {
                // A null result counts as "not set", so a field that cannot be read excludes the
                // entry.
                const char* v = theKorvaxApi.GetData(b, field, shownId_, 1, 0);
                return v && zlv::ReadsAsOne(v);
            };
            // All three flags are required. The result is kept, so the database is asked once per
            // edited entry and not on each action. For other entries the later calls stop at the
            // statementEntry_ test below.
            statementEntry_ = flag(CBuchung::IST_KONTOAUSZUG) && flag(CBuchung::INVALID) && flag(CBuchung::IM_STAPEL);
            if (!statementEntry_) return;
            // An open assistant is reused for the next entry. A new one is made only if none
            // exists, and it stays hidden for now.
            if (!theAssistant) {
                theAssistant = new CKontoauszugsAssistentDialog(form.window(), TheKontoFinder());
            }
            theAssistant->SetForm(&form);
            theAssistant->Logic().ShowEntry(shownId_, logic->einnahme);
            // The number the entry starts with is the baseline, so merely opening an entry does
            // not count as typing an account.
            number_ = logic->sollNummerText;
            theAssistant->Refresh();
            return;
        }
        // If the entry opened with "4200" and the field now reads "4210", the new number is passed
        // on and remembered, and a further call with "4210" does nothing. Once the user has closed
        // the assistant the pointer is null, so it does not return until another edit begins.
        if (statementEntry_ && theAssistant && logic->sollNummerText != number_) {
            number_ = logic->sollNummerText;
            theAssistant->SetForm(&form);
            theAssistant->Logic().AccountNumberTyped(number_);
            theAssistant->Refresh();
            // This is where a new assistant first becomes visible, after its fields have been
            // refreshed.
            if (theAssistant->isHidden()) theAssistant->show();
        }
    }
    // The assistant may outlive the form, so its pointer is dropped, but only if it belongs to
    // this form. Einfuegen() then works without one. Resetting the id makes the next edit count as
    // new.
    void FormGone(CBuchungsDialog& form) override
    {
        if (theAssistant && theAssistant->Form() == &form) theAssistant->SetForm(nullptr);
        shownId_ = -1;
    }

private:
    // -1 stands for "no entry is being edited".
    int32_t shownId_ = -1;
    bool statementEntry_ = false;
    std::string number_;
};

} // namespace

void RegisterStatementDialogs()
{
    // The booking form is given only a pointer, so the follower has to exist for as long as the
    // program runs; a static object does that.
    static AssistantFollower follower;
    zelvaro::bookings::SetBookingFormFollower(&follower);
    SetStatementDialogRunner([](QWidget* owner, BookingForm* form) {
        // The cast gives null for a form of another kind as well as for a null pointer. The dialog
        // then runs without a booking form and so without its receipt numbers.
        auto* page = dynamic_cast<zelvaro::bookings::BookingFormPage*>(form);
        return RunKontoauszuegeDialog(owner, page ? page->Form() : nullptr);
    });
}

} // namespace zelvaro::statements
