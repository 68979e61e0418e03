// A rendered frame against a reference picture in tests/render/ref_imgs/ (reference_image.h).
#pragma once

#include <string>

#include "reference_image.h"
#include "render/renderer.h"

namespace render_test {

inline testing::AssertionResult matches_reference(const novixemu::Frame& frame,
                                                  const std::string& name) {
    reference_image::RgbPicture rgb(size_t(novixemu::PANEL_WIDTH) * novixemu::PANEL_HEIGHT * 3);
    // Each 0xRRGGBB word is split into red, green and blue bytes, so pixel i lands at offsets 3i
    // to 3i + 2: 0xFF8000 becomes FF, 80, 00. The narrowing casts drop whatever lies above the
    // wanted byte.
    for (size_t i = 0; i < size_t(novixemu::PANEL_WIDTH) * novixemu::PANEL_HEIGHT; ++i) {
        rgb[i * 3 + 0] = uint8_t(frame.rgb[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(frame.rgb[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(frame.rgb[i]);
    }
    return reference_image::matches_reference(rgb, RENDER_REFERENCE_DIR, name);
}

}  // namespace render_test
