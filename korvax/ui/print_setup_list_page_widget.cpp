// The widget of the print set-up list page: shows the controls' state of
// TConfigurePrintoutDialog and hands every user action to it.

#include "korvax/ui/print_setup_list_page.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/rules_page_widget.h"
#include "platform/cp1252_literal.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "korvax/base/text_helpers.h"

namespace korvax {

namespace {

using Page = TConfigurePrintoutDialog;

class PrintSetupListPageWidget : public RulesPageWidget<Page> {
public:
    PrintSetupListPageWidget(Page& rules, QWidget* parent);

private:
    void Refresh() override;

    QLineEdit* name_;
    QListWidget* list_;
    QPlainTextEdit* description_;
    QPushButton *new_, *copy_, *delete_, *rename_, *import_, *export_;
};

PrintSetupListPageWidget::PrintSetupListPageWidget(Page& rules, QWidget* parent) : RulesPageWidget(rules, parent)
{
    // Refers to the page's own state, and the handlers below keep using it after the constructor
    // ends; the page must therefore outlive this widget, which the sheet ensures by deleting its
    // widgets first.
    auto& c = rules_.State();
    const bool german = IsGermanSystem();
    const auto text = [german](const char* de, const char* en) { return german ? de : en; };
    name_ = Named(new QLineEdit(this), "name");
    list_ = Named(new QListWidget(this), "setups");
    description_ = Named(new QPlainTextEdit(this), "description");
    new_ = Button(text("&Neu", "&New"), "new", [](Page& page) { page.CmNew(); });
    copy_ = Button(text("&Kopieren", "&Copy"), "copy", [](Page& page) { page.CmCopy(); });
    delete_ = Button(text("&Löschen"_cp1252, "&Delete"), "delete", [](Page& page) { page.CmDelete(); });
    rename_ = Button(text("&Umbenennen", "&Rename"), "rename", [](Page& page) { page.CmRename(); });
    // Import and Export need this widget as owner of their file dialogs, which the Button
    // handlers, given only the page, don't have; so they are connected by hand and refresh
    // afterwards themselves.
    import_ = Named(new QPushButton(QStringLiteral("&Import"), this), "import");
    export_ = Named(new QPushButton(QStringLiteral("&Export"), this), "export");
    connect(import_, &QPushButton::clicked, this, [this] {
        rules_.CmImport(this);
        Refresh();
    });
    connect(export_, &QPushButton::clicked, this, [this] {
        rules_.CmExport(this);
        Refresh();
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ToQString(text("Verfügbare Einstellungen:"_cp1252, "Available configurations:")), this), 0, 0);
    grid->addWidget(name_, 1, 0);
    // The list spans rows 2 to 8 beside the buttons in rows 1 to 6. Row 8 takes the spare height,
    // so the buttons stay together at the top.
    grid->addWidget(list_, 2, 0, 7, 1);
    int row = 1;
    for (QPushButton* button : {rename_, new_, copy_, delete_, import_, export_})
        grid->addWidget(button, row++, 1);
    grid->setRowStretch(8, 1);
    grid->addWidget(new QLabel(ToQString(text("Beschreibung der Einstellung:", "Description of the configuration:")),
                               this),
                    9, 0, 1, 2);
    grid->addWidget(description_, 10, 0, 1, 2);
    description_->setMaximumHeight(90);
    list_->setMinimumSize(300, 180);

    FollowRow(list_, c.selection, &Page::EvSelectionChange);
    // Typing changes only the state; a stored set-up gets the name through New or Rename, and the
    // description when the page's KillActive runs.
    connect(name_, &QLineEdit::textChanged, this, [&c](const QString& t) { c.name = FromQString(t); });
    connect(description_, &QPlainTextEdit::textChanged, this,
            [this, &c] { c.description = FromQString(description_->toPlainText()); });

    // The page was set up before this widget existed, so that change went unreported and the first
    // Refresh has to be called here.
    rules_.SetChangedCallback([this] { Refresh(); });
    Refresh();
}

void PrintSetupListPageWidget::Refresh()
{
    const auto& c = rules_.State();
    // Without the block, filling the controls would fire their change signals and run the handlers
    // as if the user had typed.
    const ChildSignalsBlocked<QObject> blocked(this);
    ShowRows(list_, c.names, c.selection);
    ShowText(name_, c.name);
    // setPlainText resets the cursor and the undo history, so an unchanged text is left alone.
    if (description_->toPlainText() != ToQString(c.description))
        description_->setPlainText(ToQString(c.description));
    // New and Import also work with nothing selected.
    for (QPushButton* button : {copy_, delete_, rename_, export_})
        button->setEnabled(c.selectedEnabled);
}

} // namespace

QWidget* TConfigurePrintoutDialog::CreatePageWidget(QWidget* parent) { return new PrintSetupListPageWidget(*this, parent); }

} // namespace korvax
