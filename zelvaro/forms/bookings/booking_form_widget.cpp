/*
 * Puts the booking form on screen in an expert, a simple and a split layout, over a
 * BookingFormLogic that holds the texts, selections and rules. A user action normally runs one
 * cycle: Pull copies the widgets into the logic, a logic method acts and Push writes the result
 * back, while pushing_ blocks callbacks the writing sets off. The controls are made first and then
 * laid out and wired by id, and steps for controls a layout lacks are skipped. Without an open
 * company a main form has no logic_ and is disabled. BookingFormPage passes the program's calls on
 * to the form.
 */
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "platform/cp1252_literal.h"
#include "zelvaro/forms/bookings/master_list_dialogs.h"
#include "zelvaro/forms/bookings/search_dialogs.h"

#include "platform/profile_store.h"
#include "platform/regional.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/money.h"
#include "zelvaro/bookings/receipts/sane_scanner.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/db_combo.h"
#include "zelvaro/widgets/edits.h"
#include "zelvaro/widgets/pic_static.h"
#include "zelvaro/widgets/tree_list.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/widgets/small_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QInputDialog>
#include <QTimer>
#include <QUrl>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace zelvaro::bookings {

namespace {
// One follower serves all forms and is not owned here. It may be null, and split dialogs do not
// report to it.
BookingFormFollower* theFollower = nullptr;
}

namespace {

// Each control carries its number under this property, so FocusId can get from a widget back to
// the id the logic knows.
const char* const kIdProperty = "zlvControlId";

// Enter on these keeps its own meaning; on every other control it moves on.
bool IsButtonLike(int id)
{
    // In eventFilter Enter falls through to Qt for these ids, unless the logic claims the key
    // first. Brutto, for example, is not listed, so Enter on it moves the focus on.
    switch (id) {
    case ctl::Buchen: case ctl::Neu: case ctl::Storno: case ctl::Aufteilen: case ctl::BelegScannen:
    case ctl::BelegAnschauen: case ctl::BelegEntfernen: case ctl::KontonrAnzeigen: case ctl::Schnellbuch:
    case ctl::Ok: case ctl::Cancel:
        return true;
    default:
        return false;
    }
}

// A null text stands for a separator, and its offset is not read.
const struct {
    const char* text;
    int offset;   // from 5000; the Haben id is one above
} kFilterMenu[] = {
    {"Kein Filter", 10}, {nullptr, 0}, {"Reduzierter Standardkontenrahmen", 80}, {nullptr, 0},
    {"Benutzerdefiniert", 70}, {nullptr, 0}, {"Hits", 0}, {nullptr, 0},
    {"Aktuelle Auswahl im Kontenbaum", 20}, {nullptr, 0}, {"Einnahmen", 30}, {"Ausgaben", 40},
    {"Neutral", 50}, {"Finanzkonten", 60}, {nullptr, 0},
};

} // namespace

// --- Prompts ------------------------------------------------------------------------

void QtBookingPrompts::Message(const std::string& text) { ShowMessage(text, zlv::MessageIcon::None, zlv::MessageButtons::Ok, owner_); }

zlv::MessageAnswer QtBookingPrompts::Question(const std::string& text, zlv::MessageButtons buttons)
{
    return ShowMessage(text, zlv::MessageIcon::Question, buttons, owner_);
}

bool QtBookingPrompts::AskDelete(const std::string& text) { return zelvaro::AskDelete(text, owner_); }

bool QtBookingPrompts::Hint(int number)
{
    // A hint the user has switched off counts as confirmed and is never shown, so the caller
    // continues as if it had been accepted.
    CHintDlg hint(number, profile_, owner_);
    if (hint.DoNotShow()) return true;
    return hint.exec() == QDialog::Accepted;
}

void QtBookingPrompts::OpenAssets()
{
    if (const auto& open = GetFrameCalls().openAssets) open();
}

void QtBookingPrompts::OpenFile(const std::string& path)
{
    // The path is taken as UTF-8. Going through fromLocalFile makes a proper file URL of it, even
    // when it contains spaces or umlauts.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(path.c_str())));
}

bool QtBookingPrompts::AccountTreeSelection(int32_t& id) { return MainAccountTreeSelection(id); }

// --- Form -----------------------------------------------------------------------------

std::function<int(CBuchungsDialog&)>& CBuchungsDialog::SplitRunner()
{
    // The static lives inside the function and is returned by reference, so assigning to the
    // result installs a runner for all forms. While it is empty, Aufteilen runs the split dialog
    // with exec.
    static std::function<int(CBuchungsDialog&)> runner;
    return runner;
}

CBuchungsDialog::CBuchungsDialog(FormLayout layout, zlv::ProfileStore& profile, QWidget* parent,
                                 std::unique_ptr<BookingFormLogic> splitLogic, BookingPrompts* prompts)
    : QDialog(parent), layout_(layout), profile_(profile)
{
    // Prompts passed in are borrowed and must outlive the form; otherwise the form makes and owns
    // its own. A split dialog is given the prompts of the form that opened it.
    if (prompts) {
        prompts_ = prompts;
    } else {
        ownPrompts_ = std::make_unique<QtBookingPrompts>(profile, this);
        prompts_ = ownPrompts_.get();
    }
    // A QDialog is a window of its own by default. Clearing that lets the main forms sit inside
    // their parent, while the split part remains a real dialog.
    if (layout != FormLayout::SplitPart) setWindowFlags(Qt::Widget);
    setObjectName(layout == FormLayout::Expert ? "BookingFormExpert"
                  : layout == FormLayout::Simple ? "BookingFormSimple"
                                                 : "BookingFormSplit");
    Build();
    // A split dialog receives logic that BeginSplit has already prepared. A main form builds its
    // own in CompanyChanged, which needs the list and controls that Build has just made.
    if (splitLogic) {
        logic_ = std::move(splitLogic);
        setWindowTitle(ToQ(logic_->windowCaption));
        setModal(true);
    } else {
        CompanyChanged();
    }
    Push();
}

CBuchungsDialog::~CBuchungsDialog()
{
    // Set before anything is taken down: the callbacks for focus, selection and keys test it and
    // return instead of acting on a half-destroyed form.
    dying_ = true;
    if (theFollower && layout_ != FormLayout::SplitPart) theFollower->FormGone(*this);
    // The logic of a split part is not closed here; the form that opened the dialog finishes it
    // through EndSplit.
    if (logic_ && layout_ != FormLayout::SplitPart) logic_->Close();
    // The controls go while the rules still exist: a control that loses the
    // focus as it goes calls back into the form.
    for (QObject* child : children())
        if (child->isWidgetType()) delete child;
}

