// PLACEHOLDER until the display engine lands: clears the frame to black.
#include "render/renderer.h"

namespace novixemu {

struct Renderer::State {
    RenderStats stats;
};

Renderer::Renderer() : state_(new State) {}
Renderer::~Renderer() { delete state_; }
void Renderer::reset(const ChipMemory&) { state_->stats = {}; }
void Renderer::render_frame(std::span<const uint32_t>, const ChipMemory&, Frame& frame) {
    frame.rgb.fill(0);
    frame.tag.fill(0);
}
const RenderStats& Renderer::stats() const { return state_->stats; }

}  // namespace novixemu
