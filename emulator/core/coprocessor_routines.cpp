// CC_TOUCH_CALIBRATE and CC_PLAY_LOGO on the chip: the routines of calibration.cpp and logo.cpp,
// stepped by the coprocessor, with the coprocessor and the display behind their FramePort.
#include "core/coprocessor_routines.h"

#include <cstdio>

namespace novixemu {
namespace {

class ChipFramePort final : public FramePort {
  public:
    explicit ChipFramePort(Coprocessor& c) : c_(c), chip_(c.chip()), display_(c.display()) {}

    bool swap_incomplete() const override { return display_.swap_incomplete(); }
    void request_swap() override { display_.request_swap(); }
    uint32_t list_fill() const override { return c_.list_fill(); }
    void set_list_fill(uint32_t bytes) override { c_.set_list_fill(bytes); }
    void write_list(uint32_t byte_offset, std::span<const uint32_t> words) override {
        c_.routine_wrote_list(byte_offset / 4, uint32_t(words.size()));
        for (size_t i = 0; i < words.size(); ++i) {
            for (uint32_t b = 0; b < 4; ++b) {
                chip_.memory.set_list_byte(byte_offset + uint32_t(4 * i) + b,
                                           uint8_t(words[i] >> (8 * b)));
            }
        }
    }
    void attach_target(std::optional<CalibrationTarget> target) override {
        display_.attach_target(target);
    }
    TargetPress target_press() const override { return display_.target_press(); }

  private:
    Coprocessor& c_;
    ChipState& chip_;
    DisplayPort& display_;
};

// What the calibration measured and what it wrote, for the trace.
void trace_calibration(ChipState& chip, const CalibrationRoutine& calibration, uint32_t offset) {
    char text[160];
    for (size_t i = 0; i < CALIBRATION_TARGETS.size(); ++i) {
        const RawMean& m = calibration.means()[i];
        std::snprintf(text, sizeof text,
                      "0x%03X CC_TOUCH_CALIBRATE target %zu at (%d, %d): raw mean (%.2f, %.2f)",
                      offset, i + 1, CALIBRATION_TARGETS[i].x, CALIBRATION_TARGETS[i].y, m.x, m.y);
        chip.trace.chip_line("cop", text);
    }
    if (!calibration.result()) {
        std::snprintf(text, sizeof text,
                      "0x%03X CC_TOUCH_CALIBRATE degenerate points: the transform is kept", offset);
    } else {
        const TouchTransform t = calibration.transform();
        std::snprintf(text, sizeof text,
                      "0x%03X CC_TOUCH_CALIBRATE writes REG_TOUCH_TRANSFORM_A..F = 0x%08X 0x%08X "
                      "0x%08X 0x%08X 0x%08X 0x%08X",
                      offset, uint32_t(t.a), uint32_t(t.b), uint32_t(t.c), uint32_t(t.d),
                      uint32_t(t.e), uint32_t(t.f));
    }
    chip.trace.chip_line("cop", text);
}

}  // namespace

Coprocessor::Outcome run_touch_calibrate(Coprocessor& c, uint32_t command_offset) {
    ChipFramePort port(c);
    if (c.calibration.step(port) == RoutineStep::Waiting)
        return Coprocessor::Outcome::Blocked;
    ChipState& chip = c.chip();
    const uint32_t result = c.calibration.result();
    if (chip.trace.enabled())
        trace_calibration(chip, c.calibration, command_offset);
    if (result) {
        const TouchTransform t = c.calibration.transform();
        chip.registers.store(REG_TOUCH_TRANSFORM_A, uint32_t(t.a));
        chip.registers.store(REG_TOUCH_TRANSFORM_B, uint32_t(t.b));
        chip.registers.store(REG_TOUCH_TRANSFORM_C, uint32_t(t.c));
        chip.registers.store(REG_TOUCH_TRANSFORM_D, uint32_t(t.d));
        chip.registers.store(REG_TOUCH_TRANSFORM_E, uint32_t(t.e));
        chip.registers.store(REG_TOUCH_TRANSFORM_F, uint32_t(t.f));
    }
    // The result word is the command's argument, in the FIFO where the program sent it.
    for (uint32_t b = 0; b < 4; ++b)
        chip.memory.set_fifo_byte(command_offset + 4 + b, uint8_t(result >> (8 * b)));
    return Coprocessor::Outcome::Done;
}

Coprocessor::Outcome run_play_logo(Coprocessor& c, uint32_t) {
    ChipFramePort port(c);
    if (c.logo.step(port) == RoutineStep::Waiting)
        return Coprocessor::Outcome::Blocked;
    // The logo ends with both FIFO offsets at 0, the write offset first, so a program that waits
    // for REG_FIFO_READ to reach its write offset sees the two agree at 0.
    c.chip().registers.store(REG_FIFO_WRITE, 0);
    c.clear_write_offset();
    c.set_read_offset(0);
    return Coprocessor::Outcome::Done;
}

}  // namespace novixemu
