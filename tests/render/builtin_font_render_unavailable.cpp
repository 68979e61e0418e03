// The fresh render of the built-in fonts where FreeType was not found at configure time: the
// font generator is not built, and the test says so (builtin_font_render_test.cpp is the test).
#include <gtest/gtest.h>

namespace render_test {
namespace {

TEST(BuiltinFontData, CommittedImageMatchesAFreshRenderOfTheFont) {
    GTEST_SKIP() << "FreeType was not found at configure time: the font generator is not built";
}

}  // namespace
}  // namespace render_test
