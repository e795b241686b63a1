#pragma once
// Pictures shown through Qt: a packed DIB as a QImage.

#include <QImage>

#include "zelvaro/base/picture/bitmap.h"

namespace zelvaro {

// The picture of a packed DIB of any bit count the reader holds (null image
// when empty); rows top-down as Qt holds them.
QImage DibToImage(const TBitmap_Base& dib);

} // namespace zelvaro
