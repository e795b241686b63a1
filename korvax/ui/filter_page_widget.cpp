// The widget of the filter page: shows the controls' state of TFilterDialog
// and hands every user action to it.

#include "korvax/ui/filter_page.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/rules_page_widget.h"
#include "platform/cp1252_literal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvax {

namespace {

// Keeps the filter page's widgets and the page's Controls in step. A user action is first written
// into Controls, then the matching page handler runs on that state, and Refresh copies the whole
// state back to the widgets, since a handler may change more than the control that was touched.
// Refresh works with the children's signals blocked, so its own writes don't count as user
// actions. Typing in the name box is the exception: it is only stored, until a button or a choice
// makes use of it.
class FilterPageWidget : public RulesPageWidget<TFilterDialog> {
public:
    FilterPageWidget(TFilterDialog& rules, QWidget* parent);

private:
    // A condition control changed: its state is stored, then the condition.
    template <class Store>
    void PartChanged(Store store)
    {
        // The order matters: EvPartChanged takes no arguments and finds the new value in Controls.
        // Refresh comes last because the handler may have altered other controls, such as the
        // condition lines.
        store(rules_.State());
        rules_.EvPartChanged();
        Refresh();
    }
    QComboBox* Choices(const char* name, const std::vector<TFilterDialog::Choice>& choices)
    {
        // The boxes are filled before the constructor connects them. Qt makes the first item added
        // to an empty box current, and that change must not reach the page as a user's choice.
        auto* box = Named(new QComboBox(this), name);
        for (const auto& choice : choices) box->addItem(ToQString(choice.text), choice.data);
        return box;
    }
    void Refresh() override;

    QComboBox* name_;
    QPushButton* newFilter_;
    QPushButton* rename_;
    QPushButton* deleteFilter_;
    QComboBox* connective_;
    QComboBox* opening_;
    QComboBox* field_;
    QComboBox* operator_;
    QLineEdit* value_;
    QComboBox* closing_;
    QListWidget* lines_;
    QCheckBox* caseSensitive_;
    QCheckBox* exact_;
    QCheckBox* wildcard_;
    QCheckBox* startsWith_;
    QPushButton* newPart_;
    QPushButton* deletePart_;
    QCheckBox* internalNames_;
};

FilterPageWidget::FilterPageWidget(TFilterDialog& rules, QWidget* parent) : RulesPageWidget(rules, parent)
{
    using Page = TFilterDialog;
    auto& c = rules_.State();
    newFilter_ = Button("&Neu", "newFilter", [](Page& page) { page.CmNewFilter(); });
    rename_ = Button("&Umbenennen", "renameFilter", [](Page& page) { page.CmRenameFilter(); });
    deleteFilter_ = Button("&Entfernen", "deleteFilter", [](Page& page) { page.CmDeleteFilter(); });
    name_ = Named(new QComboBox(this), "name");
    name_->setEditable(true);
    // Without this, Enter in the editable box would add the typed text as an item, and the box
    // would no longer match c.names row for row.
    name_->setInsertPolicy(QComboBox::NoInsert);
    connective_ = Choices("connective", TFilterDialog::ConnectiveChoices());
    // Controls holds the row and not the bracket: openingItem 1 means "(" and 0 means none.
    // closingItem follows the same pattern.
    opening_ = Choices("opening", {{"", 0}, {"(", 1}});
    field_ = Named(new QComboBox(this), "field");
    operator_ = Choices("operator", TFilterDialog::OperatorChoices());
    value_ = Named(new QLineEdit(this), "value");
    closing_ = Choices("closing", {{"", 0}, {")", 1}});
    lines_ = Named(new QListWidget(this), "conditions");
    caseSensitive_ = Named(new QCheckBox(QStringLiteral("Gross/Kleinschreibung beachten (Textfelder)"), this),
                           "caseSensitive");
    exact_ = Named(new QCheckBox(QStringLiteral("Ganzes Wort (Textfelder)"), this), "exact");
    wildcard_ = Named(new QCheckBox(QStringLiteral("Suche mit Platzhalter (*)"), this), "wildcard");
    startsWith_ = Named(new QCheckBox(QStringLiteral("Zu suchendes Wort beginnt mit Wert"), this), "startsWith");
    newPart_ = Button("Neu", "newPart", [](Page& page) { page.CmNewPart(); });
    deletePart_ = Button("Entfernen", "deletePart", [](Page& page) { page.CmDeletePart(); });
    internalNames_ = Named(new QCheckBox(QStringLiteral("Interne Feldnamen anzeigen"), this), "internalNames");

    auto* filters = new QGroupBox(QStringLiteral("Filter"), this);
    auto* filtersLayout = new QHBoxLayout(filters);
    filtersLayout->addWidget(new QLabel(QStringLiteral("Name des Filters:"), filters));
    filtersLayout->addWidget(name_, 1);
    filtersLayout->addWidget(newFilter_);
    filtersLayout->addWidget(rename_);
    filtersLayout->addWidget(deleteFilter_);

    auto* queries = new QGroupBox(QStringLiteral("Abfragen"), this);
    auto* grid = new QGridLayout(queries);
    // Labels and controls are parallel arrays: entry i of both goes into grid column i, label in
    // row 0 and control in row 1. A new column needs an entry in each, a higher loop bound and
    // wider spans below.
    const char* labels[] = {"Verknüpfung:"_cp1252, "Klammer:", "Datenfeld:", "Bedingung:", "Wert:", "Klammer:"};
    QWidget* controls[] = {connective_, opening_, field_, operator_, value_, closing_};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(ToQString(labels[i]), queries), 0, i);
        grid->addWidget(controls[i], 1, i);
    }
    // Columns 2 and 4 hold the field box and the value, which take up the spare width; the others
    // keep their natural size.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    grid->addWidget(lines_, 2, 0, 1, 6);
    auto* checks = new QGridLayout;
    checks->addWidget(caseSensitive_, 0, 0);
    checks->addWidget(exact_, 0, 1);
    checks->addWidget(wildcard_, 1, 0);
    checks->addWidget(startsWith_, 1, 1);
    grid->addLayout(checks, 3, 0, 1, 6);
    auto* partButtons = new QHBoxLayout;
    partButtons->addWidget(internalNames_);
    partButtons->addStretch();
    partButtons->addWidget(newPart_);
    partButtons->addWidget(deletePart_);
    grid->addLayout(partButtons, 4, 0, 1, 6);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(queries);

    // No handler and no Refresh here: Refresh clears and refills this box, which would disturb the
    // caret while the user types. The captured reference points into the page, so the page must
    // outlive the connection.
    connect(name_, &QComboBox::editTextChanged, this, [&c](const QString& text) { c.nameText = FromQString(text); });
    connect(name_, &QComboBox::currentIndexChanged, this, [this, &c](int index) {
        c.nameSelection = index;
        // The text is stored here as well, so FillPartList finds selection and name in agreement
        // whichever of the box's two signals arrives first.
        c.nameText = FromQString(name_->currentText());
        rules_.FillPartList();
        Refresh();
    });
    FollowRow(lines_, c.lineSelection, &TFilterDialog::EvPartSelChange);
    // The member pointer lets one connection serve all five boxes. What is stored is the row, not
    // the item data: fieldItem 3 stands for c.fields[3], whose data gives the field index.
    const auto choice = [this](QComboBox* box, int TFilterDialog::Controls::*member) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, member](int index) { PartChanged([&](auto& c) { c.*member = index; }); });
    };
    choice(connective_, &TFilterDialog::Controls::connectiveItem);
    choice(opening_, &TFilterDialog::Controls::openingItem);
    choice(field_, &TFilterDialog::Controls::fieldItem);
    choice(operator_, &TFilterDialog::Controls::operatorItem);
    choice(closing_, &TFilterDialog::Controls::closingItem);
    // textChanged fires for each edit, so typing "abc" letter by letter stores the condition three
    // times; no separate confirmation is needed.
    connect(value_, &QLineEdit::textChanged, this,
            [this](const QString& text) { PartChanged([&](auto& c) { c.value = FromQString(text); }); });
    const auto check = [this](QCheckBox* box, bool TFilterDialog::Controls::*member) {
        connect(box, &QCheckBox::toggled, this,
                [this, member](bool checked) { PartChanged([&](auto& c) { c.*member = checked; }); });
    };
    check(caseSensitive_, &TFilterDialog::Controls::caseSensitive);
    check(exact_, &TFilterDialog::Controls::exact);
    check(wildcard_, &TFilterDialog::Controls::wildcard);
    check(startsWith_, &TFilterDialog::Controls::startsWith);
    // This switch bypasses PartChanged because it has its own handler, CmInternalNames. The
    // Refresh afterwards rebuilds the field box from c.fields.
    connect(internalNames_, &QCheckBox::toggled, this, [this, &c](bool checked) {
        c.internalNames = checked;
        rules_.CmInternalNames();
        Refresh();
    });

    rules_.SetChangedCallback([this] { Refresh(); });
    // The first fill may follow the connections because Refresh blocks the signals; no handler
    // runs while the page is being built.
    Refresh();
}

