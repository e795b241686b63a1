// The widget of the page set-up page: shows the controls' state of
// TDruckDialog and writes every input straight back into it.

#include "korvax/ui/page_setup_page.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/rules_page_widget.h"
#include "platform/cp1252_literal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvax {

namespace {

// Ties the inputs to fields of the page's Controls by reference, so typing or clicking changes the
// state at once and nothing else. No handler of the page is told, because no control here depends
// on another. The font buttons are the exception and call CmFont. Refresh copies the state back
// into the widgets, at the start and whenever the page reports a change.
class PageSetupPageWidget : public RulesPageWidget<TDruckDialog> {
public:
    PageSetupPageWidget(TDruckDialog& rules, QWidget* parent);

private:
    void Refresh() override;

    // "Links", "Zentriert", "Rechts" with the values 0, 2, 1.
    QButtonGroup* Radios(const char* name, QHBoxLayout* row, int& target);
    QCheckBox* Check(const QString& text, const char* name, bool& target);
    QLineEdit* Edit(const char* name, std::string& target, int maxLength);
    static void ShowRadio(QButtonGroup* group, int value);

    QLineEdit *title1_, *title2_, *left_, *right_, *top_, *bottom_;
    QCheckBox *showTitle1_, *showTitle2_, *showPageNumber_, *showDate_, *separator_, *landscape_;
    QButtonGroup *title1Align_, *title2Align_, *pageNumberAlign_, *dateAlign_;
};

// The button ids are the alignment values themselves, so an id can be stored in target without
// translation. The screen order differs from the numeric order: the middle button has the id 2.
QButtonGroup* PageSetupPageWidget::Radios(const char* name, QHBoxLayout* row, int& target)
{
    auto* group = new QButtonGroup(this);
    const struct {
        const char* text;
        int value;
    } choices[] = {{"Links", 0}, {"Zentriert", 2}, {"Rechts", 1}};
    for (const auto& choice : choices) {
        auto* radio = new QRadioButton(QString::fromLatin1(choice.text), this);
        // The name ends in the value, not the position: "title1Align2" is the centred button of
        // the first title.
        radio->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(choice.value));
        group->addButton(radio, choice.value);
        row->addWidget(radio);
    }
    // A change of choice toggles two buttons. Going from left to centred reports 0 as unchecked
    // and 2 as checked, and only the checked one may set target, or the result would depend on the
    // order of the two signals.
    connect(group, &QButtonGroup::idToggled, this, [&target](int id, bool checked) {
        if (checked)
            target = id;
    });
    return group;
}

QCheckBox* PageSetupPageWidget::Check(const QString& text, const char* name, bool& target)
{
    auto* box = Named(new QCheckBox(text, this), name);
    connect(box, &QCheckBox::toggled, this, [&target](bool checked) { target = checked; });
    return box;
}

QLineEdit* PageSetupPageWidget::Edit(const char* name, std::string& target, int maxLength)
{
    auto* edit = Named(new QLineEdit(this), name);
    // A maxLength of 0 means no limit of our own. Passing it on would make the field accept no
    // text at all.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    connect(edit, &QLineEdit::textChanged, this, [&target](const QString& text) { target = FromQString(text); });
    return edit;
}