// Null means that this layout has no such control. Pull, Push and the wiring rely on that answer
// to serve all three layouts with the same code.
QWidget* CBuchungsDialog::Control(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Each control that Pull, Push or the key filter should reach has to go through here, since they
// find their widgets through controls_ and the id property.
QWidget* CBuchungsDialog::Make(int id, QWidget* widget)
{
    widget->setProperty(kIdProperty, id);
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    controls_[id] = widget;
    return widget;
}

QMenu* CBuchungsDialog::FilterMenu(bool soll)
{
    auto* menu = new QMenu(this);
    for (const auto& item : kFilterMenu) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        // For "Einnahmen" with offset 30 this gives 5030 in the Soll menu and 5031 in the Haben
        // menu, so the logic can tell from the command alone which side is meant.
        const int command = 5000 + item.offset + (soll ? 0 : 1);
        QAction* action = menu->addAction(ToQ(item.text));
        action->setCheckable(true);
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { Act([&] { logic_->OnKontenFilter(command); }); });
    }
    menu->addSeparator();
    // This entry opens something instead of naming a filter. It is not checkable, and the marking
    // below therefore passes over it.
    QAction* assets = menu->addAction(ToQ("Anlagen..."));
    connect(assets, &QAction::triggered, this, [this] { Act([&] { logic_->OnKontenFilter(filtercmd::Anlagen); }); });
    // The marks are set each time the menu opens, because the filter can also change elsewhere.
    // sollFilterType and habenFilterType hold the same command numbers that the actions carry.
    // Push disables the filter buttons while there is no logic_, so it exists when a menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, soll] {
        const int type = soll ? logic_->sollFilterType : logic_->habenFilterType;
        for (QAction* a : menu->actions())
            if (a->isCheckable()) a->setChecked(a->data().toInt() == type);
    });
    return menu;
}

QLabel* CBuchungsDialog::MakeLabel(int id, const char* text)
{
    return static_cast<QLabel*>(Make(id, new QLabel(ToQ(text), this)));
}

QPushButton* CBuchungsDialog::MakeButton(int id, const char* text)
{
    return static_cast<QPushButton*>(Make(id, new QPushButton(ToQ(text), this)));
}

QCheckBox* CBuchungsDialog::MakeCheck(int id, const char* text)
{
    return static_cast<QCheckBox*>(Make(id, new QCheckBox(ToQ(text), this)));
}

QComboBox* CBuchungsDialog::MakeCombo(int id, bool editable)
{
    auto* c = new CDBComboBox(this);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(20);
    // With this policy long account names do not widen the form: the box asks for room for about
    // nine characters and gets more only from the layout.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(9);
    return static_cast<QComboBox*>(Make(id, c));
}

// Account numbers and the receipt number: may be empty, no sign; the
// amount: two decimals, never empty, no sign.
CIntegerEdit* CBuchungsDialog::MakeNumberEdit(int id, bool emptyAllowed, int decimals)
{
    auto* e = new CIntegerEdit(this);
    e->m_bEmptyAllowed = emptyAllowed;
    e->m_nDecimals = decimals;
    e->m_bMinusAllowed = false;
    return static_cast<CIntegerEdit*>(Make(id, e));
}

namespace {

QHBoxLayout* BoxOf(std::initializer_list<QWidget*> widgets, bool stretch = false)
{
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    for (QWidget* w : widgets) h->addWidget(w);
    // The stretch takes the spare width, so the widgets stay together at the left instead of being
    // pulled apart.
    if (stretch) h->addStretch(1);
    return h;
}

} // namespace

// The controls are made in the order the form has always made them (the
// children's order), then laid out.
void CBuchungsDialog::Build()
{
    MakeDateControls();
    MakeEntryControls();
    MakeLayoutControls();
    MakeList();
    // LayOutEntries creates this layout and fills it. In the split dialog it also places it; in
    // the main forms LayOutButtons does, which is why it is passed along.
    QVBoxLayout* info = nullptr;
    QGroupBox* group = LayOutEntries(info);
    QGridLayout* buttons = LayOutButtons(info);
    LayOutForm(group, buttons);
    // These three steps run last because they go through controls_, and LayOutForm still replaces
    // one entry there.
    Wire();
    SetTabOrder();
    FilterKeys();
}

// The date with its own up and down arrows.
void CBuchungsDialog::MakeDateControls()
{
    auto* date = static_cast<CDBDateEdit*>(Make(ctl::Datum, new CDBDateEdit(this)));
    date->setMaxLength(10);
    date->setFixedWidth(90);
    auto* spinUp = new QToolButton(this);
    spinUp->setArrowType(Qt::UpArrow);
    auto* spinDown = new QToolButton(this);
    spinDown->setArrowType(Qt::DownArrow);
    auto* spin = Make(ctl::DatumSpin, new QWidget(this));
    {
        auto* v = new QVBoxLayout(spin);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (QToolButton* b : {spinUp, spinDown}) {
            b->setFixedSize(18, 12);
            // Without a focus policy, clicking an arrow leaves the focus in the field the user was
            // in, so no focus-lost handling is set off.
            b->setFocusPolicy(Qt::NoFocus);
            v->addWidget(b);
        }
    }
    // The up arrow sends -1 and the down arrow 1; what a step means for the date is left to
    // OnDatumSpin.
    connect(spinUp, &QToolButton::clicked, this, [this] { Act([&] { logic_->OnDatumSpin(-1); }); });
    connect(spinDown, &QToolButton::clicked, this, [this] { Act([&] { logic_->OnDatumSpin(1); }); });
}

// The controls every layout has.
void CBuchungsDialog::MakeEntryControls()
{
    const bool split = layout_ == FormLayout::SplitPart;
    const bool simple = layout_ == FormLayout::Simple;
    MakeCombo(ctl::Belegnummern, !simple);
    auto* receipt = MakeNumberEdit(ctl::Belegnummer, true, 0);
    receipt->setFixedWidth(60);
    MakeCombo(ctl::Buchungstext, true);
    auto* textButton = MakeButton(ctl::BuchungstextButton, "...");
    textButton->setFixedWidth(28);
    textButton->setToolTip(ToQ("Buchungstexte verwalten"));
    auto* amount = MakeNumberEdit(ctl::Betrag, false, 2);
    amount->setFixedWidth(96);
    amount->setAlignment(Qt::AlignRight);
    MakeCheck(ctl::Brutto, "Brutto");
    auto* sollNr = MakeNumberEdit(ctl::SollNummer, true, 0);
    sollNr->setMaxLength(5);
    sollNr->setFixedWidth(60);
    MakeCombo(ctl::Soll, false);
    auto* sollFilter = static_cast<QToolButton*>(Make(ctl::SollFilter, new QToolButton(this)));
    sollFilter->setText(ToQ("Filter"));
    sollFilter->setPopupMode(QToolButton::InstantPopup);
    sollFilter->setMenu(FilterMenu(true));
    MakeCombo(ctl::Steuer, false);
    // This caption only stands until the logic supplies one: Push replaces it when labelSoll is
    // not empty.
    MakeLabel(ctl::LabelSoll, simple ? "Kategorie:" : split ? "Konto:" : "Sollkonto:");
    MakeLabel(ctl::LabelBetrag, "Betrag:");
    MakeLabel(ctl::SollSaldo, "");
    // Only a placeholder for the id. LayOutForm hides this label and enters the group box under
    // the same number.
    MakeLabel(ctl::Gruppe, "");
    auto* buchen = MakeButton(ctl::Buchen, "&Buchen");
    // As a default button this would be pressed by QDialog on Enter. Whether Enter posts is
    // decided in eventFilter through EnterPosts, so the button must not take the key on its own.
    buchen->setDefault(false);
    buchen->setAutoDefault(false);
    MakeButton(ctl::Neu, "&Neu");
    MakeButton(ctl::Storno, "&Löschen"_cp1252);
    MakeCheck(ctl::KontonrAnzeigen, "Kontonr. anzeigen");
    MakeButton(ctl::BelegScannen, "Beleg einscannen");
    MakeButton(ctl::BelegAnschauen, "Beleg anschauen");
    MakeButton(ctl::BelegEntfernen, "Beleg entfernen");
}

