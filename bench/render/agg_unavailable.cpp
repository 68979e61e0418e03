// A build without AGG: CMake names the reason in AGG_UNAVAILABLE_REASON.
#include "agg_peer.h"

namespace render_bench {

std::unique_ptr<ListReplay> make_agg_replay(const novixemu::ChipMemory&, std::span<const uint32_t>,
                                            std::string* why) {
    *why = AGG_UNAVAILABLE_REASON;
    return nullptr;
}

}  // namespace render_bench
