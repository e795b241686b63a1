#pragma once
// The document (it only carries the title) and the view, which hosts the
// booking form over its whole area and keeps the form's layout choice (the
// style flags) in the profile.

#include "zelvaro/widgets/hooks.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zlv { class ProfileStore; }

namespace zelvaro {

class CZelvaroDoc {
public:
    CZelvaroDoc();
    ~CZelvaroDoc();
    // The document's title and the main window's text "Name - Zelvaro 1.80".
    void SetCompanyTitle(const std::string& company);
    const std::string& Title() const { return title_; }
    void SetMainWindow(QWidget* window) { window_ = window; }
    static CZelvaroDoc* Current();

private:
    std::string title_;
    QWidget* window_ = nullptr;
};

class CZelvaroView : public QWidget {
public:
    CZelvaroView(zlv::ProfileStore& profile, QWidget* parent = nullptr);
    ~CZelvaroView() override;

    int StyleFlags() const { return style_; }
    // Builds the booking form anew with these flags (unsaved entries of the
    // old form are lost).
    void CreateBookingDialog(int flags);
    BookingForm* Form() const { return form_.get(); }
    BookingLayout Layout() const { return LayoutForStyle(style_); }

    static CZelvaroView* Current();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    zlv::ProfileStore& profile_;
    int style_ = 0;
    std::unique_ptr<BookingForm> form_;
};

} // namespace zelvaro
