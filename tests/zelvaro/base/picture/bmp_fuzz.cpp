// Feeds arbitrary bytes to the BMP reader, with the option word taken from
// the first byte: it must answer with a result code, never read past the
// bytes, write outside the block or allocate what a false size promises.
// A picture that was read is mirrored, flipped and written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zelvaro/base/picture/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const char* const kOptions[] = {"", "inv", "invb", "index=1", "index=3 inv"};
    zelvaro::MemoryPictureStream stream(std::vector<uint8_t>(data + 1, data + size));
    zelvaro::_TDIB dib;
    if (dib.ReadStream(stream, kOptions[data[0] % 5]) == zelvaro::BitmapResult::Ok && !dib.IsEmpty()) {
        dib.MirrorHorizontal();
        dib.FlipVertical();
        zelvaro::MemoryPictureStream out;
        dib.WriteBmp(out, dib.GetHandle());
        zelvaro::_TDIB again(*dib.GetHandle());
    }
    return 0;
}
