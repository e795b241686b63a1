/*
 * Shows a company's logo and lets a double click replace it. The constructor asks CompanyLogoFile
 * for the path and passes it to LoadPicture, which decodes the file into picture_; paintEvent
 * draws from there. A double click goes through LoadPicture too, and the new path reaches the
 * profile only if that succeeds. lastResult_ carries the reason of a failed load to the click
 * handler.
 */
#include "zelvaro/widgets/pic_static.h"

#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/ui_services.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/picture/dib_image.h"
#include "zelvaro/base/picture/jpeg_reader.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/cglobal.h"

namespace zelvaro {

namespace {

constexpr const char* kLogoSection = "LOGO";

std::string TrimmedLower(const std::string& text)
{
    // A text of blanks alone has no first non-blank, and npos must not reach substr. Only A to Z
    // are lowered; other bytes stay as they are.
    size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    std::string out = from == std::string::npos ? "" : text.substr(from, to - from + 1);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EndsWith(const std::string& text, const char* ending)
{
    const std::string e = ending;
    // The size test comes first, since the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

} // namespace

std::string CompanyLogoFile(const std::string& company)
{
    zlv::ProfileStore profile;
    std::string file = profile.readString(kLogoSection, company, "");
    // The default is written back without testing that it exists; LoadPicture makes that test when
    // the path is used.
    if (file.empty() || !FileExists(file)) {
        file = GetProgramFolder() + "logo.bmp";
        profile.writeString(kLogoSection, company, file);
    }
    return file;
}

CPicStatic::CPicStatic(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    LoadPicture(CompanyLogoFile(theGlobal.m_FirmenName));
}

CPicStatic::~CPicStatic() = default;

std::string& CPicStatic::LastChosenFile()
{
    static std::string last;
    return last;
}

bool CPicStatic::LoadPicture(const std::string& path)
{
    picture_.reset();
    // Set in advance, so the returns for a missing file or another ending report CannotOpen and
    // not the result of an earlier load.
    lastResult_ = BitmapResult::CannotOpen;
    if (!FileExists(path)) return false;
    const std::string name = TrimmedLower(path);
    // Paths are held as the program's texts; the file system gets its own name.
    const std::string file = zlv::fileSystemName(path);
    // The ending alone selects the reader, and it must be exactly one of these two: a name ending
    // in ".jpeg" is refused.
    if (EndsWith(name, ".jpg")) {
        PackedDib block = LoadJpegAsDIB(file, &lastResult_);
        if (block.empty()) return false;
        picture_ = std::make_unique<_TDIB>(std::move(block));
    } else if (EndsWith(name, ".bmp")) {
        picture_ = std::make_unique<_TDIB>();
        lastResult_ = picture_->ReadFile(file);
    } else {
        return false;
    }
    // A file that gave no picture is no logo: it is neither shown nor kept.
    if (picture_->IsEmpty()) picture_.reset();
    update();
    return picture_ != nullptr;
}

void CPicStatic::paintEvent(QPaintEvent* event)
{
    if (!picture_ || !isVisible()) {
        QWidget::paintEvent(event);
        return;
    }
    Rect fitted;
    // Nothing is drawn when no fitting rectangle can be found.
    if (!FitRectKeepAspect(picture_->Width(), picture_->Height(), width(), height(), true, fitted)) return;
    QPainter painter(this);
    painter.drawImage(QRect(fitted.left, fitted.top, fitted.Width(), fitted.Height()), DibToImage(*picture_));
}

void CPicStatic::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    std::string chosen;
    if (chooser_) {
        chosen = chooser_(this, LastChosenFile());
    } else {
        const QString initial = QString::fromStdString(zlv::fileSystemName(LastChosenFile()));
        const QString picked =
            QFileDialog::getOpenFileName(this, QString(), initial, QStringLiteral("Bilddateien (*.jpg *.bmp)"));
        if (!picked.isEmpty()) chosen = zlv::engineName(picked.toStdString());
    }
    if (chosen.empty()) return;
    // Remembered even if the load then fails, so the next dialog starts from this file. The
    // profile is written on success only, so a failed choice leaves the stored logo in place for
    // the next start.
    LastChosenFile() = chosen;
    if (LoadPicture(chosen))
        zlv::ProfileStore().writeString(kLogoSection, theGlobal.m_FirmenName, chosen);
    else if (lastResult_ == BitmapResult::TooLarge)
        zlv::ui().messageBox(kPictureTooLargeMessage, "Zelvaro", zlv::MessageIcon::Warning, zlv::MessageButtons::Ok,
                             this);
    // LoadPicture returns early on some failures without calling update(), although the old
    // picture is already dropped; repainting here clears it from the screen.
    if (parentWidget()) parentWidget()->update();
    update();
}

} // namespace zelvaro