PageSetupPageWidget::PageSetupPageWidget(TDruckDialog& rules, QWidget* parent) : RulesPageWidget(rules, parent)
{
    auto& c = rules_.State();
    auto* layout = new QVBoxLayout(this);

    // Builds the box for one title. The parameters edit, show and align hand the new widgets back
    // to the members, while text, shown and alignment are fields of Controls that the connections
    // go on using after the constructor.
    const auto titleGroup = [&](const char* caption, int which, QLineEdit*& edit, QCheckBox*& show,
                                QButtonGroup*& align, std::string& text, bool& shown, int& alignment) {
        auto* group = new QGroupBox(QString::fromLatin1(caption), this);
        auto* grid = new QGridLayout(group);
        // For which = 1 this gives "title1" for the edit and, with the suffixes below,
        // "title1Font", "title1Show" and "title1Align" for the others.
        const QByteArray prefix = "title" + QByteArray::number(which);
        edit = Edit(prefix.constData(), text, 0);
        edit->setParent(group);
        grid->addWidget(new QLabel(QStringLiteral("Titel:"), group), 0, 0);
        grid->addWidget(edit, 0, 1, 1, 3);
        auto* font = Named(new QPushButton(QStringLiteral("Schrift..."), group), (prefix + "Font").constData());
        // which is captured by value because the parameter no longer exists when the button is
        // clicked.
        connect(font, &QPushButton::clicked, this, [this, which] { rules_.CmFont(which, this); });
        grid->addWidget(font, 0, 4);
        show = Check(QStringLiteral("Titel zeigen"), (prefix + "Show").constData(), shown);
        show->setParent(group);
        grid->addWidget(show, 1, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Ausrichtung:"), group));
        align = Radios((prefix + "Align").constData(), row, alignment);
        // The row has no parent widget while Radios fills it. Adding it to the grid moves its
        // label and buttons into the group box.
        grid->addLayout(row, 1, 2, 1, 3);
        grid->setColumnStretch(3, 1);
        layout->addWidget(group);
    };
    titleGroup("1. Seitentitel", 1, title1_, showTitle1_, title1Align_, c.title1, c.showTitle1, c.title1Align);
    titleGroup("2. Seitentitel", 2, title2_, showTitle2_, title2Align_, c.title2, c.showTitle2, c.title2Align);

    auto* info = new QGroupBox(QStringLiteral("Datum/Seitenzahl"), this);
    auto* infoGrid = new QGridLayout(info);
    auto* infoFont = Named(new QPushButton(QStringLiteral("Schrift..."), info), "pageInfoFont");
    // 0 stands for the font that page number and date share.
    connect(infoFont, &QPushButton::clicked, this, [this] { rules_.CmFont(0, this); });
    infoGrid->addWidget(infoFont, 0, 0);
    infoGrid->addWidget(new QLabel(QStringLiteral("Seitenzahl:"), info), 1, 0);
    showPageNumber_ = Check(QStringLiteral("Seitenzahl zeigen"), "showPageNumber", c.showPageNumber);
    infoGrid->addWidget(showPageNumber_, 1, 1);
    auto* pageRow = new QHBoxLayout;
    pageNumberAlign_ = Radios("pageNumberAlign", pageRow, c.pageNumberAlign);
    infoGrid->addLayout(pageRow, 1, 2);
    infoGrid->addWidget(new QLabel(QStringLiteral("Datum:"), info), 2, 0);
    showDate_ = Check(QStringLiteral("Datum anzeigen"), "showDate", c.showDate);
    infoGrid->addWidget(showDate_, 2, 1);
    auto* dateRow = new QHBoxLayout;
    dateAlign_ = Radios("dateAlign", dateRow, c.dateAlign);
    infoGrid->addLayout(dateRow, 2, 2);
    infoGrid->setColumnStretch(3, 1);
    layout->addWidget(info);

    auto* bottomRow = new QHBoxLayout;
    auto* margins = new QGroupBox(ToQString("Seitenränder (mm, zwei Nachkommastellen)"_cp1252), this);
    auto* marginGrid = new QGridLayout(margins);
    // Five characters are enough for two digits, a separator and two decimals, as in 12.34. The
    // limit counts characters and does not check that the text is a number.
    left_ = Edit("marginLeft", c.marginLeft, TDruckDialog::kMarginLength);
    right_ = Edit("marginRight", c.marginRight, TDruckDialog::kMarginLength);
    top_ = Edit("marginTop", c.marginTop, TDruckDialog::kMarginLength);
    bottom_ = Edit("marginBottom", c.marginBottom, TDruckDialog::kMarginLength);
    const struct {
        const char* text;
        QLineEdit* edit;
        // column is the place of the label; the edit goes one further. "Rechts:" with column 2
        // therefore has its edit in column 3, beside the left margin's pair in 0 and 1.
        int row, column;
    } marginEdits[] = {{"Links:", left_, 0, 0}, {"Rechts:", right_, 0, 2}, {"Oben:", top_, 1, 0},
                       {"Unten:", bottom_, 1, 2}};
    for (const auto& m : marginEdits) {
        m.edit->setMaximumWidth(70);
        marginGrid->addWidget(new QLabel(QString::fromLatin1(m.text), margins), m.row, m.column);
        marginGrid->addWidget(m.edit, m.row, m.column + 1);
    }
    bottomRow->addWidget(margins);
    auto* other = Named(new QGroupBox(QStringLiteral("Sonstiges"), this), "other");
    auto* otherLayout = new QVBoxLayout(other);
    separator_ = Check(ToQString("Trennlinie für Titel und Seitenzahl"_cp1252), "separatorLine", c.separatorLine);
    landscape_ = Check(QStringLiteral("Querformat"), "landscape", c.landscape);
    otherLayout->addWidget(separator_);
    otherLayout->addWidget(landscape_);
    bottomRow->addWidget(other);
    layout->addLayout(bottomRow);
    layout->addStretch();

    // Refresh uses the member pointers of all inputs, so it can only run once they have been
    // created above.
    rules_.SetChangedCallback([this] { Refresh(); });
    Refresh();
}

void PageSetupPageWidget::ShowRadio(QButtonGroup* group, int value)
{
    // All three are cleared first, so a value outside 0 to 2 checks none.
    group->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, which is why exclusivity is
    // switched off around this loop. Otherwise the former choice would stay visible when the new
    // value is -1.
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    // For -1 there is no button with that id, so the pointer is null and the group stays empty. A
    // value of 2 finds the centred button by its id, not by its position.
    if (QAbstractButton* button = group->button(value))
        button->setChecked(true);
    // Back on before the user can click again, or several alignments could be checked together.
    group->setExclusive(true);
}

void PageSetupPageWidget::Refresh()
{
    const auto& c = rules_.State();
    // Showing a value would otherwise run the same lambdas as user input and write into the state
    // while it is being read. The button groups are QObjects but not widgets, and they send
    // idToggled themselves, so they have to be covered as well.
    const ChildSignalsBlocked<QObject> blocked(this);
    ShowText(title1_, c.title1);
    ShowText(title2_, c.title2);
    ShowText(left_, c.marginLeft);
    ShowText(right_, c.marginRight);
    ShowText(top_, c.marginTop);
    ShowText(bottom_, c.marginBottom);
    showTitle1_->setChecked(c.showTitle1);
    showTitle2_->setChecked(c.showTitle2);
    showPageNumber_->setChecked(c.showPageNumber);
    showDate_->setChecked(c.showDate);
    separator_->setChecked(c.separatorLine);
    landscape_->setChecked(c.landscape);
    ShowRadio(title1Align_, c.title1Align);
    ShowRadio(title2Align_, c.title2Align);
    ShowRadio(pageNumberAlign_, c.pageNumberAlign);
    ShowRadio(dateAlign_, c.dateAlign);
}

} // namespace

// The widget works directly on this page's Controls, so the page must not be destroyed before it.
QWidget* TDruckDialog::CreatePageWidget(QWidget* parent) { return new PageSetupPageWidget(*this, parent); }

} // namespace korvax
