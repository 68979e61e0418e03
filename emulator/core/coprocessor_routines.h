// The coprocessor's long-running commands: CC_TOUCH_CALIBRATE (calibration.h) and CC_PLAY_LOGO
// (logo.h), stepped through coprocessor_routines.cpp. Each shown frame of theirs is one Blocked
// return: the display's swap wakes the coprocessor for the next.
//
// Contract
// - Called on the coprocessor's thread with the command's FIFO offset once all its argument words
//   have arrived. Done moves REG_FIFO_READ past the command (1 argument word for
//   CC_TOUCH_CALIBRATE, none for CC_PLAY_LOGO), unless the routine set the read offset itself
//   (CC_PLAY_LOGO leaves both FIFO offsets at 0). Blocked: call again later.
// - CC_PLAY_LOGO must leave its last list in MEM_DISPLAY_LIST, ending in dl_list_end, with
//   REG_LIST_FILL its length; then REG_FIFO_WRITE and REG_FIFO_READ become 0.
#pragma once

#include <cstdint>

#include "core/coprocessor.h"

namespace novixemu {

Coprocessor::Outcome run_touch_calibrate(Coprocessor& coprocessor, uint32_t command_offset);
Coprocessor::Outcome run_play_logo(Coprocessor& coprocessor, uint32_t command_offset);

}  // namespace novixemu
