// Five 32 x 32 icons, 4 bits per pixel, as one zlib stream that inflates to 2,560 bytes.
#pragma once

#include <cstdint>

extern const uint8_t icon_strip_compressed[];
extern const uint32_t icon_strip_compressed_size;  // bytes
