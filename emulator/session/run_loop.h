// The run loop that every front end shares: it takes each displayed frame from the chip and does
// with it what every run does alike; a front end adds only its screen and its input.
//
// Contract
// - run_loop() runs on the thread that called NOVIXEMU_run until the run ends: the frame limit,
//   the end of the touch input, the front end's end_run() (Esc, the window closed),
//   `ending.interrupted` (a signal), or, without a screen, FAULT_GRACE_FRAMES frames after a
//   coprocessor fault the program did not recover from, or a captured frame that could not be
//   written.
// - For every displayed frame, while it holds the frame: the touch that frame sampled goes to the
//   touch recorder; the touch driver (autopilot, script) sets the next frame's touch, and the
//   display may then finish the next frame (Chip::touch_given) while this one is used; the chosen
//   PNG files are written (frame_capture.h); the GIF recording takes the frame with its time
//   (gif_recorder.h); the program's idle callback runs. Then it releases the frame and the screen
//   presents it.
// - Paused (RunControls::toggle_pause), the loop keeps holding the frame, so the display draws no
//   other and the frame counter stands; step_one_frame() lets exactly one more through.
// - At the end: the last frame of a `stages` capture, the recording and the touch script are
//   completed, and the summary goes to stderr. The loop keeps custody of these outputs
//   (run_ending.h) but while the idle callback runs: an idle callback that never returns leaves
//   them to be finished from another thread.
// - Result: 3 if a file could not be written (one line said which), else 1 if the coprocessor
//   faulted during a run without a screen, else 0.
#pragma once

#include "core/chip.h"
#include "library/settings.h"
#include "session/interactive_front_end.h"
#include "session/run_ending.h"

namespace novixemu {

// `screen` is null for a headless run.
int run_loop(Chip& chip, const RunSettings& run, InteractiveFrontEnd* screen, RunEnding& ending);

}  // namespace novixemu
