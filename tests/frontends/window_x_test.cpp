// The window module under an X display (a virtual one in CI) with real input from xdotool: the
// pointer and the keys go through the X server as a person's would. Skipped where no display
// can be opened or xdotool is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "bus_helpers.h"
#include "core/touch_panel.h"
#include "dot_program.h"
#include "frontends/window/overlays.h"
#include "frontends/window/panel_placement.h"
#include "frontends/window/window_loader.h"
#include "gif_decoder.h"
#include "xdotool.h"

namespace novixemu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using emulator_test::dot_program_log;

std::atomic<uint64_t> frames_shown{0};

using test_support::xdotool;

// A key typed into the window: the window takes the keyboard focus first, in the same xdotool
// run, so the key cannot go to whatever had the focus before.
void type_key(const std::string& id, const std::string& key) {
    xdotool("windowfocus --sync " + id + " key " + key);
}

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct WindowTest : ::testing::Test {
    void SetUp() override {
        if (!window_available(nullptr))
            GTEST_SKIP() << "no display can be opened (set DISPLAY, or run under xvfb-run)";
        if (std::system("xdotool version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        dir = ::testing::TempDir() + "novixemu_window_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        emulator_test::reset_dot_program();
        frames_shown = 0;
    }
    void TearDown() override { fs::remove_all(dir); }

    EmulatorParams window_params() {
        EmulatorParams p = emulator_test::headless_params();
        p.entry_callback = emulator_test::dot_program;
        p.idle_callback = [] { ++frames_shown; };
        p.frontend = NOVIXEMU_FRONTEND_WINDOW;
        p.speed = NOVIXEMU_SPEED_REALTIME;
        p.touch_source = NOVIXEMU_TOUCH_MOUSE;
        p.scale = 2;
        // A safety net: a test whose keys never arrive still ends, after 20 s.
        p.frame_limit = 1200;
        return p;
    }

    // Runs the window on this thread while `user` acts on it from another; the user gets the
    // window's X id once it shows frames. Returns the run's status; stderr goes to `err`.
    int run_with_user(EmulatorParams& p, const std::function<void(const std::string&)>& user) {
        std::thread person([&] {
            if (!wait_for([] { return frames_shown.load() >= 5; }))
                return;
            std::string id = xdotool("search --onlyvisible --name '^Veltra panel'");
            id = id.substr(0, id.find('\n'));
            if (id.empty())
                return;
            xdotool("windowfocus " + id);
            user(id);
        });
        ::testing::internal::CaptureStderr();
        const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
        err = ::testing::internal::GetCapturedStderr();
        person.join();
        emulator_test::stop_dot_program();
        return status;
    }

    std::string dir, err;
};

std::string file_text(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// The window's pixels as the X server holds them (xwd), 0x00RRGGBB row by row; empty when xwd
// is missing or failed.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// xwd's file: a header of 25 big-endian 32-bit words (its own size first), the window's name, a
// colour map of 12-byte entries, then the pixels, 32 bits each, in the server's byte order.
WindowPicture window_picture(const std::string& id, const std::string& file) {
    WindowPicture picture;
    if (std::system(("timeout 10 xwd -silent -id " + id + " > " + file).c_str()) != 0)
        return picture;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto word = [&](size_t at, bool big_endian = true) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) {
            const uint32_t b = uint8_t(bytes[at + i]);
            v |= big_endian ? b << (24 - 8 * i) : b << (8 * i);
        }
        return v;
    };
    if (bytes.size() < 100 || word(11 * 4) != 32)  // 32 bits a pixel
        return picture;
    const uint32_t header = word(0), width = word(4 * 4), height = word(5 * 4),
                   lsb_first = word(7 * 4) == 0, line = word(12 * 4), colours = word(19 * 4);
    const uint32_t masks[3] = {word(14 * 4), word(15 * 4), word(16 * 4)};
    const size_t data = header + size_t(colours) * 12;
    if (bytes.size() < data + size_t(line) * height)
        return picture;
    picture.width = int(width);
    picture.height = int(height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = word(data + size_t(y) * line + 4 * x, !lsb_first);
            uint32_t rgb = 0;
            for (uint32_t mask : masks)
                rgb = rgb << 8 | (v & mask) >> std::countr_zero(mask);
            picture.pixels.push_back(rgb);
        }
    }
    return picture;
}