// The controls only the main forms, only the split dialog, only the expert
// or only the simple form have.
void CBuchungsDialog::MakeLayoutControls()
{
    if (layout_ != FormLayout::SplitPart) {
        MakeLabel(ctl::LabelBelegnummer, layout_ == FormLayout::Simple ? "Konto:" : "Belegnummer:");
        MakeButton(ctl::Aufteilen, "&Aufteilen");
        MakeButton(ctl::Hilfe, "&Hilfe");
        MakeCheck(ctl::Schnellbuch, "Schnellbuchmodus");
        MakeCheck(ctl::BelegnummernNutzen, "Belegnummern nutzen");
        MakeCheck(ctl::KontierungsABC, "Kontierungs-ABC");
        MakeLabel(ctl::Steuerzeile, "");
        MakeLabel(ctl::HabenSaldo, "");
        MakeLabel(ctl::ListCaption, "");
        // The list view button has the shaded face of the tool pane's buttons.
        auto* listenansicht = new CxShadeButton(ToQ("Listenansicht..."), this);
        listenansicht->SetCaptionFont("Tahoma", 13, 400, false, false);
        listenansicht->CreateShadeBitmaps(8, 8, 10, 0, 0);
        listenansicht->SetToolTip("Listenansicht konfigurieren...");
        Make(ctl::Listenansicht, listenansicht);
        // The company's logo below the buttons; a double click picks another.
        auto* logo = static_cast<CPicStatic*>(Make(ctl::Logo, new CPicStatic(this)));
        logo->setObjectName("Logo");
        logo->setToolTip(ToQ("Sie können das Logo mit einem Doppelklick in den Bildbereich ändern..."_cp1252));
        logo->setMinimumSize(120, 40);
    } else {
        MakeLabel(ctl::Rest, "");
        MakeButton(ctl::Ok, "OK");
        MakeButton(ctl::Cancel, "Abbrechen");
    }
    if (layout_ == FormLayout::Expert) {
        auto* habenNr = MakeNumberEdit(ctl::HabenNummer, true, 0);
        habenNr->setMaxLength(5);
        habenNr->setFixedWidth(60);
        MakeCombo(ctl::Haben, false);
        auto* habenFilter = static_cast<QToolButton*>(Make(ctl::HabenFilter, new QToolButton(this)));
        habenFilter->setText(ToQ("Filter"));
        habenFilter->setPopupMode(QToolButton::InstantPopup);
        habenFilter->setMenu(FilterMenu(false));
        MakeLabel(ctl::LabelHaben, "Habenkonto:");
    }
    if (layout_ == FormLayout::Simple) {
        auto* seriesButton = MakeButton(ctl::BelegnummernButton, "...");
        seriesButton->setFixedWidth(28);
        seriesButton->setToolTip(ToQ("Belegnummern verwalten"));
        // Radio buttons with the same parent exclude each other. Pull therefore reads only
        // Einnahme and takes Ausgabe as its opposite.
        Make(ctl::Einnahme, new QRadioButton(ToQ("Einnahme"), this));
        Make(ctl::Ausgabe, new QRadioButton(ToQ("Ausgabe"), this));
    }
}

// A double click only tells the form (no editing in place); several rows
// can be deleted at once; invalid bookings read "Unvollständig!".
void CBuchungsDialog::MakeList()
{
    DBListOptions listOptions;
    listOptions.inPlaceEditing = false;
    listOptions.multipleSelection = layout_ != FormLayout::SplitPart;
    list_ = static_cast<CDBBaseList*>(Make(ctl::Liste, new CDBBaseList(nullptr, &listOptions, this)));
    list_->m_StatusField = CBuchung::INVALID;
}

// The grid of the entries, inside the group box that names the mode; info
// gets the balances and the tax line (placed in the grid of the split
// dialog, under the buttons of the main forms).
QGroupBox* CBuchungsDialog::LayOutEntries(QVBoxLayout*& info)
{
    const bool split = layout_ == FormLayout::SplitPart;
    const bool simple = layout_ == FormLayout::Simple;
    auto plain = [&](const char* text) { return new QLabel(ToQ(text), this); };
    QWidget* receipt = Control(ctl::Belegnummer);
    auto* group = new QGroupBox(this);
    group->setObjectName("ctl1047box");
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(2);
    dateRow->addWidget(Control(ctl::Datum));
    dateRow->addWidget(Control(ctl::DatumSpin));
    dateRow->addStretch(1);
    // Counts the rows in use, so that the rows only some layouts have leave no gap in the others.
    int row = 0;
    grid->addWidget(plain("Datum:"), row, 0);
    grid->addLayout(dateRow, row, 1);
    if (!split) {
        grid->addWidget(Control(ctl::LabelBelegnummer), row, 2);
        if (simple)
            grid->addLayout(BoxOf({Control(ctl::Belegnummern), Control(ctl::BelegnummernButton), receipt}), row, 3);
        else
            grid->addLayout(BoxOf({Control(ctl::Belegnummern), receipt}), row, 3);
    }
    ++row;
    grid->addWidget(plain("Buchungstext:"), row, 0);
    grid->addLayout(BoxOf({Control(ctl::Buchungstext), Control(ctl::BuchungstextButton)}), row, 1, 1, 3);
    ++row;
    grid->addWidget(Control(ctl::LabelBetrag), row, 0);
    grid->addLayout(BoxOf({Control(ctl::Betrag), Control(ctl::Brutto)}, true), row, 1);
    grid->addWidget(plain(simple || split ? "Steuer:" : "Steuern:"), row, 2);
    grid->addWidget(Control(ctl::Steuer), row, 3);
    ++row;
    grid->addWidget(Control(ctl::LabelSoll), row, 0);
    grid->addLayout(BoxOf({Control(ctl::SollNummer), Control(ctl::Soll), Control(ctl::SollFilter)}), row, 1, 1, 3);
    ++row;
    if (layout_ == FormLayout::Expert) {
        grid->addWidget(Control(ctl::LabelHaben), row, 0);
        grid->addLayout(BoxOf({Control(ctl::HabenNummer), Control(ctl::Haben), Control(ctl::HabenFilter)}), row, 1,
                        1, 3);
        ++row;
    }
    if (simple) {
        grid->addLayout(BoxOf({Control(ctl::Einnahme), Control(ctl::Ausgabe)}, true), row, 1);
        ++row;
    }
    // Made without a parent, since its place depends on the layout; adding it to a grid gives it
    // its owner.
    info = new QVBoxLayout;
    info->setSpacing(3);
    if (!split) {
        for (int id : {ctl::Steuerzeile, ctl::SollSaldo, ctl::HabenSaldo}) {
            static_cast<QLabel*>(Control(id))->setWordWrap(true);
            info->addWidget(Control(id));
        }
    } else {
        info->addWidget(Control(ctl::SollSaldo));
        info->addWidget(Control(ctl::Rest));
        info->addStretch(1);
        // In the split layout row has reached 4 by now (date, text, amount, account), so the block
        // spans rows 0 to 3 beside the entries.
        grid->addLayout(info, 0, 4, row, 1);
        grid->setColumnMinimumWidth(4, 180);
    }
    // Column 3 takes the spare width, which goes to the tax box and to the fields that span up to
    // it.
    grid->setColumnStretch(3, 1);
    return group;
}

