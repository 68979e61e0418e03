// PLACEHOLDER until text layout lands: appends nothing.
#include "render/text_layout.h"

namespace novixemu {

void layout_text(const ChipMemory&, uint32_t, uint32_t, int16_t, int16_t, uint16_t,
                 std::string_view, std::vector<uint32_t>&) {}
void layout_number(const ChipMemory&, uint32_t, uint32_t, int16_t, int16_t, uint16_t, int32_t,
                   std::vector<uint32_t>&) {}

}  // namespace novixemu
