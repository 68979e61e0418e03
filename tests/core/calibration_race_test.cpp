// The calibration's handshake with the display under a busy machine: the README's touch script
// must calibrate on every run, however late the coprocessor thread runs. Each run is a whole
// headless run of the small touch program through the library's entry points.
#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <string>
#include <thread>

#include "bus_helpers.h"
#include "core/chip.h"
#include "library/run_program.h"
#include "touch_program.h"

namespace novixemu {
namespace {

// The script of emulator/README.md, with the button press at the touch program's button.
constexpr const char* README_SCRIPT =
    "0 tap-target\n0 tap-target\n0 tap-target\n200 press 300 100\n210 release\n230 end\n";

// Pins the calling thread, and so every thread the run starts, to two CPUs for its lifetime.
class TwoCpus {
  public:
    TwoCpus() {
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t two;
        CPU_ZERO(&two);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        }
        sched_setaffinity(0, sizeof two, &two);
    }
    ~TwoCpus() { sched_setaffinity(0, sizeof saved_, &saved_); }

  private:
    cpu_set_t saved_;
};

// While CC_TOUCH_CALIBRATE runs (REG_FIFO_READ stays on its word), every step of the coprocessor
// waits until the display has shown three more frames: a press that starts and the finger that
// is down when the coprocessor next looks are then the rule, not the odd case.
void three_frames_late(const Coprocessor& coprocessor) {
    const ChipState& chip = coprocessor.chip();
    uint32_t read = chip.registers.load(REG_FIFO_READ);
    if (read >= MEM_COMMAND_FIFO_SIZE || chip.memory.fifo_word(read) != 0xFFFFFF15u)
        return;
    const uint64_t from = coprocessor.display().displayed_frames();
    while (coprocessor.display().displayed_frames() < from + 3 && !coprocessor.stopping())
        std::this_thread::yield();
}

struct ScriptRun {
    int status = -1;
    uint32_t calibration_result = 0;
    bool button_released = false;
};

ScriptRun run_readme_script(void (*adjust_chip)(ChipConfig&) = nullptr) {
    const std::string path = emulator_test::temp_path("calibration_race_script.txt");
    std::ofstream(path) << README_SCRIPT;
    testing::reset_touch_program_log(true);
    EmulatorParams p = emulator_test::headless_params();
    p.entry_callback = testing::touch_program;
    p.idle_callback = nullptr;
    p.speed = NOVIXEMU_SPEED_FAST;
    p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
    p.touch_script_path = path.c_str();
    // A lost tap leaves tap-target waiting: the limit ends such a run instead of a hang.
    p.frame_limit = 600;
    ScriptRun r;
    r.status = run_program(NOVIXEMU_VERSION, &p, adjust_chip);
    r.calibration_result = testing::touch_program_log().calibration_result.load();
    r.button_released = testing::touch_program_log().button_released.load();
    testing::stop_touch_program();
    std::remove(path.c_str());
    return r;
}

// Runs of the script: fewer under a sanitizer, which makes each several times slower.
constexpr bool SANITIZED = CALIBRATION_RACE_SANITIZED;
constexpr int RUNS = SANITIZED ? 4 : 12, LATE_RUNS = SANITIZED ? 1 : 3;

TEST(CalibrationRace, TheReadmeScriptCalibratesOnEveryRunOnTwoCpus) {
    TwoCpus pinned;
    for (int run = 0; run < RUNS; ++run) {
        ScriptRun r = run_readme_script();
        ASSERT_EQ(r.calibration_result, 1u) << "run " << run << ": a tap-target was lost";
        EXPECT_TRUE(r.button_released) << "run " << run;
        EXPECT_EQ(r.status, 0) << "run " << run;
    }
}

TEST(CalibrationRace, TheReadmeScriptCalibratesWithTheCoprocessorThreeFramesLate) {
    TwoCpus pinned;
    for (int run = 0; run < LATE_RUNS; ++run) {
        ScriptRun r = run_readme_script(
            [](ChipConfig& config) { config.coprocessor_step_hook = three_frames_late; });
        EXPECT_EQ(r.calibration_result, 1u) << "run " << run << ": a tap-target was lost";
        EXPECT_TRUE(r.button_released) << "run " << run;
    }
}

}  // namespace
}  // namespace novixemu
