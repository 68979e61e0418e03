// Comparison of a rendered frame with a reviewed reference picture in tests/render/ref_imgs/.
//
// The colour buffer is compared exactly, pixel by pixel. A missing reference fails; references are
// written only when the environment sets NOVIXEMU_UPDATE_REFERENCES=1. On a mismatch the actual
// frame goes to ref_imgs/<name>_err.png and a difference picture (differing pixels red over the
// dimmed frame) to ref_imgs/<name>_diff.png, and the message names the first differing pixel.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"

namespace render_test {

testing::AssertionResult matches_reference(const novixemu::Frame& frame, const std::string& name);

}  // namespace render_test
