/*
 * Builds the page's controls once and then copies values both ways between them and the struct
 * that rules_.State() gives by reference. Input is written into that struct as it happens; actions
 * with wider effects then run a method of the rules through Act, and Refresh copies the whole
 * struct back into the widgets. The rules can also start a Refresh through their changed callback.
 * The handlers keep references into the struct, so the rules must outlive the widget.
 */
#include "korvax/ui/data_field_page_widget.h"

#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/data_field_page.h"
#include "korvax/ui/page_widgets.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/window_helpers.h"
#include "platform/cp1252_literal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace korvax {

namespace {

// Gives the widget back with its own type, so that creating, naming and assigning it fit in one
// expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The page reports a choice by its position in the box, not by the item's data, so the items must
// keep the order of the choices.
void FillChoices(QComboBox* box, const std::vector<ListChoice>& choices)
{
    for (const ListChoice& choice : choices) box->addItem(ToQString(choice.text), choice.data);
}

} // namespace

// The order matters: create the controls, fill the fixed lists, lay out, connect, and show the
// state last.
DataFieldPageWidget::DataFieldPageWidget(TDatenFeldTypDialog& rules, QWidget* parent)
    : QWidget(parent), rules_(rules)
{
    setWindowTitle(ToQString(rules.Title()));
    field_ = Named(new QComboBox(this), "field");
    new_ = Named(new QPushButton(QStringLiteral("Neu"), this), "new");
    delete_ = Named(new QPushButton(ToQString("Löschen"_cp1252), this), "delete");
    up_ = Named(new QPushButton(QStringLiteral("Nach oben"), this), "up");
    down_ = Named(new QPushButton(QStringLiteral("Nach unten"), this), "down");
    name_ = Named(new QLineEdit(this), "name");
    type_ = Named(new QComboBox(this), "type");
    linkDatabase_ = Named(new QPushButton(QStringLiteral("..."), this), "linkDatabase");
    linkDatabaseText_ = Named(new QLabel(this), "linkDatabaseText");
    linkField_ = Named(new QComboBox(this), "linkField");
    sqlType_ = Named(new QComboBox(this), "sqlType");
    caption_ = Named(new QLineEdit(this), "caption");
    decimals_ = Named(new QLineEdit(this), "decimals");
    initialValue_ = Named(new QLineEdit(this), "initialValue");
    counting_ = Named(new QCheckBox(ToQString("Ist Zähler, Startwert:"_cp1252), this), "counting");
    counterStart_ = Named(new QLineEdit(this), "counterStart");
    maxLength_ = Named(new QLineEdit(this), "maxLength");
    hasMin_ = Named(new QCheckBox(QStringLiteral("Minimalwert:"), this), "hasMin");
    minimum_ = Named(new QLineEdit(this), "minimum");
    hasMax_ = Named(new QCheckBox(QStringLiteral("Maximalwert:"), this), "hasMax");
    maximum_ = Named(new QLineEdit(this), "maximum");
    readOnly_ = Named(new QCheckBox(ToQString("Schreibgeschützt"_cp1252), this), "readOnly");

    // Filled before any signal is connected: the first item added to an empty combo box becomes
    // current, and a connected handler would store that 0 over the state's typeItem.
    FillChoices(type_, TDatenFeldTypDialog::TypeChoices());
    FillChoices(sqlType_, TDatenFeldTypDialog::SqlTypeChoices());
    // Limits the number of characters, not the value.
    decimals_->setMaxLength(TDatenFeldTypDialog::kDecimalsLimit);
    // The validator still lets through unfinished input such as an empty text or a lone "-", so
    // c.maxLength can hold text that is no number.
    maxLength_->setValidator(new QIntValidator(-1, INT_MAX, maxLength_));
    linkDatabase_->setFixedWidth(linkDatabase_->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    linkDatabaseText_->setMinimumWidth(200);

    // Selection area.
    auto* selection = new QGroupBox(this);
    auto* selectionLayout = new QGridLayout(selection);
    selectionLayout->addWidget(new QLabel(QStringLiteral("Auswahl:"), selection), 0, 0);
    selectionLayout->addWidget(field_, 0, 1, 1, 2);
    selectionLayout->addWidget(new_, 1, 1);
    selectionLayout->addWidget(delete_, 1, 2);
    selectionLayout->addWidget(up_, 2, 1);
    selectionLayout->addWidget(down_, 2, 2);

    // Main settings.
    auto* main = new QGroupBox(this);
    // Adding a control to a group's layout makes the group box its parent, although it was created
    // as a child of the page.
    auto* mainLayout = new QFormLayout(main);
    mainLayout->addRow(QStringLiteral("Feldname:"), name_);
    mainLayout->addRow(QStringLiteral("Datentyp:"), type_);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(linkDatabase_);
    linkRow->addWidget(linkDatabaseText_, 1);
    mainLayout->addRow(QStringLiteral("Link-Datenbank:"), linkRow);
    mainLayout->addRow(QStringLiteral("Link-Anzeigefeld:"), linkField_);
    mainLayout->addRow(QStringLiteral("SQL-Datentyp:"), sqlType_);
    mainLayout->addRow(QStringLiteral("Beschriftung:"), caption_);

    // Further settings.
    auto* further = new QGroupBox(QStringLiteral("Erweiterte Einstellungen:"), this);
    auto* furtherLayout = new QGridLayout(further);
    int row = 0;
    // Captures the row counter by reference, so each call fills the next line of the grid; a null
    // widget leaves its cell empty but still uses up the line.
    const auto addRow = [&](QWidget* left, QWidget* right) {
        if (left) furtherLayout->addWidget(left, row, 0);
        if (right) furtherLayout->addWidget(right, row, 1);
        ++row;
    };
    addRow(new QLabel(QStringLiteral("Anzahl Nachkommastellen:"), further), decimals_);
    addRow(new QLabel(QStringLiteral("Initialisierungswert:"), further), initialValue_);
    addRow(counting_, counterStart_);
    addRow(new QLabel(QStringLiteral("Anzahl Zeichen (-1=beliebig):"), further), maxLength_);
    addRow(hasMin_, minimum_);
    addRow(hasMax_, maximum_);
    addRow(readOnly_, nullptr);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selection);
    layout->addWidget(main);
    layout->addWidget(further);
    layout->addStretch();

    // The handlers below store references to this struct or its members, so State() must stand for
    // the same object as long as the widget lives.
    TDatenFeldTypDialog::Controls& c = rules_.State();
    // The index is stored before the rule runs, so that CbnSelChangeField finds the new selection
    // in the state.
    connect(field_, &QComboBox::currentIndexChanged, this, [this, &c](int index) {
        c.fieldSelection = index;
        Act([this] { rules_.CbnSelChangeField(); });
    });
    connect(new_, &QPushButton::clicked, this, [this] { Act([this] { rules_.CmNew(); }); });
    connect(delete_, &QPushButton::clicked, this, [this] { Act([this] { rules_.CmDelete(); }); });
    connect(up_, &QPushButton::clicked, this, [this] { Act([this] { rules_.CmMoveUp(); }); });
    connect(down_, &QPushButton::clicked, this, [this] { Act([this] { rules_.CmMoveDown(); }); });
    connect(linkDatabase_, &QPushButton::clicked, this, [this] { ChooseLinkDatabase(); });
    connect(type_, &QComboBox::currentIndexChanged, this, [this, &c](int index) {
        c.typeItem = index;
        Act([this] { rules_.CbnSelChangeType(); });
    });
    // This choice and the link field are just stored; no other control is updated, so there is no
    // Refresh.
    connect(sqlType_, &QComboBox::currentIndexChanged, this, [&c](int index) { c.sqlTypeItem = index; });
    connect(linkField_, &QComboBox::currentIndexChanged, this, [&c](int index) { c.linkFieldItem = index; });
    // textChanged comes with each keystroke, so the state is already up to date when a button's
    // rule runs. The edit is also the context object, which ends the connection when it is
    // destroyed.
    const auto bindText = [](QLineEdit* edit, std::string& target) {
        connect(edit, &QLineEdit::textChanged, edit, [&target](const QString& text) { target = FromQString(text); });
    };
    bindText(name_, c.name);
    bindText(caption_, c.caption);
    bindText(decimals_, c.decimals);
    bindText(initialValue_, c.initialValue);
    bindText(counterStart_, c.counterStart);
    bindText(maxLength_, c.maxLength);
    bindText(minimum_, c.minimum);
    bindText(maximum_, c.maximum);
    const auto bindCheck = [](QCheckBox* box, bool& target) {
        connect(box, &QCheckBox::toggled, box, [&target](bool checked) { target = checked; });
    };
    bindCheck(counting_, c.counting);
    bindCheck(hasMin_, c.hasMin);
    bindCheck(hasMax_, c.hasMax);
    bindCheck(readOnly_, c.readOnly);

    // Registered once the controls exist, because Refresh touches nearly all of them. The direct
    // call then shows the starting state.
    rules_.SetChangedCallback([this] { Refresh(); });
    Refresh();
}

