// The widgets of the settings entry pages: each shows its page's controls
// and hands every user action to the page.

#include "korvax/ui/qt_text.h"
#include "korvax/ui/rules_page_widget.h"
#include "korvax/ui/settings_entry_pages.h"
#include "platform/cp1252_literal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace korvax {

namespace {

// Shows text in the edit without the change being reported back to the page. The comparison comes
// first because setPlainText resets the cursor and the undo history: a refresh set off while the
// user types finds equal text and leaves both alone. Without the blocker, textChanged would write
// the shown text into the state it came from.
void SetPlainText(QPlainTextEdit* edit, const std::string& text)
{
    const QString shown = ToQString(text);
    if (edit->toPlainText() != shown) {
        const QSignalBlocker block(edit);
        edit->setPlainText(shown);
    }
}

// Same purpose for a single line. Here the edit is handed to ShowText in every case, and the
// blocker covers all that ShowText does to it.
void SetLineText(QLineEdit* edit, const std::string& text)
{
    const QSignalBlocker block(edit);
    ShowText(edit, text);
}

// ---- data fields

class FieldMapWidget : public RulesPageWidget<TDBFieldMapPage> {
public:
    // The lists and buttons are made first, then laid out, then tied to the page. The widget keeps
    // no copy of the field lists: a button only calls its handler on the page, and the result
    // comes back through Refresh.
    FieldMapWidget(TDBFieldMapPage& rules, QWidget* parent) : RulesPageWidget(rules, parent)
    {
        using Page = TDBFieldMapPage;
        auto& c = rules_.State();
        available_ = Named(new QListWidget(this), "available");
        active_ = Named(new QListWidget(this), "active");
        add_ = Button("--->", "add", [](Page& page) { page.CmAdd(); });
        remove_ = Button("<---", "remove", [](Page& page) { page.CmRemove(); });
        all_ = Button("&Alle", "all", [](Page& page) { page.CmAll(); });
        clear_ = Button("&Leeren", "clear", [](Page& page) { page.CmClear(); });
        up_ = Button("Nach &Oben", "up", [](Page& page) { page.CmUp(); });
        down_ = Button("Nach &Unten", "down", [](Page& page) { page.CmDown(); });
        auto* middle = new QVBoxLayout;
        middle->addStretch();
        for (QPushButton* button : {add_, remove_, all_, clear_}) middle->addWidget(button);
        middle->addStretch();
        auto* right = new QHBoxLayout;
        right->addWidget(up_);
        right->addWidget(down_);
        auto* grid = new QGridLayout(this);
        // Text with an umlaut goes through the 1252 literal, because ToQString expects that code
        // page; the plain ASCII label below can be a QStringLiteral.
        grid->addWidget(new QLabel(ToQString("Verfügbare Felder:"_cp1252), this), 0, 0);
        grid->addWidget(available_, 1, 0);
        grid->addLayout(middle, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Aktive Felder:"), this), 0, 2);
        grid->addWidget(active_, 1, 2);
        grid->addLayout(right, 2, 2);
        setMinimumSize(500, 330);
        // Each list has its own selection field in the page, but both name EnableButtons as the
        // handler, since the buttons between and below the lists depend on either selection.
        FollowRow(available_, c.availableSelection, &Page::EnableButtons);
        FollowRow(active_, c.activeSelection, &Page::EnableButtons);
        // The callback brings later changes by the page; the direct call shows the state it has
        // already. Both must come after all the controls exist, because Refresh uses every pointer
        // without a check.
        rules_.SetChangedCallback([this] { Refresh(); });
        Refresh();
    }

private:
    // Takes the rows, the selections and the enabled flags as the page worked them out. A new rule
    // for when a button is usable belongs in the page, not here.
    void Refresh() override
    {
        const auto& c = rules_.State();
        ShowRows(available_, c.available, c.availableSelection);
        ShowRows(active_, c.active, c.activeSelection);
        add_->setEnabled(c.addEnabled);
        remove_->setEnabled(c.removeEnabled);
        all_->setEnabled(c.allEnabled);
        clear_->setEnabled(c.clearEnabled);
        up_->setEnabled(c.upEnabled);
        down_->setEnabled(c.downEnabled);
    }

    QListWidget* available_;
    QListWidget* active_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* all_;
    QPushButton* clear_;
    QPushButton* up_;
    QPushButton* down_;
};

// ---- separators

class SeparatorWidget : public RulesPageWidget<TSeparatorConf1MapPage> {
public:
    // Both boxes get the same choices in the same order. The page's fieldEndItem and recordEndItem
    // hold the position in the box, not choice.index, which is only attached as item data: picking
    // the third entry stores 2.
    SeparatorWidget(TSeparatorConf1MapPage& rules, QWidget* parent) : RulesPageWidget(rules, parent)
    {
        auto& c = rules_.State();
        fieldEnd_ = Named(new QComboBox(this), "fieldEnd");
        recordEnd_ = Named(new QComboBox(this), "recordEnd");
        for (const auto& choice : TSeparatorConf1MapPage::Choices()) {
            fieldEnd_->addItem(ToQString(choice.text), choice.index);
            recordEnd_->addItem(ToQString(choice.text), choice.index);
        }
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        form->addRow(QStringLiteral("Feldendezeichen:"), fieldEnd_);
        form->addRow(QStringLiteral("Satzendezeichen:"), recordEnd_);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addStretch();
        // Connected only after the boxes are filled. The first addItem moves an empty box from -1
        // to 0 and signals it, which would overwrite the page's stored item with 0. Capturing c by
        // reference outlives this constructor, because c refers to the page's own state.
        connect(fieldEnd_, &QComboBox::currentIndexChanged, this, [&c](int item) { c.fieldEndItem = item; });
        connect(recordEnd_, &QComboBox::currentIndexChanged, this, [&c](int item) { c.recordEndItem = item; });
        rules_.SetChangedCallback([this] { Refresh(); });
        Refresh();
    }

private:
    // The blockers last to the end of the method, so setting the two boxes does not run the
    // handlers that write into the state being read. An item of -1 leaves a box without a choice.
    void Refresh() override
    {
        const QSignalBlocker a(fieldEnd_);
        const QSignalBlocker b(recordEnd_);
        fieldEnd_->setCurrentIndex(rules_.State().fieldEndItem);
        recordEnd_->setCurrentIndex(rules_.State().recordEndItem);
    }

