/*
 * Shows a company's logo and lets a double-click replace it. The path is kept per company in the
 * profile; loading turns the file into a device-independent bitmap, and painting converts that to
 * a QImage fitted to the widget. A newly chosen file reaches the profile only after it has loaded
 * as a picture.
 */
#include "zelvaro/shell/controls/pic_static.h"

#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/picture/jpeg_reader.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/cglobal.h"

namespace zelvaro {

namespace {

constexpr const char* kLogoSection = "LOGO";

// Serves the test of the file ending, so "Logo.JPG " still counts as ".jpg"; the file itself is
// opened under its unchanged path.
std::string TrimmedLower(const std::string& text)
{
    size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    std::string out = from == std::string::npos ? "" : text.substr(from, to - from + 1);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EndsWith(const std::string& text, const char* ending)
{
    const std::string e = ending;
    return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

// Reads little-endian bytes. The top byte is cast before the shift because a plain int could
// overflow into its sign bit.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The value of a mask's bits, widened to 8 bits by shifting.
int Channel(uint32_t pixel, uint32_t mask)
{
    // An empty mask has no lowest set bit, so the search below would find no end.
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
    // With mask 0x7C00 the shift is 10 and the width 5 bits; a full value of 31 becomes 31 << 3 =
    // 248, not 255.
    const uint32_t value = (pixel & mask) >> shift;
    return bits >= 8 ? static_cast<int>(value >> (bits - 8)) : static_cast<int>(value << (8 - bits));
}

} // namespace

// When no path is stored or its file is gone, the program's logo.bmp takes its place and is
// written back, replacing the old entry. The fallback itself is not tested here; LoadPicture does
// that.
std::string CompanyLogoFile(const std::string& company)
{
    zlv::ProfileStore profile;
    std::string file = profile.readString(kLogoSection, company, "");
    if (file.empty() || !FileExists(file)) {
        file = GetProgramFolder() + "logo.bmp";
        profile.writeString(kLogoSection, company, file);
    }
    return file;
}

QImage DibToImage(const TBitmap_Base& dib)
{
    if (dib.IsEmpty()) return {};
    const int width = dib.Width(), height = dib.Height(), bits = dib.BitCount();
    QImage image(width, height, QImage::Format_RGB32);
    const uint8_t* table = dib.ColorTable();
    const int colours = dib.Colors();
    const uint8_t* masks = dib.Masks();
    // Without masks, 16-bit pixels are read as 5-5-5 and 32-bit pixels as 8-8-8.
    const uint32_t red = masks ? Read32(masks) : bits == 16 ? 0x7C00 : 0xFF0000;
    const uint32_t green = masks ? Read32(masks + 4) : bits == 16 ? 0x03E0 : 0x00FF00;
    const uint32_t blue = masks ? Read32(masks + 8) : bits == 16 ? 0x001F : 0x0000FF;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = dib.Bits() + (height - 1 - y) * dib.RowBytes();
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int index = -1;
            switch (bits) {
            // The leftmost pixel sits in the highest bit: x = 9 reads byte 1 shifted right by 6.
            case 1: index = row[x / 8] >> (7 - x % 8) & 1; break;
            case 4: index = row[x / 2] >> (x % 2 ? 0 : 4) & 15; break;
            case 8: index = row[x]; break;
            case 16: {
                const uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
                line[x] = qRgb(Channel(p, red), Channel(p, green), Channel(p, blue));
                continue;
            }
            // The bytes lie in the order blue, green, red. The continue goes on to the next pixel
            // and so passes over the palette lookup.
            case 24: line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); continue;
            default: {
                const uint32_t p = Read32(row + 4 * x);
                line[x] = qRgb(Channel(p, red), Channel(p, green), Channel(p, blue));
                continue;
            }
            }
            // Palette entries take four bytes, blue first. An index beyond the table gives black
            // instead of reading past its end.
            line[x] = table && index < colours ? qRgb(table[4 * index + 2], table[4 * index + 1], table[4 * index])
                                               : qRgb(0, 0, 0);
        }
    }
    return image;
}

CPicStatic::CPicStatic(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Uses the company name as it is at construction, so it must be set before the widget is made.
    LoadPicture(CompanyLogoFile(theGlobal.m_FirmenName));
}

CPicStatic::~CPicStatic() = default;

// One value for all widgets of the process, returned by reference so that the double-click handler
// can assign to it. It starts empty and is not stored.
std::string& CPicStatic::LastChosenFile()
{
    static std::string last;
    return last;
}

bool CPicStatic::LoadPicture(const std::string& path)
{
    // The old picture goes first, so a failed load leaves the widget without one.
    picture_.reset();
    if (!FileExists(path)) return false;
    const std::string name = TrimmedLower(path);
    // Paths are held as the program's texts; the file system gets its own name.
    const std::string file = zlv::fileSystemName(path);
    if (EndsWith(name, ".jpg")) {
        PackedDib block = LoadJpegAsDIB(file);
        if (block.empty()) return false;
        picture_ = std::make_unique<_TDIB>(std::move(block));
    } else if (EndsWith(name, ".bmp")) {
        picture_ = std::make_unique<_TDIB>(file);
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
    // If no fitting rectangle results, nothing is drawn.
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
    // Cancelling leaves the picture, the remembered file and the profile untouched.
    if (chosen.empty()) return;
    // Remembered even if loading fails, so the next dialog starts from the same place.
    LastChosenFile() = chosen;
    if (LoadPicture(chosen)) zlv::ProfileStore().writeString(kLogoSection, theGlobal.m_FirmenName, chosen);
    if (parentWidget()) parentWidget()->update();
    // Needed because LoadPicture returns early on some failures without asking for a repaint, and
    // the dropped picture would stay on screen.
    update();
}

} // namespace zelvaro
