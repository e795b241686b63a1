/*
 * Mirrors the rules object in a tab widget and a row of buttons. User input goes down to rules_
 * (SelectPage, Ok, Cancel, Help), and the changes come back through the observer calls, which move
 * tabs with their signals blocked so that they are not taken for a user's choice. Each tab starts
 * as an empty holder; CurrentPageChanged creates the page's widget when it is first shown, after
 * the page has been set up. SetupWindow is reached from both Execute and showEvent and does its
 * work once.
 */
#include "korvax/ui/property_sheet.h"

#include "korvax/ui/dialog_texts.h"
#include "korvax/ui/parent_window.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/window_helpers.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvax {

namespace {

// The host's own page: no rules of the sheet's, only its widget.
class HostPage : public SheetPage {
public:
    explicit HostPage(QWidget* widget) : widget_(widget) {}
    std::string Title() const override { return FromQString(widget_->windowTitle()); }
    QWidget* CreatePageWidget(QWidget* parent) override
    {
        // setParent hides the widget; CurrentPageChanged shows it again. From here the holder in
        // the tab deletes it, not this page.
        widget_->setParent(parent);
        return widget_;
    }

private:
    QWidget* widget_;
};

} // namespace

TExPropertySheet::TExPropertySheet(QWidget* parent, const std::string& title, bool hideCancel, int startPage)
    : QDialog(DialogOwner(parent)), rules_(title, hideCancel, startPage)
{
    setWindowTitle(ToQString(title));
    // No "?" button in the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    tabs_ = new QTabWidget(this);
    ok_ = new QPushButton(ToQString(DialogButtonText(DialogButton::Ok)), this);
    cancel_ = new QPushButton(ToQString(DialogButtonText(DialogButton::Cancel)), this);
    help_ = new QPushButton(ToQString(DialogButtonText(DialogButton::Help)), this);
    ok_->setObjectName(QStringLiteral("ok"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    help_->setObjectName(QStringLiteral("help"));
    ok_->setDefault(true);
    // OK, Cancel and Help in a row from the right: with Cancel hidden, OK
    // moves into Cancel's place.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(help_, &QPushButton::clicked, this, [this] { rules_.Help(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { TabChosen(index); });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { EvActivateApp(state == Qt::ApplicationActive); });
    }
    // Only now, as the observer calls use the tabs and buttons created above.
    rules_.SetObserver(this);
    ButtonsChanged();
}

TExPropertySheet::~TExPropertySheet()
{
    // The page widgets go before the pages they show.
    rules_.SetObserver(nullptr);
    // rules_ is destroyed before the QDialog base deletes its children, so without this line the
    // page widgets would outlive their pages.
    delete tabs_;
}

void TExPropertySheet::SetHostPage(QWidget* page)
{
    hostPage_ = page;
    if (!page) return;
    // Owned from now on, even when the sheet never opens.
    page->setParent(this);
    page->hide();
}

void TExPropertySheet::SetupWindow()
{
    if (setUp_) return;
    setUp_ = true;
    if (hostPage_) rules_.AddPage(std::make_unique<HostPage>(hostPage_));
    rules_.Start();
    adjustSize();
    CenterWindow(this, nullptr);
}

int TExPropertySheet::Execute()
{
    SetupWindow();
    exec();
    return rules_.Result();
}

void TExPropertySheet::showEvent(QShowEvent* event)
{
    SetupWindow();
    QDialog::showEvent(event);
}

void TExPropertySheet::EvActivateApp(bool active)
{
    if (!active || !isVisible()) return;
    if (QWidget* owner = parentWidget()) owner->window()->raise();
    raise();
    activateWindow();
}

// Qt calls this for Esc and the close box too. QDialog's own version would end with 0, not the
// sheet's result 2.
void TExPropertySheet::reject()
{
    rules_.Cancel();
    done(PropertySheetRules::kResultCancel);
}

void TExPropertySheet::OkClicked()
{
    if (rules_.Ok()) done(PropertySheetRules::kResultOk);
}

void TExPropertySheet::TabChosen(int index)
{
    // The user picked a tab; the page shown so far may keep the sheet on it.
    if (!rules_.SelectPage(index)) {
        // The tab widget has already switched, so it is put back; the blocker keeps that from
        // calling TabChosen again.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(rules_.CurrentPage());
    }
}

void TExPropertySheet::PageAdded(int index)
{
    const QSignalBlocker blocker(tabs_);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_->insertTab(index, holder, ToQString(rules_.Page(index)->Title()));
    // Inserting can move the current tab, so it is set back to the page the rules name; before the
    // start that is -1, which Qt ignores.
    tabs_->setCurrentIndex(rules_.CurrentPage());
}

void TExPropertySheet::PageRemoved(int index)
{
    const QSignalBlocker blocker(tabs_);
    QWidget* holder = tabs_->widget(index);
    // removeTab doesn't delete the holder, so that is done below; a host page inside it goes
    // along, hence its pointer is cleared.
    tabs_->removeTab(index);
    if (hostPage_ && holder->isAncestorOf(hostPage_)) hostPage_ = nullptr;
    delete holder;
}

void TExPropertySheet::CurrentPageChanged(int index)
{
    const QSignalBlocker blocker(tabs_);
    if (QWidget* holder = tabs_->widget(index); holder && holder->layout()->count() == 0) {
        if (QWidget* view = rules_.Page(index)->CreatePageWidget(holder)) {
            holder->layout()->addWidget(view);
            view->show();
            // A page larger than the room the shown page has makes the sheet
            // grow by the difference.
            const QWidget* shown = tabs_->currentWidget();
            const QSize room = shown ? shown->size() : QSize();
            const QSize needs = view->minimumSize().expandedTo(view->minimumSizeHint());
            // With 400 x 300 of room and a need of 500 x 250, the difference is 100 x -50, cut to
            // 100 x 0: the sheet gets 100 wider and never shrinks.
            const QSize grow = (needs - room).expandedTo(QSize(0, 0));
            if (isVisible() && shown && !grow.isNull())
                resize(size() + grow);
        }
    }
    // Comes last, so that the room measured above is that of the page still shown and the new tab
    // is filled when it appears.
    tabs_->setCurrentIndex(index);
}

void TExPropertySheet::ButtonsChanged()
{
    ok_->setText(ToQString(rules_.OkText()));
    cancel_->setVisible(rules_.CancelShown());
    cancel_->setEnabled(rules_.CancelEnabled());
    help_->setVisible(rules_.HelpShown());
    help_->setEnabled(rules_.HelpEnabled());
}

} // namespace korvax
