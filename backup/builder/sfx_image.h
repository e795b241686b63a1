#pragma once
// The restore program's file, embedded into the builder when it is built.

#include <cstddef>

namespace backup {

const unsigned char* SfxImageData();
size_t SfxImageSize();

} // namespace backup