// The callback captures this, so it has to go before the widget does; a later change in the rules
// would otherwise call Refresh on a destroyed object.
DataFieldPageWidget::~DataFieldPageWidget() { rules_.SetChangedCallback(nullptr); }

// Shows the whole state after the handler, because a rule may change values and enabled flags of
// controls other than the one used.
template <class Handler>
void DataFieldPageWidget::Act(Handler handler)
{
    handler();
    Refresh();
}

// The path starts as the rules' proposal and is handed to CmLinkDatabase when the dialog is
// confirmed. After a cancel the rules are not called, but the page is still refreshed.
void DataFieldPageWidget::ChooseLinkDatabase()
{
    std::string path = rules_.LinkDatabaseStart();
    if (FileOpenSaveDlg(this, path, true,
                        "Unterstützte Formate(*.dbd;*.imp)|*.dbd;*.imp|DQV-Datenbanken(*.dbd)|*.dbd|"
                        "DQV-DB-Import-Definitionen (*.imp)|*.imp|"_cp1252,
                        nullptr, kFileMustExist, nullptr, nullptr))
        rules_.CmLinkDatabase(path);
    Refresh();
}

void DataFieldPageWidget::Refresh()
{
    const TDatenFeldTypDialog::Controls& c = rules_.State();
    // Needed because c is the live state. With fieldSelection 3, clear() would report -1 and the
    // first addItem 0, the handler would store these over the 3, and Act would enter Refresh again
    // in the middle of the refill.
    const ChildSignalsBlocked<QWidget> blocked(this);

    field_->clear();
    for (const auto& entry : c.entries) field_->addItem(ToQString(entry.text));
    // Set after the refill, since an index can only select an item that exists; -1 shows no
    // selection.
    field_->setCurrentIndex(c.fieldSelection);
    ShowText(name_, c.name);
    type_->setCurrentIndex(c.typeItem);
    sqlType_->setCurrentIndex(c.sqlTypeItem);
    ShowText(caption_, c.caption);
    ShowText(decimals_, c.decimals);
    ShowText(initialValue_, c.initialValue);
    counting_->setChecked(c.counting);
    ShowText(counterStart_, c.counterStart);
    ShowText(maxLength_, c.maxLength);
    hasMin_->setChecked(c.hasMin);
    ShowText(minimum_, c.minimum);
    hasMax_->setChecked(c.hasMax);
    ShowText(maximum_, c.maximum);
    readOnly_->setChecked(c.readOnly);
    // Rebuilt like the field list: the names come from the state and may differ from the last
    // Refresh, so the index is applied after them.
    linkField_->clear();
    for (const std::string& name : c.linkFields) linkField_->addItem(ToQString(name));
    linkField_->setCurrentIndex(c.linkFieldItem);
    FitWindowText(linkDatabaseText_, c.linkDatabaseText, true);

    new_->setEnabled(c.newEnabled);
    delete_->setEnabled(c.deleteEnabled);
    up_->setEnabled(c.upEnabled);
    down_->setEnabled(c.downEnabled);
    // The casts give the braced list a single element type; from the different widget classes none
    // could be deduced.
    for (QWidget* edit : {static_cast<QWidget*>(name_), static_cast<QWidget*>(type_), static_cast<QWidget*>(sqlType_),
                          static_cast<QWidget*>(caption_), static_cast<QWidget*>(initialValue_),
                          static_cast<QWidget*>(readOnly_)})
        edit->setEnabled(c.editEnabled);
    // These follow their own flag, so they can be disabled while the name and type stay editable.
    for (QWidget* number : {static_cast<QWidget*>(decimals_), static_cast<QWidget*>(counting_),
                            static_cast<QWidget*>(counterStart_), static_cast<QWidget*>(hasMin_),
                            static_cast<QWidget*>(minimum_), static_cast<QWidget*>(hasMax_),
                            static_cast<QWidget*>(maximum_)})
        number->setEnabled(c.numberEnabled);
    maxLength_->setEnabled(c.lengthEnabled);
    linkDatabase_->setEnabled(c.linkEnabled);
    linkField_->setEnabled(c.linkEnabled);
}

} // namespace korvax

namespace korvax {

// The widget keeps a reference to this object, which must therefore outlive it. A non-null parent
// deletes the widget.
QWidget* TDatenFeldTypDialog::CreatePageWidget(QWidget* parent) { return new DataFieldPageWidget(*this, parent); }

} // namespace korvax
