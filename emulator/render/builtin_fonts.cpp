/*
 * Inflates the compressed font image into chip ROM, while the two lookups answer from a constant
 * table and so never read chip memory.
 */
#include "render/builtin_fonts.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/builtin_font_data.h"

namespace novixemu {

void install_builtin_fonts(ChipMemory& memory) {
    using namespace builtin_font_data;
    std::vector<uint8_t> image(ROM_IMAGE_SIZE);
    // In-out for zlib: the buffer's capacity going in, the bytes written coming out, so an image
    // that inflates cleanly but short still fails the size test.
    uLongf size = ROM_IMAGE_SIZE;
    if (uncompress(image.data(), &size, ROM_IMAGE_ZLIB, ROM_IMAGE_ZLIB_SIZE) != Z_OK ||
        size != ROM_IMAGE_SIZE) {
        // The image is part of the library: a corrupt one is a build fault, not a program's.
        std::fprintf(stderr, "novixemu: built-in font ROM image does not inflate to %u bytes\n",
                     unsigned(ROM_IMAGE_SIZE));
        std::abort();
    }
    for (uint32_t i = 0; i < ROM_IMAGE_SIZE; ++i) {
        memory.set_graphics_byte(BUILTIN_FONT_ROM_BASE + i, image[i]);
    }
}

std::span<const BuiltinFont> builtin_fonts() {
    return builtin_font_data::FONTS;
}

const BuiltinFont* builtin_font_at(uint32_t metric_block_address) {
    // Matches only a block's first byte; an address inside a block yields nullptr.
    for (const BuiltinFont& f : builtin_fonts()) {
        if (f.metric_block_address == metric_block_address)
            return &f;
    }
    return nullptr;
}

}  // namespace novixemu