    QComboBox* fieldEnd_;
    QComboBox* recordEnd_;
};

// ---- file export

class FileExportWidget : public RulesPageWidget<TFileExportMapPage> {
public:
    // The button needs no member and the page no callback, because nothing shown here changes
    // after construction.
    FileExportWidget(TFileExportMapPage& rules, QWidget* parent) : RulesPageWidget(rules, parent)
    {
        QPushButton* edit = Button("Bearbeiten...", "edit", [](TFileExportMapPage& page) { page.CmEdit(); });
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addStretch();
        layout->addLayout(row);
        layout->addStretch();
    }

private:
    void Refresh() override {}
};

// ---- e-mail

class EmailWidget : public RulesPageWidget<TEmailMapPage> {
public:
    // Texts and check marks go straight into the page's state as the user changes them; only the
    // browse button calls a handler of the page.
    EmailWidget(TEmailMapPage& rules, QWidget* parent) : RulesPageWidget(rules, parent)
    {
        auto& c = rules_.State();
        subject_ = Named(new QLineEdit(this), "subject");
        message_ = Named(new QPlainTextEdit(this), "message");
        // Tab moves on to the next control instead of putting a tab character into the message.
        message_->setTabChangesFocus(true);
        spooler_ = Named(new QCheckBox(QStringLiteral("Emails in den Spooler stellen"), this), "spooler");
        // An explicit hide outlasts the showing of the parent, so the user never sees this box. It
        // is still refreshed and connected like the others, and the page's spooler value stays as
        // it was loaded.
        spooler_->hide();
        attachment_ = Named(new QCheckBox(QStringLiteral("Dateianhang"), this), "attachment");
        template_ = Named(new QCheckBox(QStringLiteral("Es handelt sich um eine Templatedatei"), this), "template");
        // A label, so the path cannot be typed: it changes only through the page. The text can
        // still be marked and copied with the mouse.
        path_ = Named(new QLabel(this), "path");
        path_->setFrameShape(QFrame::StyledPanel);
        path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path_->setMinimumWidth(240);
        QPushButton* browse = Button("...", "browse", [](TEmailMapPage& page) { page.CmBrowse(); });
        browse->setMaximumWidth(40);
        auto* attachmentRow = new QHBoxLayout;
        attachmentRow->addWidget(attachment_);
        attachmentRow->addWidget(path_, 1);
        attachmentRow->addWidget(browse);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Betreff:"), this));
        layout->addWidget(subject_);
        layout->addWidget(new QLabel(QStringLiteral("Nachricht:"), this));
        layout->addWidget(message_, 1);
        layout->addWidget(spooler_);
        layout->addLayout(attachmentRow);
        layout->addWidget(template_);
        setMinimumSize(500, 330);
        // textEdited is sent for the user's input only, not for setText.
        connect(subject_, &QLineEdit::textEdited, this, [&c](const QString& text) { c.subject = FromQString(text); });
        // QPlainTextEdit has no such signal: textChanged also comes for changes by the program,
        // which is why SetPlainText blocks it. It carries no text either, so the handler reads the
        // edit itself.
        connect(message_, &QPlainTextEdit::textChanged, this,
                [this, &c] { c.message = FromQString(message_->toPlainText()); });
        connect(spooler_, &QCheckBox::toggled, this, [&c](bool on) { c.spooler = on; });
        connect(attachment_, &QCheckBox::toggled, this, [&c](bool on) { c.attachment = on; });
        connect(template_, &QCheckBox::toggled, this, [&c](bool on) { c.templateFile = on; });
        rules_.SetChangedCallback([this] { Refresh(); });
        Refresh();
    }

private:
    void Refresh() override
    {
        const auto& c = rules_.State();
        SetLineText(subject_, c.subject);
        SetPlainText(message_, c.message);
        // The braced list needs pairs of one type, here a box pointer and a bool. The blocker
        // lives for one pass, so each box signals again as soon as its mark is set.
        for (auto [box, on] : {std::pair{spooler_, c.spooler}, std::pair{attachment_, c.attachment},
                               std::pair{template_, c.templateFile}}) {
            const QSignalBlocker block(box);
            box->setChecked(on);
        }
        // No blocker is needed, as nothing is connected to the label.
        path_->setText(ToQString(c.attachmentPath));
    }

