// Comparison of a rendered frame with a reviewed reference picture in tests/render/ref_imgs/, as
// reference_picture.h describes: exactly, with _err and difference pictures on a mismatch and
// NOVIXEMU_UPDATE_REFERENCES=1 to rewrite the reference.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"

namespace render_test {

testing::AssertionResult matches_reference(const novixemu::Frame& frame, const std::string& name);

}  // namespace render_test
