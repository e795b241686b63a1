#pragma once
// One picture as a packed device-independent bitmap (packed DIB), read from
// and written to BMP files.
//
// Packed DIB block (little-endian):
//   0   40 bytes  BITMAPINFOHEADER: size 40, width, height, planes 1, bit
//                 count, compression (0, or 3 = bit fields), image bytes,
//                 x/y resolution in pixels per metre (2953 when none),
//                 colours used, colours important (0)
//   40  12 bytes  red, green, blue masks, only with compression 3
//   ..  4 * n     colour table: blue, green, red, 0
//   ..            pixel rows, bottom-up, each ((width * bits + 31) / 32) * 4
//
// BMP file = 14-byte file header ("BM", file size, 0, 0, pixel offset) then
// an information header of 12 (OS/2 1.x), 16 to 64 (Windows, OS/2 2.x)
// bytes, colour table and pixels. OS/2 bitmap arrays ("BA") are read by
// entry index.
//
// Every size read from a file is checked against the file's length before
// anything is allocated; run-length data never write outside the pixel area.

#include "platform/cp1252_literal.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zelvaro {

// A byte source or sink the reader and writer work on: a file or memory.
class PictureStream {
public:
    virtual ~PictureStream() = default;
    // Bytes read (fewer at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual bool Write(const void* buffer, size_t count) = 0;
    virtual bool Seek(uint64_t offset) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;
};

class MemoryPictureStream : public PictureStream {
public:
    MemoryPictureStream() = default;
    explicit MemoryPictureStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    size_t Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;
    bool Seek(uint64_t offset) override;
    uint64_t Position() const override { return position_; }
    uint64_t Size() const override { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
};

// A file opened by name (file-system name); closed with the object.
class FilePictureStream : public PictureStream {
public:
    FilePictureStream(const std::string& fileName, bool write);
    ~FilePictureStream() override;
    FilePictureStream(const FilePictureStream&) = delete;
    FilePictureStream& operator=(const FilePictureStream&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    size_t Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;
    bool Seek(uint64_t offset) override;
    uint64_t Position() const override;
    uint64_t Size() const override;
    // False when the data did not reach the file.
    bool Close();

private:
    std::FILE* file_ = nullptr;
};

// Result codes of reading and writing (0 = success).
namespace BitmapResult {
constexpr int Ok = 0;
constexpr int NoMemory = 1;
constexpr int NoSignature = 5;
constexpr int ZeroSize = 6;
constexpr int ShortPixels = 7;
constexpr int CannotOpen = 8;
constexpr int WriteFailed = 9;
constexpr int NoBlock = 10;
constexpr int BadPlanes = 12;
constexpr int BadBitCount = 13;
constexpr int BadCompression = 15;
constexpr int NoSuchArrayEntry = 16;
constexpr int TooLarge = 17;
} // namespace BitmapResult

// The largest picture read from a file, checked on the header before any
// memory is taken. Logos and receipts are scans: an A4 page at 600 dpi
// (4961 x 7016, 34.8 million pixels) fits, and a long till roll may have a
// side of up to 32,767 pixels.
inline constexpr int64_t kMaxPicturePixels = 40'000'000;
inline constexpr int64_t kMaxPictureSide = 32767;
inline bool PictureSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}
// What the user hears of a picture refused for its size (TooLarge).
inline constexpr const char* kPictureTooLargeMessage =
    "Das Bild ist zu groß. Gelesen werden Bilder bis 40 Millionen Bildpunkte und 32.767 Bildpunkte je Seite "
    "(eine A4-Seite mit 600 dpi hat 35 Millionen)."_cp1252;

using PackedDib = std::vector<uint8_t>;

class TBitmap_Base {
public:
    TBitmap_Base();
    virtual ~TBitmap_Base();

    virtual int ReadHeader(PictureStream& stream, const std::string& options) = 0;
    virtual int ReadColorTable(PictureStream& stream) = 0;
    virtual int ReadBits(PictureStream& stream) = 0;
    virtual int WriteBmp(PictureStream& stream, const PackedDib* block) = 0;
    virtual int ReadStream(PictureStream& stream, const std::string& options);
    virtual int ReadFile(const std::string& fileName);

    // Takes a packed DIB over; a block whose header is not 40 bytes, or that
    // is shorter than its header describes, is dropped (the picture is empty).
    void Attach(PackedDib block);
    const PackedDib* GetHandle() const { return block_.empty() ? nullptr : &block_; }
    bool IsEmpty() const { return block_.empty(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    int Colors() const { return colors_; }
    int HeaderSize() const { return headerSize_; }
    bool HasBitFields() const { return bitFields_; }
    // Pointers into the block (null without a block / table / masks).
    const uint8_t* ColorTable() const;
    const uint8_t* Masks() const;
    const uint8_t* Bits() const;
    uint8_t* Bits();
    int64_t RowBytes() const { return RowBytesFor(width_, bitCount_); }
    int64_t TurnedRowBytes() const { return RowBytesFor(height_, bitCount_); }
    int64_t ImageBytes() const { return imageBytes_; }
    int64_t BlockBytes() const { return blockBytes_; }

    // 0, or 1 when there is no picture.
    int FlipVertical();
    int MirrorHorizontal();

    static int ColorsForBitCount(int bitCount);
    static int BitCountForColors(int64_t colors);
    static int64_t RowBytesFor(int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

protected:
    void Init();
    void ComputeSizes();
    void FillInfoHeader();
    bool Allocate();

    int colors_ = 0;
    int width_ = 0, height_ = 0, bitCount_ = 0;
    int headerSize_ = 40;
    int64_t imageBytes_ = 0, colorTableBytes_ = 0, blockBytes_ = 0;
    int xResolution_ = 0, yResolution_ = 0;
    int colorsImportant_ = 0;
    bool bitFields_ = false;
    PackedDib block_;
};

class _TDIB : public TBitmap_Base {
public:
    _TDIB() = default;
    // Reads the file; an unreadable file leaves the picture empty.
    explicit _TDIB(const std::string& fileName);
    explicit _TDIB(PackedDib block);
    // A zero-filled picture of that size.
    _TDIB(int width, int height, int bitCount);
    _TDIB(const _TDIB& other);
    _TDIB& operator=(const _TDIB& other);

    int ReadHeader(PictureStream& stream, const std::string& options) override;
    int ReadColorTable(PictureStream& stream) override;
    int ReadBits(PictureStream& stream) override;
    int WriteBmp(PictureStream& stream, const PackedDib* block) override;
    using TBitmap_Base::ReadFile;

private:
    int DecodeRle8(PictureStream& stream);
    int DecodeRle4(PictureStream& stream);

    uint64_t signatureOffset_ = 0;
    bool windowsHeader_ = false;
    int compression_ = 0;
    uint64_t pixelOffset_ = 0;
    bool invert_ = false, invertBits_ = false;
    int colorEntryKind_ = 2; // 1 three-byte entries, 2 four-byte entries
};

// Row and image sizes of a packed DIB's information header.
int64_t InfoRowBytes(const uint8_t* header);
int64_t InfoTurnedRowBytes(const uint8_t* header);
int64_t InfoImageBytes(const uint8_t* header);

} // namespace zelvaro
