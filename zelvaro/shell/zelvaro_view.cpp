/*
 * Holds the document with the window title and the view that hosts one exchangeable booking form.
 * Both register themselves as current on construction, so other code reaches them through
 * Current(). The view reads its style from the profile, builds the form for it and writes the
 * style back when destroyed.
 */
#include "zelvaro/shell/zelvaro_view.h"

#include "platform/profile_store.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/widgets/version.h"

#include <QResizeEvent>

namespace zelvaro {

namespace {

CZelvaroDoc* currentDoc = nullptr;
CZelvaroView* currentView = nullptr;

// The page shown until the booking form exists.
class EmptyBookingForm : public BookingForm {
public:
    explicit EmptyBookingForm(QWidget* parent) : widget_(new QWidget(parent))
    {
        widget_->setObjectName(QStringLiteral("EmptyBookingForm"));
        widget_->setAutoFillBackground(true);
    }
    // Deleting the widget also takes it off its Qt parent, so the parent does not delete it again.
    ~EmptyBookingForm() override { delete widget_; }
    QWidget* Widget() override { return widget_; }

private:
    QWidget* widget_;
};

} // namespace

CZelvaroDoc::CZelvaroDoc() { currentDoc = this; }
CZelvaroDoc::~CZelvaroDoc()
{
    // Only the registered document clears the pointer; a newer one stays current.
    if (currentDoc == this) currentDoc = nullptr;
}
CZelvaroDoc* CZelvaroDoc::Current() { return currentDoc; }

void CZelvaroDoc::SetCompanyTitle(const std::string& company)
{
    title_ = company;
    if (window_) window_->setWindowTitle(ToQ(MainWindowTitle(company)));
}

CZelvaroView::CZelvaroView(zlv::ProfileStore& profile, QWidget* parent) : QWidget(parent), profile_(profile)
{
    currentView = this;
    // Captures nothing and looks the view up on each call, so it gives null once the view is gone.
    SetViewFormSource([] { return currentView ? currentView->Form() : nullptr; });
    style_ = profile_.readInt("DLG_BUCHEN", "STYLE", kDefaultViewStyle);
    CreateBookingDialog(style_);
}

CZelvaroView::~CZelvaroView()
{
    profile_.writeInt("DLG_BUCHEN", "STYLE", style_);
    form_.reset();
    if (currentView == this) currentView = nullptr;
}

CZelvaroView* CZelvaroView::Current() { return currentView; }

void CZelvaroView::CreateBookingDialog(int flags)
{
    // The old form goes before the factory runs, so two forms never share the view.
    form_.reset();
    style_ = flags;
    if (const BookingFormFactory& factory = GetBookingFormFactory()) form_ = factory(LayoutForStyle(flags), this);
    // Covers both an unset factory and one that returns nothing; form_ is therefore set from here
    // on.
    if (!form_) form_ = std::make_unique<EmptyBookingForm>(this);
    // A widget without a layout hints at (-1, -1), which expandedTo raises to zero below.
    QWidget* w = form_->Widget();
    // The form's controls overlap below the size its layout needs: the view
    // asks that much of the frame, which narrows the panes instead.
    setMinimumSize(w->minimumSizeHint().expandedTo(QSize(0, 0)));
    w->setGeometry(rect());
    // Needed when the view is already visible: Qt keeps a child added later hidden until it is
    // shown.
    w->show();
}

// No layout manages the form, so it has to follow the view's size by hand.
void CZelvaroView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (form_ && form_->Widget()) form_->Widget()->setGeometry(rect());
}

} // namespace zelvaro
