/* novixemu.h - the public interface of the Veltra chip emulator, libnovixemu.so.
 *
 * On Windows it is novixemu.dll with the import library libnovixemu.dll.a.
 *
 * The library emulates the Veltra display controller (chip model 0x801), its 480 x 272 panel and
 * its resistive touch screen. A program drives it exactly as it would drive the real chip over a
 * serial bus: through the two function-pointer variables NOVIXEMU_cs and NOVIXEMU_transfer.
 *
 * Contract
 * - Call NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA) first. It writes every
 *   byte of the record: built-in defaults, then the NOVIXEMU_* environment variables (see
 *   emulator/README.md). A bad setting, version or model prints one line on stderr naming what,
 *   the value (at most 200 bytes of it) and what is expected, and ends the process with exit
 *   status 2. A NOVIXEMU_ variable that is no setting gets a one-line warning.
 * - Adjust the record, then call NOVIXEMU_run(NOVIXEMU_VERSION, &params). It resets the chip,
 *   starts the coprocessor and display threads, calls entry_callback once on a new application
 *   thread, and runs the front end on the calling thread (a window needs the main thread). It
 *   calls idle_callback from the front end once per displayed frame. It returns when the run
 *   ends: the window closed or Esc, the frame limit (headless, also after the display has been
 *   off for as long as that many frames take at 60 frames a second), the end of a touch script,
 *   or a signal. It returns 0, or 1 when the coprocessor faulted during a headless run or a touch
 *   script's tap-target saw no calibration target within 600 frames, or 129 (SIGHUP), 130
 *   (SIGINT) or 143 (SIGTERM) when a signal ended the run, after the summary and with every file
 *   complete, or 3 when an output (a captured frame, a screenshot, a recording, the touch
 *   script, the trace) could not be written (one line names the file and why; no empty or
 *   truncated file is left). NOVIXEMU_run checks the record again and refuses a field out of
 *   range, a malformed or empty touch script, a window where no display opens, an output whose
 *   folder cannot be made or written, an output that is a folder or a socket, or two outputs
 *   naming the same file, the same way (exit status 2).
 * - Files: every output is written the same way (emulator/README.md, "How outputs are
 *   written"): a regular file (or a new one) is made under a name nobody can guess beside it
 *   and renamed over it once complete, following a link to what it names; a character device or
 *   a pipe is written directly; a missing folder is made.
 * - Signals: SIGINT, SIGTERM and SIGHUP end every run within 3 s, whatever the program does.
 *   When the front end has not ended the run 1.5 s after the signal (an idle_callback that never
 *   returns), the library completes the files and prints the summary from a thread of its own,
 *   then ends the process at once with the status above: NOVIXEMU_run does not return, and no
 *   exit handler or static destructor runs. SIGPIPE is ignored while a run lasts: a pipe that
 *   closes under an output is that output's write error (status 3).
 * - One run at a time: NOVIXEMU_run called while a run is going on (nested, from another thread,
 *   from either callback) prints one line and returns 2 at once; the running run is not
 *   disturbed. It may be called again after it has returned; every run starts from a reset
 *   chip, and only once the previous run's application thread has returned from entry_callback
 *   or is parked: asked to by the new run, it stays in its next call of NOVIXEMU_cs or
 *   NOVIXEMU_transfer until the process exits, so two runs' programs never run at once. If that
 *   thread does neither within 2 s, NOVIXEMU_run prints one line and returns 2.
 * - NOVIXEMU_cs and NOVIXEMU_transfer may be called from the application thread at any time,
 *   including after NOVIXEMU_run has returned: they stay safe until the process exits. Only the
 *   application thread of the run in progress reaches the chip; any other caller, such as the
 *   application thread of an earlier run that still polls, gets 0 for every byte, its writes
 *   are ignored, and each of its chip selects sleeps 1 ms; once a later run has begun, an
 *   earlier run's application thread is parked in its next call instead (see above). A register read that repeats its last
 *   answer while nothing in the chip has changed may wait inside NOVIXEMU_transfer, at most 1 ms,
 *   for a change (idle_mode NOVIXEMU_IDLE_WAIT); it still returns what the register holds. The
 *   library may change the functions the variables hold at any time, so read the variables
 *   afresh at every call.
 * - Strings in the record are owned by the library (static storage) or by the caller; the library
 *   only reads them, during NOVIXEMU_run.
 *
 * Record layout: entry_callback, idle_callback and flags come first with natural alignment, so
 * flags is at offset 8 in a 32-bit build and at offset 16 in a 64-bit one. The settings follow:
 * the small ones one byte each, then the 16- and 32-bit numbers, then the strings. The whole
 * record is 60 bytes in a 32-bit build and 96 bytes in a 64-bit one; every field's offset is
 * fixed (see the comments on the fields) and checked by the emulator's tests. The reserved
 * fields are 0 (NOVIXEMU_defaults writes 0 and NOVIXEMU_run refuses anything else), so that a
 * later version can give them a meaning without breaking a program built against this one.
 */
