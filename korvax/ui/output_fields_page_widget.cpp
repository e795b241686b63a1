// The widget of the output fields page: shows the controls' state of
// TTablePrintDialog and hands every user action to it.

#include "korvax/ui/output_fields_page.h"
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

#include <functional>

namespace korvax {

namespace {

using Page = TTablePrintDialog;

// Ties the inputs to fields of the page's Controls. User input travels through the lambdas
// connected below: the field is written first, then the page's handler, if there is one, works on
// that state. Refresh is the way back and shows the whole state at once, whichever field has
// changed. The widget keeps no set-up data and decides nothing itself, so a rule about when a
// control is enabled belongs in the page.
class OutputFieldsPageWidget : public RulesPageWidget<Page> {
public:
    OutputFieldsPageWidget(Page& rules, QWidget* parent);

private:
    void Refresh() override;
    QCheckBox* Check(const QString& text, const char* name, bool& target, void (Page::*handler)());
    QLineEdit* Edit(const char* name, std::string& target, void (Page::*handler)());

    QListWidget *available_, *shown_;
    QPushButton *add_, *remove_, *all_, *clear_, *up_, *down_;
    QLineEdit *lineWidth_, *spacing_, *ignoreText_, *title_, *heading_, *width_, *height_;
    QCheckBox *pictures_, *fit_, *singleLine_, *ignore_, *sorted_;
    QComboBox* alignment_;
    QCheckBox *autoWidth_, *autoHeight_, *widthMax_, *heightMax_, *sum_, *subtotals_, *centered_;
};

// The lambda keeps a reference to target, a field of the page's Controls, so the page must outlive
// this widget. With a null handler the box only stores its value and nothing else is updated.
QCheckBox* OutputFieldsPageWidget::Check(const QString& text, const char* name, bool& target,
                                         void (Page::*handler)())
{
    auto* box = Named(new QCheckBox(text, this), name);
    connect(box, &QCheckBox::toggled, this, [this, &target, handler](bool checked) {
        // The store has to come before the handler, which finds the new value in the state and
        // gets no argument. Refresh follows because a handler may change flags and values that
        // other controls show.
        target = checked;
        if (handler) {
            std::invoke(handler, rules_);
            Refresh();
        }
    });
    return box;
}

// Works like Check, but does not refresh after the handler, which runs at every change of the
// text, so once per typed character. A handler whose effect must show in other controls has to go
// through the changed callback.
QLineEdit* OutputFieldsPageWidget::Edit(const char* name, std::string& target, void (Page::*handler)())
{
    auto* edit = Named(new QLineEdit(this), name);
    connect(edit, &QLineEdit::textChanged, this, [this, &target, handler](const QString& text) {
        target = FromQString(text);
        if (handler)
            std::invoke(handler, rules_);
    });
    return edit;
}

OutputFieldsPageWidget::OutputFieldsPageWidget(Page& rules, QWidget* parent) : RulesPageWidget(rules, parent)
{
    // The references taken from c below stay in use in the connections after the constructor has
    // returned. They refer to the page's own Controls object, not to this local name.
    auto& c = rules_.State();
    available_ = Named(new QListWidget(this), "available");
    shown_ = Named(new QListWidget(this), "shown");
    add_ = Button("-->", "add", [](Page& page) { page.CmAdd(); });
    remove_ = Button("<--", "remove", [](Page& page) { page.CmRemove(); });
    all_ = Button("Alle", "all", [](Page& page) { page.CmAddAll(); });
    clear_ = Button("Leeren", "clear", [](Page& page) { page.CmRemoveAll(); });
    up_ = Button("Nach oben", "up", [](Page& page) { page.CmUp(); });
    down_ = Button("Nach unten", "down", [](Page& page) { page.CmDown(); });

    auto* lists = new QGridLayout;
    // Captions with umlauts are written as 1252 literals and converted like the texts of the
    // state. Plain ASCII captions can be QStringLiterals.
    lists->addWidget(new QLabel(ToQString("Verfügbare Datenfelder:"_cp1252), this), 0, 0);
    lists->addWidget(available_, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* button : {add_, remove_, all_, clear_})
        moves->addWidget(button);
    moves->addStretch();
    // Row 0 holds the captions and row 1 the lists, so the buttons are centred between their
    // stretches against the lists alone.
    lists->addLayout(moves, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("Darzustellende Datenfelder:"), this), 0, 2);
    lists->addWidget(shown_, 1, 2);
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up_);
    order->addWidget(down_);
    order->addStretch();
    lists->addLayout(order, 1, 3);
    available_->setMinimumHeight(110);
    shown_->setMinimumHeight(110);