// The buttons at the right.
QGridLayout* CBuchungsDialog::LayOutButtons(QVBoxLayout* info)
{
    const bool split = layout_ == FormLayout::SplitPart;
    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    // b is the current row and is raised with the last button placed in it. In the main forms
    // scanning thus lands in row 3, after the help button alone in row 2; in the split dialog it
    // is also row 3, after OK and Abbrechen in row 2.
    int b = 0;
    buttons->addWidget(Control(ctl::Buchen), b, 0);
    buttons->addWidget(Control(ctl::Neu), b++, 1);
    if (!split) {
        buttons->addWidget(Control(ctl::Aufteilen), b, 0);
        buttons->addWidget(Control(ctl::Storno), b++, 1);
        buttons->addWidget(Control(ctl::Hilfe), b++, 1);
    } else {
        buttons->addWidget(Control(ctl::Storno), b++, 0);
        buttons->addWidget(Control(ctl::Ok), b, 0);
        buttons->addWidget(Control(ctl::Cancel), b++, 1);
    }
    buttons->addWidget(Control(ctl::BelegScannen), b++, 0, 1, 2);
    buttons->addWidget(Control(ctl::BelegAnschauen), b, 0);
    buttons->addWidget(Control(ctl::BelegEntfernen), b++, 1);
    // The balances and the tax line under the buttons, so that the form
    // keeps to the width of a small screen beside the account panes.
    if (!split) buttons->addLayout(info, b++, 0, 1, 2);
    if (QWidget* logo = Control(ctl::Logo)) buttons->addWidget(logo, b, 0, 1, 2);
    // The last row takes the spare height. In the main forms that is row 6 with the logo; in the
    // split dialog it is the empty row 5, which keeps the buttons at the top.
    buttons->setRowStretch(b, 1);
    return buttons;
}

// The entries and buttons on top, the options below them, then the list
// under its caption.
void CBuchungsDialog::LayOutForm(QGroupBox* group, QGridLayout* buttons)
{
    const bool split = layout_ == FormLayout::SplitPart;
    QFont bold = font();
    bold.setBold(true);
    auto* options = new QHBoxLayout;
    options->addWidget(Control(ctl::KontonrAnzeigen));
    if (!split) {
        options->addWidget(Control(ctl::Schnellbuch));
        options->addWidget(Control(ctl::BelegnummernNutzen));
        options->addWidget(Control(ctl::KontierungsABC));
    }
    options->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(buttons);

    QHBoxLayout* listHead = nullptr;
    if (!split) {
        listHead = new QHBoxLayout;
        static_cast<QLabel*>(Control(ctl::ListCaption))->setFont(bold);
        listHead->addWidget(Control(ctl::ListCaption), 1);
        listHead->addWidget(Control(ctl::Listenansicht));
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 10);
    outer->addLayout(top);
    outer->addLayout(options);
    if (listHead) outer->addLayout(listHead);
    outer->addWidget(list_, 1);
    Control(ctl::Gruppe)->hide();
    // Only the caption is bold (the mode), not the controls inside.
    group->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; } QGroupBox * { font-weight: normal; }"));
    // From here on Control(ctl::Gruppe) returns the group box, and Push sets its title through it.
    // The hidden label is no longer reachable by id.
    controls_[ctl::Gruppe] = group;
    group->setProperty(kIdProperty, ctl::Gruppe);
    if (split) {
        // The parts keep the main booking's date.
        static_cast<CDBDateEdit*>(Control(ctl::Datum))->setReadOnly(true);
        resize(720, 480);
    }
}