#ifndef NOVIXEMU_H
#define NOVIXEMU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the library is novixemu.dll: its own sources export the four names (listed
 * undecorated in novixemu.def). A program links the import library, whose linker (MinGW-w64's)
 * imports the two variables by itself, so the same program objects also link with a fake of
 * the library in tests. The entry points and the functions behind the two variables use the C
 * calling convention, arguments on the stack on 32-bit x86. */
#if defined(_WIN32) && defined(NOVIXEMU_BUILDING_LIBRARY)
#define NOVIXEMU_API __declspec(dllexport)
#elif defined(_WIN32)
#define NOVIXEMU_API
#else
#define NOVIXEMU_API __attribute__((visibility("default")))
#endif
#if defined(_WIN32)
#define NOVIXEMU_CALL __cdecl
#else
#define NOVIXEMU_CALL
#endif

/* Release and stability
 *
 * NOVIXEMU_VERSION_STRING is the release of the library this header belongs to, major.minor.patch;
 * the major number is the interface version it implements (NOVIXEMU_VERSION below). The library
 * exports the four entry points and nothing else, so a program cannot ask it for its release. It
 * shows in the installed file name on Linux (libnovixemu.so.9.0.0 behind the link libnovixemu.so),
 * in `pkg-config --modversion novixemu`, in novixemu_VERSION after find_package(novixemu), and in
 * the statistics line at the end of a run ("novixemu: statistics: release 9.0.0, ...").
 *
 * Every later release keeps: the library's name (soname libnovixemu.so; novixemu.dll on Windows)
 * and the four entry points with their names, arguments and meaning; the first three fields of
 * EmulatorParams (entry_callback, idle_callback, flags) at their offsets, and the flag bits
 * defined here; the names of the settings (the NOVIXEMU_* environment variables) and of the
 * values they take. A later release with the same major number runs a program built against
 * this header without a rebuild. A new major number is a new interface version, which may change
 * the fields after flags: such a library either still serves the version a program passes or
 * refuses it with one line and exit status 2; it never misreads the record. */
#define NOVIXEMU_VERSION_MAJOR 9
#define NOVIXEMU_VERSION_MINOR 0
#define NOVIXEMU_VERSION_PATCH 0
#define NOVIXEMU_VERSION_STRING "9.0.0"

/* First argument of NOVIXEMU_defaults and NOVIXEMU_run: the version of this interface. */
#define NOVIXEMU_VERSION 9u
/* Third argument of NOVIXEMU_defaults: the emulated chip model. */
#define NOVIXEMU_MODEL_VELTRA 0x801u

/* Bits of EmulatorParams.flags. */
/* Emulate the touch panel; without it the touch registers always report no touch. On. */
#define NOVIXEMU_FLAG_TOUCH 0x001u
/* Pace the bus like a real 30 MHz serial link (about 267 ns a byte). On; a demo that wants to
 * run as fast as the host allows turns it off. */
#define NOVIXEMU_FLAG_BUS_TIMING 0x040u
/* Draw the emulator's status line (frame rate, bus load) over the picture in the window. It is
 * never part of the chip's picture, captures or the tag buffer, and a headless run has nothing to
 * draw it on. On; a demo that wants the panel shown exactly as the chip draws it turns it off. */
#define NOVIXEMU_FLAG_STATUS_OVERLAY 0x100u
/* Record every displayed frame for the inspector and write a frame capture (a .vcap file, read
 * by `novixemu inspect`) of each frame the capture selection chooses, beside its PNG file, in
 * capture_dir, or in the current folder when capture_dir is NULL. Off (NOVIXEMU_INSPECT_CAPTURE);
 * without it a run still captures the frame on the panel when the coprocessor faults. */
#define NOVIXEMU_FLAG_FRAME_CAPTURES 0x200u
#define NOVIXEMU_FLAGS_DEFAULT \
    (NOVIXEMU_FLAG_TOUCH | NOVIXEMU_FLAG_BUS_TIMING | NOVIXEMU_FLAG_STATUS_OVERLAY)

/* EmulatorParams.frontend */
#define NOVIXEMU_FRONTEND_AUTO 0u     /* the window if a display opens, else headless */
#define NOVIXEMU_FRONTEND_WINDOW 1u   /* an SDL2 window */
#define NOVIXEMU_FRONTEND_HEADLESS 2u /* no window */

/* EmulatorParams.speed */
#define NOVIXEMU_SPEED_REALTIME 0u /* frames paced by the wall clock at the programmed rate */
#define NOVIXEMU_SPEED_FAST 1u     /* headless: a frame as soon as a swap is pending */

/* EmulatorParams.touch_source */
#define NOVIXEMU_TOUCH_MOUSE 0u     /* the window's left mouse button */
#define NOVIXEMU_TOUCH_NONE 1u      /* nothing ever touches */
#define NOVIXEMU_TOUCH_AUTOPILOT 2u /* the built-in autopilot */
#define NOVIXEMU_TOUCH_SCRIPT 3u    /* the touch script at touch_script_path */

/* EmulatorParams.capture_selection: which displayed frames are written as PNG files */
#define NOVIXEMU_CAPTURE_NONE 0u
#define NOVIXEMU_CAPTURE_ALL 1u
#define NOVIXEMU_CAPTURE_EVERY 2u  /* every capture_every-th frame */
#define NOVIXEMU_CAPTURE_LIST 3u   /* the frame numbers in capture_frame_list */
#define NOVIXEMU_CAPTURE_STAGES 4u /* one frame per autopilot stage */

/* EmulatorParams.idle_mode: what the threads of a run do while they wait for work */
#define NOVIXEMU_IDLE_WAIT                                                                        \
    0u                        /* sleep until woken (default): little CPU, a few microseconds late \
                               */
#define NOVIXEMU_IDLE_SPIN 1u /* spin: the lowest latency, a core each */

/* EmulatorParams.boot_ms: the largest boot time, in milliseconds */
#define NOVIXEMU_BOOT_MS_MAX 10000u

typedef struct EmulatorParams {
    /* Offsets are given as 32-bit build / 64-bit build. */

    /* 0/0: called once, on the application thread, when the chip has been reset; may be NULL
     * (the chip then boots and shows nothing, and the run ends by its frame limit). */
    void (*entry_callback)(void);
    /* 4/8: called on the front end's thread once per displayed frame; may be NULL. */
    void (*idle_callback)(void);
    /* 8/16: NOVIXEMU_FLAG_* bits; NOVIXEMU_FLAGS_DEFAULT by default. */
    uint32_t flags;
    /* 12/20: NOVIXEMU_FRONTEND_*; NOVIXEMU_FRONTEND_AUTO by default. */
    uint8_t frontend;
    /* 13/21: window scale, 1 to 8; 0 (default): 2, or the largest that fits the screen. */
    uint8_t scale;
    /* 14/22: NOVIXEMU_SPEED_*; realtime for a window, fast headless. */
    uint8_t speed;
    /* 15/23: NOVIXEMU_TOUCH_*; the mouse for a window, the autopilot headless. */
    uint8_t touch_source;
    /* 16/24: 1: print the statistics when the run ends (default headless); 0: do not (default
     * window). */
    uint8_t print_stats;
    /* 17/25: NOVIXEMU_CAPTURE_*; stages with the autopilot, else every 60th frame. */
    uint8_t capture_selection;
    /* 18/26: NOVIXEMU_IDLE_*; NOVIXEMU_IDLE_WAIT by default. */
    uint8_t idle_mode;
    /* 19/27: 0. */
    uint8_t reserved0;
    /* 20/28: how long the chip takes to boot after a reset, in milliseconds, 0 to
     * NOVIXEMU_BOOT_MS_MAX; 20 by default. */
    uint16_t boot_ms;
    /* 22/30: 0. */
    uint16_t reserved1;
    /* 24/32: stop after this many displayed frames; 0 (default): no limit. A headless run also
     * stops after as long as that many frames take at the programmed or default frame period,
     * even when no frame is displayed. */
    uint32_t frame_limit;
    /* 28/36: with NOVIXEMU_CAPTURE_EVERY: the period in frames, at least 1; 60 by default. */
    uint32_t capture_every;
    /* 32/40: 0. */
    uint32_t reserved2;
    /* 36/48: with NOVIXEMU_TOUCH_SCRIPT: the script's path; otherwise NULL. */
    const char* touch_script_path;
    /* 40/56: folder for captured PNG frames, created if missing; a name ending in XXXXXX is made
     * fresh by each run, the X's replaced by random letters (the default of a headless `auto`
     * run: <tmp>/novixemu-frames-XXXXXX); NULL: capture nothing. */
    const char* capture_dir;
    /* 44/64: file for the decoded bus and command trace; NULL (default): no trace. */
    const char* trace_path;
    /* 48/72: with NOVIXEMU_CAPTURE_LIST: frame numbers from 1 separated by commas, such as
     * "120,300"; otherwise NULL. */
    const char* capture_frame_list;
    /* 52/80: file for an animated GIF of the displayed frames; NULL (default): none. */
    const char* record_path;
    /* 56/88: file for a touch script written from the touches of a window session; NULL
     * (default): none. */
    const char* touch_record_path;
} EmulatorParams;

/* Fills every byte of *params (see the contract above). */
NOVIXEMU_API void NOVIXEMU_CALL NOVIXEMU_defaults(uint32_t version, EmulatorParams* params,
                                                  uint32_t model);

/* Runs the emulation until the front end ends; returns the exit status for main (see above). */
NOVIXEMU_API int NOVIXEMU_CALL NOVIXEMU_run(uint32_t version, const EmulatorParams* params);

/* Chip select: 1 selects the chip and starts a bus transaction, 0 ends it. */
NOVIXEMU_API extern void(NOVIXEMU_CALL* NOVIXEMU_cs)(uint32_t select);

/* Exchanges one byte with the selected chip, full duplex: sends the low 8 bits of the argument
 * (higher bits are ignored) and returns the byte received at the same time in the low 8 bits. */
NOVIXEMU_API extern uint32_t(NOVIXEMU_CALL* NOVIXEMU_transfer)(uint32_t byte);

#ifdef __cplusplus
}
#endif

#endif /* NOVIXEMU_H */
