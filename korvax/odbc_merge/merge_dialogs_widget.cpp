// The widgets of the merge library's import and export dialogs.

#include "korvax/odbc_merge/merge_dialogs_widget.h"

#include "korvax/ui/qt_text.h"
#include "korvax/ui/qt_ui_services.h"
#include "platform/cp1252_literal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korvax {

namespace {

using odbc_merge::TextFileOptions;

// Gives false both with no application object at all and with a plain QCoreApplication, since the
// cast of either yields null. Widgets may be built only under a QApplication, so both dialogs ask
// this before they construct anything.
bool HaveApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression. The object name is what findChild looks for and is not shown to the user.
template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The text-file options: separator, its "other" character, the text
// delimiter and whether the first line holds the names.
class TextOptionsRow {
public:
    // Takes two rows of the grid, row and row + 1, so the caller's next widget belongs at row + 2.
    // The widgets are children of parent and are deleted with it; this object keeps plain
    // pointers. A connection made here captures this, so the object must stay at its address while
    // the dialog runs and must not be copied in its place.
    TextOptionsRow(QWidget* parent, QGridLayout* grid, int row, const TextFileOptions& options, const char* namesText)
    {
        separator = Named(new QComboBox(parent), "separator");
        // The order must match SeparatorKind, because the list index is the enum value here and in
        // Options(): "Komma" is entry 2, as is kSeparatorComma. A new kind needs its entry at the
        // same position.
        for (const char* text : {"Tabulator", "Semikolon", "Komma", "Leerzeichen", "Anderes:"})
            separator->addItem(ToQString(text));
        separator->setCurrentIndex(options.separator);
        other = Named(new QLineEdit(ToQString(std::string(1, options.otherSeparator)), parent), "otherSeparator");
        // One character at most, so that taking element 0 in Options() loses nothing the user
        // typed.
        other->setMaxLength(1);
        other->setFixedWidth(other->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
        other->setEnabled(options.separator == odbc_merge::kSeparatorOther);
        // No delimiter ('\0') shows as an empty field, and Options() turns an empty field back
        // into '\0'. Building a string from the zero character instead would put an invisible
        // character into the field.
        delimiter = Named(new QLineEdit(options.delimiter ? ToQString(std::string(1, options.delimiter)) : QString(),
                                        parent),
                          "delimiter");
        delimiter->setMaxLength(1);
        // The fixed width set on the other field has already resized it, so width() is right
        // before any layout has run.
        delimiter->setFixedWidth(other->width());
        names = Named(new QCheckBox(ToQString(namesText), parent), "firstLineNames");
        names->setChecked(options.firstLineNames);
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("Trennzeichen:"), parent));
        line->addWidget(separator);
        line->addWidget(other);
        line->addSpacing(12);
        line->addWidget(new QLabel(QStringLiteral("Textbegrenzer:"), parent));
        line->addWidget(delimiter);
        line->addStretch();
        grid->addLayout(line, row, 1, 1, 2);
        grid->addWidget(names, row + 1, 1, 1, 2);
        QObject::connect(separator, qOverload<int>(&QComboBox::currentIndexChanged), other,
                         [this](int index) { other->setEnabled(index == odbc_merge::kSeparatorOther); });
    }
    // Reads the widgets afresh at each call and keeps no copy. An empty "other" field gives ';',
    // so otherSeparator is not '\0' merely because the field was left blank, while an empty
    // delimiter does mean none.
    TextFileOptions Options() const
    {
        TextFileOptions options;
        options.separator = static_cast<odbc_merge::SeparatorKind>(separator->currentIndex());
        const std::string otherText = FromQString(other->text());
        options.otherSeparator = otherText.empty() ? ';' : otherText[0];
        const std::string delimiterText = FromQString(delimiter->text());
        options.delimiter = delimiterText.empty() ? '\0' : delimiterText[0];
        options.firstLineNames = names->isChecked();
        return options;
    }
    void SetEnabled(bool enabled)
    {
        for (QWidget* widget : std::initializer_list<QWidget*>{separator, delimiter, names})
            widget->setEnabled(enabled);
        // The "other" field needs both conditions: with "Komma" chosen it stays off even when the
        // whole row is switched on.
        other->setEnabled(enabled && separator->currentIndex() == odbc_merge::kSeparatorOther);
    }
    // The slot must take no arguments; Qt then drops the index or flag that the signals carry. The
    // two line edits report only when editing ends (Enter or loss of focus), so a slot that reads
    // a file does not run at each keystroke. Destroying context ends the connections.
    template <typename Slot>
    void OnChange(QObject* context, Slot slot)
    {
        QObject::connect(separator, qOverload<int>(&QComboBox::currentIndexChanged), context, slot);
        QObject::connect(other, &QLineEdit::editingFinished, context, slot);
        QObject::connect(delimiter, &QLineEdit::editingFinished, context, slot);
        QObject::connect(names, &QCheckBox::toggled, context, slot);
    }

