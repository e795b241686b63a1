// The built Zelvaro-Backup-SFX (its debug sections stripped) is taken into
// the builder's read-only data as it is, by the assembler's .incbin; the
// build names the file in ZLV_SFX_IMAGE and rebuilds this when it changes.
#include "backup/builder/sfx_image.h"

#ifndef ZLV_SFX_IMAGE
#error "ZLV_SFX_IMAGE must name the restore program's file"
#endif

asm(".pushsection .rodata.zlv_sfx_image,\"a\",@progbits\n"
    ".balign 16\n"
    ".hidden zlv_sfx_image_begin\n"
    ".hidden zlv_sfx_image_end\n"
    ".globl zlv_sfx_image_begin\n"
    ".globl zlv_sfx_image_end\n"
    "zlv_sfx_image_begin:\n"
    ".incbin \"" ZLV_SFX_IMAGE "\"\n"
    "zlv_sfx_image_end:\n"
    ".popsection\n");

extern "C" const unsigned char zlv_sfx_image_begin[];
extern "C" const unsigned char zlv_sfx_image_end[];

namespace backup {

const unsigned char* SfxImageData() { return zlv_sfx_image_begin; }
size_t SfxImageSize() { return static_cast<size_t>(zlv_sfx_image_end - zlv_sfx_image_begin); }

} // namespace backup
