// The widget of the list view and sort page: shows the controls' state of
// TListSortAndDisplayDialog and hands every user action to it.

#include "korvax/ui/list_sort_page.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/rules_page_widget.h"
#include "platform/cp1252_literal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvax {

namespace {

// Keeps no page state of its own. The handlers store a control's value in rules_.State() before
// calling the rules, because methods such as EvCaptionChange read the new value from there.
// Refresh carries the state the other way.
class ListSortPageWidget : public RulesPageWidget<TListSortAndDisplayDialog> {
public:
    ListSortPageWidget(TListSortAndDisplayDialog& rules, QWidget* parent);

private:
    void Refresh() override;

    QListWidget* available_;
    QListWidget* active_;
    QPushButton* all_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* clear_;
    QPushButton* up_;
    QPushButton* down_;
    // The option controls of the other page kind stay null, so code that touches them has to sit
    // behind the same IsViewPage test as in the constructor and Refresh.
    QLineEdit* caption_ = nullptr;
    QComboBox* alignment_ = nullptr;
    QLineEdit* width_ = nullptr;
    QCheckBox* readOnly_ = nullptr;
    QCheckBox* ascending_ = nullptr;
    QCheckBox* punctuation_ = nullptr;
    QCheckBox* notify_ = nullptr;
    QCheckBox* ignoreCategories_ = nullptr;
};

ListSortPageWidget::ListSortPageWidget(TListSortAndDisplayDialog& rules, QWidget* parent)
    : RulesPageWidget(rules, parent)
{
    using Page = TListSortAndDisplayDialog;
    // Refers to the page's own Controls, not a copy. The lambdas below capture that object by
    // reference and stay usable after the constructor returns, as long as the page lives.
    auto& c = rules_.State();
    available_ = Named(new QListWidget(this), "available");
    active_ = Named(new QListWidget(this), "active");
    all_ = Button("Alle", "all", [](Page& page) { page.CmAddAll(); });
    add_ = Button("-->", "add", [](Page& page) { page.CmAddField(); });
    remove_ = Button("<--", "remove", [](Page& page) { page.CmRemoveField(); });
    clear_ = Button("Leeren", "clear", [](Page& page) { page.CmRemoveAll(); });
    up_ = Button("Nach oben", "up", [](Page& page) { page.CmMoveUp(); });
    down_ = Button("Nach unten", "down", [](Page& page) { page.CmMoveDown(); });

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {all_, add_, remove_, clear_, up_, down_}) buttons->addWidget(button);
    buttons->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(ToQString("Verfügbare Datenfelder:"_cp1252), this), 0, 0);
    lists->addWidget(available_, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(new QLabel(rules.IsViewPage() ? QStringLiteral("Darzustellende Datenfelder:")
                                                   : QStringLiteral("Zu sortierende Datenfelder:"),
                                this),
                     0, 2);
    lists->addWidget(active_, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);

    // Both lists share one handler, since a new row in either can change which buttons are
    // enabled, and a new row on the right also brings in other option values.
    FollowRow(available_, c.availableSelection, &Page::EvListSelChange);
    FollowRow(active_, c.activeSelection, &Page::EvListSelChange);

    if (rules.IsViewPage()) {
        caption_ = Named(new QLineEdit(this), "caption");
        alignment_ = Named(new QComboBox(this), "alignment");
        width_ = Named(new QLineEdit(this), "width");
        readOnly_ = Named(new QCheckBox(ToQString("Schreibgeschützt"_cp1252), this), "readOnly");
        // Filled in the order of AlignmentChoices, so that a combo box row equals the position
        // kept in alignmentItem. This has to come before the connect below: the first entry added
        // to an empty QComboBox becomes current and signals it, which would overwrite the selected
        // column's alignment with Standard.
        for (const auto& choice : TListSortAndDisplayDialog::AlignmentChoices())
            alignment_->addItem(ToQString(choice.text), choice.data);
        auto* options = new QFormLayout;
        options->addRow(QStringLiteral("Anzeigename:"), caption_);
        options->addRow(QStringLiteral("Ausrichtung:"), alignment_);
        options->addRow(QStringLiteral("Breite:"), width_);
        options->addRow(readOnly_);
        layout->addLayout(options);
        // textChanged also fires when the program sets the text, unlike textEdited, so Refresh has
        // to keep it quiet.
        connect(caption_, &QLineEdit::textChanged, this, [this, &c](const QString& text) {
            c.caption = FromQString(text);
            rules_.EvCaptionChange();
        });
        connect(width_, &QLineEdit::textChanged, this, [this, &c](const QString& text) {
            c.width = FromQString(text);
            rules_.EvWidthChange();
        });
        connect(alignment_, &QComboBox::currentIndexChanged, this, [this, &c](int index) {
            c.alignmentItem = index;
            rules_.EvAlignmentChange();
        });
        connect(readOnly_, &QCheckBox::toggled, this, [this, &c](bool checked) {
            c.readOnly = checked;
            rules_.CmReadOnly();
        });
    } else {
        ascending_ = Named(new QCheckBox(QStringLiteral("Aufsteigend"), this), "ascending");
        punctuation_ = Named(new QCheckBox(QStringLiteral("Punktuation als Symbol behandeln"), this), "punctuation");
        notify_ = Named(new QCheckBox(QStringLiteral("Kontrollelemente benachrichtigen"), this), "notify");
        ignoreCategories_ = Named(new QCheckBox(QStringLiteral("Kategorien ignorieren (gilt f. alle Datenfelder)"), this),
                                  "ignoreCategories");
        // Hidden and left out of the layout, yet still wired and refreshed, so the flag loaded
        // from the setting passes through the page unchanged.
        ignoreCategories_->hide();
        for (QCheckBox* box : {ascending_, punctuation_, notify_}) layout->addWidget(box);
        connect(ascending_, &QCheckBox::toggled, this, [this, &c](bool checked) {
            c.ascending = checked;
            rules_.CmAscending();
        });
        connect(punctuation_, &QCheckBox::toggled, this, [this, &c](bool checked) {
            c.punctuation = checked;
            rules_.CmPunctuation();
        });
        // These two flags belong to the whole setting, not to a key, so no handler is called;
        // KillActive picks them up from the state.
        connect(notify_, &QCheckBox::toggled, this, [&c](bool checked) { c.notify = checked; });
        connect(ignoreCategories_, &QCheckBox::toggled, this, [&c](bool checked) { c.ignoreCategories = checked; });
    }
    layout->addStretch();

    // SetActive rebuilds the state without any action by the user, and this callback is how the
    // widget learns of it.
    rules_.SetChangedCallback([this] { Refresh(); });
    // Shows the state the page already holds. It has to come last, since Refresh uses the controls
    // made above; called from this constructor, the virtual call reaches this class's version.
    Refresh();
}

