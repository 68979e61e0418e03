// The window front end (SDL2): the panel in a window, the mouse as the touch.
//
// Contract
// - run_window() (frontend.h) runs on the thread that called NOVIXEMU_run, which SDL needs to be
//   the main thread. It shows every displayed frame once, scaled by a whole number, through one
//   streaming texture, and presents once per emulated frame with vsync where the driver has it,
//   so a frame is never shown torn.
// - The left mouse button is the touch: press, drag, release; leaving the panel (or the window)
//   releases. A click quicker than a frame is held until one whole frame has sampled it. With the
//   autopilot or a touch script as the touch source the mouse is ignored.
// - Esc or closing the window ends the run; F12 writes the frame on screen as
//   screenshot-NNNNNN.png into the capture folder, or the working folder without one. The title
//   shows the frame rate. NOVIXEMU_FLAG_STATUS_OVERLAY draws a status line over the picture in
//   the window only: captures, screenshots and the tag buffer never contain it.
// - window_available() is true when SDL can open a real video display (not its dummy or
//   offscreen drivers); it is asked once and remembered.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace novixemu {

// The window scale: `requested` (1..8) as given; 0 picks 2, or the largest whole scale whose
// window fits the usable area when 2 does not (at least 1).
uint32_t choose_window_scale(uint32_t requested, int usable_width, int usable_height);

// The status line: frame rate, frame count, swaps and faults.
std::string status_line(double frames_per_second, uint64_t frames, uint64_t swaps, uint64_t faults);

// Draws `text` in the overlay's 3 x 5 pixel font, one pixel of spacing, at (x, y) of a
// `width`-pixel-wide 0xAARRGGBB buffer. Characters the font lacks advance as blanks.
void draw_status_text(std::span<uint32_t> pixels, int width, int x, int y, std::string_view text,
                      uint32_t colour);

// Width in pixels that draw_status_text takes for `text`.
int status_text_width(std::string_view text);

}  // namespace novixemu
