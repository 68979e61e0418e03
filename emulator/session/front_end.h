// What the run loop and a front end say to each other: the one narrow two-way interface every
// front end (frontends/: headless, window, page) is reached through. The run loop (run_loop.h)
// implements RunControls; a front end implements FrontEnd. The window is built into its own
// module (libnovixemu-window.so, loaded only when a window is asked for), so this header holds only
// plain data and interfaces whose calls go through virtual tables: the module calls no function of
// the library by name, and no type of the C++ library is in a call between the two files.
//
// Contract
// - All calls happen on the thread that called NOVIXEMU_run.
// - poll_input() hands every pending input event to the RunControls, then returns.
// - take_picture() copies a displayed frame (480 x 272 0x00RRGGBB pixels) while the run loop
//   holds it; present() shows the last picture taken, with overlays, and may wait for the
//   screen's vertical blank. The run loop releases the frame between the two.
// - notice() hands over a line the run has just printed on stderr that a person at the screen
//   should see too: a screenshot written and where, a recording started or written, an output
//   that could not be written. A front end with a screen shows it for a few seconds; the text is
//   valid for the call only.
// - Touches are screen pixels of the panel (0..479, 0..271).
#pragma once

#include <cstddef>
#include <cstdint>

namespace novixemu {

// What the status overlay and the title show.
struct RunStatus {
    double frames_per_second = 0;
    uint64_t frame = 0;
    uint64_t swaps = 0;
    uint64_t faults = 0;
    bool paused = false;
    bool fast_forward = false;
    bool recording = false;
    // The program's next list waits for the display (a swap is pending): a person or a test
    // stepping frame by frame can tell a program that keeps up from one still building its list.
    bool swap_pending = false;
    // The autopilot's name for the frame in hand (its stage), empty when it has none: the page
    // reports it with the picture, so a test can tell which stage the canvas shows. Valid for the
    // call it is passed to.
    const char* stage = "";
};

class RunControls {
  public:
    virtual void touch(int32_t x, int32_t y, bool pressed) = 0;
    virtual void end_run() = 0;
    virtual void toggle_pause() = 0;
    // While paused: show the next frame, then hold again.
    virtual void step_one_frame() = 0;
    virtual void set_fast_forward(bool on) = 0;
    virtual void toggle_recording() = 0;
    virtual void screenshot() = 0;
    // The next recorded frame is written as a frame capture (.vcap) where a key's outputs go;
    // FrontEnd::notice() hears where, or why it could not be.
    virtual void capture_frame() = 0;
    // Freezes the run on the next recorded frame (pausing it) and hands that frame's capture to
    // FrontEnd::inspect(); going on (toggle_pause) unfreezes it.
    virtual void freeze_for_inspection() = 0;

  protected:
    ~RunControls() = default;
};

// Whether a notice reports something done or something that failed (drawn in another colour).
enum class NoticeKind : uint8_t { Done, Failed };

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual void poll_input(RunControls& controls) = 0;
    virtual void take_picture(const uint32_t* rgb) = 0;
    virtual void present(const RunStatus& status) = 0;
    virtual void notice(const char* line, NoticeKind kind) = 0;
    // The frozen frame's capture file (core/capture_file.h), `size` bytes, valid for the call.
    virtual void inspect(const uint8_t* capture, size_t size) {
        (void)capture;
        (void)size;
    }
};

// The inspector as the window module reaches it: the module links none of the library, so the
// front ends' layer hands it this object (FrontEndRequest::inspector), which opens a capture and
// answers in plain data. Text is NUL-terminated and cut to fit.
struct InspectedWord {
    int32_t index = -1;  // in the list; -1: none
    uint32_t word = 0;
    char text[96] = {};                      // the word decoded: "dl_vertex_fine x=160 y=80 ..."
    char state[240] = {};                    // the graphics state in force after it, one line
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // what its primitive painted (half-open), maybe empty
};

class InspectedFrame {
  public:
    virtual ~InspectedFrame() = default;
    virtual uint32_t frame_number() const = 0;
    virtual uint32_t word_count() const = 0;
    // False for an index past the list.
    virtual bool word(uint32_t index, InspectedWord& out) const = 0;
    // The word that last changed the colour of panel pixel (x, y): false when none did (or off
    // the panel).
    virtual bool last_writer(int32_t x, int32_t y, InspectedWord& out) const = 0;
    // The panel after word `index` with that word's primitive outlined, as 480 x 272 0x00RRGGBB.
    virtual void panel_after(uint32_t index, uint32_t* rgb) const = 0;
};

class FrameInspector {
  public:
    // The capture decoded, or nullptr with one line in `error` (cut to `error_capacity`).
    virtual InspectedFrame* open(const uint8_t* capture, size_t size, char* error,
                                 size_t error_capacity) const = 0;

  protected:
    ~FrameInspector() = default;
};

// What the session asks of a front end when it opens it.
struct FrontEndRequest {
    uint32_t scale = 0;  // 1..8 as the record asks, 0: choose
    bool status_overlay = false;
    bool person_touches = true;  // the mouse (the pointer) is the touch; false: it is ignored
    const FrameInspector* inspector = nullptr;  // set by the front ends' layer for the window
};

// The window module's two exported functions (extern "C", looked up by these names).
// - probe: true when a display can be opened (SDL's dummy and offscreen drivers do not count);
//   false with one line in `why` (the displays the environment names, SDL's reason), a
//   NUL-terminated buffer of `why_capacity` bytes, cut to fit.
// - open: the window, or nullptr with one line in `error` (a NUL-terminated buffer of
//   `error_capacity` bytes, cut to fit).
// The module's file is libnovixemu-window.so on Linux, novixemu-window.dll on Windows.
inline constexpr const char* WINDOW_MODULE_NAME = "novixemu-window";
inline constexpr const char* WINDOW_PROBE_SYMBOL = "novixemu_window_probe";
inline constexpr const char* WINDOW_OPEN_SYMBOL = "novixemu_window_open";
using WindowProbeFunction = bool (*)(char* why, size_t why_capacity);
using WindowOpenFunction = FrontEnd* (*)(const FrontEndRequest* request, char* error,
                                         size_t error_capacity);

}  // namespace novixemu
