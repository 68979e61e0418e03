// Stand-ins for CC_TOUCH_CALIBRATE and CC_PLAY_LOGO until calibration.cpp and logo.cpp exist.
// Both say on stderr that this emulator does not do them, and keep the FIFO contract so that a
// program waiting for them goes on: the calibration completes at once with its result word left
// as sent and the transform unchanged; the logo shows nothing and leaves a blank final list.
#include <cstdio>

#include "core/chip.h"
#include "core/coprocessor_routines.h"
#include "render/display_list_words.h"

namespace novixemu {
namespace {

std::string at(uint32_t offset) {
    char text[48];
    std::snprintf(text, sizeof text, " (FIFO offset 0x%03X)", offset);
    return text;
}

}  // namespace

Coprocessor::Outcome run_touch_calibrate(Coprocessor& c, uint32_t command_offset) {
    c.report_unimplemented("CC_TOUCH_CALIBRATE" + at(command_offset) +
                           ": no targets shown, result word and touch transform unchanged");
    return Coprocessor::Outcome::Done;
}

Coprocessor::Outcome run_play_logo(Coprocessor& c, uint32_t command_offset) {
    Chip& chip = c.chip();
    if (chip.display.swap_pending())
        return Coprocessor::Outcome::Blocked;
    c.report_unimplemented("CC_PLAY_LOGO" + at(command_offset) +
                           ": no animation; the last list is a blank screen");
    const uint32_t last_list[] = {dl_word(DL_CLEAR_RGB, 0), dl_word(DL_CLEAR_BUFFERS, 7),
                                  DL_WORD_LIST_END};
    c.set_list_fill(0);
    c.append_list_words(last_list, 3, command_offset, "CC_PLAY_LOGO");
    // The logo ends with both FIFO offsets at 0, the write offset first.
    chip.registers.store(REG_FIFO_WRITE, 0);
    chip.fifo_write_published.store(0, std::memory_order_release);
    c.set_read_offset(0);
    return Coprocessor::Outcome::Done;
}

}  // namespace novixemu
