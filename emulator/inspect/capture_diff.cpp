#include "inspect/capture_diff.h"

#include <algorithm>

#include "inspect/panel_views.h"

namespace novixemu::inspect {
namespace {

// Words of the two lists in order, equal words paired, the rest as differences. Lists are at
// most 2048 words, so the table is at most 4 M entries of 16 bits.
std::vector<WordDifference> align(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const size_t n = a.size(), m = b.size();
    // common[i][j]: the longest common subsequence of a[i..] and b[j..].
    std::vector<uint16_t> common((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint16_t& { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;)
            at(i, j) = a[i] == b[j] ? uint16_t(at(i + 1, j + 1) + 1)
                                    : std::max(at(i + 1, j), at(i, j + 1));
    }
    std::vector<WordDifference> out;
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ++i, ++j;
        } else if (i < n && j < m && at(i + 1, j + 1) == at(i, j)) {
            // Neither side keeps the pair in the best alignment: one word changed into another.
            out.push_back({int(i), int(j), a[i], b[j]});
            ++i, ++j;
        } else if (j >= m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            out.push_back({int(i), -1, a[i], 0});
            ++i;
        } else {
            out.push_back({-1, int(j), 0, b[j]});
            ++j;
        }
    }
    return out;
}

bool same_memory(const FrameRecord& a, const FrameRecord& b) {
    return std::equal(a.memory.begin(), a.memory.end(), b.memory.begin(), b.memory.end(),
                      [](const MemoryRange& x, const MemoryRange& y) {
                          return x.address == y.address && x.bytes == y.bytes;
                      });
}

}  // namespace

CaptureDiff diff_captures(const Replay& a, const Replay& b, Frame& scratch_a, Frame& scratch_b) {
    CaptureDiff d;
    d.words = align(a.capture().frame.list, b.capture().frame.list);
    a.draw(scratch_a);
    b.draw(scratch_b);
    d.picture = difference_picture(scratch_a, scratch_b, d.differing_pixels, d.pixels);
    d.handles_differ = a.capture().frame.handles != b.capture().frame.handles;
    d.memory_differs = !same_memory(a.capture().frame, b.capture().frame);
    return d;
}

}  // namespace novixemu::inspect
