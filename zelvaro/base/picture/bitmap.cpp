/*
 * Loads BMP pictures into one packed block, laid out as a 40-byte info header, optional colour
 * masks, colour table and pixel rows, and can mirror, copy and write that block. ReadStream drives
 * a load: ReadHeader fills and checks the fields, the block is allocated and gets a fresh header,
 * then masks, colour table and pixels follow, with run-length data decoded on the way. Masks,
 * ColorTable and Bits work out their addresses from the fields, so ComputeSizes and the block must
 * agree with these at all times. Attach goes the other way and derives the fields from a finished
 * block. An empty block means there is no picture.
 */
#include "zelvaro/base/picture/bitmap.h"

#include <algorithm>
#include <cstring>

namespace zelvaro {

namespace {

// The size of the Windows info header that each block built here starts with, whatever header the
// source had.
constexpr int kInfoHeaderBytes = 40;
// Three 32-bit masks for red, green and blue, present when the compression field is 3.
constexpr int kMaskBytes = 12;
// Pixels per metre, put into the header when the source gives none; 2953 is about 75 pixels per
// inch.
constexpr int kDefaultResolution = 2953;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened before its shift; p[3] << 24 on a plain int could run into the sign
    // bit. Building the value bytewise also makes it independent of the machine's byte order and
    // alignment.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A short read counts as failure, but the bytes that did arrive have already been consumed from
// the stream.
bool ReadExactly(PictureStream& stream, void* buffer, size_t count) { return stream.Read(buffer, count) == count; }

// The stream read through a 16 KiB buffer; -1 at the end of the data.
class ByteReader {
public:
    explicit ByteReader(PictureStream& stream) : stream_(stream) {}
    // The result is an int so that a byte of 255 stays distinct from -1. The buffer reads ahead,
    // so the stream's own position means nothing afterwards and the next reader has to seek.
    int Next()
    {
        if (at_ == filled_) {
            filled_ = stream_.Read(buffer_, sizeof buffer_);
            at_ = 0;
            if (filled_ == 0) return -1;
        }
        return buffer_[at_++];
    }

private:
    PictureStream& stream_;
    uint8_t buffer_[16384];
    size_t filled_ = 0, at_ = 0;
};

// Option words are separated by blanks, tabs and commas; compared without
// regard to case.
std::vector<std::string> OptionWords(const std::string& options)
{
    std::vector<std::string> words;
    std::string word;
    // Characters from the 104th on are ignored, and a word crossing that limit is kept in its
    // shortened form.
    for (char c : options.substr(0, 103)) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    // The last word has no separator after it, so it is added here.
    if (!word.empty()) words.push_back(word);
    return words;
}

} // namespace

// --- Streams -----------------------------------------------------------------

size_t MemoryPictureStream::Read(void* buffer, size_t count)
{
    // Must come before the subtraction below, which would wrap around for a position beyond the
    // end.
    if (position_ >= bytes_.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - position_));
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

bool MemoryPictureStream::Write(const void* buffer, size_t count)
{
    // Writing inside the data overwrites it; the vector grows just by the part that reaches past
    // its end.
    if (position_ + count > bytes_.size()) bytes_.resize(static_cast<size_t>(position_ + count));
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ += count;
    return true;
}

bool MemoryPictureStream::Seek(uint64_t offset)
{
    // The end itself is a valid target, for appending; anything beyond is refused and the position
    // stays.
    if (offset > bytes_.size()) return false;
    position_ = offset;
    return true;
}

FilePictureStream::FilePictureStream(const std::string& fileName, bool write)
{
    // A failed open leaves file_ null. The methods here test for that, so such a stream reads
    // nothing, fails to write and has size 0. Opening for writing empties an existing file.
    file_ = std::fopen(fileName.c_str(), write ? "wb" : "rb");
}

// The result of Close is lost here; a writer that must know whether the data arrived calls Close
// itself first.
FilePictureStream::~FilePictureStream() { Close(); }

bool FilePictureStream::Close()
{
    if (!file_) return true;
    // fclose writes out what is still buffered, so a full disk may show up only at this point.
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

size_t FilePictureStream::Read(void* buffer, size_t count) { return file_ ? std::fread(buffer, 1, count, file_) : 0; }

bool FilePictureStream::Write(const void* buffer, size_t count)
{
    return file_ && std::fwrite(buffer, 1, count, file_) == count;
}

bool FilePictureStream::Seek(uint64_t offset)
{
    // fseeko would accept an offset past the end of the file, so the size is checked to match the
    // memory stream.
    return file_ && offset <= Size() && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

uint64_t FilePictureStream::Position() const
{
    const off_t at = file_ ? ftello(file_) : 0;
    return at > 0 ? static_cast<uint64_t>(at) : 0;
}

uint64_t FilePictureStream::Size() const
{
    if (!file_) return 0;
    // The size is found by moving to the end, so the current position is remembered and put back
    // before returning.
    const off_t at = ftello(file_);
    if (fseeko(file_, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(file_);
    fseeko(file_, at, SEEK_SET);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

// --- TBitmap_Base --------------------------------------------------------------

TBitmap_Base::TBitmap_Base() { Init(); }
TBitmap_Base::~TBitmap_Base() = default;

void TBitmap_Base::Init()
{
    // Resets the fields but not block_. Code that calls this has to make sure the block is empty
    // as well, or the accessors would compute addresses from zeroed sizes.
    colors_ = width_ = height_ = bitCount_ = 0;
    headerSize_ = kInfoHeaderBytes;
    imageBytes_ = colorTableBytes_ = blockBytes_ = 0;
    xResolution_ = yResolution_ = colorsImportant_ = 0;
    bitFields_ = false;
}

int TBitmap_Base::ColorsForBitCount(int bitCount)
{
    // The 0 for other depths doubles as the sign that a picture has no colour table of its own;
    // ReadStream and the constructor test for it.
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int TBitmap_Base::BitCountForColors(int64_t colors)
{
    // Picks the smallest depth that can number the colours: 16 colours fit into 4 bits, 17 need 8.
    if (colors <= 2) return 1;
    if (colors <= 16) return 4;
    if (colors <= 256) return 8;
    if (colors <= 65536) return 16;
    return 24;
}

void TBitmap_Base::ComputeSizes()
{
    // Has to run again whenever width, height, bit count, colours or bitFields_ change. With 256
    // colours the table takes 1024 bytes, so without masks the pixels start at 40 + 1024 = 1064.
    imageBytes_ = RowBytesFor(width_, bitCount_) * height_;
    colorTableBytes_ = int64_t{colors_} * 4;
    blockBytes_ = imageBytes_ + colorTableBytes_ + kInfoHeaderBytes + (bitFields_ ? kMaskBytes : 0);
}

bool TBitmap_Base::Allocate()
{
    try {
        // The zero fill is relied on: run-length data may skip pixels, DecodeRle4 combines nibbles
        // by OR, and a colour table that ends early leaves the remaining entries black.
        block_.assign(static_cast<size_t>(blockBytes_), 0);
    } catch (const std::bad_alloc&) {
        block_.clear();
        return false;
    }
    return true;
}

void TBitmap_Base::FillInfoHeader()
{
    uint8_t* h = block_.data();
    // Needs an allocated block and final sizes. The header describes the block and not the source,
    // so it has the 40-byte form even if the file used another.
    Put32(h, kInfoHeaderBytes);
    Put32(h + 4, static_cast<uint32_t>(width_));
    Put32(h + 8, static_cast<uint32_t>(height_));
    Put16(h + 12, 1);
    Put16(h + 14, static_cast<uint32_t>(bitCount_));
    // Run-length pixels are stored decoded, so the block is either plain (0) or has masks (3).
    Put32(h + 16, bitFields_ ? 3 : 0);
    Put32(h + 20, static_cast<uint32_t>(imageBytes_));
    Put32(h + 24, static_cast<uint32_t>(xResolution_ ? xResolution_ : kDefaultResolution));
    Put32(h + 28, static_cast<uint32_t>(yResolution_ ? yResolution_ : kDefaultResolution));
    Put32(h + 32, static_cast<uint32_t>(colors_));
    Put32(h + 36, static_cast<uint32_t>(colorsImportant_));
}


const uint8_t* TBitmap_Base::Masks() const
{
    // The pointer points into block_ and is invalid once the block is replaced or cleared.
    return block_.empty() || !bitFields_ ? nullptr : block_.data() + kInfoHeaderBytes;
}

const uint8_t* TBitmap_Base::ColorTable() const
{
    if (block_.empty() || colors_ == 0) return nullptr;
    return block_.data() + kInfoHeaderBytes + (bitFields_ ? kMaskBytes : 0);
}

const uint8_t* TBitmap_Base::Bits() const
{
    if (block_.empty()) return nullptr;
    // The colour table size is part of the offset even for 16 bits and more, where a header may
    // still announce colours.
    return block_.data() + kInfoHeaderBytes + (bitFields_ ? kMaskBytes : 0) + colorTableBytes_;
}

uint8_t* TBitmap_Base::Bits() { return const_cast<uint8_t*>(static_cast<const TBitmap_Base*>(this)->Bits()); }

int TBitmap_Base::ReadFile(const std::string& fileName)
{
    // Cleared before the open, so after a failure the previous picture is gone as well.
    block_.clear();
    Init();
    FilePictureStream stream(fileName, false);
    if (!stream.IsOpen()) return BitmapResult::CannotOpen;
    return ReadStream(stream, "");
}

int TBitmap_Base::ReadStream(PictureStream& stream, const std::string& options)
{
    block_.clear();
    Init();
    int result = ReadHeader(stream, options);
    // Ok with a width of 0 is the case of an unknown header: reading ends without an error and
    // without a block.
    if (result != BitmapResult::Ok || width_ == 0) return result;
    if (!Allocate()) return BitmapResult::NoMemory;
    FillInfoHeader();
    // Reads from where ReadHeader left the stream, so nothing may move the stream in between. The
    // colour table and the pixels seek for themselves.
    if (bitFields_) stream.Read(block_.data() + kInfoHeaderBytes, kMaskBytes);
    if (ColorsForBitCount(bitCount_) > 0 && (result = ReadColorTable(stream)) != BitmapResult::Ok) return result;
    return ReadBits(stream);
}

void TBitmap_Base::Attach(PackedDib block)
{
    block_.clear();
    Init();
    // There is no return code: a rejected block leaves the object empty. The length test comes
    // first because the header fields are read from the block.
    if (block.size() < kInfoHeaderBytes || Get32(block.data()) != kInfoHeaderBytes) return;
    const uint8_t* h = block.data();
    const int32_t width = static_cast<int32_t>(Get32(h + 4)), height = static_cast<int32_t>(Get32(h + 8));
    const int bitCount = Get16(h + 14);
    const uint32_t compression = Get32(h + 16), used = Get32(h + 32);
    if (width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 &&
                                      bitCount != 24 && bitCount != 32))
        return;
    // A table entry takes 4 bytes, so more than a quarter of the block's size cannot fit. This
    // also keeps the count small enough for the int it is stored in.
    if (used > block.size() / 4) return;
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    bitFields_ = compression == 3;
    colors_ = used ? static_cast<int>(used) : ColorsForBitCount(bitCount);
    xResolution_ = static_cast<int>(Get32(h + 24));
    yResolution_ = static_cast<int>(Get32(h + 28));
    const int64_t rowBytes = RowBytesFor(width_, bitCount_);
    // Dividing avoids multiplying unchecked values: a block of 1000 bytes with 10 rows can hold at
    // most 100 bytes per row. After this the product in ComputeSizes is bounded by the block.
    if (rowBytes > static_cast<int64_t>(block.size()) / height_) {
        Init();
        return;
    }
    ComputeSizes();
    // The exact test, now with header, masks and table included. Spare bytes at the end of the
    // block are accepted.
    if (blockBytes_ > static_cast<int64_t>(block.size())) {
        Init();
        return;
    }
    // Taken over last, so the fields and the block become valid together.
    block_ = std::move(block);
}

int TBitmap_Base::FlipVertical()
{
    if (block_.empty()) return BitmapResult::NoMemory;
    const int64_t rowBytes = RowBytes();
    uint8_t* bits = Bits();
    // Swaps rows from the outside inwards and needs no second buffer. With 5 rows, 0 and 4 change
    // places, then 1 and 3, and row 2 stays.
    for (int64_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + top * rowBytes, bits + (top + 1) * rowBytes, bits + bottom * rowBytes);
    return BitmapResult::Ok;
}

int TBitmap_Base::MirrorHorizontal()
{
    if (block_.empty()) return BitmapResult::NoMemory;
    const int64_t rowBytes = RowBytes();
    uint8_t* bits = Bits();
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int64_t y = 0; y < height_; ++y) {
        uint8_t* r = bits + y * rowBytes;
        switch (bitCount_) {
        case 24:
            // The three bytes of a pixel move together, so their colour order is kept. With an odd
            // width the middle pixel stays where it is.
            for (int64_t x = 0; x < width_ / 2; ++x)
                std::swap_ranges(r + 3 * x, r + 3 * x + 3, r + 3 * (width_ - 1 - x));
            break;
        // Covers just the pixels; fill bytes at the end of the row stay in place.
        case 8: std::reverse(r, r + width_); break;
        case 4:
        case 1: {
            // Pixel x of the mirrored row is pixel width-1-x of the row.
            const int perByte = 8 / bitCount_, mask = (1 << bitCount_) - 1;
            // Cleared for each row because the pixels are combined by OR below.
            std::fill(row.begin(), row.end(), 0);
            for (int64_t x = 0; x < width_; ++x) {
                const int64_t from = width_ - 1 - x;
                // The first pixel of a byte sits in its highest bits, hence the reversed count.
                // With 1 bit and width 10, x = 0 takes pixel 9, which is position 1 of byte 1:
                // shift (8 - 1 - 1) * 1 = 6.
                const int shiftFrom = (perByte - 1 - static_cast<int>(from % perByte)) * bitCount_;
                const int shiftTo = (perByte - 1 - static_cast<int>(x % perByte)) * bitCount_;
                const int value = (r[from / perByte] >> shiftFrom) & mask;
                row[static_cast<size_t>(x / perByte)] |= static_cast<uint8_t>(value << shiftTo);
            }
            // Bits beyond the width keep their place.
            const int64_t used = (width_ * bitCount_ + 7) / 8;
            const int tailBits = static_cast<int>((width_ * bitCount_) % 8);
            if (tailBits) {
                // With 1 bit and width 10, two bits of the last byte are in use, so 0xFF >> 2 =
                // 0x3F keeps the other six.
                const uint8_t keep = static_cast<uint8_t>(0xFF >> tailBits);
                row[static_cast<size_t>(used - 1)] |= r[used - 1] & keep;
            }
            std::copy(row.begin(), row.begin() + used, r);
            break;
        }
        default: break;
        }
    }
    return BitmapResult::Ok;
}

// --- _TDIB ---------------------------------------------------------------------

_TDIB::_TDIB(const std::string& fileName) { ReadFile(fileName); }

_TDIB::_TDIB(PackedDib block) { Attach(std::move(block)); }

_TDIB::_TDIB(int width, int height, int bitCount)
{
    const bool known = ColorsForBitCount(bitCount) > 0 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    // Unusable values leave an empty picture, the same state as after a failed allocation.
    if (width <= 0 || height <= 0 || !known) return;
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    // The full table for the depth is reserved, with all entries zero until somebody fills them.
    colors_ = ColorsForBitCount(bitCount);
    ComputeSizes();
    if (!Allocate()) {
        Init();
        return;
    }
    FillInfoHeader();
}

// The base is default-constructed first, so the fields are reset before the assignment looks at
// the other picture.
_TDIB::_TDIB(const _TDIB& other) : TBitmap_Base() { *this = other; }

_TDIB& _TDIB::operator=(const _TDIB& other)
{
    // Passes a copy of the block, from which Attach derives the fields again; copying an empty
    // picture gives an empty one. Options and file positions of an earlier read are not carried
    // over.
    if (this != &other) Attach(other.block_);
    return *this;
}

int _TDIB::ReadHeader(PictureStream& stream, const std::string& options)
{
    invert_ = invertBits_ = false;
    int index = 0;
    for (const std::string& word : OptionWords(options)) {
        // "inv" swaps the two colours of a 1-bit table, "invb" turns over the pixel bits. A word
        // after "index=" that is no number gives 0, the first entry.
        if (word == "inv") invert_ = true;
        else if (word == "invb") invertBits_ = true;
        else if (word.rfind("index=", 0) == 0) index = std::atoi(word.c_str() + 6);
    }
    const uint64_t fileSize = stream.Size();
    stream.Seek(0);
    uint8_t sig[2] = {};
    if (!ReadExactly(stream, sig, 2)) return BitmapResult::NoSignature;
    signatureOffset_ = 0;
    if (sig[0] == 'B' && sig[1] == 'A') {
        // An OS/2 bitmap array: entries chained by the offset of the next.
        uint64_t entry = 0;
        for (int i = 0; i < index; ++i) {
            uint8_t link[8];
            if (!ReadExactly(stream, link, 8)) return BitmapResult::NoSignature;
            // The signature's two bytes are already read, so link + 4 is offset 6 of the entry,
            // where the offset of the next one stands.
            const uint32_t next = Get32(link + 4);
            // The chain ends before the wanted index is reached.
            if (next == 0) return BitmapResult::NoSuchArrayEntry;
            // Offsets have to increase, so a chain that points back to itself cannot keep the loop
            // running.
            if (next <= entry || !stream.Seek(next) || !ReadExactly(stream, sig, 2) || sig[0] != 'B' || sig[1] != 'A')
                return BitmapResult::NoSignature;
            entry = next;
        }
        // The entry's own header is 14 bytes; its file header follows.
        if (!stream.Seek(entry + 14) || !ReadExactly(stream, sig, 2)) return BitmapResult::NoSignature;
        signatureOffset_ = entry + 14;
    }
    if (sig[0] != 'B' || sig[1] != 'M') return BitmapResult::NoSignature;
    // Holds the 12 bytes left of the 14-byte file header and the first 4 of the info header. So
    // index 8 is file header offset 10, the pixel offset, and index 12 is the info header's size.
    uint8_t fileHeader[16];
    if (!ReadExactly(stream, fileHeader, sizeof fileHeader)) return BitmapResult::NoSignature;
    // Counted from the start of the file, also inside an array, whereas the colour table is found
    // relative to signatureOffset_.
    pixelOffset_ = Get32(fileHeader + 8);
    headerSize_ = static_cast<int>(Get32(fileHeader + 12));
    const int size = headerSize_;
    windowsHeader_ = false;
    compression_ = 0;
    colorEntryKind_ = 2;
    int32_t width = 0, height = 0;
    int planes = 0;
    uint32_t used = 0;
    // The OS/2 core header: 16-bit width and height, no compression, and a colour table of
    // three-byte entries (kind 1). Its size field is already read, which leaves 8 bytes.
    if (size == 12) {
        uint8_t core[8];
        if (!ReadExactly(stream, core, sizeof core)) return BitmapResult::ZeroSize;
        width = Get16(core);
        height = Get16(core + 2);
        planes = Get16(core + 4);
        bitCount_ = Get16(core + 6);
        if (width == 0 || height == 0) return BitmapResult::ZeroSize;
        if (planes != 1) return BitmapResult::BadPlanes;
        if (bitCount_ != 1 && bitCount_ != 4 && bitCount_ != 8 && bitCount_ != 24) return BitmapResult::BadBitCount;
        colorEntryKind_ = 1;
        colors_ = ColorsForBitCount(bitCount_);
    } else if ((size >= 16 && size <= 64 && size % 4 == 0) || size == 42 || size == 46) {
        // Zero-filled and large enough for the longest header accepted, of which at most 60 bytes
        // remain to be read.
        uint8_t info[64] = {};
        if (!ReadExactly(stream, info, static_cast<size_t>(size - 4))) return BitmapResult::ZeroSize;
        // info holds the header after its size field.
        width = static_cast<int32_t>(Get32(info));
        height = static_cast<int32_t>(Get32(info + 4));
        planes = Get16(info + 8);
        bitCount_ = Get16(info + 10);
        // Short headers end early, so a field is taken only if the header reaches it. Positions in
        // info are 4 less than in the header: compression at 16 is info + 12, colours used at 32
        // is info + 28.
        if (size > 16) compression_ = static_cast<int>(Get32(info + 12));
        if (size > 24) xResolution_ = static_cast<int>(Get32(info + 20));
        if (size > 28) yResolution_ = static_cast<int>(Get32(info + 24));
        if (size > 32) used = Get32(info + 28);
        // Rows stored top-down (negative height) are no picture this block holds.
        if (width <= 0 || height <= 0) return BitmapResult::ZeroSize;
        if (planes != 1) return BitmapResult::BadPlanes;
        if (bitCount_ != 1 && bitCount_ != 4 && bitCount_ != 8 && bitCount_ != 16 && bitCount_ != 24 &&
            bitCount_ != 32)
            return BitmapResult::BadBitCount;
        // Without colours used, a picture below 16 bits has the full table
        // and one of 16 bits and more none (2 to the 24th entries would be a
        // table no file holds).
        if (used == 0) used = bitCount_ < 16 ? (1u << bitCount_) : 0;
        // Checked before the conversion to int and before the count enters the block size; the
        // file cannot hold more 4-byte entries than this.
        if (used > fileSize / 4) return BitmapResult::ShortPixels;
        colors_ = static_cast<int>(used);
        windowsHeader_ = size == 40;
        bitFields_ = compression_ == 3;
        // Headers of 52 bytes and more carry the masks inside; they are read
        // from there.
        if (bitFields_ && size >= 52) stream.Seek(signatureOffset_ + 14 + 40);
    } else {
        // A header this reader does not know: an empty picture.
        bitCount_ = 0;
        // width_ is still 0 from Init, which is how ReadStream recognises this case.
        return BitmapResult::Ok;
    }
    width_ = width;
    height_ = height;
    if (compression_ > 3) return BitmapResult::BadCompression;
    // Run-length data can describe a large picture in a few bytes (a skip
    // is legitimate), so only the size limit holds those; other pixels
    // must all be in the file. Checked before any allocation.
    if (!PictureSizeAllowed(width_, height_)) return BitmapResult::TooLarge;
    // The row size is compared with a quotient first, so that the image size computed next is
    // bounded by the file. The second test then adds the pixel offset.
    const int64_t rowBytes = RowBytesFor(width_, bitCount_);
    if (compression_ != 1 && compression_ != 2 && rowBytes > static_cast<int64_t>(fileSize) / height_)
        return BitmapResult::ShortPixels;
    ComputeSizes();
    if (compression_ != 1 && compression_ != 2 && pixelOffset_ + static_cast<uint64_t>(imageBytes_) > fileSize)
        return BitmapResult::ShortPixels;
    return BitmapResult::Ok;
}

int _TDIB::ReadColorTable(PictureStream& stream)
{
    if (bitCount_ >= 16 || colors_ == 0) return BitmapResult::Ok;
    uint8_t* table = block_.data() + kInfoHeaderBytes + (bitFields_ ? kMaskBytes : 0);
    if (colorEntryKind_ == 2) {
        // For a 40-byte header this is offset 54 from the signature. A table cut short is no
        // error; the entries not read stay zero.
        if (stream.Seek(signatureOffset_ + 14 + static_cast<uint64_t>(headerSize_)))
            stream.Read(table, static_cast<size_t>(colorTableBytes_));
    } else if (stream.Seek(signatureOffset_ + 26)) {
        // Expands three-byte entries to the block's four-byte form. The seek target above is 14 +
        // 12 = 26, right behind the core header.
        for (int i = 0; i < colors_; ++i) {
            uint8_t bgr[3];
            if (!ReadExactly(stream, bgr, 3)) break;
            std::memcpy(table + 4 * i, bgr, 3);
            table[4 * i + 3] = 0;
        }
    }
    // Exchanging the two entries inverts the picture's look while its pixel bits stay as they
    // were.
    if (invert_ && bitCount_ == 1 && colors_ >= 2) std::swap_ranges(table, table + 4, table + 4);
    return BitmapResult::Ok;
}

int _TDIB::ReadBits(PictureStream& stream)
{
    uint8_t* bits = Bits();
    if (!stream.Seek(pixelOffset_)) return BitmapResult::ShortPixels;
    int result = BitmapResult::Ok;
    switch (compression_) {
    case 1: result = DecodeRle8(stream); break;
    case 2: result = DecodeRle4(stream); break;
    case 0:
    case 3:
        // What could be read remains in the block although the result reports the shortage.
        if (stream.Read(bits, static_cast<size_t>(imageBytes_)) != static_cast<size_t>(imageBytes_))
            result = BitmapResult::ShortPixels;
        break;
    // Also reached by compression values so large that they turned negative as an int and so
    // passed the test in ReadHeader.
    default: return BitmapResult::BadCompression;
    }
    // Works on whole bytes of the pixel area, so fill bits at the row ends are turned over too.
    if (invertBits_)
        for (int64_t i = 0; i < imageBytes_; ++i) bits[i] = static_cast<uint8_t>(~bits[i]);
    return result;
}

// RLE8: (count, value) runs; escapes 0 end of line, 1 end of picture,
// 2 dx dy move, 3-255 an absolute run padded to an even length. Writes that
// would leave the pixel area are dropped; data without an end escape stop
// where they end.
int _TDIB::DecodeRle8(PictureStream& stream)
{
    ByteReader in(stream);
    uint8_t* bits = Bits();
    const int64_t rowBytes = RowBytes(), total = imageBytes_;
    // pos is where the next pixel goes. rowStart remembers the line's beginning, because pos alone
    // cannot tell it once a run has crossed the row's end.
    int64_t rowStart = 0, pos = 0;
    auto put = [&](int value) {
        // Outside the area the position still advances, so later codes keep their place.
        if (pos >= 0 && pos < total) bits[pos] = static_cast<uint8_t>(value);
        ++pos;
    };
    for (;;) {
        const int count = in.Next();
        const int value = in.Next();
        if (count < 0 || value < 0) break;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(value);
            continue;
        }
        if (value == 0) {
            // With 8 bytes per row and pos at 5, the end of line moves both to 8.
            rowStart += rowBytes;
            pos = rowStart;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const int dx = in.Next(), dy = in.Next();
            if (dx < 0 || dy < 0) break;
            // A move is relative to the current position: from 5 with dx 2, dy 1 and 8 bytes per
            // row, pos becomes 15, column 7 of the next row. The pixels skipped stay zero.
            pos += dx + int64_t{dy} * rowBytes;
            rowStart += int64_t{dy} * rowBytes;
        } else {
            for (int i = 0; i < value; ++i) {
                const int b = in.Next();
                if (b < 0) return BitmapResult::Ok;
                put(b);
            }
            // Absolute runs fill an even number of bytes; without this, the filler after a run of
            // 3 would be taken for the next count.
            if (value & 1) in.Next();
        }
        // pos is never before rowStart, so nothing that follows could still land in the picture.
        if (rowStart >= total) break;
    }
    return BitmapResult::Ok;
}

// RLE4: the same codes counted in pixels (nibbles, high nibble first); runs
// alternate the value's high and low nibble; absolute runs are padded to an
// even number of bytes.
int _TDIB::DecodeRle4(PictureStream& stream)
{
    ByteReader in(stream);
    uint8_t* bits = Bits();
    // Positions count nibbles, two to a byte, including those in the fill at the row ends.
    const int64_t rowPixels = RowBytes() * 2, totalPixels = imageBytes_ * 2;
    int64_t rowStart = 0, pixel = 0;
    auto put = [&](int nibble) {
        // OR keeps the neighbouring nibble, but it cannot clear an old value: each pixel has to
        // start at zero.
        if (pixel >= 0 && pixel < totalPixels)
            bits[pixel / 2] |= static_cast<uint8_t>(pixel % 2 == 0 ? (nibble & 0x0F) << 4 : (nibble & 0x0F));
        ++pixel;
    };
    for (;;) {
        const int count = in.Next();
        const int value = in.Next();
        if (count < 0 || value < 0) break;
        if (count > 0) {
            // A run of 5 with value 0x12 gives 1, 2, 1, 2, 1. The low nibble needs no mask here
            // since put applies one.
            for (int i = 0; i < count; ++i) put(i % 2 == 0 ? value >> 4 : value);
            continue;
        }
        if (value == 0) {
            rowStart += rowPixels;
            pixel = rowStart;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const int dx = in.Next(), dy = in.Next();
            if (dx < 0 || dy < 0) break;
            pixel += dx + int64_t{dy} * rowPixels;
            rowStart += int64_t{dy} * rowPixels;
        } else {
            // The code gives pixels, not bytes: 5 pixels take 3 bytes, and being odd, these are
            // followed by one filler byte.
            const int bytes = (value + 1) / 2;
            for (int i = 0; i < bytes; ++i) {
                const int b = in.Next();
                if (b < 0) return BitmapResult::Ok;
                put(b >> 4);
                // Leaves out the unused low nibble of an odd run: with 5 pixels, i = 2 gives 5 <
                // 5, so the last byte yields one pixel.
                if (2 * i + 1 < value) put(b);
            }
            if (bytes & 1) in.Next();
        }
        if (rowStart >= totalPixels) break;
    }
    return BitmapResult::Ok;
}

int _TDIB::WriteBmp(PictureStream& stream, const PackedDib* block)
{
    if (!block || block->size() < kInfoHeaderBytes) return BitmapResult::NoBlock;
    const uint8_t* h = block->data();
    const uint32_t used = Get32(h + 32);
    // A count of 0 in the header stands for the full table of the depth, which must be counted to
    // find the pixels.
    const uint32_t colors = used ? used : static_cast<uint32_t>(ColorsForBitCount(Get16(h + 14)));
    uint8_t header[14] = {'B', 'M'};
    Put32(header + 2, static_cast<uint32_t>(14 + block->size()));
    // 54 is the file header's 14 bytes plus the info header's 40. An 8-bit picture with a full
    // table has its pixels at 54 + 1024 = 1078.
    Put32(header + 10, 54 + 4 * colors + (Get32(h + 16) == 3 ? kMaskBytes : 0));
    // The block already has the layout of a BMP file behind its file header, so it is written
    // unchanged.
    if (!stream.Write(header, sizeof header) || !stream.Write(block->data(), block->size()))
        return BitmapResult::WriteFailed;
    return BitmapResult::Ok;
}

int64_t InfoRowBytes(const uint8_t* header)
{
    // Takes a bare info header, with the width at offset 4, the height at 8 and the bit count at
    // 14. The pointer is not checked, so at least 16 bytes must be readable.
    return TBitmap_Base::RowBytesFor(static_cast<int32_t>(Get32(header + 4)), Get16(header + 14));
}

int64_t InfoTurnedRowBytes(const uint8_t* header)
{
    // The height is used as the width: the length of a row once the picture is turned by a
    // quarter.
    return TBitmap_Base::RowBytesFor(static_cast<int32_t>(Get32(header + 8)), Get16(header + 14));
}

int64_t InfoImageBytes(const uint8_t* header)
{
    return InfoRowBytes(header) * static_cast<int32_t>(Get32(header + 8));
}

} // namespace zelvaro
