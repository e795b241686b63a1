#pragma once
// CPicStatic: the company logo on the booking form. It finds the company's
// logo file (profile section "LOGO", one value per company; missing, empty
// or naming no file: the program folder's "logo.bmp", written back), shows
// it fitted into the control keeping its aspect, with a hand cursor, and
// lets the user pick another picture with a double click; a picture refused
// for its size is named in a message.

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "zelvaro/base/picture/bitmap.h"

namespace zelvaro {

// The logo file of a company by the rule above (the value is written back
// when the default is used).
std::string CompanyLogoFile(const std::string& company);
class CPicStatic : public QWidget {
public:
    // Loads the logo of the open company.
    explicit CPicStatic(QWidget* parent = nullptr);
    ~CPicStatic() override;

    // Drops the picture held, then loads a ".bmp" or ".jpg" file (endings
    // compared ignoring case and blanks). False, and no picture, for a
    // missing file, another ending, or a file that gives no picture.
    bool LoadPicture(const std::string& path);
    const _TDIB* Picture() const { return picture_.get(); }

    // The file dialog of the double click: gives the chosen path, or empty
    // when cancelled. The default is a Qt open-file dialog.
    using FileChooser = std::function<std::string(QWidget* parent, const std::string& initialFile)>;
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // The path chosen last in the dialog (its initial file), for the process.
    static std::string& LastChosenFile();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<_TDIB> picture_;
    int lastResult_ = BitmapResult::Ok;
    FileChooser chooser_;
};

} // namespace zelvaro