void ListSortPageWidget::Refresh()
{
    const auto& c = rules_.State();
    // Has to stand before the first setter and last until the end of the method. Otherwise
    // setChecked and setCurrentIndex would signal toggled and currentIndexChanged, and the
    // handlers would write into the state while it is being shown.
    const ChildSignalsBlocked<QWidget> blocked(this);
    // The rows on the right show the field name, so editing a column's caption doesn't change its
    // row.
    QStringList active;
    for (const auto& item : c.active) active << ToQString(item.text);
    ShowRows(available_, c.available, c.availableSelection);
    ShowRows(active_, active, c.activeSelection);

    all_->setEnabled(c.allEnabled);
    add_->setEnabled(c.addEnabled);
    remove_->setEnabled(c.removeEnabled);
    clear_->setEnabled(c.clearEnabled);
    up_->setEnabled(c.upEnabled);
    down_->setEnabled(c.downEnabled);
    if (rules_.IsViewPage()) {
        ShowText(caption_, c.caption);
        ShowText(width_, c.width);
        // Index -1 leaves the combo box without a current entry, for an alignment that isn't among
        // the choices.
        alignment_->setCurrentIndex(c.alignmentItem);
        readOnly_->setChecked(c.readOnly);
        // The casts give the braced list one element type; it can't be deduced from pointers to
        // different widget classes.
        for (QWidget* option : {static_cast<QWidget*>(caption_), static_cast<QWidget*>(alignment_),
                                static_cast<QWidget*>(width_), static_cast<QWidget*>(readOnly_)})
            option->setEnabled(c.optionsEnabled);
    } else {
        ascending_->setChecked(c.ascending);
        punctuation_->setChecked(c.punctuation);
        notify_->setChecked(c.notify);
        ignoreCategories_->setChecked(c.ignoreCategories);
        // The notify box stays usable without a selected key because it applies to the whole
        // setting.
        ascending_->setEnabled(c.optionsEnabled);
        punctuation_->setEnabled(c.optionsEnabled);
    }
}

} // namespace

QWidget* TListSortAndDisplayDialog::CreatePageWidget(QWidget* parent) { return new ListSortPageWidget(*this, parent); }

} // namespace korvax