// Tab follows the screen: the entry grid row by row, then the buttons at the
// right, the options and the list below.
void CBuchungsDialog::SetTabOrder()
{
    QWidget* previous = nullptr;
    for (int id : {ctl::Datum, ctl::Belegnummern, ctl::BelegnummernButton, ctl::Belegnummer, ctl::Buchungstext,
                   ctl::BuchungstextButton, ctl::Betrag, ctl::Brutto, ctl::Steuer, ctl::SollNummer, ctl::Soll,
                   ctl::SollFilter, ctl::HabenNummer, ctl::Haben, ctl::HabenFilter, ctl::Einnahme, ctl::Ausgabe,
                   ctl::Buchen, ctl::Neu, ctl::Aufteilen, ctl::Storno, ctl::Hilfe, ctl::Ok, ctl::Cancel,
                   ctl::BelegScannen, ctl::BelegAnschauen, ctl::BelegEntfernen, ctl::Logo, ctl::KontonrAnzeigen,
                   ctl::Schnellbuch, ctl::BelegnummernNutzen, ctl::KontierungsABC, ctl::Listenansicht, ctl::Liste}) {
        QWidget* w = Control(id);
        if (!w) continue;
        // Links the last control that exists to the next one that does. In the expert form, which
        // has no BelegnummernButton, the tab goes straight from Belegnummern to Belegnummer.
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
}

// Enter, Tab and Escape go through the form's rules.
void CBuchungsDialog::FilterKeys()
{
    for (auto& [id, w] : controls_) {
        w->installEventFilter(this);
        // An editable combo box contains a line edit of its own that can receive keys, so it gets
        // the filter too. FocusId later climbs from there to the number of the combo box.
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->installEventFilter(this);
    }
}

void CBuchungsDialog::Wire()
{
    // Makes the usual connection: the handler runs inside Act, with its guards and the Pull and
    // Push around it. A number without a button in this layout connects nothing.
    auto clicked = [&](int id, auto handler) {
        if (auto* b = qobject_cast<QAbstractButton*>(Control(id)))
            connect(b, &QAbstractButton::clicked, this, [this, handler] { Act(handler); });
    };
    clicked(ctl::Buchen, [this] { Buchen(); });
    connect(static_cast<QPushButton*>(Control(ctl::Buchen)), &QPushButton::clicked, this, [] {});
    clicked(ctl::Neu, [this] { logic_->OnNeu(); });
    clicked(ctl::Brutto, [this] { logic_->OnBrutto(); });
    clicked(ctl::KontonrAnzeigen, [this] { logic_->OnKontonummernAnzeigen(); });
    clicked(ctl::Schnellbuch, [this] { logic_->OnSchnellbuchmodus(); });
    clicked(ctl::BelegnummernNutzen, [this] { logic_->OnBelegnummernNutzen(); });
    clicked(ctl::Einnahme, [this] { logic_->OnEinnahme(); });
    clicked(ctl::Ausgabe, [this] { logic_->OnAusgabe(); });
    clicked(ctl::Hilfe, [this] { ShowProgramHelp(this, logic_->Simple() ? 1250 : 1240); });
    // These handlers are connected without Act because they open a dialog in between or call Act
    // themselves once they know the result.
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::BuchungstextButton)))
        connect(b, &QAbstractButton::clicked, this, [this] { OnBuchungstexteDialog(); });
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::BelegnummernButton)))
        connect(b, &QAbstractButton::clicked, this, [this] { OnBelegnummernDialog(); });
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::KontierungsABC)))
        connect(b, &QAbstractButton::clicked, this, [this](bool checked) { OnKontierungsAbc(checked); });
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::Storno)))
        connect(b, &QAbstractButton::clicked, this, [this] { Storno(); });
    clicked(ctl::BelegScannen, [this] { logic_->OnBelegEinscannen(); });
    clicked(ctl::BelegAnschauen, [this] { logic_->OnBelegAnschauen(); });
    clicked(ctl::BelegEntfernen, [this] { logic_->OnBelegEntfernen(); });
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::Aufteilen)))
        connect(b, &QAbstractButton::clicked, this, [this] { Aufteilen(); });
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::Ok)))
        connect(b, &QAbstractButton::clicked, this, [this] { accept(); });
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::Cancel)))
        connect(b, &QAbstractButton::clicked, this, [this] { reject(); });
    // activated is sent only for a choice made by the user. currentIndexChanged would also fire
    // when PushCombo selects an entry.
    for (int id : {ctl::Belegnummern, ctl::Buchungstext, ctl::Soll, ctl::Haben, ctl::Steuer})
        if (auto* c = qobject_cast<QComboBox*>(Control(id)))
            connect(c, QOverload<int>::of(&QComboBox::activated), this, [this, id](int) { ComboChosen(id); });
    // textEdited comes only from typing, not from setText, so the values Push writes do not count
    // as entries.
    auto edited = [&](int id, auto handler) {
        if (auto* e = qobject_cast<QLineEdit*>(Control(id)))
            connect(e, &QLineEdit::textEdited, this, [this, handler](const QString&) { Act(handler); });
    };
    edited(ctl::SollNummer, [this] { logic_->OnSollNummerChange(); });
    edited(ctl::HabenNummer, [this] { logic_->OnHabenNummerChange(); });
    edited(ctl::Betrag, [this] { logic_->OnBetragChange(); });
    for (int id : {ctl::SollNummer, ctl::HabenNummer, ctl::Betrag, ctl::Belegnummer}) {
        if (auto* e = dynamic_cast<CIntegerEdit*>(Control(id)))
            e->onFocusLost = [this, id](QWidget* next, CIntegerEdit*) {
                // Next is null when no widget of the program takes the focus, for instance when
                // the user switches to another program; the field is then not treated as left.
                if (!logic_ || pushing_ || dying_ || !next) return;
                Pull();
                // The logic needs the text just typed, hence the Pull before this call. The second
                // argument tells it whether the focus stays inside the form.
                logic_->OnNummerKillFocus(id, isAncestorOf(next));
            };
    }
    list_->onSelectionChanged = [this](int32_t, CDBBaseList*) {
        if (pushing_ || !logic_ || dying_) return;
        std::vector<int> rows;
        // selectedRows gives the rows in no dependable order. Sorted, they follow the screen: if
        // rows 5 and 2 are selected, the record in row 2 comes first and is the one loaded below.
        for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        std::vector<int32_t> ids;
        for (int row : rows) ids.push_back(list_->Model()->IdAt(row));
        // The list reports one change twice (selection and current row).
        if (!ids.empty() && ids == logic_->listSelection) return;
        Pull();
        // Only the first selected booking is passed on, or -1 when nothing is selected.
        logic_->OnListSelect(ids.empty() ? -1 : ids.front());
        // Set after OnListSelect so that the whole multiple selection stands; Push clears the
        // list's selection and selects exactly these ids again.
        logic_->listSelection = ids;
        Push();
    };
    list_->onDoubleClick = [this](int32_t id, CDBBaseList*) {
        if (id < 0) return;
        Act([&] { logic_->LoadBuchung(id); });
    };
    if (auto* b = qobject_cast<QAbstractButton*>(Control(ctl::Listenansicht)))
        connect(b, &QAbstractButton::clicked, this, [this] { OnListenansicht(); });
}

// The form does not take ownership. Passing null ends the notifications, and a follower must do so
// before it goes.
void SetBookingFormFollower(BookingFormFollower* follower) { theFollower = follower; }

// The common cycle around a logic call. It does nothing without logic, during a Push or while the
// form is being destroyed. The follower is told last, so it sees the state after the action and
// the finished display.
template <typename F> void CBuchungsDialog::Act(F&& action)
{
    if (!logic_ || pushing_ || dying_) return;
    Pull();
    action();
    Push();
    if (theFollower && layout_ != FormLayout::SplitPart) theFollower->FormActed(*this);
}

void CBuchungsDialog::ComboChosen(int id)
{
    if (!logic_ || pushing_ || dying_) return;
    auto* c = static_cast<QComboBox*>(Control(id));
    Pull();
    // The logic works with record ids and not with positions, so the id is taken from the item's
    // data; -1 stands for no entry. It is read before OnComboSelect, which may change the lists.
    const int32_t record = c->currentIndex() >= 0 ? c->currentData().toInt() : -1;
    logic_->OnComboSelect(id, record);
    Push();
    if (theFollower && layout_ != FormLayout::SplitPart) theFollower->FormActed(*this);
}

void CBuchungsDialog::Pull()
{
    BookingFormLogic& l = *logic_;
    // A control the layout does not have reads as an empty text. In the simple form
    // habenNummerText is therefore empty after each Pull.
    auto text = [&](int id) {
        auto* e = qobject_cast<QLineEdit*>(Control(id));
        return e ? FromQ(e->text()) : std::string{};
    };
    // Unlike a text, a missing check box keeps the value the logic already has, so a split dialog
    // does not switch off quick entry just because it lacks the box.
    auto checked = [&](int id, bool fallback) {
        auto* b = qobject_cast<QAbstractButton*>(Control(id));
        return b ? b->isChecked() : fallback;
    };
    auto combo = [&](int id, Combo& model) {
        auto* c = qobject_cast<QComboBox*>(Control(id));
        if (!c) return;
        // An index the model does not have becomes -1, which also protects the texts[selected]
        // accesses below.
        model.selected = c->currentIndex() < model.Count() ? c->currentIndex() : -1;
        if (c->isEditable()) {
            model.editText = FromQ(c->currentText());
            // Typed text that no longer matches the entry is free text. If "Miete" was selected
            // and the user makes it "Miete Mai", selected becomes -1 and editText holds the new
            // wording.
            if (model.selected >= 0 && model.texts[model.selected] != model.editText) model.selected = -1;
        } else if (model.selected >= 0) {
            model.editText = model.texts[model.selected];
        }
    };
    // The split dialog shows splitDateText, which cannot be edited. Reading it here would write it
    // over the logic's dateText.
    if (layout_ != FormLayout::SplitPart) l.dateText = text(ctl::Datum);
    l.belegnummerText = text(ctl::Belegnummer);
    l.betragText = text(ctl::Betrag);
    l.sollNummerText = text(ctl::SollNummer);
    l.habenNummerText = text(ctl::HabenNummer);
    combo(ctl::Belegnummern, l.belegnummern);
    combo(ctl::Buchungstext, l.buchungstext);
    combo(ctl::Soll, l.soll);
    combo(ctl::Haben, l.haben);
    combo(ctl::Steuer, l.steuer);
    l.brutto = checked(ctl::Brutto, l.brutto);
    l.einnahme = checked(ctl::Einnahme, l.einnahme);
    l.kontonummernAnzeigen = checked(ctl::KontonrAnzeigen, l.kontonummernAnzeigen);
    l.schnellbuchmodus = checked(ctl::Schnellbuch, l.schnellbuchmodus);
    l.belegnummernNutzen = checked(ctl::BelegnummernNutzen, l.belegnummernNutzen);
}

