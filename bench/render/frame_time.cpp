// The display engine's time for the gauges and title frames, without a benchmark library, so
// that the same program runs natively and as WebAssembly (build/web/bench/frame_time.js, under
// node): their medians side by side say what the page pays for running in a browser.
//
//   ./build/default/bench/render/frame_time
//   node build/web/bench/frame_time.js
//
// Prints one line per frame: the median over 15 rounds of the mean time of a frame in a round.
// The pictures of both builds are the same (the page's browser tests compare them).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "render/renderer.h"
#include "screen_lists.h"

namespace {

using namespace novixemu;

double median_frame_microseconds(Renderer& renderer, const std::vector<uint32_t>& list,
                                 const ChipMemory& memory, Frame& frame) {
    using clock = std::chrono::steady_clock;
    constexpr int ROUNDS = 15, FRAMES_PER_ROUND = 200;
    std::vector<double> rounds;
    for (int r = 0; r < ROUNDS; ++r) {
        const auto start = clock::now();
        for (int i = 0; i < FRAMES_PER_ROUND; ++i)
            renderer.render_frame(list, memory, frame);
        rounds.push_back(std::chrono::duration<double, std::micro>(clock::now() - start).count() /
                         FRAMES_PER_ROUND);
    }
    std::nth_element(rounds.begin(), rounds.begin() + ROUNDS / 2, rounds.end());
    return rounds[ROUNDS / 2];
}

}  // namespace

int main() {
    auto memory = std::make_unique<ChipMemory>();
    auto frame = std::make_unique<Frame>();
    const std::vector<uint32_t> setup = render_bench::prepare_memory(*memory);
    const std::vector<uint32_t> gauges = render_bench::gauges_list(*memory, 4490, 1022);
    const std::vector<uint32_t> title = render_bench::title_list(*memory);
    Renderer renderer;
    renderer.reset(*memory);
    renderer.render_frame(setup, *memory, *frame);
    std::printf("gauges frame: median %.1f us\n",
                median_frame_microseconds(renderer, gauges, *memory, *frame));
    std::printf("title frame: median %.1f us\n",
                median_frame_microseconds(renderer, title, *memory, *frame));
    return 0;
}
