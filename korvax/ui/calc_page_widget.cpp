// The widget of the calculation page: shows the controls' state of
// TCalcMapPage and hands every user action to it.

#include "korvax/ui/calc_page.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/rules_page_widget.h"
#include "platform/cp1252_literal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace korvax {

namespace {

// Keeps no copy of the page's data: Refresh carries Controls into the Qt widgets, while TakeEditor
// and the connected handlers carry input back. Handlers hold references into Controls, so the page
// must outlive this widget.
class CalcPageWidget : public RulesPageWidget<TCalcMapPage> {
public:
    CalcPageWidget(TCalcMapPage& rules, QWidget* parent);

private:
    void Refresh() override;
    // The editor's text and selection into the controls.
    void TakeEditor();

    QComboBox* palettes_[TCalcMapPage::kPaletteCount] = {};
    // This and the pointers below have no initial value; the constructor has to set them all
    // before its first Refresh.
    QCheckBox* math_;
    QCheckBox* database_;
    QCheckBox* date_;
    QCheckBox* strings_;
    QPlainTextEdit* script_;
    QCheckBox* allRecords_;
    // The last focusScript value acted on. Both counters start at 0, so a fresh page does not pull
    // the focus into the editor.
    int focusSeen_ = 0;
};

CalcPageWidget::CalcPageWidget(TCalcMapPage& rules, QWidget* parent) : RulesPageWidget(rules, parent)
{
    using Page = TCalcMapPage;
    auto& c = rules_.State();
    // Both arrays are indexed by PaletteId, so their order must follow that enum and a new palette
    // needs an entry in each.
    static const char* const kNames[] = {"fields", "functions", "comparisons", "logic", "arithmetic"};
    static const char* const kLabels[] = {
        "Datenfelder:", "Funktionen:", "Vergleichsoperatoren:", "Logische Operatoren, Abfragen, Schleifen:",
        "Arithmetische-, Umwandlungs-, und Zuweisungsoperatoren, Konstanten, Deklarationen:"};
    auto* grid = new QGridLayout;
    for (int id = 0; id < Page::kPaletteCount; ++id) {
        palettes_[id] = Named(new QComboBox(this), kNames[id]);
        palettes_[id]->setMinimumContentsLength(14);
        const std::string buttonName = std::string("insert-") + kNames[id];
        QPushButton* insert = Button("Einfügen"_cp1252, buttonName.c_str(), [this, id](Page& page) {
            // Fetches the caret and selection as they are at the click, because InsertText works
            // from Controls and not from the editor.
            TakeEditor();
            page.InsertText(static_cast<Page::PaletteId>(id));
        });
        auto* label = new QLabel(ToQString(kLabels[id]), this);
        label->setWordWrap(true);
        // Three palettes go down the left half and the rest down the right, each with a label row
        // above its box and button. Palette 4 gets row 2 and column 2, so its box is in row 3 and
        // its button in column 3.
        const int row = (id % 3) * 2;
        const int column = (id / 3) * 2;
        grid->addWidget(label, row, column, 1, 2);
        grid->addWidget(palettes_[id], row + 1, column);
        grid->addWidget(insert, row + 1, column + 1);
        QComboBox* box = palettes_[id];
        // Capturing c by reference binds to the page's Controls, not to the local name, so it
        // stays valid after the constructor returns. The id is copied because the loop variable is
        // gone by then.
        connect(box, &QComboBox::currentIndexChanged, this, [&c, id](int item) { c.palettes[id].selection = item; });
    }
    math_ = Named(new QCheckBox(QStringLiteral("Math."), this), "math");
    database_ = Named(new QCheckBox(QStringLiteral("DB"), this), "db");
    strings_ = Named(new QCheckBox(QStringLiteral("ZK"), this), "strings");
    date_ = Named(new QCheckBox(QStringLiteral("Datum"), this), "date");
    auto* groups = new QHBoxLayout;
    for (auto [box, flag] : {std::pair{math_, &c.math}, std::pair{database_, &c.database},
                             std::pair{strings_, &c.strings}, std::pair{date_, &c.date}}) {
        groups->addWidget(box);
        // A plain copy of the pointer, since C++17 does not allow a lambda to capture a structured
        // binding.
        bool* target = flag;
        // The clicked signal comes from the user and not from setChecked, so Refresh cannot set
        // off another rebuild here. The flag has to change first, because FillPalettes reads it,
        // and Refresh then shows the new list.
        connect(box, &QCheckBox::clicked, this, [this, target](bool on) {
            *target = on;
            rules_.FillPalettes();
            Refresh();
        });
    }
    groups->addStretch();
    // Takes the free cell below the two palettes of the right half, where a sixth palette would
    // otherwise go.
    grid->addLayout(groups, 4, 2, 1, 2);

    script_ = Named(new QPlainTextEdit(this), "script");
    // Tab and Enter are typed into the script.
    script_->setTabChangesFocus(false);
    script_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    script_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    script_->setFont(font);
    QPushButton* test = Button("&Testen", "test", [this](Page& page) {
        TakeEditor();
        // Override cursors form a stack, so this call needs exactly one restore; the wait cursor
        // also stays on while CmTest shows its messages.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        page.CmTest();
        QApplication::restoreOverrideCursor();
    });
    allRecords_ = Named(new QCheckBox(QStringLiteral("Berechnung auf alle Datensätze anwenden"), this),
                        "allRecords");
    allRecords_->setText(ToQString("Berechnung auf alle Datensätze anwenden"_cp1252));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(allRecords_);
    bottom->addStretch();
    bottom->addWidget(test);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Abfragezeichenkette:"), this));
    layout->addWidget(script_, 1);
    layout->addLayout(bottom);
    setMinimumSize(620, 480);

    // Typing changes the text, while arrow keys and clicks move only the caret, so both signals
    // are needed to keep the script and its offsets in Controls up to date.
    connect(script_, &QPlainTextEdit::textChanged, this, [this] { TakeEditor(); });
    connect(script_, &QPlainTextEdit::cursorPositionChanged, this, [this] { TakeEditor(); });
    connect(allRecords_, &QCheckBox::toggled, this, [&c](bool on) { c.allRecords = on; });
    rules_.SetChangedCallback([this] { Refresh(); });
    // The first fill comes after the connections; the signal blockers in Refresh keep it from
    // being written back as user input.
    Refresh();
}

void CalcPageWidget::TakeEditor()
{
    auto& c = rules_.State();
    c.script = FromQString(script_->toPlainText());
    const QTextCursor cursor = script_->textCursor();
    // Qt counts UTF-16 units and Controls counts bytes; the two agree because a 1252 character is
    // one of each.
    c.selectionStart = static_cast<size_t>(cursor.selectionStart());
    c.selectionEnd = static_cast<size_t>(cursor.selectionEnd());
}

void CalcPageWidget::Refresh()
{
    const auto& c = rules_.State();
    for (int id = 0; id < TCalcMapPage::kPaletteCount; ++id) {
        QComboBox* box = palettes_[id];
        // Without the blocker, clear() would report index -1, the handler would store it as the
        // palette's selection, and the setCurrentIndex below would then choose nothing.
        const QSignalBlocker block(box);
        box->clear();
        for (const auto& item : c.palettes[id].items) box->addItem(ToQString(item.text));
        box->setCurrentIndex(c.palettes[id].selection);
    }
    for (auto [box, on] : {std::pair{math_, c.math}, std::pair{database_, c.database}, std::pair{strings_, c.strings},
                           std::pair{date_, c.date}, std::pair{allRecords_, c.allRecords}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    {
        // Setting the text would otherwise run TakeEditor, which overwrites the wanted selection
        // in Controls before it is read below.
        const QSignalBlocker block(script_);
        const QString text = ToQString(c.script);
        // Setting the text drops the undo history and moves the caret, so it is done only when the
        // text really differs.
        if (script_->toPlainText() != text) script_->setPlainText(text);
        QTextCursor cursor = script_->textCursor();
        const int length = static_cast<int>(text.size());
        // The first call places the anchor and the second drags the caret from it, which makes the
        // selection. Both ends are held to the text length, as setPosition refuses a position out
        // of range.
        cursor.setPosition(std::min(static_cast<int>(c.selectionStart), length));
        cursor.setPosition(std::min(static_cast<int>(c.selectionEnd), length), QTextCursor::KeepAnchor);
        script_->setTextCursor(cursor);
    }
    // Compared for inequality, so several requests between two refreshes lead to one setFocus, and
    // later refreshes leave the focus where the user put it.
    if (c.focusScript != focusSeen_) {
        focusSeen_ = c.focusScript;
        script_->setFocus();
    }
}

} // namespace

QWidget* TCalcMapPage::CreatePageWidget(QWidget* parent) { return new CalcPageWidget(*this, parent); }

} // namespace korvax