void CBuchungsDialog::PushCombo(int id, const Combo& model, bool editable)
{
    auto* c = qobject_cast<QComboBox*>(Control(id));
    if (!c) return;
    // Push runs after each typed character in some fields, so a list that already agrees in count,
    // ids and texts is left standing and only selection and text are set.
    bool same = c->count() == model.Count();
    for (int i = 0; same && i < model.Count(); ++i)
        same = c->itemData(i).toInt() == model.ids[i] && FromQ(c->itemText(i)) == model.texts[i];
    if (!same) {
        c->clear();
        for (int i = 0; i < model.Count(); ++i) c->addItem(ToQ(model.texts[i]), model.ids[i]);
    }
    c->setCurrentIndex(model.selected);
    // Must follow setCurrentIndex, which puts the entry's own text into the edit field and would
    // overwrite free text set earlier.
    if (editable && c->isEditable()) c->setEditText(ToQ(model.Text()));
}

// Reads the columns of the booking list view from the engine, in their display order. Without an
// open company or a booking table the result is empty.
std::vector<int> CBuchungsDialog::ListFields()
{
    std::vector<int> fields;
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    if (!theGlobal.IsOpen() || !table) return fields;
    const int n = theKorvaxApi.KORVAX_GetListDisplayFieldSize(table, CGlobal::kBuchungenView);
    for (int i = 0; i < n; ++i) {
        ListDisplayFieldInfo info{};
        // Preset to -1, so a column for which the engine reports no field is left out together
        // with those whose query fails.
        info.fieldIndex = -1;
        if (theKorvaxApi.KORVAX_GetListDisplayFieldInfo(table, CGlobal::kBuchungenView, i, &info) == 1 &&
            info.fieldIndex >= 0)
            fields.push_back(info.fieldIndex);
    }
    return fields;
}

void CBuchungsDialog::OnListenansicht()
{
    Act([&] { logic_->OnListenansicht(this); });
}

void CBuchungsDialog::PushList()
{
    BookingFormLogic& l = *logic_;
    // Push comes often, while the list changes seldom. Rows and selection are touched only when
    // the logic has raised listVersion; the -1 set by CompanyChanged makes the next Push count as
    // a change.
    if (shownListVersion_ == l.listVersion) return;
    shownListVersion_ = l.listVersion;
    // A refill: the list asks the engine itself, sorted and in the columns
    // of the list view.
    if (shownFillVersion_ != l.listFillVersion) {
        // The columns are built on the first fill after a company change and when the logic asks
        // for it. Otherwise the fill keeps the present ones.
        const bool first = shownFillVersion_ < 0;
        shownFillVersion_ = l.listFillVersion;
        list_->m_Table = theGlobal.m_dbBuchungen;
        list_->Fill(CGlobal::kBuchungenView, CGlobal::kBuchungenView, -2, first || l.listRebuildColumns, false,
                    l.listFilter.c_str());
        // The booking text takes the room the other columns leave (the last
        // column when the view has no text column).
        QHeaderView* header = list_->horizontalHeader();
        const auto& columns = list_->Model()->Columns();
        int text = -1;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            // Each column goes back to Interactive first, because an earlier fill may have set
            // Stretch on a column that no longer holds the booking text.
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            if (columns[static_cast<size_t>(c)].fieldIndex == CBuchung::BUCHUNGSTEXT) text = c;
        }
        header->setStretchLastSection(text < 0);
        if (text >= 0) header->setSectionResizeMode(text, QHeaderView::Stretch);
    }
    // Rows the form added (a posted booking) or took away (deleted ones)
    // since then.
    DataListModel& model = *list_->Model();
    // The rows are matched by id instead of being filled anew. With 1, 2, 3 on screen and 2, 3, 4
    // wanted, row 1 is removed, 4 is added and the other two stay untouched.
    const std::unordered_set<int32_t> wanted(l.listIds.begin(), l.listIds.end());
    // Goes from the bottom up, since removing a row shifts only the rows below it, and those have
    // been checked already.
    for (int row = model.rowCount() - 1; row >= 0; --row)
        if (!wanted.count(model.IdAt(row))) model.RemoveRowAt(row);
    // Added ids are entered here too, so an id that occurs twice in listIds still gives only one
    // row.
    std::unordered_set<int32_t> shown(model.Ids().begin(), model.Ids().end());
    for (int32_t id : l.listIds)
        if (shown.insert(id).second) list_->AddRecordRow(-2, id, false);
    // The selection is rebuilt from the logic. This sends selection signals, which the handler in
    // Wire ignores because pushing_ is set.
    list_->clearSelection();
    for (int32_t id : l.listSelection) {
        const int row = list_->FindRecordRow(id);
        // A selected booking can be absent from the list, for example when it has been deleted; it
        // is skipped.
        if (row < 0) continue;
        list_->selectionModel()->select(model.index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list_->scrollTo(model.index(row, 0));
    }
    // A changed booking shows its new values.
    list_->viewport()->update();
}

