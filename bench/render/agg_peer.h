// The AGG replay where the build has AGG: not every target has its package (Debian's i386
// libagg-dev cannot be installed beside the amd64 one). Without it the factory returns nullptr
// and says why in *why.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "list_replay.h"
#include "memory/chip_memory.h"

namespace render_bench {

std::unique_ptr<ListReplay> make_agg_replay(const novixemu::ChipMemory& memory,
                                            std::span<const uint32_t> setup, std::string* why);

}  // namespace render_bench
