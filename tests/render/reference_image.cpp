/*
 * Unpacks a frame's 0xRRGGBB words into RGB bytes, has reference_picture compare them with the
 * named PNG, and turns the outcome into a gtest assertion.
 */
#include "reference_image.h"

#include <vector>

#include "reference_picture.h"

namespace render_test {

// The loop walks frame.rgb by the reference's dimensions, so a different panel width would shift
// every row.
static_assert(novixemu::PANEL_WIDTH == reference_picture::WIDTH &&
              novixemu::PANEL_HEIGHT == reference_picture::HEIGHT);

testing::AssertionResult matches_reference(const novixemu::Frame& frame, const std::string& name) {
    std::vector<uint8_t> rgb(size_t(reference_picture::WIDTH) * reference_picture::HEIGHT * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        rgb[i * 3 + 0] = uint8_t(frame.rgb[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(frame.rgb[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(frame.rgb[i]);
    }
    reference_picture::Comparison result =
        reference_picture::compare(rgb, RENDER_REFERENCE_DIR, name);
    if (result.matches)
        return testing::AssertionSuccess() << result.message;
    return testing::AssertionFailure() << result.message;
}

}  // namespace render_test
