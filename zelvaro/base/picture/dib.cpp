/*
 * Builds, converts and copies pictures held as one memory block: a 40-byte header, the full colour
 * table and the bottom-up pixel rows. Creating, loading and copying all end in CreateFromHeader,
 * which checks the sizes, allocates the block and builds the row pointers; callers then fill table
 * and pixels in place. Those pointers lead into the block, so block, sizes and rows must change
 * together. The copy and stretch operations work on 8-bit pictures and take over the source's
 * palette, while ConvertFrom keeps this picture's palette and maps the source's colours onto it.
 */
#include "zelvaro/base/picture/dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelvaro {

namespace {

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the
// machine matters.
uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
int Red(COLORREF c) { return static_cast<int>(c & 0xFF); }
int Green(COLORREF c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(COLORREF c) { return static_cast<int>(c >> 16 & 0xFF); }

// A picture the class holds: 1/4/8/24 bits, sizes whose block fits.
constexpr int64_t kMaxBlockBytes = int64_t{512} << 20;

// Accepts a size only if header, full colour table and pixels together stay within kMaxBlockBytes,
// and then gives the block's length. blockBytes is not set when an earlier check fails.
bool Describes(int32_t width, int32_t height, int bitCount, int64_t& blockBytes)
{
    if (width <= 0 || height <= 0 || (CDIB::PaletteSizeFor(bitCount) == 0 && bitCount != 24)) return false;
    const int64_t rowBytes = TBitmap_Base::RowBytesFor(width, bitCount);
    // Dividing the limit avoids an overflow: the largest 32-bit width and height at 24 bits would
    // give a product beyond int64_t.
    if (rowBytes > kMaxBlockBytes / height) return false;
    blockBytes = rowBytes * height + 4 * CDIB::PaletteSizeFor(bitCount) + 40;
    return blockBytes <= kMaxBlockBytes;
}

} // namespace

CDIB::CDIB()
{
    // Starts with the identity table, so that each value maps to itself until SetGamma is called.
    for (int i = 0; i < 256; ++i) gammaTable_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
}

// A handle that cannot be used leaves the picture empty; the caller finds out through IsEmpty.
CDIB::CDIB(const PackedDib* handle) : CDIB()
{
    if (handle) CreateFromHandle(handle);
}

CDIB::~CDIB() = default;

// Goes through CopyData because a member-wise copy would leave rows_ pointing into the other
// picture's block.
CDIB::CDIB(const CDIB& other) : CDIB() { CopyData(other); }

CDIB& CDIB::operator=(const CDIB& other)
{
    // CopyData frees this picture first, so assigning a picture to itself would lose it without
    // this test.
    if (this != &other) CopyData(other);
    return *this;
}

// Sizes go to zero together with the block, so GetRow gives null and the loops over the height do
// nothing. The gamma settings and remembered colours stay.
void CDIB::Free()
{
    block_.clear();
    rows_.clear();
    width_ = height_ = rowBytes_ = bitCount_ = 0;
}

// Writes a minimal header and lets CreateFromHeader do the checking. A negative size survives the
// trip through the unsigned fields and is refused there.
bool CDIB::Create(int width, int height, int bitCount)
{
    uint8_t header[40] = {};
    Put32(header, 40);
    Put32(header + 4, static_cast<uint32_t>(width));
    Put32(header + 8, static_cast<uint32_t>(height));
    header[12] = 1;
    header[14] = static_cast<uint8_t>(bitCount);
    Free();
    return CreateFromHeader(header);
}

// Drops the old picture first, so a refused header or failed allocation leaves the picture empty.
// On success, table and pixels are zero and the caller's 40 header bytes are kept as they are.
bool CDIB::CreateFromHeader(const uint8_t* header)
{
    Free();
    const int32_t width = static_cast<int32_t>(Get32(header + 4)), height = static_cast<int32_t>(Get32(header + 8));
    const int bitCount = header[14] | header[15] << 8;
    int64_t blockBytes = 0;
    if (!Describes(width, height, bitCount, blockBytes)) return false;
    try {
        block_.assign(static_cast<size_t>(blockBytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(block_.data(), header, 40);
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    rowBytes_ = static_cast<int>(TBitmap_Base::RowBytesFor(width, bitCount));
    BuildRows();
    return true;
}

// Must run after each new allocation of the block. With 3 rows of 8 bytes, row 0 points to pixel
// offset 16 and row 2 to offset 0.
void CDIB::BuildRows()
{
    rows_.assign(static_cast<size_t>(height_), nullptr);
    uint8_t* pixels = Pixels();
    for (int y = 0; y < height_; ++y)
        rows_[static_cast<size_t>(y)] = pixels + static_cast<int64_t>(height_ - 1 - y) * rowBytes_;
}

bool CDIB::CreateFromHandle(const PackedDib* handle)
{
    Free();
    if (!handle || handle->size() < 40) return false;
    const uint8_t* h = handle->data();
    const int bitCount = h[14] | h[15] << 8;
    // This is only a first filter: a count such as 2 passes here and is refused by
    // CreateFromHeader.
    if (Get32(h + 16) != 0 || (bitCount > 14 && bitCount != 24)) return false;
    // The source's table as it lies (its colours-used entries, else the
    // full count); this picture always holds the full count.
    const uint32_t used = Get32(h + 32);
    const int full = PaletteSizeFor(bitCount);
    const int64_t sourceEntries = used && static_cast<int>(used) < full ? used : full;
    if (!CreateFromHeader(h)) return false;
    // The length check uses the source's own table size: an 8-bit block with 16 colours used needs
    // 40 + 64 bytes plus its pixels.
    const int64_t need = 40 + 4 * sourceEntries + static_cast<int64_t>(rowBytes_) * height_;
    if (static_cast<int64_t>(handle->size()) < need) {
        Free();
        return false;
    }
    // Entries beyond the source's table stay zero, that is black. The pixels are read from right
    // behind the shorter source table but written behind the full one.
    std::memcpy(Palette(), h + 40, static_cast<size_t>(4 * sourceEntries));
    std::memcpy(Pixels(), h + 40 + 4 * sourceEntries, static_cast<size_t>(rowBytes_) * height_);
    return true;
}

bool CDIB::CopyData(const CDIB& other)
{
    Free();
    if (other.IsEmpty() || !CreateFromHeader(other.block_.data())) return false;
    std::memcpy(block_.data(), other.block_.data(), block_.size());
    return true;
}

// For kind -1 the row bytes are copied without unpacking pixels. A 4-bit row 100 pixels wide has
// 52 bytes, so 52 bytes are copied and the rest of the 8-bit row stays 0.
PackedDib CDIB::GetPackedCopy(int kind) const
{
    if (kind != -1 || IsEmpty()) return PackedCopy();
    CDIB eight;
    if (!eight.Create(width_, height_, 8)) return {};
    std::memcpy(eight.Palette(), Palette(), static_cast<size_t>(4 * std::min(GetPaletteSize(), 256)));
    const int bytes = std::min(width_, rowBytes_);
    for (int y = 0; y < height_; ++y) std::memcpy(eight.GetRow(y), GetRow(y), static_cast<size_t>(bytes));
    return eight.PackedCopy();
}

bool CDIB::Load(const std::string& fileName)
{
    FilePictureStream stream(fileName, false);
    return stream.IsOpen() && ReadBmp(stream);
}

// A wrong signature or a stream too short for both headers leaves the held picture untouched; a
// later failure leaves it empty.
bool CDIB::ReadBmp(PictureStream& stream)
{
    uint8_t fileHeader[14], header[40];
    const uint64_t size = stream.Size();
    if (stream.Read(fileHeader, 14) != 14 || fileHeader[0] != 'B' || fileHeader[1] != 'M') return false;
    if (stream.Read(header, 40) != 40) return false;
    Free();
    // Sizes are checked against the limit and the file before anything is
    // allocated.
    int64_t blockBytes = 0;
    const int bitCount = header[14] | header[15] << 8;
    // The signed casts matter: a negative height, which marks a top-down bitmap, is refused here
    // instead of becoming a huge positive number.
    if (!PictureSizeAllowed(static_cast<int32_t>(Get32(header + 4)), static_cast<int32_t>(Get32(header + 8))))
        return false;
    if (!Describes(static_cast<int32_t>(Get32(header + 4)), static_cast<int32_t>(Get32(header + 8)), bitCount,
                   blockBytes))
        return false;
    const uint64_t offset = Get32(fileHeader + 10);
    const int64_t pixelBytes = TBitmap_Base::RowBytesFor(static_cast<int32_t>(Get32(header + 4)), bitCount) *
                               static_cast<int32_t>(Get32(header + 8));
    // The sum is formed in 64 bits, so a large pixel offset cannot wrap round and pass. 54 is the
    // length of both headers, behind which the full colour table must fit.
    if (offset + static_cast<uint64_t>(pixelBytes) > size || 54 + 4 * uint64_t(PaletteSizeFor(bitCount)) > size)
        return false;
    if (!CreateFromHeader(header)) return false;
    // The table is read from where the header ended, so it must come before the Seek. The Seek is
    // needed because the pixel offset may leave a gap behind the table.
    if (stream.Read(Palette(), static_cast<size_t>(4 * GetPaletteSize())) != static_cast<size_t>(4 * GetPaletteSize()) ||
        !stream.Seek(offset) || stream.Read(Pixels(), static_cast<size_t>(pixelBytes)) != static_cast<size_t>(pixelBytes)) {
        Free();
        return false;
    }
    return true;
}

bool CDIB::Save(const std::string& fileName, int format) const
{
    FilePictureStream stream(fileName, true);
    if (!stream.IsOpen()) return false;
    const bool ok = format == 0 && WriteBmp(stream);
    // Close comes first in the condition so that it runs even after a failed write, and its own
    // failure also makes the result false.
    return stream.Close() && ok;
}

bool CDIB::WriteBmp(PictureStream& stream) const
{
    if (IsEmpty()) return false;
    uint8_t header[14] = {'B', 'M'};
    Put32(header + 2, static_cast<uint32_t>(block_.size() + 14));
    // The block already has the file's order, so only this 14-byte header is added. Pixels start
    // at 54 + 4 * 256 = 1078 for 8 bits and at 54 for 24 bits.
    Put32(header + 10, static_cast<uint32_t>(54 + 4 * GetPaletteSize()));
    return stream.Write(header, sizeof header) && stream.Write(block_.data(), block_.size());
}

COLORREF CDIB::GetPaletteColor(int index) const
{
    if (index < 0 || index >= GetPaletteSize()) return 0;
    const uint8_t* e = Palette() + 4 * index;
    return MakeRgb(e[2], e[1], e[0]);
}

// Expects as many four-byte entries (blue, green, red, 0) as the palette holds. Gamma is not
// applied here.
void CDIB::SetPalette(const uint8_t* entries)
{
    if (entries && !IsEmpty()) std::memcpy(Palette(), entries, static_cast<size_t>(4 * GetPaletteSize()));
}

// Expects three bytes per palette entry in the order red, green, blue and stores them reversed.
// Gamma acts only at this point, so SetGamma has to be called before.
void CDIB::SetPaletteFromRGB(const uint8_t* triples)
{
    if (!triples || IsEmpty()) return;
    for (int i = 0; i < GetPaletteSize(); ++i) {
        uint8_t* e = Palette() + 4 * i;
        const uint8_t* t = triples + 3 * i;
        auto g = [&](uint8_t v) { return gammaOn_ ? gammaTable_[v] : v; };
        e[0] = g(t[2]);
        e[1] = g(t[1]);
        e[2] = g(t[0]);
        e[3] = 0;
    }
}

// Rebuilds the table even when use is false, but leaves the palette already set as it is. With
// gamma 0.5 the value 64 becomes 128, since the root of 64 / 255 is about 0.501.
void CDIB::SetGamma(float gamma, bool use)
{
    gammaOn_ = use;
    previousGamma_ = gamma_;
    gamma_ = gamma;
    for (int i = 0; i < 256; ++i)
        gammaTable_[static_cast<size_t>(i)] = static_cast<uint8_t>(
            std::clamp(static_cast<int>(std::pow(i / 255.0, static_cast<double>(gamma)) * 255.0 + 0.5), 0, 255));
}

void CDIB::SetPixel24(int x, int y, COLORREF colour)
{
    if (bitCount_ != 24 || x < 0 || x >= width_ || y < 0 || y >= height_) return;
    uint8_t* p = GetRow(y) + 3 * x;
    p[0] = static_cast<uint8_t>(Blue(colour));
    p[1] = static_cast<uint8_t>(Green(colour));
    p[2] = static_cast<uint8_t>(Red(colour));
}

void CDIB::SetPixel8(int x, int y, int index)
{
    if (bitCount_ != 8 || x < 0 || x >= width_ || y < 0 || y >= height_ || index < 0 || index > 255) return;
    GetRow(y)[x] = static_cast<uint8_t>(index);
}

// Gives 0 for a position outside or another bit depth, which a caller cannot tell from a black
// pixel.
COLORREF CDIB::GetPixel24(int x, int y) const
{
    if (bitCount_ != 24 || x < 0 || x >= width_ || y < 0 || y >= height_) return 0;
    const uint8_t* p = GetRow(y) + 3 * x;
    return MakeRgb(p[2], p[1], p[0]);
}

void CDIB::CopyRow(int from, int to)
{
    if (from == to || !GetRow(from) || !GetRow(to)) return;
    std::memcpy(GetRow(to), GetRow(from), static_cast<size_t>(rowBytes_));
}

// At 24 bits value is a colour; otherwise its low byte is written to each byte of the row, padding
// included. To fill a 4-bit picture with index 3, pass 0x33, because one byte holds two pixels.
void CDIB::Fill(COLORREF value)
{
    for (int y = 0; y < height_; ++y) {
        uint8_t* r = GetRow(y);
        if (bitCount_ == 24) {
            for (int x = 0; x < width_; ++x) {
                r[3 * x] = static_cast<uint8_t>(Blue(value));
                r[3 * x + 1] = static_cast<uint8_t>(Green(value));
                r[3 * x + 2] = static_cast<uint8_t>(Red(value));
            }
        } else {
            std::memset(r, static_cast<int>(value & 0xFF), static_cast<size_t>(rowBytes_));
        }
    }
}

void CDIB::ReplaceIndex(int oldIndex, int newIndex)
{
    // Compares whole bytes, which are pixels only at 8 bits. The smaller bound leaves out the
    // padding there and keeps the loop inside the shorter rows of 1 and 4 bits.
    const int bytes = std::min(width_, rowBytes_);
    for (int y = 0; y < height_; ++y) std::replace(GetRow(y), GetRow(y) + bytes, static_cast<uint8_t>(oldIndex), static_cast<uint8_t>(newIndex));
}

void CDIB::CopyPaletteFrom(const CDIB& source)
{
    if (!IsEmpty() && !source.IsEmpty())
        std::memcpy(Palette(), source.Palette(), static_cast<size_t>(4 * std::min(GetPaletteSize(), source.GetPaletteSize())));
}

// The palette is taken over even if clipping leaves nothing to copy. A mask is indexed by source
// colour, not by position, and needs an entry for each index that occurs; pixels whose entry is 0
// keep the old destination.
void CDIB::CopyRect(int x, int y, int width, int height, const CDIB& source, int sourceX, int sourceY,
                    const uint8_t* mask)
{
    if (bitCount_ != 8 || source.bitCount_ != 8) return;
    CopyPaletteFrom(source);
    // Moves a negative start to 0 and shifts the other side equally, so the pixels stay aligned.
    // With x = -3, sourceX = 5 and width = 10 the result is x = 0, sourceX = 8 and width = 7.
    auto shift = [](int& a, int& b, int& size) {
        if (a < 0) { b -= a; size += a; a = 0; }
        if (b < 0) { a -= b; size += b; b = 0; }
    };
    shift(x, sourceX, width);
    shift(y, sourceY, height);
    width = std::min({width, width_ - x, source.width_ - sourceX});
    height = std::min({height, height_ - y, source.height_ - sourceY});
    if (width <= 0 || height <= 0) return;
    for (int row = 0; row < height; ++row) {
        const uint8_t* from = source.GetRow(sourceY + row) + sourceX;
        uint8_t* to = GetRow(y + row) + x;
        if (!mask) {
            std::memcpy(to, from, static_cast<size_t>(width));
        } else {
            for (int i = 0; i < width; ++i)
                if (mask[from[i]]) to[i] = from[i];
        }
    }
}

// Repeats each source pixel factorX times across and factorY times down. Unlike in CopyRect, a
// negative start is not clipped: nothing is drawn, though the palette has been taken over.
void CDIB::EnlargeFrom(int x, int y, int factorX, int factorY, const CDIB& source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight)
{
    if (bitCount_ != 8 || source.bitCount_ != 8 || factorX < 1 || factorY < 1) return;
    CopyPaletteFrom(source);
    if (sourceX < 0 || sourceY < 0 || x < 0 || y < 0) return;
    sourceWidth = std::min(sourceWidth, source.width_ - sourceX);
    sourceHeight = std::min(sourceHeight, source.height_ - sourceY);
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    // Multiplied in 64 bits because a large factor could overflow int before the product is cut to
    // the space left in this picture.
    const int64_t width = std::min<int64_t>(int64_t{sourceWidth} * factorX, width_ - x);
    const int64_t height = std::min<int64_t>(int64_t{sourceHeight} * factorY, height_ - y);
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* from = source.GetRow(sourceY + static_cast<int>(std::min<int64_t>(row / factorY, sourceHeight - 1))) + sourceX;
        uint8_t* to = GetRow(y + static_cast<int>(row)) + x;
        for (int64_t i = 0; i < width; ++i) to[i] = from[std::min<int64_t>(i / factorX, sourceWidth - 1)];
    }
}

// Scales by repeating or skipping pixels, without blending, because palette indices cannot be
// averaged. Both rectangles are cut to their pictures first, and the ratio is taken from what
// remains.
void CDIB::StretchFrom(DibRect destination, const CDIB& source, DibRect sourceRect)
{
    if (bitCount_ != 8 || source.bitCount_ != 8) return;
    CopyPaletteFrom(source);
    auto cut = [](DibRect& r, int width, int height) {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, width);
        r.bottom = std::min(r.bottom, height);
    };
    cut(destination, width_, height_);
    cut(sourceRect, source.width_, source.height_);
    const int dw = destination.Width(), dh = destination.Height(), sw = sourceRect.Width(), sh = sourceRect.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const int ratioX = dw / sw, ratioY = dh / sh, restX = dw % sw, restY = dh % sh;
    // Whole multiples, including 1:1, need no remainder handling and go to EnlargeFrom.
    if (restX == 0 && restY == 0 && ratioX >= 1 && ratioY >= 1) {
        EnlargeFrom(destination.left, destination.top, ratioX, ratioY, source, sourceRect.left, sourceRect.top, sw, sh);
        return;
    }
    std::vector<uint8_t> built(static_cast<size_t>(dw));
    int accumulatorY = 0, outY = destination.top;
    for (int sy = 0; sy < sh && outY < destination.bottom; ++sy) {
        const uint8_t* from = source.GetRow(sourceRect.top + sy) + sourceRect.left;
        int accumulatorX = 0, at = 0;
        // Each source pixel is written ratioX times, once more whenever the collected remainder
        // reaches sw. From 4 to 6 pixels the ratio is 1 and the rest 2, giving 1, 2, 1, 2 copies.
        // From 5 to 2 the ratio is 0 and only source columns 2 and 4 are written. The copies add
        // up to exactly dw.
        for (int sx = 0; sx < sw && at < dw; ++sx) {
            int times = ratioX;
            accumulatorX += restX;
            if (accumulatorX >= sw) {
                ++times;
                accumulatorX -= sw;
            }
            for (int i = 0; i < times && at < dw; ++i) built[static_cast<size_t>(at++)] = from[sx];
        }
        // Rows follow the same scheme: the built line is stored as often as needed, or not at all
        // when shrinking skips it.
        int rows = ratioY;
        accumulatorY += restY;
        if (accumulatorY >= sh) {
            ++rows;
            accumulatorY -= sh;
        }
        for (int i = 0; i < rows && outY < destination.bottom; ++i, ++outY)
            std::memcpy(GetRow(outY) + destination.left, built.data(), static_cast<size_t>(at));
    }
}

// Each palette entry remembers the last colour matched to it, which saves the search when that
// colour returns. A remembered match holds only for the palette it was found in. Without a palette
// the result is 0.
int CDIB::FindNearestColor(COLORREF colour)
{
    for (int i = 0; i < GetPaletteSize(); ++i)
        if (cacheSet_[static_cast<size_t>(i)] && cacheColour_[static_cast<size_t>(i)] == colour) return i;
    // Larger than any possible distance, which is at most 9 * 255 * 255 = 585225, so the first
    // entry is always taken. On a tie the lower index wins.
    long best = 10000000;
    int found = 0;
    for (int i = 0; i < GetPaletteSize(); ++i) {
        const COLORREF e = GetPaletteColor(i);
        const long dr = Red(e) - Red(colour), dg = Green(e) - Green(colour), db = Blue(e) - Blue(colour);
        const long weight = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (weight < best) {
            best = weight;
            found = i;
            if (weight == 0) break;
        }
    }
    if (GetPaletteSize() > 0) {
        cacheColour_[static_cast<size_t>(found)] = colour;
        cacheSet_[static_cast<size_t>(found)] = true;
    }
    return found;
}

// This picture must already have its size and palette. Matches are worked out once per possible
// source colour and then looked up per pixel.
bool CDIB::ConvertFrom(const CDIB& source)
{
    if (bitCount_ != 8 || source.width_ != width_ || source.height_ != height_) return false;
    // The palette may have changed since the last search, so old matches must not be reused.
    cacheSet_.fill(false);
    if (source.bitCount_ == 24) {
        std::vector<uint8_t> map;
        try {
            map.resize(32768);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The map has one entry for each combination of the top 5 bits of red, green and blue.
        // Each group is matched by its highest value: red 200 falls into group 25 and is searched
        // as 207, so white is matched exactly as 255.
        for (int i = 0; i < 32768; ++i)
            map[static_cast<size_t>(i)] = static_cast<uint8_t>(
                FindNearestColor(MakeRgb((i >> 10 & 31) * 8 + 7, (i >> 5 & 31) * 8 + 7, (i & 31) * 8 + 7)));
        for (int y = 0; y < height_; ++y) {
            const uint8_t* from = source.GetRow(y);
            uint8_t* to = GetRow(y);
            for (int x = 0; x < width_; ++x)
                to[x] = map[static_cast<size_t>((from[3 * x + 2] >> 3) << 10 | (from[3 * x + 1] >> 3) << 5 | from[3 * x] >> 3)];
        }
        return true;
    }
    const int entries = source.GetPaletteSize();
    if (entries == 0) return false;
    uint8_t lookup[256] = {};
    for (int i = 0; i < entries; ++i) lookup[i] = static_cast<uint8_t>(FindNearestColor(source.GetPaletteColor(i)));
    const int bits = source.bitCount_, perByte = 8 / bits, mask = (1 << bits) - 1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* from = source.GetRow(y);
        uint8_t* to = GetRow(y);
        for (int x = 0; x < width_; ++x) {
            // The leftmost pixel sits in the highest bits. At 4 bits, pixel 2 is the upper half of
            // byte 1 (shift 4) and pixel 3 the lower half (shift 0).
            const int index = from[x / perByte] >> ((perByte - 1 - x % perByte) * bits) & mask;
            to[x] = lookup[index];
        }
    }
    return true;
}

// Counts the palette indices in use, so two entries of the same colour count twice. used gets 1
// for each index found and is cleared even when the picture is not 8-bit and the result is 0.
int CDIB::CountColors(uint8_t used[256]) const
{
    std::memset(used, 0, 256);
    if (bitCount_ != 8) return 0;
    int count = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            uint8_t& seen = used[GetRow(y)[x]];
            if (!seen) {
                seen = 1;
                ++count;
            }
        }
    return count;
}

int CDIB::CountColors() const
{
    uint8_t used[256];
    return CountColors(used);
}

} // namespace zelvaro