// What is wrong with the notices drawn at the foot of a panel shown at `scale` from the window's
// top-left corner: every pixel of their letters must be there in its colour, and the band
// behind them dark; empty when they are exactly `lines`.
std::string notice_problems(const WindowPicture& picture, int scale,
                            const std::vector<std::string>& lines,
                            NoticeKind kind = NoticeKind::Done) {
    if (picture.pixels.empty())
        return "no picture of the window (is xwd installed?)";
    NoticeBoard board;
    for (const std::string& line : lines)
        board.show(line, kind, std::chrono::steady_clock::now());
    const OverlayImage image = notice_image(board.notices());
    const int top = WINDOW_PANEL_HEIGHT - image.height;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < image.height * scale; ++y) {
        for (int x = 0; x < image.width * scale; ++x) {
            const uint32_t want =
                image.pixels[size_t(y / scale) * size_t(image.width) + size_t(x / scale)];
            const uint32_t got = picture.at(x, top * scale + y);
            const bool letter = want >> 24 == 0xFF;
            const bool ok =
                letter ? got == (want & 0xFFFFFF)
                       : (got >> 16 & 0xFF) <= 64 && (got >> 8 & 0xFF) <= 64 && (got & 0xFF) <= 64;
            if (!ok && wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "window pixel (%d, %d) is %06X, expected %s", x,
                              top * scale + y, got, letter ? "a letter's colour" : "the dark band");
                first = text;
            }
        }
    }
    return wrong ? std::to_string(wrong) + " pixels differ; the first: " + first : "";
}

// The window's size in pixels, as X has it.
std::pair<int, int> window_size(const std::string& id) {
    const std::string g = xdotool("getwindowgeometry --shell " + id);
    auto value = [&](const char* name) {
        const size_t at = g.find(name);
        return at == std::string::npos ? 0 : std::atoi(g.c_str() + at + std::strlen(name));
    };
    return {value("WIDTH="), value("HEIGHT=")};
}