void CBuchungsDialog::Push()
{
    // With no logic everything but the list is disabled, and there are no values to show.
    // CompanyChanged enables the controls again once a company is open.
    if (!logic_) {
        for (auto& [id, w] : controls_)
            if (id != ctl::Liste) w->setEnabled(false);
        return;
    }
    pushing_ = true;
    BookingFormLogic& l = *logic_;
    auto setText = [&](int id, const std::string& text) {
        if (auto* e = qobject_cast<QLineEdit*>(Control(id))) {
            // setText moves the cursor to the end and drops the selection. Writing only real
            // differences lets the user go on typing in the middle of a number while each
            // character runs through Push.
            if (FromQ(e->text()) != text) e->setText(ToQ(text));
        } else if (auto* lab = qobject_cast<QLabel*>(Control(id))) {
            lab->setText(ToQ(text));
        } else if (auto* b = qobject_cast<QAbstractButton*>(Control(id))) {
            b->setText(ToQ(text));
        }
    };
    auto setChecked = [&](int id, bool on) {
        if (auto* b = qobject_cast<QAbstractButton*>(Control(id))) b->setChecked(on);
    };
    setText(ctl::Datum, layout_ == FormLayout::SplitPart ? l.splitDateText : l.dateText);
    setText(ctl::Belegnummer, l.belegnummerText);
    setText(ctl::Betrag, l.betragText);
    setText(ctl::SollNummer, l.sollNummerText);
    setText(ctl::HabenNummer, l.habenNummerText);
    PushCombo(ctl::Belegnummern, l.belegnummern, true);
    PushCombo(ctl::Buchungstext, l.buchungstext, true);
    PushCombo(ctl::Soll, l.soll, false);
    PushCombo(ctl::Haben, l.haben, false);
    PushCombo(ctl::Steuer, l.steuer, false);
    setChecked(ctl::Brutto, l.brutto);
    setChecked(ctl::Einnahme, l.einnahme);
    // Both buttons have to be set: Qt does not let the checked button of an exclusive group be
    // unchecked directly, so Einnahme only goes off when Ausgabe is switched on.
    setChecked(ctl::Ausgabe, !l.einnahme);
    setChecked(ctl::KontonrAnzeigen, l.kontonummernAnzeigen);
    setChecked(ctl::Schnellbuch, l.schnellbuchmodus);
    setChecked(ctl::BelegnummernNutzen, l.belegnummernNutzen);
    setText(ctl::Buchen, l.buchenCaption);
    setText(ctl::Storno, l.stornoCaption);
    setText(ctl::SollSaldo, l.sollSaldo);
    setText(ctl::HabenSaldo, l.habenSaldo);
    setText(ctl::Steuerzeile, l.steuerzeile);
    setText(ctl::Rest, l.restText);
    setText(ctl::ListCaption, l.listCaption);
    // An empty label text means that the logic has no wording of its own, and the caption given
    // when the control was made stays.
    if (!l.labelSoll.empty()) setText(ctl::LabelSoll, l.labelSoll);
    if (!l.labelHaben.empty()) setText(ctl::LabelHaben, l.labelHaben);
    if (!l.labelBetrag.empty()) setText(ctl::LabelBetrag, l.labelBetrag);
    if (auto* g = qobject_cast<QGroupBox*>(Control(ctl::Gruppe))) g->setTitle(ToQ(l.groupCaption));
    if (layout_ == FormLayout::SplitPart) setWindowTitle(ToQ(l.windowCaption));
    // The group box is left out because it contains the entry fields: hiding or disabling it would
    // do the same to all of them, whatever their own state says. The list is left out as well and
    // stays usable.
    for (const auto& [id, state] : l.controls) {
        QWidget* w = Control(id);
        if (!w || id == ctl::Gruppe || id == ctl::Liste) continue;
        w->setVisible(state.visible);
        w->setEnabled(state.enabled);
    }
    PushList();
    // Cleared before the focus moves, since onFocusLost returns early while pushing_ is set and
    // the logic would not hear that the field was left.
    pushing_ = false;
    if (l.focusRequest) {
        if (QWidget* w = Control(l.focusRequest); w && w->isVisible() && w->isEnabled()) w->setFocus();
        // Zero means no request. It is cleared even when the control could not take the focus, so
        // an old request cannot move the focus after a later action.
        l.focusRequest = 0;
    }
}

// Climbs from the widget to the nearest parent with an id, so the inner line edit of a combo box
// reports the combo's number. It stops at the form and returns 0 when nothing on the way has one.
// A watched object that is no widget is replaced by the current focus widget.
int CBuchungsDialog::FocusId(QObject* watched) const
{
    QWidget* start = qobject_cast<QWidget*>(watched);
    if (!start) start = QApplication::focusWidget();
    for (QWidget* w = start; w && w != this; w = w->parentWidget()) {
        const QVariant id = w->property(kIdProperty);
        if (id.isValid()) return id.toInt();
    }
    return 0;
}

