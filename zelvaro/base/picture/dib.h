#pragma once
// CDIB: one picture of 1, 4, 8 or 24 bits per pixel in ordinary memory, in
// packed-DIB order (40-byte header, 2/16/256 colour entries or none for 24
// bits, rows bottom-up), with a table of row pointers counted from the top.
// Scanned receipts go through it before they are written as BMP files.
//
// Colours are COLORREF values: red | green << 8 | blue << 16.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zelvaro/base/picture/bitmap.h"

class QPainter;

namespace zelvaro {

using COLORREF = uint32_t;
constexpr COLORREF MakeRgb(int r, int g, int b)
{
    return static_cast<COLORREF>(r & 0xFF) | static_cast<COLORREF>(g & 0xFF) << 8 | static_cast<COLORREF>(b & 0xFF) << 16;
}

struct DibRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class CDIB {
public:
    CDIB();
    explicit CDIB(const PackedDib* handle);
    virtual ~CDIB();
    CDIB(const CDIB& other);
    CDIB& operator=(const CDIB& other);

    void Free();
    // Pixels and colours are not cleared.
    bool Create(int width, int height, int bitCount);
    // Width, height and bit count (1, 4, 8 or 24) from a 40-byte header.
    bool CreateFromHeader(const uint8_t* header);
    // Copies an uncompressed 1/4/8/24-bit packed DIB; the caller keeps it.
    bool CreateFromHandle(const PackedDib* handle);
    bool CopyFrom(const CDIB& other) { return CopyData(other); }
    bool CopyData(const CDIB& other);

    size_t GetPackedSize() const { return block_.size(); }
    PackedDib PackedCopy() const { return block_; }
    // kind -1: the picture's bytes as an 8-bit picture of the same size.
    PackedDib GetPackedCopy(int kind) const;

    bool Load(const std::string& fileName);
    bool ReadBmp(PictureStream& stream);
    // Format 0 writes BMP; the file is made (and emptied) first, so another
    // format leaves an empty file and gives false.
    bool Save(const std::string& fileName, int format) const;
    bool WriteBmp(PictureStream& stream) const;

    bool IsEmpty() const { return block_.empty(); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBitCount() const { return bitCount_; }
    int GetRowBytes() const { return rowBytes_; }
    int GetPaletteSize() const { return PaletteSizeFor(bitCount_); }
    uint8_t* GetRow(int y) { return y >= 0 && y < height_ ? rows_[static_cast<size_t>(y)] : nullptr; }
    const uint8_t* GetRow(int y) const { return y >= 0 && y < height_ ? rows_[static_cast<size_t>(y)] : nullptr; }
    COLORREF GetPaletteColor(int index) const;
    void SetPalette(const uint8_t* entries);
    void SetPaletteFromRGB(const uint8_t* triples);
    void SetGamma(float gamma, bool use);

    void SetPixel24(int x, int y, COLORREF colour);
    void SetPixel8(int x, int y, int index);
    COLORREF GetPixel24(int x, int y) const;
    void CopyRow(int from, int to);
    void Fill(COLORREF value);
    void ReplaceIndex(int oldIndex, int newIndex);

    // 8 bits per pixel.
    void CopyRect(int x, int y, int width, int height, const CDIB& source, int sourceX, int sourceY,
                  const uint8_t* mask = nullptr);
    void EnlargeFrom(int x, int y, int factorX, int factorY, const CDIB& source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight);
    void StretchFrom(DibRect destination, const CDIB& source, DibRect sourceRect);
    // Into this 8-bit picture's palette from a source of the same size.
    bool ConvertFrom(const CDIB& source);
    int FindNearestColor(COLORREF colour);
    int CountColors() const;
    int CountColors(uint8_t used[256]) const;

    // Drawing through a QPainter (rows counted from the top).
    void Draw(QPainter& painter, int x, int y, int width, int height, int sourceX, int sourceY) const;
    void StretchDraw(QPainter& painter, DibRect destination, DibRect source) const;

    static int PaletteSizeFor(int bitCount) { return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0; }

private:
    uint8_t* Palette() { return block_.data() + 40; }
    const uint8_t* Palette() const { return block_.data() + 40; }
    uint8_t* Pixels() { return block_.data() + 40 + 4 * GetPaletteSize(); }
    void BuildRows();
    void CopyPaletteFrom(const CDIB& source);

    PackedDib block_;
    std::vector<uint8_t*> rows_;
    int height_ = 0, rowBytes_ = 0, width_ = 0, bitCount_ = 0;
    bool gammaOn_ = false;
    float gamma_ = 1.0f, previousGamma_ = 1.0f;
    std::array<uint8_t, 256> gammaTable_{};
    std::array<COLORREF, 256> cacheColour_{};
    std::array<bool, 256> cacheSet_{};
};

} // namespace zelvaro
