// The gauges screen: loads the digit font, builds the two dial faces once and then animates the
// needles and read-outs forever.
//
// Gauge values are hundredths of a dial unit: 0..9,000 stands for 0.00..90.00, and dial unit d
// sits at angle trunc((d - 45) * 32,768 / 360), 22.5 degrees either side of straight up.
#pragma once

#include <cstdint>

// The state of the "Random" gauge that lasts from frame to frame.
struct RandomGauge {
    int32_t eased;   // the value shown, in hundredths; starts at 0
    int32_t target;  // the value it eases toward, 0..8,999; starts at 4,500
};

inline constexpr RandomGauge RANDOM_GAUGE_START = {0, 4500};

// The "X Position" gauge's value from a REG_TOUCH_POSITION word (x in the high 16 bits, 0x8000
// when nothing touches): 0..8,990, following x across the 480-pixel width; 0 with no touch.
int32_t touch_gauge_value(uint32_t touch_position);

// `eased` moved a sixteenth of the remaining way to `target`, truncated toward zero: it comes to
// rest less than 16 short of the target.
int32_t ease_toward(int32_t eased, int32_t target);

// One frame of the "Random" gauge: eases, then when a random number (random_next) is a multiple
// of 60, draws a new target from a second one, which first acts in the next frame. Returns the
// value to show.
int32_t step_random_gauge(RandomGauge* gauge);

// The needle's angle for value v, from -4,096 (v = 0) to 4,096 (v = 9,000); only its low 16 bits
// count as an angle.
int32_t needle_angle(int32_t value);

// Clears the font's memory, loads and binds the digit font, builds the two dial faces and copies
// their list to SAVED_LIST_ADDR. Returns the face list's length in bytes.
uint32_t load_gauges_screen();

// Composes and flushes one frame: the saved faces, then both needles and read-outs.
void run_gauges_frame(RandomGauge* random_gauge, uint32_t face_list_size);

// load_gauges_screen, then run_gauges_frame forever.
[[noreturn]] void run_gauges();
