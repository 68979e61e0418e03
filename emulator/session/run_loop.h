// The run loop that every front end shares: it takes each displayed frame from the chip and does
// with it what every run does alike; a front end adds only its screen and its input.
//
// Contract
// - run_loop() runs on the thread that called NOVIXEMU_run until the run ends: the frame limit,
//   the end of the touch input, the front end's end_run() (Esc, the window closed),
//   `ending.interrupted` (a signal), or, as the run's policy says (run_policy.h),
//   FAULT_GRACE_FRAMES frames after a coprocessor fault the program did not recover from, or a
//   captured frame that could not be written.
// - For every displayed frame, while it holds the frame: the touch that frame sampled goes to the
//   touch recorder; the touch driver (autopilot, script) sets the next frame's touch, and the
//   display may then finish the next frame (ChipFace::touch_given) while this one is used; the
//   chosen PNG files are written (frame_capture.h); the GIF recording takes the frame with its time
//   (gif_recorder.h); the program's idle callback runs. Then it releases the frame and the front
//   end presents it.
// - Paused (RunControls::toggle_pause), the loop keeps holding the frame, so the display draws no
//   other and the frame counter stands; step_one_frame() lets exactly one more through.
// - At the end: the display draws no further frame (Chip::end_frames: the one in hand is the
//   run's last), the last frame of a `stages` capture, the recording and the touch script are
//   completed, and the summary goes to stderr. The loop keeps custody of these outputs
//   (run_ending.h) but while the idle callback runs: an idle callback that never returns leaves
//   them to be finished from another thread.
// - Result: 3 if a file could not be written (one line said which), else 1 if the touch input
//   failed or the coprocessor faulted during the run (even if the program recovered), else 0.
#pragma once

#include "core/chip_face.h"
#include "session/front_end.h"
#include "session/run_ending.h"
#include "session/run_policy.h"
#include "session/run_settings.h"

namespace novixemu {

// A run whose policy ends it after a fault goes on for this many displayed frames, so that the
// program can inspect the chip and recover, before it ends with status 1.
inline constexpr uint64_t FAULT_GRACE_FRAMES = 60;

int run_loop(ChipFace& chip, const RunSettings& run, const RunPolicy& policy, FrontEnd& screen,
             RunEnding& ending);

}  // namespace novixemu
