// A stand-in for the chip around the coprocessor's calibration and logo routines: display-list
// memory, the swap flag and a panel, with a display that takes a pending swap once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/frame_port.h"
#include "core/target_touch.h"
#include "core/touch_panel.h"

namespace novixemu::testing {

class FakeChip final : public FramePort {
  public:
    bool swap_incomplete() const override { return swap_pending_; }
    void request_swap() override { swap_pending_ = true; }
    uint32_t list_fill() const override { return fill_; }
    void set_list_fill(uint32_t bytes) override { fill_ = bytes; }
    void write_list(uint32_t byte_offset, std::span<const uint32_t> words) override {
        for (size_t i = 0; i < words.size(); ++i)
            list[(byte_offset / 4 + i) % list.size()] = words[i];
    }
    void attach_target(std::optional<CalibrationTarget> target) override { log.attach(target); }
    TargetPress target_press() const override { return log.press(); }

    // One displayed frame: takes a pending swap (snapshotting the list) and samples `touch`.
    void display_frame(const ScreenTouch& touch) {
        if (swap_pending_) {
            shown = list;
            swap_pending_ = false;
            log.on_swap();
            ++swaps;
        }
        log.sample(panel_raw_touch(touch));
        ++frames;
    }

    // Words of MEM_DISPLAY_LIST from `offset_words` up to and including the first dl_list_end.
    std::vector<uint32_t> words_until_end(const std::array<uint32_t, 2048>& l,
                                          size_t offset_words) const {
        std::vector<uint32_t> out;
        for (size_t i = offset_words; i < l.size(); ++i) {
            out.push_back(l[i]);
            if (l[i] == 0)
                break;
        }
        return out;
    }

    std::array<uint32_t, 2048> list{};
    std::array<uint32_t, 2048> shown{};
    uint32_t swaps = 0;
    uint32_t frames = 0;
    TargetTouchLog log;

  private:
    bool swap_pending_ = false;
    uint32_t fill_ = 0;
};

}  // namespace novixemu::testing
