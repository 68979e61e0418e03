/*
 * Shows each frame the chip produces in an SDL window, with the left mouse button as the touch
 * when the run asks for it. run_window() sets SDL up, then loops: drain events, wait briefly for a
 * frame, upload and capture it, release it, redraw, and check the end conditions. A frame may be
 * read only between wait_frame() and release_frame(), so captures, screenshots and touch steps all
 * happen inside that span. The overlay has its own texture, so its text never enters the frame
 * that the PNG files are written from. If video cannot be opened, the run continues in
 * run_headless().
 */
#include "frontends/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "frontends/frontend.h"
#include "frontends/png_capture.h"
#include "frontends/touch_feed.h"
#include "platform/paths.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace novixemu {
namespace {

// SDL's video subsystem allocates inside libdbus and the X libraries (at set-up and while it reads
// events) and never frees all of it, even at SDL_Quit. In a sanitizer build the window's thread
// ignores its allocations while SDL is in use, so that a run with a window leaves a clean leak
// report; the rest of the library is checked by the headless runs.
struct IgnoreSdlAllocations {
#if defined(__SANITIZE_ADDRESS__)
    // Without the sanitizer the struct is empty, which is why the locals of this type are marked
    // maybe_unused. Disable and enable calls may nest, so one guard can live inside another on the
    // same thread.
    IgnoreSdlAllocations() {
        __lsan_disable();
    }
    ~IgnoreSdlAllocations() {
        __lsan_enable();
    }
#endif
};

// 3 x 5 glyphs, one row a nibble-sized value of 3 bits, the leftmost pixel in bit 2.
struct Glyph {
    char c;
    std::array<uint8_t, 5> rows;
};
// Holds the digits and the capitals that status_line() prints. The space is absent on purpose of
// use: find_glyph() returns nullptr for it and the text just advances.
constexpr Glyph GLYPHS[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'E', {7, 4, 6, 4, 7}},
    {'F', {7, 4, 6, 4, 4}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'P', {6, 5, 6, 4, 4}},
    {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
    {'W', {5, 5, 7, 7, 5}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'-', {0, 0, 7, 0, 0}},
};

const Glyph* find_glyph(char c) {
    for (const Glyph& g : GLYPHS) {
        if (g.c == c)
            return &g;
    }
    return nullptr;
}

// Three glyph columns and one blank column between characters.
constexpr int GLYPH_ADVANCE = 4;
constexpr int OVERLAY_HEIGHT = 7;  // the glyph and a pixel of margin above and below
// Black at alpha 0xA0, 160 of 255, so the picture stays visible under the text.
constexpr uint32_t OVERLAY_BACKGROUND = 0xA0000000;
constexpr uint32_t OVERLAY_TEXT = 0xFFFFFFFF;

// Owns what SDL hands out during a windowed run. Textures go before the renderer, because
// destroying a renderer also frees its textures, and the window goes after its renderer. Members
// still null after a failed set-up are skipped. The destructor needs a guard of its own, since
// run_window() may have dropped its guard by then.
struct WindowResources {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;
    SDL_Texture* overlay = nullptr;
    ~WindowResources() {
        [[maybe_unused]] IgnoreSdlAllocations ignore;
        if (overlay)
            SDL_DestroyTexture(overlay);
        if (picture)
            SDL_DestroyTexture(picture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// On true, SDL's video is left running and the caller must shut it down; on false, nothing is left
// for the caller to undo.
bool init_video() {
    // Without any of these there is nothing to open, and SDL's probing would only print noise.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER")) {
        return false;
    }
    // The library owns SIGINT and SIGTERM for the whole run; SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers open nothing anyone can see.
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
        // Initialisation succeeded on an invisible driver, so it is undone here before reporting
        // failure.
        SDL_Quit();
        return false;
    }
    return true;
}

}  // namespace

uint32_t choose_window_scale(uint32_t requested, int usable_width, int usable_height) {
    if (requested)
        return requested;
    // With a 480 x 272 panel, a usable area of 1920 x 1080 gives min(4, 3) = 3, clamped to 2; 800
    // x 600 gives min(1, 2) = 1. An area smaller than the panel gives 0, which the clamp raises to
    // 1.
    int fits = std::min(usable_width / PANEL_WIDTH, usable_height / PANEL_HEIGHT);
    return uint32_t(std::clamp(fits, 1, 2));
}

std::string status_line(double frames_per_second, uint64_t frames, uint64_t swaps,
                        uint64_t faults) {
    // The labels and three 20-digit counters take 89 characters, leaving 38 for the rate; snprintf
    // cuts off anything longer and still terminates the text.
    char text[128];
    std::snprintf(text, sizeof text,
                  "FPS %.1f  FRAME %" PRIu64 "  SWAPS %" PRIu64 "  FAULTS %" PRIu64,
                  frames_per_second, frames, swaps, faults);
    return text;
}

int status_text_width(std::string_view text) {
    // Counts the blank column after the last character too: "FPS" is 12 wide though its last lit
    // column is the 11th.
    return int(text.size()) * GLYPH_ADVANCE;
}

void draw_status_text(std::span<uint32_t> pixels, int width, int x, int y, std::string_view text,
                      uint32_t colour) {
    // The height follows from the buffer's size; a width of zero or less gives height 0, so every
    // pixel fails the bounds test below.
    const int height = width > 0 ? int(pixels.size()) / width : 0;
    for (char c : text) {
        if (const Glyph* g = find_glyph(c)) {
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    // Column 0 reads bit 2 and column 2 reads bit 0: a row value of 6 lights the
                    // first two columns and leaves the third.
                    if (!(g->rows[size_t(row)] >> (2 - col) & 1))
                        continue;
                    int px = x + col, py = y + row;
                    if (px >= 0 && px < width && py >= 0 && py < height) {
                        pixels[size_t(py) * size_t(width) + size_t(px)] = colour;
                    }
                }
            }
        }
        // Outside the glyph test, so that an unknown character still takes up its place.
        x += GLYPH_ADVANCE;
    }
}

