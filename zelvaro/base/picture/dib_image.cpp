/*
 * Turns a packed DIB into a QImage and paints it with QPainter. DibToImage does the decoding: it
 * resolves each pixel through the colour table, the channel masks or the plain 24-bit bytes, and
 * flips the rows. The two CDIB drawing methods go through CdibImage, which hands DibToImage a
 * fresh packed copy on each call, so no converted image is kept between draws. Both draw nothing
 * for an empty picture.
 */
#include "zelvaro/base/picture/dib_image.h"

#include <QPainter>

#include "zelvaro/base/picture/dib.h"

namespace zelvaro {

namespace {

uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The value of a mask's bits, widened to 8 bits by shifting.
int Channel(uint32_t pixel, uint32_t mask)
{
    // A zero mask has no set bit, so the search for the lowest one below would never find its end.
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
    const uint32_t value = (pixel & mask) >> shift;
    // A narrow channel is not stretched to the full range: five bits of 31 become 31 << 3 = 248,
    // not 255. Of a channel wider than 8 bits the top 8 are kept.
    return bits >= 8 ? static_cast<int>(value >> (bits - 8)) : static_cast<int>(value << (8 - bits));
}

QImage CdibImage(const CDIB& dib)
{
    const PackedDib block = dib.PackedCopy();
    return DibToImage(_TDIB(PackedDib(block)));
}

} // namespace

QImage DibToImage(const TBitmap_Base& dib)
{
    if (dib.IsEmpty()) return {};
    const int width = dib.Width(), height = dib.Height(), bits = dib.BitCount();
    QImage image(width, height, QImage::Format_RGB32);
    const uint8_t* table = dib.ColorTable();
    const int colours = dib.Colors();
    const uint8_t* masks = dib.Masks();
    // Without masks a 16-bit pixel is read as 5-5-5 and a 32-bit one as 8-8-8 with its top byte
    // ignored.
    const uint32_t red = masks ? Read32(masks) : bits == 16 ? 0x7C00 : 0xFF0000;
    const uint32_t green = masks ? Read32(masks + 4) : bits == 16 ? 0x03E0 : 0x00FF00;
    const uint32_t blue = masks ? Read32(masks + 8) : bits == 16 ? 0x001F : 0x0000FF;
    for (int y = 0; y < height; ++y) {
        // The top line of the image is the last row stored: with 3 rows, y = 0 reads row 2.
        const uint8_t* row = dib.Bits() + (height - 1 - y) * dib.RowBytes();
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int index = -1;
            switch (bits) {
            // The leftmost pixel sits in the highest bit, so x = 10 is bit 5 of byte 1.
            case 1: index = row[x / 8] >> (7 - x % 8) & 1; break;
            case 4: index = row[x / 2] >> (x % 2 ? 0 : 4) & 15; break;
            case 8: index = row[x]; break;
            case 16: {
                const uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
                line[x] = qRgb(Channel(p, red), Channel(p, green), Channel(p, blue));
                // Continues the loop over x, not the switch, so direct colours skip the table
                // lookup at the end of the body.
                continue;
            }
            case 24: line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); continue;
            default: {
                const uint32_t p = Read32(row + 4 * x);
                line[x] = qRgb(Channel(p, red), Channel(p, green), Channel(p, blue));
                continue;
            }
            }
            // An index past the table, or a picture without one, gives black instead of a read out
            // of bounds.
            line[x] = table && index < colours ? qRgb(table[4 * index + 2], table[4 * index + 1], table[4 * index])
                                               : qRgb(0, 0, 0);
        }
    }
    return image;
}

void CDIB::Draw(QPainter& painter, int x, int y, int width, int height, int sourceX, int sourceY) const
{
    if (IsEmpty()) return;
    painter.drawImage(QPoint(x, y), CdibImage(*this), QRect(sourceX, sourceY, width, height));
}

// A source top of 10 with a height of 20 in a picture of 100 rows starts at Qt row 100 - 10 - 20 =
// 70. Draw above differs: it passes sourceY on as a row counted from the top.
void CDIB::StretchDraw(QPainter& painter, DibRect destination, DibRect source) const
{
    if (IsEmpty()) return;
    // The source rectangle counts its rows from the bottom, as the DIB does.
    const QRect from(source.left, height_ - source.top - source.Height(), source.Width(), source.Height());
    painter.drawImage(QRect(destination.left, destination.top, destination.Width(), destination.Height()),
                      CdibImage(*this), from);
}

} // namespace zelvaro