TEST_F(WindowTest, AfterAResizeAPressAtThePanelsCentreIsPixel240136AndTooLargeAScaleIsReduced) {
    EmulatorParams p = window_params();
    p.scale = 8;  // 3840 x 2176 on a 1280 x 800 screen
    const std::string touches = dir + "/touches.txt";
    p.touch_record_path = touches.c_str();
    const int status = run_with_user(p, [](const std::string& id) {
        xdotool("windowsize --sync " + id + " 1000 700");
        std::this_thread::sleep_for(300ms);
        xdotool("mousemove --window " + id + " 500 350 mousedown 1");
        std::this_thread::sleep_for(200ms);
        xdotool("mouseup 1");
        std::this_thread::sleep_for(100ms);
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(err.find("NOVIXEMU_SCALE=8 needs a 3840 x 2176 window"), std::string::npos) << err;
    EXPECT_NE(err.find("using scale 2"), std::string::npos) << err;
    EXPECT_LT(frames_shown.load(), 1200u) << "Esc did not end the run";
    const std::string script = file_text(touches);
    EXPECT_NE(script.find(" press 240 136 "), std::string::npos) << script;
    // The program read the same touch through the panel (uncalibrated: raw units).
    const RawTouch raw = panel_raw_touch({240, 136, true});
    const uint32_t want = uint32_t(raw.x) << 16 | uint32_t(raw.y);
    bool seen = false;
    for (const auto& v : dot_program_log().position)
        seen |= v.load() == want;
    EXPECT_TRUE(seen);
}

// The frames shown once they have stood still for `quiet` (the window may finish the frame it
// was taking when the key came); 0 if they never do within 10 s.
uint64_t frames_once_still(std::chrono::milliseconds quiet = 300ms) {
    uint64_t seen = frames_shown;
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        if (frames_shown != seen) {
            seen = frames_shown;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= quiet) {
            return seen;
        }
    }
    return 0;
}

TEST_F(WindowTest, PauseHoldsTheFrameCounterStepAdvancesItByOneAndSpaceGoesOn) {
    EmulatorParams p = window_params();
    uint64_t paused_at = 0, still = 0, stepped = 0, stepped_twice = 0, resumed = 0;
    const int status = run_with_user(p, [&](const std::string& id) {
        type_key(id, "space");
        paused_at = frames_once_still();
        std::this_thread::sleep_for(400ms);
        still = frames_shown;
        type_key(id, "n");
        wait_for([&] { return frames_shown > still; });
        stepped = frames_once_still();
        type_key(id, "n");
        wait_for([&] { return frames_shown > stepped; });
        stepped_twice = frames_once_still();
        type_key(id, "space");
        wait_for([&] { return frames_shown > stepped_twice + 5; });
        resumed = frames_shown;
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    EXPECT_GT(paused_at, 0u);
    EXPECT_EQ(still, paused_at);
    EXPECT_EQ(stepped, still + 1);
    EXPECT_EQ(stepped_twice, still + 2);
    EXPECT_GT(resumed, stepped_twice + 5);
}

// The lines the run printed after "novixemu: " that begin with one of `starts`, in order.
std::vector<std::string> said(const std::string& err, std::initializer_list<const char*> starts) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        for (const char* start : starts) {
            if (line.rfind(std::string("novixemu: ") + start, 0) == 0)
                lines.push_back(line.substr(10));
        }
    }
    return lines;
}

// The libraries of a GL driver this process has mapped: the window draws the panel without any.
std::vector<std::string> gl_libraries_mapped() {
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::string path = line.substr(std::min(line.size(), line.find('/')));
        const std::string name = path.substr(path.rfind('/') + 1);
        const bool gl = name.rfind("libGL", 0) == 0 || name.rfind("libEGL", 0) == 0 ||
                        name.rfind("libLLVM", 0) == 0 || path.find("/dri/") != std::string::npos;
        if (gl && std::find(found.begin(), found.end(), path) == found.end())
            found.push_back(path);
    }
    return found;
}