    QLineEdit* subject_;
    QPlainTextEdit* message_;
    QCheckBox* spooler_;
    QCheckBox* attachment_;
    QCheckBox* template_;
    QLabel* path_;
};

// ---- replace

class ReplaceWidget : public RulesPageWidget<TReplaceMapPage> {
public:
    // The page has a single text, reached through Text(), which returns a reference that can be
    // read and assigned. Each change of the edit stores the whole text anew.
    ReplaceWidget(TReplaceMapPage& rules, QWidget* parent) : RulesPageWidget(rules, parent)
    {
        text_ = Named(new QPlainTextEdit(this), "text");
        text_->setTabChangesFocus(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Geben Sie hier den Ersetzungstext ein:"), this));
        layout->addWidget(text_, 1);
        setMinimumSize(500, 220);
        connect(text_, &QPlainTextEdit::textChanged, this,
                [this] { rules_.Text() = FromQString(text_->toPlainText()); });
        rules_.SetChangedCallback([this] { Refresh(); });
        Refresh();
    }

private:
    void Refresh() override { SetPlainText(text_, rules_.Text()); }

    QPlainTextEdit* text_;
};

} // namespace

// Defined beside the widgets because their classes are in an unnamed namespace and cannot be named
// elsewhere. Each widget keeps a reference to its page, so the page has to exist for as long as
// the widget uses it.
QWidget* TDBFieldMapPage::CreatePageWidget(QWidget* parent) { return new FieldMapWidget(*this, parent); }
QWidget* TSeparatorConf1MapPage::CreatePageWidget(QWidget* parent) { return new SeparatorWidget(*this, parent); }
QWidget* TFileExportMapPage::CreatePageWidget(QWidget* parent) { return new FileExportWidget(*this, parent); }
QWidget* TEmailMapPage::CreatePageWidget(QWidget* parent) { return new EmailWidget(*this, parent); }
QWidget* TReplaceMapPage::CreatePageWidget(QWidget* parent) { return new ReplaceWidget(*this, parent); }

} // namespace korvax