bool CBuchungsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !logic_ || dying_) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool tab = key->key() == Qt::Key_Tab;
    const bool escape = key->key() == Qt::Key_Escape;
    const int focus = FocusId(watched);
    // The quick entry mode is asked first, with the texts just typed already pulled in, so it can
    // send the focus elsewhere than the tab order would. A nonzero target uses up the key.
    if (enter || tab) {
        Pull();
        if (const int target = logic_->QuickEntryTarget(focus)) {
            if (QWidget* w = Control(target)) w->setFocus();
            return true;
        }
    }
    // Has to stand before the general rule below, which would otherwise turn the Enter that should
    // post the booking into a step to the next field.
    if (enter && logic_->EnterPosts(focus)) {
        Buchen();
        return true;
    }
    if (!IsButtonLike(focus)) {
        if (enter) {
            // Returning true keeps the key from QDialog, which would look for a default button to
            // press.
            focusNextChild();
            return true;
        }
        // Escape is used up in all layouts. QDialog would call reject on it; here only the split
        // dialog does so, and the embedded forms ignore the key.
        if (escape) {
            if (layout_ == FormLayout::SplitPart) reject();
            return true;
        }
    } else if (escape) {
        if (layout_ == FormLayout::SplitPart) reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The main forms sit in the program's window and must not close themselves, so only a split dialog
// goes on. It stays open while CheckSplitSumme refuses.
void CBuchungsDialog::accept()
{
    if (layout_ != FormLayout::SplitPart) return;
    if (logic_ && !logic_->CheckSplitSumme()) return;
    QDialog::accept();
}

// Cancelling needs the same check as OK: the split dialog does not close by either way while
// CheckSplitSumme refuses.
void CBuchungsDialog::reject()
{
    if (layout_ != FormLayout::SplitPart) return;
    if (logic_ && !logic_->CheckSplitSumme()) return;
    QDialog::reject();
}

void CBuchungsDialog::closeEvent(QCloseEvent* event)
{
    // Covers the close button of the window, which does not pass through the two dialog buttons.
    // Ignoring the event keeps the dialog open.
    if (layout_ == FormLayout::SplitPart && logic_ && !logic_->CheckSplitSumme()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Has its own Pull and Push because eventFilter calls it directly, outside Act.
void CBuchungsDialog::Buchen()
{
    if (!logic_) return;
    Pull();
    logic_->OnBuchen();
    Push();
}

void CBuchungsDialog::Neu() { Act([&] { logic_->OnNeu(); }); }

void CBuchungsDialog::Storno() { Act([&] { logic_->OnStorno(); }); }

// Splits the current booking in a dialog of its own. BeginSplit hands out the logic for the parts,
// the dialog takes ownership of it, and EndSplit brings the outcome back into the main logic.
void CBuchungsDialog::Aufteilen()
{
    if (!logic_) return;
    Pull();
    std::unique_ptr<BookingFormLogic> split = logic_->BeginSplit();
    // BeginSplit may already have changed the form's state, so it is shown even when no split
    // comes about and the pointer is null.
    Push();
    if (!split) return;
    {
        CBuchungsDialog dialog(FormLayout::SplitPart, profile_, this, std::move(split), prompts_);
        if (SplitRunner()) SplitRunner()(dialog);
        else dialog.exec();
        // Runs for each way the dialog can end and must stay inside the block, since the dialog
        // destroys the split logic when it goes out of scope.
        logic_->EndSplit(*dialog.Logic());
    }
    Push();
}

// Drops everything that belongs to the old company and starts again if one is open. The
// constructor uses the same path for the first start.
void CBuchungsDialog::CompanyChanged()
{
    if (layout_ == FormLayout::SplitPart) return;
    if (logic_) logic_->Close();
    logic_.reset();
    // With both at -1 the next Push treats the list as new, refills it and rebuilds its columns,
    // even if the new logic starts with the same version numbers.
    shownListVersion_ = -1;
    shownFillVersion_ = -1;
    // Takes the old table and its rows out of the list before new logic is made, so nothing on
    // screen still refers to the closed company.
    list_->Model()->Reset(nullptr, {}, {});
    if (auto* logo = dynamic_cast<CPicStatic*>(Control(ctl::Logo))) {
        if (theGlobal.IsOpen()) logo->LoadPicture(CompanyLogoFile(theGlobal.m_FirmenName));
        else logo->LoadPicture("");
    }
    if (theGlobal.IsOpen()) {
        logic_ = std::make_unique<BookingFormLogic>(layout_ == FormLayout::Simple, false, *prompts_, profile_, clock_);
        logic_->SetUp();
        // A Push without logic has disabled the controls. The logic's own states cover only the
        // ids it lists, so all are enabled here and the following Push narrows that down.
        for (auto& [id, w] : controls_) w->setEnabled(true);
    }
    Push();
}

void CBuchungsDialog::PeriodChanged(bool accountsTableChanged)
{
    if (!logic_) return;
    Act([&] { logic_->OnPeriodChanged(accountsTableChanged); });
}

void CBuchungsDialog::MasterDataChanged(int command)
{
    if (!logic_) return;
    Act([&] {
        // Only the lists that the changed master data feeds are read again. A command not listed
        // here changes nothing in the logic, but Act still refreshes the form.
        switch (command) {
        case 32771: logic_->FillBelegnummern(); break;
        case 32774: logic_->FillBuchungstexte(); break;
        case 32772: logic_->FillSteuersaetze(); break;
        case 32773: logic_->FillKonten(true, true); break;
        default: break;
        }
    });
}

void CBuchungsDialog::OnBuchungstexteDialog()
{
    if (!logic_) return;
    // Takes over the text being typed, so the dialog opens with what is on screen and not with the
    // last known state.
    Pull();
    CBuchungstexteDialog dialog(*prompts_, profile_, logic_->buchungstext.Text(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The pick list is refilled only after OK; Act pulls first, so entries in the other fields
    // survive the refresh.
    Act([&] { logic_->FillBuchungstexte(); });
}

void CBuchungsDialog::OnBelegnummernDialog()
{
    if (!logic_) return;
    Pull();
    CBelegnummmerndialog dialog(*prompts_, profile_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    Act([&] { logic_->FillBelegnummern(); });
}

void CBuchungsDialog::OnKontierungsAbc(bool open)
{
    auto* box = qobject_cast<QAbstractButton*>(Control(ctl::KontierungsABC));
    // Unticking the box, a form without logic and a missing index table all end the same way: an
    // open index window is closed and the box is cleared, so the tick never stands without a
    // window.
    if (!open || !logic_ || !theGlobal.m_dbKontenABC) {
        if (CABCKontenDialog* index = CABCKontenDialog::Current()) index->close();
        if (box) box->setChecked(false);
        return;
    }
    // There is one index window at a time; when it is already open, it stays as it is and no
    // second one is made.
    if (CABCKontenDialog::Current()) return;
    auto* index = new CABCKontenDialog(*prompts_, window());
    // The index window belongs to the top-level window and not to this form, so it can outlive it.
    // The QPointer turns null when the form goes, and both callbacks test it.
    QPointer<CBuchungsDialog> self(this);
    index->onPick = [self](int32_t account) {
        if (self) self->AccountListPicked(account);
    };
    index->onClosed = [self] {
        if (!self) return;
        if (auto* b = qobject_cast<QAbstractButton*>(self->Control(ctl::KontierungsABC))) b->setChecked(false);
    };
    index->show();
}

void CBuchungsDialog::UpdateStapelModus(bool stapel)
{
    Act([&] { logic_->UpdateStapelModus(stapel); });
}

void CBuchungsDialog::AccountTreeSelected(int32_t id)
{
    Act([&] { logic_->AccountTreeSelected(id); });
}

void CBuchungsDialog::AccountListPicked(int32_t id)
{
    Act([&] { logic_->AccountListPicked(id); });
}

// --- The view's page -------------------------------------------------------------------

namespace {
zlv::ProfileStore& FormProfile()
{
    // Created on first use and shared by all pages. It has to be static, because each form keeps
    // only a reference to it.
    static zlv::ProfileStore profile;
    return profile;
}
} // namespace

// Only the simple layout is told apart; any other value gives the expert form. Split dialogs are
// not made here but by Aufteilen.
BookingFormPage::BookingFormPage(BookingLayout layout, QWidget* parent)
    : form_(new CBuchungsDialog(layout == BookingLayout::Simple ? FormLayout::Simple : FormLayout::Expert,
                                FormProfile(), parent))
{
}

BookingFormPage::~BookingFormPage() { delete form_; }
QWidget* BookingFormPage::Widget() { return form_; }
void BookingFormPage::UpdateStapelModus(bool stapel) { form_->UpdateStapelModus(stapel); }
// Logic exists only while a company is open, so its presence answers the question.
bool BookingFormPage::CanBook() const { return form_->Logic() != nullptr; }
void BookingFormPage::AccountTreeSelected(int32_t id) { form_->AccountTreeSelected(id); }
void BookingFormPage::AccountListPicked(int32_t id) { form_->AccountListPicked(id); }
int BookingFormPage::BookingListRows() const { return form_->List()->Model()->rowCount(); }
void BookingFormPage::CompanyChanged() { form_->CompanyChanged(); }
void BookingFormPage::PeriodChanged(bool accountsTableChanged) { form_->PeriodChanged(accountsTableChanged); }
void BookingFormPage::MasterDataChanged(int command) { form_->MasterDataChanged(command); }
bool BookingFormPage::ConfigureListView(QWidget* owner)
{
    // Without a company there is no list view to configure, and the answer is the same as for a
    // cancelled dialog. Otherwise the form is refreshed whatever the user chose.
    if (!form_->Logic()) return false;
    const bool confirmed = form_->Logic()->OnListenansicht(owner);
    form_->Refresh();
    return confirmed;
}

void BookingFormPage::FillBelegnummern()
{
    // Without logic there is no list to refill; CompanyChanged sets up new logic when a company is
    // opened.
    if (!form_->Logic()) return;
    form_->Logic()->FillBelegnummern();
    form_->Refresh();
}

bool ChooseScanner(const std::vector<std::string>& devices, std::string& chosen)
{
    // No device gives false, and a single one is taken without asking; the question comes only
    // from two devices on. chosen is written only when the result is true.
    if (devices.empty()) return false;
    if (devices.size() == 1) {
        chosen = devices.front();
        return true;
    }
    QStringList names;
    for (const std::string& d : devices) names << QString::fromUtf8(d.c_str());
    bool ok = false;
    // The list is not editable, so the answer can only be one of the given names. Names go in as
    // UTF-8 and toStdString returns UTF-8, so the chosen name matches the device's own spelling.
    const QString name = QInputDialog::getItem(QApplication::activeWindow(), ToQ("Scanner auswählen"_cp1252),
                                               ToQ("Bitte wählen Sie den Scanner aus:"_cp1252), names, 0, false, &ok);
    if (!ok || name.isEmpty()) return false;
    chosen = name.toStdString();
    return true;
}

void RegisterBookingForm()
{
    // The scanner asks which device to use when SANE lists several.
    if (auto* sane = dynamic_cast<receipts::SaneScanner*>(&receipts::TheReceiptScanner()))
        sane->chooseDevice = ChooseScanner;
    // Must run before the program asks for a booking form. Each call makes a new page, and the
    // caller sees it only through the BookingForm interface and owns it.
    SetBookingFormFactory([](BookingLayout layout, QWidget* parent) -> std::unique_ptr<BookingForm> {
        return std::make_unique<BookingFormPage>(layout, parent);
    });
}

} // namespace zelvaro::bookings
