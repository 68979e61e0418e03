// Calibration, the chip's logo and the title screen, with the touch-tag reader the title polls.
#pragma once

#include <cstdint>

inline constexpr uint8_t TAG_PLAY = 0x50;  // the play button's touch tag, 'P'

extern uint8_t tag_last;     // the last non-zero tag read; never cleared
extern uint8_t tag_pressed;  // the tag under the touch since it changed, 0 once nothing is

// One 8-bit read of REG_TOUCHED_TAG: returns 0 while a tag is touched, tag_last once none is.
uint8_t read_tag_on_release();

// Runs calibration, logo, the logo's capture and the title screen until the play button is
// released.
void run_intro();
