// Feeds arbitrary bytes to the JPEG reader: damaged, cut or hostile files
// must give no picture or a picture whose block matches its header, never
// a crash, a leak or an allocation a false header promises.
#include <cstddef>
#include <cstdint>

#include "zelvaro/base/picture/jpeg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelvaro::PackedDib block = zelvaro::DecodeJpegAsDIB(data, size);
    if (!block.empty()) {
        zelvaro::_TDIB dib(std::move(block));
        if (dib.IsEmpty()) __builtin_trap(); // the block must describe itself
    }
    return 0;
}