    QComboBox* separator;
    QLineEdit* other;
    QLineEdit* delimiter;
    QCheckBox* names;
};

QLabel* ErrorLabel(QWidget* parent)
{
    auto* label = Named(new QLabel(parent), "error");
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    label->setPalette(palette);
    return label;
}

// Connects only the rejecting button. The caller must connect accepted itself, because OK has to
// pass the choice's Accept() before the dialog may close.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "ok")->setDefault(true);
    Named(buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole), "cancel");
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Returns an empty string when the user cancels, so callers test for that before they replace a
// path.
QString ChooseTextFile(QWidget* parent, const QString& current, bool save)
{
    const QString filter = ToQString("Textdateien (*.txt *.csv *.tab *.asc);;Alle Dateien (*)");
    return save ? QFileDialog::getSaveFileName(parent, QString(), current, filter, nullptr,
                                               QFileDialog::DontUseNativeDialog)
                : QFileDialog::getOpenFileName(parent, QString(), current, filter, nullptr,
                                               QFileDialog::DontUseNativeDialog);
}

} // namespace

// Builds the widgets, connects them, loads what the choice already holds and then runs the dialog.
// User actions go straight into choice, and showColumns copies the outcome back to the widgets.
// There is no working copy: after Cancel the choice may differ from what was passed in, and only
// the returned true marks it as accepted.
bool QtMergeDialogs::ChooseImport(odbc_merge::ImportChoice& choice, void* parent)
{
    if (!HaveApplication())
        return false;
    QDialog dialog(OwnerWidget(parent));
    dialog.setWindowTitle(QStringLiteral("Daten importieren"));
    auto* layout = new QVBoxLayout(&dialog);

    auto* sourceBox = new QGroupBox(QStringLiteral("Quelle"), &dialog);
    auto* grid = new QGridLayout(sourceBox);
    auto* kind = new QButtonGroup(&dialog);
    auto* odbc = Named(new QRadioButton(QStringLiteral("ODBC-Datenquelle:"), sourceBox), "odbc");
    auto* text = Named(new QRadioButton(QStringLiteral("Textdatei:"), sourceBox), "textFile");
    kind->addButton(odbc, 0);
    kind->addButton(text, 1);
    auto* sources = Named(new QComboBox(sourceBox), "dataSource");
    for (const std::string& name : choice.DataSources()) sources->addItem(ToQString(name));
    // Filling an empty combo box selects its first entry. Resetting to -1 shows that nothing is
    // chosen and lets a later pick of that first entry count as a change, which is what triggers
    // the table listing.
    sources->setCurrentIndex(-1);
    auto* path = Named(new QLineEdit(sourceBox), "path");
    auto* browse = Named(new QPushButton(QStringLiteral("Durchsuchen..."), sourceBox), "browse");
    auto* pathLine = new QHBoxLayout;
    pathLine->addWidget(path, 1);
    pathLine->addWidget(browse);
    grid->addWidget(odbc, 0, 0);
    grid->addWidget(sources, 0, 1, 1, 2);
    grid->addWidget(text, 1, 0);
    grid->addLayout(pathLine, 1, 1, 1, 2);
    TextOptionsRow options(sourceBox, grid, 2, choice.TextOptions(), "Erste Zeile enthält die Spaltennamen"_cp1252);
    grid->setColumnStretch(1, 1);
    layout->addWidget(sourceBox);

    layout->addWidget(new QLabel(QStringLiteral("Tabelle:"), &dialog));
    auto* tables = Named(new QListWidget(&dialog), "tables");
    tables->setFixedHeight(tables->fontMetrics().height() * 6);
    layout->addWidget(tables);

    const bool offered = !choice.Offered().empty();
    layout->addWidget(new QLabel(offered ? ToQString("Verknüpfungen der Datenfelder:"_cp1252) : QStringLiteral("Spalten:"),
                                 &dialog));
    // Exactly one of these two is created, depending on whether fields are offered. The lambdas
    // below test the pointers to know which form is in use.
    QTableWidget* links = nullptr;
    QListWidget* columns = nullptr;
    if (offered) {
        links = Named(new QTableWidget(static_cast<int>(choice.Offered().size()), 2, &dialog), "links");
        links->setHorizontalHeaderLabels({QStringLiteral("Datenfeld"), QStringLiteral("Spalte der Quelle")});
        links->verticalHeader()->hide();
        links->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        links->setSelectionMode(QAbstractItemView::NoSelection);
        const int shown = std::min<int>(links->rowCount(), 8);
        // Room for at most eight rows before scrolling starts. With three fields and a section
        // size of 30, this gives the header height + 3 * 32 + 4, that is 100 pixels below the
        // header.
        links->setMinimumHeight(links->horizontalHeader()->sizeHint().height()
                                + shown * (links->verticalHeader()->defaultSectionSize() + 2) + 4);
        layout->addWidget(links, 1);
    } else {
        columns = Named(new QListWidget(&dialog), "columns");
        columns->setMinimumHeight(120);
        layout->addWidget(columns, 1);
    }
    auto* error = ErrorLabel(&dialog);
    layout->addWidget(error);
    auto* buttons = OkCancel(&dialog);
    layout->addWidget(buttons);

    // The widgets show what the rules hold.
    const auto showColumns = [&] {
        const auto& names = choice.Columns();
        if (links) {
            // Each row is rebuilt in full, since the columns may have changed; the table deletes
            // the item and combo box it held in that cell before.
            for (int f = 0; f < links->rowCount(); ++f) {
                const auto& field = choice.Offered()[static_cast<size_t>(f)];
                auto* item = new QTableWidgetItem(ToQString(field.caption.empty() ? field.name : field.caption));
                item->setFlags(Qt::ItemIsEnabled);
                links->setItem(f, 0, item);
                auto* box = new QComboBox(links);
                box->addItem(QStringLiteral("(keine)"));
                for (const std::string& name : names) box->addItem(ToQString(name));
                // Entry 0 is "(keine)", so entries are shifted by one against columns: link -1
                // selects entry 0 and column 2 selects entry 3, which the handler turns back into
                // 2. The index is set before the handler is connected, so filling the box does not
                // write to the choice.
                box->setCurrentIndex(choice.LinkOf(static_cast<size_t>(f)) + 1);
                QObject::connect(box, qOverload<int>(&QComboBox::currentIndexChanged), &dialog,
                                 [&choice, f](int index) { choice.Link(static_cast<size_t>(f), index - 1); });
                links->setCellWidget(f, 1, box);
            }
        } else {
            // Changing flags or check state emits itemChanged, whose handler writes to the choice.
            // Unblocked, setFlags would report the new item as unchecked and clear its import mark
            // before Imported(c) is read on the next line.
            const QSignalBlocker block(columns);
            columns->clear();
            for (size_t c = 0; c < names.size(); ++c) {
                auto* item = new QListWidgetItem(ToQString(names[c]), columns);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(choice.Imported(c) ? Qt::Checked : Qt::Unchecked);
            }
        }
        // Set on each refresh, so an empty Error() also wipes the message of an earlier failure.
        error->setText(ToQString(choice.Error()));
    };
    if (columns)
        QObject::connect(columns, &QListWidget::itemChanged, &dialog, [&](QListWidgetItem* item) {
            choice.SetImported(static_cast<size_t>(columns->row(item)), item->checkState() == Qt::Checked);
        });
    // Only enables and disables widgets according to the radio buttons; the choice is left alone,
    // so it can also run during set-up.
    const auto showKind = [&] {
        const bool file = text->isChecked();
        sources->setEnabled(!file);
        path->setEnabled(file);
        browse->setEnabled(file);
        options.SetEnabled(file);
        tables->setEnabled(!file);
    };
    // The one path by which a file reaches the choice, used for browsing, typing, changed options
    // and switching to the file side. The result of SelectTextFile can be ignored because
    // showColumns displays Error() either way. An empty path clears the choice instead of trying
    // to read a file.
    const auto readFile = [&] {
        if (path->text().isEmpty())
            choice.Clear();
        else
            choice.SelectTextFile(FromQString(path->text()), options.Options());
        showColumns();
    };
    // Switching between a data source and a file starts the choice anew
    // from what that side shows.
    QObject::connect(kind, &QButtonGroup::idClicked, &dialog, [&](int id) {
        // idClicked comes from user clicks and not from setChecked, so selecting the initial side
        // further down does not discard a choice made before.
        showKind();
        // 1 is the id given to the text file button when it joined the group.
        if (id == 1) {
            readFile();
            return;
        }
        // The source must come before the table, since selecting a source drops the table and its
        // columns. The list was merely disabled while the file side was active, so its current row
        // is still there to be selected again.
        choice.Clear();
        if (sources->currentIndex() >= 0)
            choice.SelectDataSource(FromQString(sources->currentText()));
        if (tables->currentItem())
            choice.SelectTable(FromQString(tables->currentItem()->text()));
        showColumns();
    });
    QObject::connect(sources, qOverload<int>(&QComboBox::currentIndexChanged), &dialog, [&](int index) {
        if (index < 0)
            return;
        choice.SelectDataSource(FromQString(sources->currentText()));
        // Clearing the list can report an empty current text, which the tables handler ignores.
        // The new names are read from the choice, so SelectDataSource has to run first.
        tables->clear();
        for (const std::string& name : choice.Tables()) tables->addItem(ToQString(name));
        showColumns();
    });
    QObject::connect(tables, &QListWidget::currentTextChanged, &dialog, [&](const QString& name) {
        if (name.isEmpty())
            return;
        choice.SelectTable(FromQString(name));
        showColumns();
    });
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = ChooseTextFile(&dialog, path->text(), false);
        if (chosen.isEmpty())
            return;
        path->setText(chosen);
        // setText does not emit editingFinished, so the file has to be read explicitly here.
        readFile();
    });
    QObject::connect(path, &QLineEdit::editingFinished, &dialog, readFile);
    options.OnChange(&dialog, readFile);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (choice.Accept())
            dialog.accept();
        else
            error->setText(ToQString(choice.Error()));
    });

    // What the rules hold already (a choice made before) shows as chosen.
    {
        // Without the blockers, setting the source would run SelectDataSource, which drops the
        // very table that is looked up a few lines below, and selecting the row would query its
        // columns again.
        const QSignalBlocker blockSources(sources), blockTables(tables);
        if (choice.UsesTextFile()) {
            path->setText(ToQString(choice.DataSource()));
        } else if (!choice.DataSource().empty()) {
            sources->setCurrentIndex(sources->findText(ToQString(choice.DataSource())));
            for (const std::string& name : choice.Tables()) tables->addItem(ToQString(name));
            // A table that the source no longer lists leaves the list without a current row.
            const auto found = tables->findItems(ToQString(choice.Table()), Qt::MatchExactly);
            if (!found.isEmpty())
                tables->setCurrentItem(found.first());
        }
    }
    (choice.UsesTextFile() || choice.DataSources().empty() ? text : odbc)->setChecked(true);
    // Reads the radio button that was set just before, so the order matters.
    showKind();
    showColumns();
    // Takes the natural size but at least 520 pixels of width; the 0 leaves the height as it is.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(520, 0)));
    // The handlers hold references to this function's locals. That works because exec() does not
    // return until the dialog is closed.
    return dialog.exec() == QDialog::Accepted;
}