    auto* general = new QGroupBox(QStringLiteral("Allgemeine Einstellungen"), this);
    auto* g = new QGridLayout(general);
    auto* titleFont = Named(new QPushButton(QStringLiteral("Titelschrift..."), general), "titleFont");
    auto* fieldFont = Named(new QPushButton(QStringLiteral("Feldschrift..."), general), "fieldFont");
    auto* lineColor = Named(new QPushButton(QStringLiteral("Linienfarbe..."), general), "lineColor");
    auto* chooseSort = Named(new QPushButton(QStringLiteral("Einstellen..."), general), "chooseSort");
    // The fonts and the line colour have no field in Controls, so these three buttons need no
    // Refresh. The sort setting is followed by one, so that whatever the page changed in its state
    // becomes visible.
    connect(titleFont, &QPushButton::clicked, this, [this] { rules_.CmTitleFont(this); });
    connect(fieldFont, &QPushButton::clicked, this, [this] { rules_.CmFieldFont(this); });
    connect(lineColor, &QPushButton::clicked, this, [this] { rules_.CmLineColor(this); });
    connect(chooseSort, &QPushButton::clicked, this, [this] {
        rules_.CmSortSetting(this);
        Refresh();
    });
    // These inputs pass no handler: their values wait in Controls until the page writes them to
    // the set-up when it is left.
    lineWidth_ = Edit("lineWidth", c.lineWidth, nullptr);
    spacing_ = Edit("spacing", c.spacing, nullptr);
    pictures_ = Check(ToQString("Anzeige v. Bildern in der Druckvoransicht"), "pictures", c.showPictures, nullptr);
    fit_ = Check(QStringLiteral("Feldbreiten an Seitenbreite anpassen"), "fitToWidth", c.fitToWidth, nullptr);
    singleLine_ = Check(QStringLiteral("Immer einzeilige Ausgabe"), "singleLine", c.singleLine, nullptr);
    ignore_ = Check(QStringLiteral("folgenden Text ignorieren"), "ignore", c.ignore, nullptr);
    ignoreText_ = Edit("ignoreText", c.ignoreText, nullptr);
    sorted_ = Check(QStringLiteral("Ausgabe sortieren"), "sorted", c.sorted, nullptr);
    // Edit and Check create their widgets as children of this widget. Adding them to the grid of
    // the group box moves them into the box.
    g->addWidget(titleFont, 0, 0);
    g->addWidget(fieldFont, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Liniendicke (mm):"), general), 0, 1);
    g->addWidget(lineWidth_, 0, 2);
    g->addWidget(lineColor, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Freiraum (mm):"), general), 1, 1);
    g->addWidget(spacing_, 1, 2);
    g->addWidget(pictures_, 2, 0, 1, 2);
    g->addWidget(fit_, 2, 2, 1, 2);
    g->addWidget(singleLine_, 3, 0, 1, 2);
    g->addWidget(sorted_, 3, 2);
    g->addWidget(chooseSort, 3, 3);
    g->addWidget(ignore_, 4, 0, 1, 2);
    g->addWidget(ignoreText_, 4, 2, 1, 2);
    for (QLineEdit* edit : {lineWidth_, spacing_})
        edit->setMaximumWidth(70);

    auto* column = new QGroupBox(QStringLiteral("Datenfeldspezifische Einstellungen"), this);
    auto* f = new QGridLayout(column);
    title_ = Edit("columnTitle", c.columnTitle, &Page::EvTitleChange);
    heading_ = Edit("heading", c.heading, &Page::EvHeadingChange);
    width_ = Edit("width", c.width, &Page::EvWidthChange);
    height_ = Edit("height", c.height, &Page::EvHeightChange);
    alignment_ = Named(new QComboBox(column), "alignment");
    // Filling comes before connecting: a combo box makes its first item current when it is added,
    // and with the connection in place that would report a choice the user never made.
    for (const auto& choice : Page::AlignmentChoices())
        alignment_->addItem(ToQString(choice.text), choice.data);
    // The state takes the row, not the item's data. Rows follow the order of AlignmentChoices, so
    // row 1 stands for its second entry, whatever data value that entry has.
    connect(alignment_, &QComboBox::currentIndexChanged, this, [this, &c](int index) {
        c.alignmentItem = index;
        rules_.EvAlignmentChange();
    });
    autoWidth_ = Check(QStringLiteral("automatisch"), "autoWidth", c.autoWidth, &Page::CmAutoWidth);
    autoHeight_ = Check(QStringLiteral("automatisch"), "autoHeight", c.autoHeight, &Page::CmAutoHeight);
    widthMax_ = Check(QStringLiteral("Maximale"), "widthMaximum", c.widthIsMaximum, &Page::CmWidthMaximum);
    heightMax_ = Check(QStringLiteral("Maximale"), "heightMaximum", c.heightIsMaximum, &Page::CmHeightMaximum);
    sum_ = Check(QStringLiteral("Summe berechnen"), "sum", c.sum, &Page::CmSum);
    subtotals_ = Check(QStringLiteral("Zwischenwerte"), "subtotals", c.subtotals, &Page::CmSubtotals);
    centered_ = Check(QStringLiteral("zentriert darstellen"), "centered", c.centered, &Page::CmCentered);
    f->addWidget(new QLabel(QStringLiteral("Spaltentitel:"), column), 0, 0);
    f->addWidget(title_, 0, 1, 1, 2);
    f->addWidget(new QLabel(ToQString("Spaltentitelüberschrift:"_cp1252), column), 1, 0);
    f->addWidget(heading_, 1, 1, 1, 2);
    f->addWidget(new QLabel(QStringLiteral("Ausrichtung:"), column), 2, 0);
    f->addWidget(alignment_, 2, 1);
    f->addWidget(centered_, 2, 2);
    f->addWidget(new QLabel(QStringLiteral("Breite (mm):"), column), 0, 3);
    f->addWidget(width_, 0, 4);
    f->addWidget(autoWidth_, 0, 5);
    f->addWidget(widthMax_, 0, 6);
    f->addWidget(new QLabel(ToQString("Höhe (mm):"_cp1252), column), 1, 3);
    f->addWidget(height_, 1, 4);
    f->addWidget(autoHeight_, 1, 5);
    f->addWidget(heightMax_, 1, 6);
    f->addWidget(sum_, 2, 3, 1, 2);
    f->addWidget(subtotals_, 2, 5, 1, 2);
    for (QLineEdit* edit : {width_, height_})
        edit->setMaximumWidth(70);

    auto* layout = new QVBoxLayout(this);
    // The stretch factor of 1 gives spare height to the lists, while the two group boxes below
    // keep the height they need.
    layout->addLayout(lists, 1);
    layout->addWidget(general);
    layout->addWidget(column);

    // Both lists report to the same handler, which gets no hint of the sender and has to go by the
    // two selection fields.
    FollowRow(available_, c.availableSelection, &Page::EvSelectionChange);
    FollowRow(shown_, c.shownSelection, &Page::EvSelectionChange);

    // This has to stay at the end, since Refresh uses the member pointers, which are not set
    // before the code above has run. The callback lets the page ask for a redisplay when it
    // changes its state on its own.
    rules_.SetChangedCallback([this] { Refresh(); });
    Refresh();
}

void OutputFieldsPageWidget::Refresh()
{
    const auto& c = rules_.State();
    // Setting a control emits the same signals as user input. Unblocked, moving from a summed
    // column to one without sums would clear the box, call CmSum as if the user had clicked it,
    // and enter Refresh again from within.
    const ChildSignalsBlocked<QObject> blocked(this);
    QStringList shown;
    // Only the texts go into the list widget. The column data stays in the state and is found by
    // row, so the rows must keep the order of c.shown.
    for (const auto& item : c.shown)
        shown << ToQString(item.text);
    ShowRows(available_, c.available, c.availableSelection);
    ShowRows(shown_, shown, c.shownSelection);

    all_->setEnabled(c.allEnabled);
    add_->setEnabled(c.addEnabled);
    clear_->setEnabled(c.clearEnabled);
    remove_->setEnabled(c.removeEnabled);
    up_->setEnabled(c.upEnabled);
    down_->setEnabled(c.downEnabled);
    ShowText(lineWidth_, c.lineWidth);
    ShowText(spacing_, c.spacing);
    ShowText(ignoreText_, c.ignoreText);
    pictures_->setChecked(c.showPictures);
    fit_->setChecked(c.fitToWidth);
    singleLine_->setChecked(c.singleLine);
    ignore_->setChecked(c.ignore);
    sorted_->setChecked(c.sorted);

    ShowText(title_, c.columnTitle);
    ShowText(heading_, c.heading);
    ShowText(width_, c.width);
    ShowText(height_, c.height);
    // An alignmentItem of -1 leaves the combo box without a current item.
    alignment_->setCurrentIndex(c.alignmentItem);
    autoWidth_->setChecked(c.autoWidth);
    autoHeight_->setChecked(c.autoHeight);
    widthMax_->setChecked(c.widthIsMaximum);
    heightMax_->setChecked(c.heightIsMaximum);
    sum_->setChecked(c.sum);
    subtotals_->setChecked(c.subtotals);
    centered_->setChecked(c.centered);
    // One flag governs the six inputs that depend only on a column being editable. The list type
    // is spelled out because the pointers are of different classes, from which no common type
    // would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{title_, heading_, alignment_, autoWidth_, autoHeight_, centered_})
        w->setEnabled(c.columnEnabled);
    // Sizes, maximum boxes and sums have flags of their own, so the page can lock one of them
    // while the rest of the column stays editable.
    width_->setEnabled(c.widthEnabled);
    height_->setEnabled(c.heightEnabled);
    widthMax_->setEnabled(c.widthMaximumEnabled);
    heightMax_->setEnabled(c.heightMaximumEnabled);
    sum_->setEnabled(c.sumEnabled);
    subtotals_->setEnabled(c.subtotalsEnabled);
}

} // namespace

// The widget keeps a reference to this page, so the page has to exist for as long as the widget
// does. Ownership of the widget goes to parent in the usual Qt way.
QWidget* TTablePrintDialog::CreatePageWidget(QWidget* parent) { return new OutputFieldsPageWidget(*this, parent); }

} // namespace korvax