void FilterPageWidget::Refresh()
{
    const auto& c = rules_.State();
    // Without the block, field_->clear() would report row -1, PartChanged would store that as
    // fieldItem, and the condition would lose its field in the middle of the refill. The block
    // lasts until the function returns.
    const ChildSignalsBlocked<QWidget> blocked(this);

    name_->clear();
    for (const std::string& name : c.names) name_->addItem(ToQString(name));
    name_->setCurrentIndex(c.nameSelection);
    // Must come after setCurrentIndex, which puts the item's own text into the edit line. With "A"
    // selected and "Ab" typed, the box would otherwise fall back to "A".
    name_->setEditText(ToQString(c.nameText));
    field_->clear();
    for (const auto& field : c.fields) field_->addItem(ToQString(field.text), field.data);
    // fieldItem counts rows of the list just filled, so it can be set only now; -1 leaves the box
    // without a choice.
    field_->setCurrentIndex(c.fieldItem);
    connective_->setCurrentIndex(c.connectiveItem);
    opening_->setCurrentIndex(c.openingItem);
    operator_->setCurrentIndex(c.operatorItem);
    closing_->setCurrentIndex(c.closingItem);
    ShowText(value_, c.value);
    ShowRows(lines_, c.lines, c.lineSelection);
    caseSensitive_->setChecked(c.caseSensitive);
    exact_->setChecked(c.exact);
    wildcard_->setChecked(c.wildcard);
    startsWith_->setChecked(c.startsWith);
    internalNames_->setChecked(c.internalNames);
    rename_->setEnabled(c.renameEnabled);
    deleteFilter_->setEnabled(c.deleteFilterEnabled);
    newPart_->setEnabled(c.newPartEnabled);
    deletePart_->setEnabled(c.deletePartEnabled);
}

} // namespace

// The widget works on this page by reference, so the page has to live at least as long. A non-null
// parent owns the widget in the usual Qt way.
QWidget* TFilterDialog::CreatePageWidget(QWidget* parent) { return new FilterPageWidget(*this, parent); }

} // namespace korvax