// The window shows the frame on screen at scale 2 pixel for pixel (a pressed dot's soft edge
// included; colours in their channels), and no GL driver is loaded to do it.
TEST_F(WindowTest, TheWindowShowsTheFramePixelForPixelAndLoadsNoGlDriver) {
    EmulatorParams p = window_params();
    p.capture_dir = dir.c_str();
    WindowPicture shown;
    std::vector<std::string> gl;
    const int status = run_with_user(p, [&](const std::string& id) {
        xdotool("mousemove --window " + id + " 301 203 mousedown 1");
        std::this_thread::sleep_for(200ms);
        type_key(id, "space");
        frames_once_still();
        shown = window_picture(id, dir + "/shown.xwd");
        type_key(id, "F12");
        std::this_thread::sleep_for(300ms);
        gl = gl_libraries_mapped();
        xdotool("mouseup 1");
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(gl, std::vector<std::string>{});
    const std::vector<std::string> lines = said(err, {"screenshot written to "});
    ASSERT_EQ(lines.size(), 1u) << err;
    const std::vector<uint32_t> frame =
        emulator_test::read_png(lines[0].substr(std::strlen("screenshot written to ")));
    ASSERT_EQ(frame.size(), size_t(480 * 272)) << err;
    ASSERT_EQ(shown.width, 960) << "no picture of the window (is xwd installed?)";
    ASSERT_EQ(shown.height, 544);
    int differ = 0, dot = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const uint32_t want = frame[size_t(y / 2) * 480 + size_t(x / 2)];
            differ += shown.at(x, y) != want;
            dot += want == 0xFFFFFF;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(dot, 0) << "the pressed dot is not in the frame";
}

// F12 and R say where they wrote, on stderr and in the window: the notices stand at the panel's
// foot (the key list and the other overlays on meanwhile) and are gone some seconds later.
TEST_F(WindowTest, F12AndRSayWhereTheyWroteTheScreenshotAndTheRecordingAlsoInTheWindow) {
    EmulatorParams p = window_params();
    p.capture_dir = dir.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_ALL;
    WindowPicture shown, later;
    const int status = run_with_user(p, [&](const std::string& id) {
        // The overlays on: the status line, the crosshair under the mouse, the key list.
        xdotool("mousemove --window " + id + " 300 200");
        type_key(id, "s");
        type_key(id, "c");
        type_key(id, "F1");
        std::this_thread::sleep_for(100ms);
        type_key(id, "F12");
        type_key(id, "r");
        std::this_thread::sleep_for(500ms);
        type_key(id, "r");
        // The recording's notice comes once its file is whole, which a slow build (a sanitizer's)
        // takes a while to encode: the written file is renamed into place as its last step.
        wait_for(
            [&] {
                for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
                    const std::string name = entry.path().filename().string();
                    if (name.rfind("recording-", 0) == 0 && entry.path().extension() == ".gif")
                        return true;
                }
                return false;
            },
            5s);
        std::this_thread::sleep_for(300ms);
        shown = window_picture(id, dir + "/shown.xwd");
        std::this_thread::sleep_for(NOTICE_TIME + 500ms);
        later = window_picture(id, dir + "/later.xwd");
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    auto path_after = [&](const std::string& words) {
        size_t at = err.find(words);
        if (at == std::string::npos)
            return std::string();
        at += words.size();
        return err.substr(at, err.find_first_of(" \n", at) - at);
    };
    const std::string screenshot = path_after("screenshot written to ");
    EXPECT_EQ(screenshot.rfind(dir + "/screenshot-", 0), 0u) << err;
    EXPECT_EQ(emulator_test::read_png(screenshot).size(), size_t(480 * 272)) << err;
    // The overlays are the window's own: the screenshot is the captured frame exactly.
    const std::string frame = dir + "/frame-" + screenshot.substr(screenshot.rfind('-') + 1);
    EXPECT_EQ(emulator_test::read_png(screenshot), emulator_test::read_png(frame)) << frame;
    const std::string recording = path_after("recording written to ");
    EXPECT_EQ(recording.rfind(dir + "/recording-", 0), 0u) << err;
    emulator_test::DecodedGif gif = emulator_test::decode_gif(recording);
    EXPECT_EQ(gif.error, "");
    EXPECT_GE(gif.pictures.size(), 1u);

    const std::vector<std::string> lines =
        said(err, {"screenshot written", "recording to", "recording written"});
    ASSERT_EQ(lines.size(), 3u) << err;
    EXPECT_EQ(notice_problems(shown, 2, lines), "") << err;
    EXPECT_NE(notice_problems(later, 2, lines), "") << "the notices are still shown";
}

// V says where it wrote the frame's capture in the window's notices too, as F12 and R do.
TEST_F(WindowTest, VSaysWhereItWroteTheFrameCaptureAlsoInTheWindow) {
    EmulatorParams p = window_params();
    p.capture_dir = dir.c_str();
    WindowPicture shown;
    const int status = run_with_user(p, [&](const std::string& id) {
        type_key(id, "v");
        std::this_thread::sleep_for(300ms);
        shown = window_picture(id, dir + "/shown.xwd");
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    const std::string written = "frame capture written to " + dir + "/capture-";
    const std::vector<std::string> lines = said(err, {written.c_str()});
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_GT(fs::file_size(lines[0].substr(lines[0].rfind(' ') + 1)), 0u) << err;
    EXPECT_EQ(notice_problems(shown, 2, lines), "") << err;
}

// An output that fails says so in the window too, in red: here a file has taken the capture
// folder's place when F12 and V are pressed.
TEST_F(WindowTest, AScreenshotOrCaptureThatCannotBeWrittenSaysWhyInTheWindow) {
    EmulatorParams p = window_params();
    const std::string shots = dir + "/shots";
    p.capture_dir = shots.c_str();
    WindowPicture shown;
    const int status = run_with_user(p, [&](const std::string& id) {
        fs::remove_all(shots);
        std::ofstream(shots) << "not a folder\n";
        type_key(id, "F12");
        type_key(id, "v");
        std::this_thread::sleep_for(300ms);
        shown = window_picture(id, ::testing::TempDir() + "novixemu_failed_notice.xwd");
        type_key(id, "Escape");
    });
    fs::remove(::testing::TempDir() + "novixemu_failed_notice.xwd");
    EXPECT_EQ(status, 3) << err;
    std::vector<std::string> lines =
        said(err, {"cannot write the screenshot", "cannot write the frame capture"});
    ASSERT_EQ(lines.size(), 2u) << err;
    EXPECT_EQ(notice_problems(shown, 2, lines, NoticeKind::Failed), "") << err;
}

// Without a capture folder F12 and R write into the current folder, or into the user's pictures
// folder when no file can be made there: a program started from a folder its user cannot write
// (Program Files, /usr/bin) keeps its screenshots.
TEST_F(WindowTest, F12AndRGoToThePicturesFolderWhenTheCurrentFolderTakesNoFiles) {
    EmulatorParams p = window_params();
    const std::string pictures = dir + "/Pictures";
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    const fs::path working = fs::current_path();
    fs::current_path("/proc");  // no file can be made here, by root neither
    const int status = run_with_user(p, [](const std::string& id) {
        type_key(id, "F12");
        type_key(id, "r");
        std::this_thread::sleep_for(300ms);
        type_key(id, "r");
        std::this_thread::sleep_for(100ms);
        type_key(id, "Escape");
    });
    fs::current_path(working);
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(err.find("novixemu: screenshot written to " + pictures + "/screenshot-"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("novixemu: recording written to " + pictures + "/recording-"),
              std::string::npos)
        << err;
    size_t pngs = 0, gifs = 0;
    for (const auto& entry : fs::directory_iterator(pictures)) {
        pngs += entry.path().extension() == ".png";
        gifs += entry.path().extension() == ".gif";
    }
    EXPECT_EQ(pngs, 1u);
    EXPECT_EQ(gifs, 1u);
}

// F fits the panel to the window: the letterbox's black band becomes panel, and the mouse
// follows the new rectangle.
TEST_F(WindowTest, FFitsThePanelToTheWindowAndTheMouseFollows) {
    EmulatorParams p = window_params();
    const std::string touches = dir + "/touches.txt";
    p.touch_record_path = touches.c_str();
    const int status = run_with_user(p, [](const std::string& id) {
        xdotool("windowsize --sync " + id + " 1000 700");
        std::this_thread::sleep_for(300ms);
        // Whole scales: the panel is 960 wide from x 20, so x 5 is the black band.
        xdotool("mousemove --window " + id + " 5 350 click 1");
        std::this_thread::sleep_for(200ms);
        type_key(id, "f");
        std::this_thread::sleep_for(100ms);
        // Fitted: 1000 x 567 from y 66; window (5, 350) is panel (2, 136).
        xdotool("mousemove --window " + id + " 5 350 mousedown 1");
        std::this_thread::sleep_for(200ms);
        xdotool("mouseup 1");
        std::this_thread::sleep_for(100ms);
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    const std::string script = file_text(touches);
    // The press, its release and the end.
    size_t lines = 0;
    for (size_t at = script.find("\nafter swap "); at != std::string::npos;
         at = script.find("\nafter swap ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << script;
    EXPECT_NE(script.find(" press 2 136 "), std::string::npos) << script;
}

// + grows the window a whole scale at a time while it fits the usable screen (1280 x 800 here):
// scale 3 (1440 x 816) does not, so the window stays at scale 2 and says why.
TEST_F(WindowTest, PlusAndMinusZoomToTheNextWholeScaleThatFitsTheScreen) {
    EmulatorParams p = window_params();
    p.scale = 1;
    std::vector<std::pair<int, int>> sizes;
    WindowPicture refused;
    const int status = run_with_user(p, [&](const std::string& id) {
        sizes.push_back(window_size(id));
        for (const char* key : {"plus", "plus", "minus", "minus"}) {
            const auto before = window_size(id);
            type_key(id, key);
            wait_for([&] { return window_size(id) != before; }, 1s);
            sizes.push_back(window_size(id));
            if (sizes.size() == 3)
                refused = window_picture(id, dir + "/refused.xwd");
        }
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    const std::vector<std::pair<int, int>> want = {
        {480, 272}, {960, 544}, {960, 544}, {480, 272}, {480, 272}};  // 1 is the smallest
    EXPECT_EQ(sizes, want);
    EXPECT_EQ(notice_problems(refused, 2, {"zoom: scale 2 is the largest the screen has room for"}),
              "");
}

// The window's place and size as X has them: x, y, width, height.
std::array<int, 4> window_geometry(const std::string& id) {
    const std::string g = xdotool("getwindowgeometry --shell " + id);
    auto value = [&](const char* name) {
        const size_t at = g.find(name);
        return at == std::string::npos ? -1 : std::atoi(g.c_str() + at + std::strlen(name));
    };
    return {value("X="), value("Y="), value("WIDTH="), value("HEIGHT=")};
}

// F11 covers the 1280 x 800 screen and F11 again gives the window back its place and size; a
// press at the screen's centre in full screen, and at the window's centre after it, is pixel
// (240, 136): the picture is laid out for the window as it really is.
void expect_full_screen_and_back(WindowTest& test) {
    EmulatorParams p = test.window_params();
    const std::string touches = test.dir + "/touches.txt";
    p.touch_record_path = touches.c_str();
    std::array<int, 4> before{}, full{}, after{};
    const int status = test.run_with_user(p, [&](const std::string& id) {
        before = window_geometry(id);
        type_key(id, "F11");
        wait_for([&] { return window_geometry(id)[2] == 1280; }, 3s);
        std::this_thread::sleep_for(300ms);
        full = window_geometry(id);
        xdotool("mousemove 640 400 click 1");
        std::this_thread::sleep_for(200ms);
        type_key(id, "F11");
        wait_for([&] { return window_geometry(id) == before; }, 3s);
        std::this_thread::sleep_for(300ms);
        after = window_geometry(id);
        xdotool("mousemove --window " + id + " 480 272 click 1");
        std::this_thread::sleep_for(200ms);
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << test.err;
    EXPECT_EQ(full, (std::array<int, 4>{0, 0, 1280, 800}));
    EXPECT_EQ(after, before);
    const std::string script = file_text(touches);
    size_t presses = 0;
    for (size_t at = 0; (at = script.find(" press ", at)) != std::string::npos; ++at) {
        ++presses;
        EXPECT_EQ(script.compare(at, 15, " press 240 136 "), 0) << script;
    }
    EXPECT_EQ(presses, 2u) << script;
}

TEST_F(WindowTest, F11CoversTheScreenAndGivesTheWindowBackWithoutAWindowManager) {
    expect_full_screen_and_back(*this);
}

// The same under a window manager, which carries full screen out itself.
TEST_F(WindowTest, F11CoversTheScreenAndGivesTheWindowBackUnderAWindowManager) {
    if (std::system("command -v openbox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openbox is not installed";
    const char* arguments[] = {"openbox", "--sm-disable", nullptr};
    // Its notes about menus it cannot find go nowhere.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, 1, 2);
    pid_t manager = 0;
    const int spawned =
        posix_spawnp(&manager, "openbox", &quiet, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    // The manager has taken the screen once a window of its own exists.
    EXPECT_TRUE(wait_for([] { return !xdotool("search --class openbox").empty(); }, 5s));
    expect_full_screen_and_back(*this);
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
}

// The frames per second in the window's title ("Veltra panel - 60.0 frames/s"), or -1.
double title_rate(const std::string& id) {
    const std::string title = xdotool("getwindowname " + id);
    const std::string start = "Veltra panel - ";
    return title.rfind(start, 0) == 0 ? std::atof(title.c_str() + start.size()) : -1;
}

// The title's frame rate is the panel's pace (60 frames a second) a quarter of a second after
// going on from a pause and after fast forward is let go, not an average across the change.
TEST_F(WindowTest, TheFrameRateReadoutSettlesWithinAQuarterOfASecond) {
    EmulatorParams p = window_params();
    p.frame_limit = 100000;  // fast forward shows thousands of frames a second
    double resumed = 0, fast = 0, let_go = 0;
    const int status = run_with_user(p, [&](const std::string& id) {
        type_key(id, "space");
        std::this_thread::sleep_for(1s);
        type_key(id, "space");
        std::this_thread::sleep_for(250ms);
        resumed = title_rate(id);
        xdotool("windowfocus --sync " + id + " keydown Tab");
        std::this_thread::sleep_for(1s);
        fast = title_rate(id);
        xdotool("windowfocus --sync " + id + " keyup Tab");
        std::this_thread::sleep_for(250ms);
        let_go = title_rate(id);
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    EXPECT_NEAR(resumed, 60, 10);
    EXPECT_GT(fast, 120);
    EXPECT_NEAR(let_go, 60, 10);
}

// A fault leaves the window open, showing frames, long past the 60 frames a headless run
// grants; when the window's run ends, its status still says that the program faulted.
TEST_F(WindowTest, AFaultKeepsTheWindowOpenAndTheRunStillEndsWithStatusOne) {
    EmulatorParams p = window_params();
    p.frame_limit = 120;
    p.entry_callback = [] {
        emulator_test::BusPort bus = emulator_test::BusPort::exported();
        emulator_test::boot_and_start_display(bus);
        emulator_test::FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
        fifo.put({emulator_test::CMD(0x99)});
        fifo.publish();
        // Once the run is over, every read of this stale thread answers 0, which ends the wait.
        while (bus.read(REG_CHIP_ID, 1) == 0x7C) {
        }
    };
    ::testing::internal::CaptureStderr();
    const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("coprocessor fault: unknown command 0xFFFFFF99"), std::string::npos) << err;
    EXPECT_GE(frames_shown.load(), 110u) << "the window closed early";
}

// The touches of a mouse session, recorded, then played headless: the same readings at the same
// frames and the same pictures.
TEST_F(WindowTest, ARecordedMouseSessionReplaysHeadlessToTheSameFrames) {
    EmulatorParams p = window_params();
    const std::string touches = dir + "/touches.txt", window_frames = dir + "/window",
                      replay_frames = dir + "/replay";
    p.touch_record_path = touches.c_str();
    p.capture_dir = window_frames.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_ALL;
    p.frame_limit = 150;
    const int status = run_with_user(p, [](const std::string& id) {
        xdotool("mousemove --window " + id + " 200 100 mousedown 1");
        for (int x = 220; x <= 700; x += 40) {
            std::this_thread::sleep_for(30ms);
            xdotool("mousemove --window " + id + " " + std::to_string(x) + " " +
                    std::to_string(100 + x / 3));
        }
        xdotool("mouseup 1");
        std::this_thread::sleep_for(100ms);
        xdotool("mousemove --window " + id + " 800 500 click 1");
    });
    ASSERT_EQ(status, 0) << err;
    // Frames after the last may or may not be drawn before the chip stops: compare the session.
    const std::vector<uint32_t> window_readings = emulator_test::dot_readings(150);
    const std::string script = file_text(touches);
    EXPECT_EQ(script.rfind("# touches of a window session, timed by the program's swaps\n", 0), 0u)
        << script;
    ASSERT_NE(script.find(" press "), std::string::npos) << script;
    ASSERT_NE(script.find(" move "), std::string::npos) << script;

    ASSERT_EQ(emulator_test::play_dot_script(touches, replay_frames), 0);
    uint32_t compared = 0;
    EXPECT_EQ(emulator_test::compare_dot_sessions(window_readings, window_frames,
                                                  emulator_test::dot_readings(150), replay_frames,
                                                  compared),
              "")
        << script;
    // On a busy machine the program misses many of the window's realtime deadlines, so only
    // some pictures are built from the same reading in both runs; those must match.
    EXPECT_GE(compared, 10u);
}

// The inspector in the window: I freezes the frame, the pointer names the word that last wrote
// the pixel under it (the dot's vertex on the dot, the clear beside it), the step keys show the
// panel after each word in turn, V writes the frame's capture where the key outputs go, and I
// again goes on. What the overlay shows is on stderr too.
TEST_F(WindowTest, IFreezesThePointerNamesThePixelsWordTheStepKeysWalkTheListAndVWritesTheCapture) {
    EmulatorParams p = window_params();
    p.capture_dir = dir.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_EVERY;
    p.capture_every = 100000;  // no PNG frames: only what the keys write
    // Uncalibrated, the dot program spreads the panel's raw units over the screen: its dot for a
    // touch at (100, 80) is centred here.
    const RawTouch raw = panel_raw_touch({100, 80, true});
    const int dot_x = raw.x * 479 / 1023, dot_y = raw.y * 271 / 1023;
    // Scale 2: panel pixel (x, y) is window pixels (2x, 2y) to (2x + 1, 2y + 1).
    auto to_window = [](int panel) { return std::to_string(2 * panel + 1); };
    uint64_t frozen = 0, still = 0, resumed = 0;
    const int status = run_with_user(p, [&](const std::string& id) {
        xdotool("mousemove --window " + id + " 201 161 mousedown 1");
        std::this_thread::sleep_for(300ms);
        type_key(id, "i");
        frozen = frames_once_still();
        xdotool("mouseup 1");
        xdotool("mousemove --window " + id + " " + to_window(dot_x) + " " + to_window(dot_y));
        std::this_thread::sleep_for(200ms);
        xdotool("mousemove --window " + id + " 601 401");
        std::this_thread::sleep_for(200ms);
        for (int word = 0; word <= 5; ++word)
            type_key(id, "period");
        std::this_thread::sleep_for(200ms);
        type_key(id, "v");
        std::this_thread::sleep_for(300ms);
        type_key(id, "comma");
        std::this_thread::sleep_for(200ms);
        still = frames_shown;
        type_key(id, "i");
        wait_for([&] { return frames_shown > still + 5; });
        resumed = frames_shown;
        type_key(id, "Escape");
    });
    EXPECT_EQ(status, 0) << err;
    EXPECT_GT(frozen, 0u);
    EXPECT_EQ(still, frozen) << "the frame was not held while inspected";
    EXPECT_GT(resumed, still + 5) << "I did not go on";
    EXPECT_NE(err.find("frozen for the inspector"), std::string::npos) << err;
    const std::string on_dot = "inspect: pixel " + std::to_string(dot_x) + "," +
                               std::to_string(dot_y) + ": last written by word 5 dl_vertex_fine";
    EXPECT_NE(err.find(on_dot), std::string::npos) << err;
    EXPECT_NE(err.find("inspect: pixel 300,200: last written by word 1 dl_clear_buffers"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("inspect: after word 0 dl_clear_rgb"), std::string::npos) << err;
    EXPECT_NE(err.find("inspect: after word 1 dl_clear_buffers"), std::string::npos) << err;
    EXPECT_NE(err.find("inspect: after word 5 dl_vertex_fine"), std::string::npos) << err;
    // Back one: the word before, after the last.
    EXPECT_NE(err.find("inspect: after word 4 dl_point_radius"), std::string::npos) << err;
    const std::string said = "frame capture written to ";
    const size_t at = err.find(said);
    ASSERT_NE(at, std::string::npos) << err;
    const std::string capture = err.substr(at + said.size(), err.find('\n', at) - at - said.size());
    // The frame frozen, not the one after it.
    const size_t frozen_at = err.find(" frozen for the inspector");
    const std::string frozen_number = err.substr(err.rfind("frame ", frozen_at) + 6,
                                                 frozen_at - err.rfind("frame ", frozen_at) - 6);
    char name[32];
    std::snprintf(name, sizeof name, "/capture-%06d.vcap", std::atoi(frozen_number.c_str()));
    EXPECT_EQ(capture, dir + name) << err;
    EXPECT_GT(fs::file_size(capture), 0u);
}

}  // namespace
}  // namespace novixemu
