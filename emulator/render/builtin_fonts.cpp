// PLACEHOLDER until the built-in fonts land: there are none.
#include "render/builtin_fonts.h"

namespace novixemu {

void install_builtin_fonts(ChipMemory&) {}
std::span<const BuiltinFont> builtin_fonts() { return {}; }

}  // namespace novixemu