// Unlike the import dialog, this one gathers most of its input only at OK: path, text options and
// table name stay in the widgets until then. A data source is passed on at once, because its
// tables must be listed for the user to pick from.
bool QtMergeDialogs::ChooseExport(odbc_merge::ExportChoice& choice, bool editing, void* parent)
{
    if (!HaveApplication())
        return false;
    QDialog dialog(OwnerWidget(parent));
    dialog.setWindowTitle(editing ? QStringLiteral("Exportdefinition bearbeiten") : QStringLiteral("Daten exportieren"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* targetBox = new QGroupBox(QStringLiteral("Ziel"), &dialog);
    auto* grid = new QGridLayout(targetBox);
    auto* kind = new QButtonGroup(&dialog);
    auto* text = Named(new QRadioButton(QStringLiteral("Textdatei:"), targetBox), "textFile");
    auto* odbc = Named(new QRadioButton(QStringLiteral("ODBC-Datenquelle:"), targetBox), "odbc");
    kind->addButton(text, 1);
    kind->addButton(odbc, 0);
    auto* path = Named(new QLineEdit(choice.UsesTextFile() ? ToQString(choice.Target()) : QString(), targetBox), "path");
    auto* browse = Named(new QPushButton(QStringLiteral("Durchsuchen..."), targetBox), "browse");
    auto* pathLine = new QHBoxLayout;
    pathLine->addWidget(path, 1);
    pathLine->addWidget(browse);
    grid->addWidget(text, 0, 0);
    grid->addLayout(pathLine, 0, 1, 1, 2);
    // Occupies grid rows 1 and 2, which is why the data source follows in row 3.
    TextOptionsRow options(targetBox, grid, 1, choice.TextOptions(), "Spaltennamen in die erste Zeile schreiben");
    auto* sources = Named(new QComboBox(targetBox), "dataSource");
    for (const std::string& name : choice.DataSources()) sources->addItem(ToQString(name));
    // findText gives -1 for a target that is not listed, which leaves the box without a selection.
    // The handler is connected later, so this does not ask the source for its tables.
    sources->setCurrentIndex(choice.UsesTextFile() ? -1 : sources->findText(ToQString(choice.Target())));
    auto* tableLabel = new QLabel(QStringLiteral("Tabelle:"), targetBox);
    auto* table = Named(new QComboBox(targetBox), "table");
    table->setEditable(true);
    // setEditText must come last: adding the first item makes it current and puts its name into
    // the edit field. With tables A and B and no table chosen, the field would otherwise show A as
    // if the user had picked it.
    const auto fillTables = [&] {
        table->clear();
        for (const std::string& name : choice.Tables()) table->addItem(ToQString(name));
        table->setEditText(ToQString(choice.Table()));
    };
    fillTables();
    grid->addWidget(odbc, 3, 0);
    grid->addWidget(sources, 3, 1, 1, 2);
    grid->addWidget(tableLabel, 4, 0, Qt::AlignRight);
    grid->addWidget(table, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(targetBox);
    auto* hint = new QLabel(ToQString("Eine Tabelle, die es noch nicht gibt, wird beim Export angelegt."), &dialog);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* error = ErrorLabel(&dialog);
    layout->addWidget(error);
    auto* buttons = OkCancel(&dialog);
    layout->addWidget(buttons);

    const auto showKind = [&] {
        const bool file = text->isChecked();
        path->setEnabled(file);
        browse->setEnabled(file);
        options.SetEnabled(file);
        sources->setEnabled(!file);
        table->setEnabled(!file);
    };
    // Switching sides only changes what is enabled. What was entered on both sides stays, and the
    // checked side is evaluated at OK.
    QObject::connect(kind, &QButtonGroup::idClicked, &dialog, [&] { showKind(); });
    QObject::connect(sources, qOverload<int>(&QComboBox::currentIndexChanged), &dialog, [&](int index) {
        if (index < 0)
            return;
        choice.SelectDataSource(FromQString(sources->currentText()));
        // Needs the new source's table list, so it follows SelectDataSource.
        fillTables();
        error->setText(ToQString(choice.Error()));
    });
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = ChooseTextFile(&dialog, path->text(), true);
        if (!chosen.isEmpty())
            path->setText(chosen);
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (text->isChecked()) {
            choice.UseTextFile(FromQString(path->text()), options.Options());
        } else {
            // The source is selected again only if it differs from the choice's target, which
            // spares another table listing when the handler above has already done it. With no
            // entry selected an empty name is passed, so Accept() judges the state that the dialog
            // shows.
            if (sources->currentIndex() >= 0 && FromQString(sources->currentText()) != choice.Target())
                choice.SelectDataSource(FromQString(sources->currentText()));
            else if (sources->currentIndex() < 0)
                choice.SelectDataSource("");
            // Set after the source, so the typed name is what Accept() sees whatever selecting a
            // source does to the table.
            choice.SetTable(FromQString(table->currentText()));
        }
        // A refusal keeps the dialog open with the reason shown, and the user can correct the
        // input and press OK again.
        if (choice.Accept())
            dialog.accept();
        else
            error->setText(ToQString(choice.Error()));
    });

    (choice.UsesTextFile() || choice.DataSources().empty() ? text : odbc)->setChecked(true);
    showKind();
    dialog.resize(dialog.sizeHint().expandedTo(QSize(480, 0)));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace korvax