bool window_available() {
    // The static initialiser runs once, even with several threads calling. SDL is shut down again
    // after the probe, so run_window() makes its own start.
    static const bool available = [] {
        [[maybe_unused]] IgnoreSdlAllocations ignore;
        bool ok = init_video();
        if (ok)
            SDL_Quit();
        return ok;
    }();
    return available;
}

int run_window(Chip& chip, const RunSettings& run, const std::atomic<bool>& interrupted) {
    // Optional so that it can be dropped before falling back to run_headless(), whose allocations
    // should be leak-checked. Being declared before the resources, it otherwise outlives them.
    std::optional<IgnoreSdlAllocations> sdl(std::in_place);
    if (!init_video()) {
        std::fprintf(stderr, "novixemu: cannot open a window (%s); running headless\n",
                     SDL_GetError());
        sdl.reset();
        return run_headless(chip, run, interrupted);
    }
    WindowResources w;
    // The preset size stands when SDL has no bounds to give for the first display.
    SDL_Rect usable{0, 0, 1920, 1080};
    SDL_GetDisplayUsableBounds(0, &usable);
    const uint32_t scale = choose_window_scale(run.scale, usable.w, usable.h);
    const int width = PANEL_WIDTH * int(scale), height = PANEL_HEIGHT * int(scale);
    w.window = SDL_CreateWindow("Veltra panel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_SHOWN);
    if (w.window) {
        // Vsync is preferred, but any renderer will do if the driver refuses it.
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!w.renderer)
            w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    }
    // Nearest-neighbour scaling keeps the panel's pixels square and sharp; textures take the hint
    // when they are created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (w.renderer) {
        // RGB888 takes four bytes a pixel with one unused, which matches the PANEL_WIDTH * 4 row
        // pitch used for uploads.
        w.picture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, PANEL_WIDTH, PANEL_HEIGHT);
    }
    // One test covers window, renderer and texture, because each is attempted only if the one
    // before it exists.
    if (!w.picture) {
        std::fprintf(stderr, "novixemu: cannot open a window (%s); running headless\n",
                     SDL_GetError());
        sdl.reset();
        return run_headless(chip, run, interrupted);
    }
    const bool overlay = (run.flags & NOVIXEMU_FLAG_STATUS_OVERLAY) != 0;
    // Half of a 480-pixel panel is 240 pixels, room for 60 character cells before the left margin
    // is taken off.
    const int overlay_width = PANEL_WIDTH / 2;
    std::vector<uint32_t> overlay_pixels(size_t(overlay_width) * OVERLAY_HEIGHT);
    if (overlay) {
        w.overlay = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, overlay_width, OVERLAY_HEIGHT);
        if (w.overlay)
            SDL_SetTextureBlendMode(w.overlay, SDL_BLENDMODE_BLEND);
    }

    const bool mouse = run.touch_source == NOVIXEMU_TOUCH_MOUSE;
    TouchFeed feed(chip, run);
    // The touch starts lifted. This comes before the feed's own start so that it cannot overwrite
    // a touch set there.
    chip.set_touch(0, 0, false);
    feed.before_first_frame();
    ScreenTouch mouse_touch;
    uint64_t press_sampled_by = 0;  // frame count by which a whole frame has sampled the press
    bool release_pending = false;
    // Every mouse press, drag and release passes through here, which keeps mouse_touch equal to
    // what the mouse last sent to the chip.
    auto apply_mouse = [&](ScreenTouch t) {
        mouse_touch = t;
        chip.set_touch(t.x, t.y, t.pressed);
    };
    auto set_mouse = [&](bool pressed, int32_t wx, int32_t wy) {
        // With another touch source mouse_touch is never pressed, so the motion handling stays
        // idle as well.
        if (!mouse)
            return;
        // Division rounds toward zero: at scale 2 a window x of -1 becomes panel x 0. The test
        // below therefore looks at the raw coordinates for negatives.
        ScreenTouch t{wx / int32_t(scale), wy / int32_t(scale), pressed};
        // Off the panel the finger has left the glass.
        if (wx < 0 || wy < 0 || t.x >= PANEL_WIDTH || t.y >= PANEL_HEIGHT)
            t.pressed = false;
        if (t.pressed) {
            // The frame in progress may have sampled already: the one after it surely samples.
            if (!mouse_touch.pressed)
                press_sampled_by = chip.frame_number() + 2;
            release_pending = false;
            apply_mouse(t);
            return;
        }
        if (!mouse_touch.pressed)
            return;
        // A click shorter than a frame would fall between two samples and never be seen: its
        // release waits until a whole frame has sampled the press.
        if (chip.frame_number() < press_sampled_by) {
            // Pressed while the frame number is 10, the touch must last until it reaches 12; a
            // release at 11 is parked here, and the loop applies it after a later release_frame().
            release_pending = true;
            return;
        }
        apply_mouse({mouse_touch.x, mouse_touch.y, false});
    };

    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    auto rate_since = started;
    uint64_t rate_frames = 0, frames = 0, files = 0;
    double rate = 0;
    bool screenshot = false, quit = false, have_picture = false, capture_error = false;
    const char* reason = "interrupted";
    auto write = [&](const Frame& f, const std::string& file) {
        // Only an F12 screenshot can arrive with no capture folder, as the other captures require
        // one.
        const std::string dir = run.capture_dir.empty() ? std::string(".") : run.capture_dir;
        std::string error;
        if (write_frame_png(platform::path_in_folder(dir, file), f, error)) {
            ++files;
        } else if (!capture_error) {
            std::fprintf(stderr, "novixemu: cannot write a captured frame: %s\n", error.c_str());
            // Only the first failure is printed; later frames are still attempted.
            capture_error = true;
        }
    };

    while (!interrupted.load(std::memory_order_relaxed)) {
        bool redraw = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    quit = true;
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_ESCAPE)
                        quit = true;
                    // Only a request: the picture is written with the next frame, while its pixels
                    // are held. Ignoring repeats gives one file per key press.
                    if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat)
                        screenshot = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        set_mouse(true, e.button.x, e.button.y);
                    break;
                case SDL_MOUSEMOTION:
                    if (mouse_touch.pressed)
                        set_mouse(true, e.motion.x, e.motion.y);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        set_mouse(false, e.button.x, e.button.y);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_LEAVE ||
                        e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        // Negative coordinates count as off the panel, so this lifts the touch
                        // wherever it was.
                        set_mouse(false, -1, -1);
                    }
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                        redraw = true;
                    break;
                default:
                    break;
            }
        }
        if (quit) {
            reason = "window closed";
            break;
        }

        TouchStep step;
        // Stays 0 on a pass without a frame, so a non-zero frame limit cannot match then.
        uint64_t n = 0;
        // The short timeout keeps events handled and the title updated even when the chip delivers
        // no frame.
        if (chip.wait_frame(std::chrono::milliseconds(5))) {
            n = chip.frame_number();
            ++frames;
            ++rate_frames;
            const Frame& f = chip.frame();
            SDL_UpdateTexture(w.picture, nullptr, f.rgb.data(), PANEL_WIDTH * 4);
            have_picture = redraw = true;
            if (!run.capture_dir.empty() && capture_selected(run, n)) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", n);
                write(f, name);
            }
            step = feed.after_frame();
            if (!run.capture_dir.empty() && run.capture_selection == NOVIXEMU_CAPTURE_STAGES &&
                !step.stage.empty()) {
                // The same frame may also have been written under its frame number; the two
                // captures are independent.
                write(f, TouchFeed::stage_file_name(n, step.stage));
            }
            if (screenshot) {
                char name[48];
                std::snprintf(name, sizeof name, "screenshot-%06" PRIu64 ".png", n);
                write(f, name);
                screenshot = false;
            }
            if (run.idle_callback)
                run.idle_callback();
            // The reference f must not be used after this. The texture keeps its own copy of the
            // pixels for redraws.
            chip.release_frame();
            if (release_pending && chip.frame_number() >= press_sampled_by) {
                release_pending = false;
                apply_mouse({mouse_touch.x, mouse_touch.y, false});
            }
        }
        // An expose event can arrive before the first frame, when the texture holds nothing to
        // show.
        if (redraw && have_picture) {
            SDL_RenderClear(w.renderer);
            SDL_RenderCopy(w.renderer, w.picture, nullptr, nullptr);
            if (w.overlay) {
                StatisticsSnapshot s = chip.statistics();
                std::string line = status_line(rate, chip.frame_number(), s.swaps, s.faults);
                std::fill(overlay_pixels.begin(), overlay_pixels.end(), 0u);
                // Text starts at column 2, and its cells end with a blank column; adding 3 leaves
                // two background columns on each side. Forty characters take 163 columns, and the
                // rest of the row stays transparent.
                const int used = std::min(overlay_width, status_text_width(line) + 3);
                for (int y = 0; y < OVERLAY_HEIGHT; ++y) {
                    std::fill_n(overlay_pixels.begin() + y * overlay_width, used,
                                OVERLAY_BACKGROUND);
                }
                draw_status_text(overlay_pixels, overlay_width, 2, 1, line, OVERLAY_TEXT);
                SDL_UpdateTexture(w.overlay, nullptr, overlay_pixels.data(), overlay_width * 4);
                SDL_Rect at{0, 0, overlay_width * int(scale), OVERLAY_HEIGHT * int(scale)};
                SDL_RenderCopy(w.renderer, w.overlay, nullptr, &at);
            }
            SDL_RenderPresent(w.renderer);
        }
        const auto now = clock::now();
        // The rate is an average over at least half a second: 30 frames in 0.5 s read as 60.0. It
        // is evaluated without new frames too, so a stalled chip drops to 0.
        if (now - rate_since >= std::chrono::milliseconds(500)) {
            rate = rate_frames / std::chrono::duration<double>(now - rate_since).count();
            rate_since = now;
            rate_frames = 0;
            char title[64];
            std::snprintf(title, sizeof title, "Veltra panel - %.1f frames/s", rate);
            SDL_SetWindowTitle(w.window, title);
        }
        // Tested after drawing, so the last frame is still shown before the run ends.
        if (step.end) {
            reason = "end of the touch input";
            break;
        }
        // Compares the chip's frame number, not the count of frames this window has shown.
        if (run.frame_limit && n >= run.frame_limit) {
            reason = "frame limit reached";
            break;
        }
    }

    if (run.print_stats) {
        double seconds = std::chrono::duration<double>(clock::now() - started).count();
        StatisticsSnapshot s = chip.statistics();
        std::fprintf(stderr,
                     "novixemu: window run ended (%s): %" PRIu64 " frames in %.2f s, %" PRIu64
                     " PNG files written\n",
                     reason, frames, seconds, files);
        std::fprintf(stderr, "novixemu: statistics: %s\n", format_statistics(s).c_str());
    }
    return 0;
}

}  // namespace novixemu
