// The widget of the settings list page: shows the controls' state of
// TConfigureBaseConfigDialog and hands every user action to it.

#include "korvax/ui/qt_text.h"
#include "korvax/ui/rules_page_widget.h"
#include "korvax/ui/settings_list_page.h"
#include "platform/cp1252_literal.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace korvax {

namespace {

// The page's state is the only data: input is written into it, and Refresh shows it again after
// each change the page reports. Members are kept just for the controls that Refresh or a handler
// needs later.
class SettingsListPageWidget : public RulesPageWidget<TConfigureBaseConfigDialog> {
public:
    SettingsListPageWidget(TConfigureBaseConfigDialog& rules, QWidget* parent);

private:
    void Refresh() override;

    QLineEdit* name_;
    QListWidget* list_;
    QPlainTextEdit* description_;
    QPushButton* copy_;
    QPushButton* delete_;
    QPushButton* rename_;
    QPushButton* export_;
};

SettingsListPageWidget::SettingsListPageWidget(TConfigureBaseConfigDialog& rules, QWidget* parent)
    : RulesPageWidget(rules, parent)
{
    using Page = TConfigureBaseConfigDialog;
    auto& c = rules_.State();
    name_ = Named(new QLineEdit(this), "name");
    list_ = Named(new QListWidget(this), "settings");
    description_ = Named(new QPlainTextEdit(this), "description");
    description_->setTabChangesFocus(true);
    // Held in a local variable, as is the import button: both stay enabled, so Refresh never
    // touches them.
    QPushButton* add = Button("&Neu", "new", [](Page& page) { page.CmNew(); });
    copy_ = Button("&Kopieren", "copy", [](Page& page) { page.CmCopy(); });
    delete_ = Button("&Löschen"_cp1252, "delete", [](Page& page) { page.CmDelete(); });
    rename_ = Button("&Umbenennen", "rename", [](Page& page) { page.CmRename(); });
    QPushButton* import = Button("&Import", "import", [](Page& page) { page.CmImport(); });
    export_ = Button("&Export", "export", [](Page& page) { page.CmExport(); });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, copy_, delete_, rename_, import, export_}) buttons->addWidget(button);
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ToQString("Verfügbare Einstellungen:"_cp1252), this), 0, 0);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(list_, 2, 0);
    // The buttons span rows 1 and 2, beside the name and the list; the description below spans
    // both columns.
    grid->addLayout(buttons, 1, 1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Beschreibung der Einstellung:"), this), 3, 0);
    grid->addWidget(description_, 4, 0, 1, 2);
    // Spare height is shared 3 to 2: of 100 extra pixels the list gets 60 and the description 40.
    grid->setRowStretch(2, 3);
    grid->setRowStretch(4, 2);
    setMinimumSize(520, 400);
    // Tab order as in the template: name, list, description, then the buttons.
    setTabOrder(name_, list_);
    setTabOrder(list_, description_);
    setTabOrder(description_, add);

    // Typing a name only stores it. It has no effect on the shown entry until New or Rename reads
    // it.
    connect(name_, &QLineEdit::textEdited, this, [&c](const QString& text) { c.name = FromQString(text); });
    connect(description_, &QPlainTextEdit::textChanged, this,
            [this, &c] { c.description = FromQString(description_->toPlainText()); });
    FollowRow(list_, c.selection, &TConfigureBaseConfigDialog::LbnSelChange);

    rules_.SetChangedCallback([this] { Refresh(); });
    Refresh();
}

// LbnSelChange ends by reporting a change, so this also runs after a plain change of row. The
// blockers hold until the end: otherwise filling the list or setting a text would count as user
// input and call the page again.
void SettingsListPageWidget::Refresh()
{
    const auto& c = rules_.State();
    const QSignalBlocker blockList(list_);
    const QSignalBlocker blockName(name_);
    const QSignalBlocker blockDescription(description_);
    QStringList items;
    for (const std::string& item : c.items) items << ToQString(item);
    // The rows are rebuilt only if they differ, which spares the list a clear on each selection.
    // item(i) cannot be null here, because the loop runs only when the counts are equal.
    bool same = list_->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = list_->item(i)->text() == items[i];
    if (!same) {
        list_->clear();
        list_->addItems(items);
    }
    ShowCurrentRow(list_, c.selection);
    ShowText(name_, c.name);
    const QString description = ToQString(c.description);
    // Setting equal text again would throw the cursor back to the start.
    if (description_->toPlainText() != description) description_->setPlainText(description);
    copy_->setEnabled(c.copyEnabled);
    delete_->setEnabled(c.deleteEnabled);
    rename_->setEnabled(c.renameEnabled);
    export_->setEnabled(c.exportEnabled);
}

} // namespace

// The widget refers to this page and does not own it.
QWidget* TConfigureBaseConfigDialog::CreatePageWidget(QWidget* parent) { return new SettingsListPageWidget(*this, parent); }

} // namespace korvax
