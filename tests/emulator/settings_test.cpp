// NOVIXEMU_defaults and its environment variables.
#include <gtest/gtest.h>
#include <novixemu.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "environment.h"
#include "library/settings.h"

namespace {

using namespace novixemu;

// Stands in for the process environment, so a test can give fill_defaults settings without
// touching real variables. The lookup captures this Env by pointer and hands out pointers into the
// strings of `vars`, so the Env must outlive both, and changing an entry can invalidate a pointer
// already handed out. A missing name answers nullptr, while a name set to "" answers a pointer to
// an empty string, so the two cases stay distinct for the code under test.
struct Env {
    std::map<std::string, std::string> vars;
    EnvironmentLookup lookup() const {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

// These numbers pin the binary layout shared with programs built against the public header.
// `flags` must sit right after two pointers, at byte 8 with 4-byte pointers and byte 16 with
// 8-byte ones. Adding, removing or reordering a field can break one of the two checks.
TEST(Settings, RecordLayoutMatchesTheProgramsView) {
    EXPECT_EQ(offsetof(EmulatorParams, flags), 2 * sizeof(void*));
    EXPECT_EQ(sizeof(EmulatorParams), sizeof(void*) == 4 ? 60u : 88u);
}

TEST(Settings, DefaultsFillEveryByte) {
    EmulatorParams p;
    // The record is filled with a marker first, so a byte that fill_defaults skips, padding
    // included, still reads 0xCD and is counted below.
    std::memset(static_cast<void*>(&p), 0xCD, sizeof p);
    Env env;
    std::string error;
    ASSERT_TRUE(fill_defaults(p, false, env.lookup(), error)) << error;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
    size_t cd = 0;
    for (size_t i = 0; i < sizeof p; ++i)
        cd += bytes[i] == 0xCD;
    EXPECT_EQ(cd, 0u) << "bytes left as they were";
    EXPECT_EQ(p.flags, NOVIXEMU_FLAGS_DEFAULT);
    // Comparing with the whole mask requires both bits, 0x100 and 0x40; a test for nonzero would
    // pass with just one of them.
    EXPECT_EQ(p.flags & 0x140u, 0x140u);
    EXPECT_EQ(p.entry_callback, nullptr);
}

// The second argument of fill_defaults says whether a window can be opened. The same record is
// filled three times, so each call must also overwrite what the previous one chose.
TEST(Settings, DefaultsFollowTheFrontEndThatWillRun) {
    Env env;
    std::string error;
    EmulatorParams p;
    ASSERT_TRUE(fill_defaults(p, true, env.lookup(), error));
    EXPECT_EQ(p.frontend, NOVIXEMU_FRONTEND_AUTO);
    EXPECT_EQ(p.speed, NOVIXEMU_SPEED_REALTIME);
    EXPECT_EQ(p.touch_source, NOVIXEMU_TOUCH_MOUSE);
    EXPECT_EQ(p.print_stats, 0u);
    EXPECT_EQ(p.capture_dir, nullptr);

    ASSERT_TRUE(fill_defaults(p, false, env.lookup(), error));  // auto without a window
    EXPECT_EQ(p.speed, NOVIXEMU_SPEED_FAST);
    EXPECT_EQ(p.touch_source, NOVIXEMU_TOUCH_AUTOPILOT);
    EXPECT_EQ(p.capture_selection, NOVIXEMU_CAPTURE_STAGES);
    EXPECT_EQ(p.print_stats, 1u);
    // A fatal check, because building a std::string from a null pointer on the next line would be
    // undefined.
    ASSERT_NE(p.capture_dir, nullptr);
    EXPECT_NE(std::string(p.capture_dir).find("novixemu-frames-"), std::string::npos);

    // A window is available here, yet the speed is still the headless one: the defaults follow the
    // front end that was chosen, not what the machine could open.
    env.vars["NOVIXEMU_FRONTEND"] = "headless";
    ASSERT_TRUE(fill_defaults(p, true, env.lookup(), error));
    EXPECT_EQ(p.frontend, NOVIXEMU_FRONTEND_HEADLESS);
    EXPECT_EQ(p.speed, NOVIXEMU_SPEED_FAST);
    EXPECT_EQ(p.capture_dir, nullptr) << "only auto's fallback captures by default";
}

// Each case sets one variable and checks the field it controls. All run with no window available,
// so "window" has to be accepted as a value even then.
TEST(Settings, GoodValues) {
    struct Case {
        const char* name;
        const char* value;
        std::function<bool(const EmulatorParams&)> check;
    };
    const Case cases[] = {
        {"NOVIXEMU_FRONTEND", "window",
         [](auto& p) { return p.frontend == NOVIXEMU_FRONTEND_WINDOW; }},
        {"NOVIXEMU_SCALE", "3", [](auto& p) { return p.scale == 3; }},
        {"NOVIXEMU_SCALE", "8", [](auto& p) { return p.scale == 8; }},
        {"NOVIXEMU_SPEED", "realtime", [](auto& p) { return p.speed == NOVIXEMU_SPEED_REALTIME; }},
        {"NOVIXEMU_SPEED", "fast", [](auto& p) { return p.speed == NOVIXEMU_SPEED_FAST; }},
        {"NOVIXEMU_TOUCH", "none", [](auto& p) { return p.touch_source == NOVIXEMU_TOUCH_NONE; }},
        {"NOVIXEMU_TOUCH", "auto",
         [](auto& p) { return p.touch_source == NOVIXEMU_TOUCH_AUTOPILOT; }},
        {"NOVIXEMU_TOUCH", "/dev/null",
         [](auto& p) { return p.touch_source == NOVIXEMU_TOUCH_NONE; }},
        {"NOVIXEMU_CAPTURE", "/tmp/frames-x",
         [](auto& p) { return p.capture_dir && std::string(p.capture_dir) == "/tmp/frames-x"; }},
        {"NOVIXEMU_CAPTURE_FRAMES", "all",
         [](auto& p) { return p.capture_selection == NOVIXEMU_CAPTURE_ALL; }},
        {"NOVIXEMU_CAPTURE_FRAMES", "every:25",
         [](auto& p) {
             // One value sets two fields: "every:25" gives both the selection mode and the
             // interval 25.
             return p.capture_selection == NOVIXEMU_CAPTURE_EVERY && p.capture_every == 25;
         }},
        {"NOVIXEMU_CAPTURE_FRAMES", "300,120",
         [](auto& p) {
             // The list is kept as text, in the order given; parse_frame_list turns such text into
             // numbers, as the CaptureSelection test shows.
             return p.capture_selection == NOVIXEMU_CAPTURE_LIST &&
                    std::string(p.capture_frame_list) == "300,120";
         }},
        {"NOVIXEMU_CAPTURE_FRAMES", "stages",
         [](auto& p) { return p.capture_selection == NOVIXEMU_CAPTURE_STAGES; }},
        {"NOVIXEMU_FRAMES", "600", [](auto& p) { return p.frame_limit == 600; }},
        {"NOVIXEMU_FRAMES", "0", [](auto& p) { return p.frame_limit == 0; }},
        {"NOVIXEMU_TRACE", "/tmp/t.txt",
         [](auto& p) { return std::string(p.trace_path) == "/tmp/t.txt"; }},
        {"NOVIXEMU_STATS", "0", [](auto& p) { return p.print_stats == 0; }},
        {"NOVIXEMU_STATS", "1", [](auto& p) { return p.print_stats == 1; }},
        {"NOVIXEMU_SCALE", "", [](auto& p) { return p.scale == 0; }},  // empty: unset
    };
    for (const Case& c : cases) {
        // A fresh Env for each case keeps one case's variable out of the next, and it lives until
        // after the check, so strings reached through the lookup are still valid there.
        Env env;
        env.vars[c.name] = c.value;
        EmulatorParams p;
        std::string error;
        bool ok = fill_defaults(p, false, env.lookup(), error);
        // /dev/null is not a regular file: that one is a bad value, checked below.
        if (std::string(c.value) == "/dev/null") {
            EXPECT_FALSE(ok);
            continue;
        }
        EXPECT_TRUE(ok) << c.name << "=" << c.value << ": " << error;
        EXPECT_TRUE(c.check(p)) << c.name << "=" << c.value;
    }
}

TEST(Settings, BadValuesNameTheVariableTheValueAndWhatIsExpected) {
    struct Case {
        const char* name;
        const char* value;
        const char* expected;
    };
    // A path that exists but is not a folder, on every system.
    static const std::string a_file = [] {
        // The string is static so that the c_str() pointer stored in the table stays valid. The
        // temporary stream closes at the end of its statement, so the file exists before any case
        // uses it.
        std::string path = testing::TempDir() + "settings_test_not_a_folder";
        std::ofstream(path) << "x";
        return path;
    }();
    const Case cases[] = {
        {"NOVIXEMU_FRONTEND", "sdl", "auto, window or headless"},
        {"NOVIXEMU_SCALE", "0", "1 to 8"},
        {"NOVIXEMU_SCALE", "9", "1 to 8"},
        {"NOVIXEMU_SCALE", "2x", "1 to 8"},
        {"NOVIXEMU_SPEED", "turbo", "realtime or fast"},
        {"NOVIXEMU_TOUCH", "/no/such/script", "auto, none or the path"},
        {"NOVIXEMU_CAPTURE", a_file.c_str(), "a folder"},
        {"NOVIXEMU_CAPTURE_FRAMES", "every:0", "every:N"},
        {"NOVIXEMU_CAPTURE_FRAMES", "1,,2", "frame numbers"},
        {"NOVIXEMU_CAPTURE_FRAMES", "some", "frame numbers"},
        {"NOVIXEMU_FRAMES", "-1", "whole number"},
        {"NOVIXEMU_FRAMES", "99999999999", "whole number"},
        {"NOVIXEMU_STATS", "yes", "1 (print the statistics) or 0"},
    };
    for (const Case& c : cases) {
        Env env;
        env.vars[c.name] = c.value;
        EmulatorParams p;
        std::string error;
        EXPECT_FALSE(fill_defaults(p, false, env.lookup(), error)) << c.name << "=" << c.value;
        // rfind with position 0 can match only at the start, so this is a prefix test: for scale 9
        // the message must begin "NOVIXEMU_SCALE=9: expected ". The next check looks for the
        // case's own wording anywhere in the message.
        EXPECT_EQ(error.rfind(std::string(c.name) + "=" + c.value + ": expected ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // Each of these two values is valid alone, as GoodValues shows; only the pair is refused, so
    // the check has to come after both are known.
    Env env;
    env.vars["NOVIXEMU_FRONTEND"] = "window";
    env.vars["NOVIXEMU_SPEED"] = "fast";
    EmulatorParams p;
    std::string error;
    EXPECT_FALSE(fill_defaults(p, false, env.lookup(), error));
    EXPECT_NE(error.find("headless only"), std::string::npos) << error;
}

// Each statement runs in a child process, and its exit status and stderr are matched there. The
// variable is therefore set inside the statement: it reaches only that child and cannot spoil the
// settings of later tests.
TEST(SettingsDeathTest, ABadSettingEndsTheProcessWithStatusTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test_support::set_environment("NOVIXEMU_SCALE", "12");
            EmulatorParams p;
            NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
        },
        ::testing::ExitedWithCode(2), "NOVIXEMU_SCALE=12: expected a whole number from 1 to 8");
    EmulatorParams p;
    // Version 8 is refused here and version 10 by NOVIXEMU_run below, so a caller's version has to
    // match 9 exactly; neither an older nor a newer one gets through.
    EXPECT_EXIT(NOVIXEMU_defaults(8, &p, NOVIXEMU_MODEL_VELTRA), ::testing::ExitedWithCode(2),
                "interface version 8: expected 9");
    EXPECT_EXIT(NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, 0x800), ::testing::ExitedWithCode(2),
                "chip model 0x800: expected 0x801");
    // A wrong version exits the process with 2 instead of returning a status to the caller.
    EXPECT_EXIT(NOVIXEMU_run(10, &p), ::testing::ExitedWithCode(2), "interface version 10");
}

// With an interval of 60, frames 60 and 120 are taken and 59 is not. With a list, only the named
// frames count: 200 lies between 120 and 300 but is not selected.
TEST(Settings, CaptureSelection) {
    RunSettings run;
    run.capture_selection = NOVIXEMU_CAPTURE_EVERY;
    run.capture_every = 60;
    EXPECT_FALSE(capture_selected(run, 59));
    EXPECT_TRUE(capture_selected(run, 60));
    EXPECT_TRUE(capture_selected(run, 120));
    run.capture_selection = NOVIXEMU_CAPTURE_LIST;
    // The list is deliberately out of order; both frames must be found all the same.
    ASSERT_TRUE(parse_frame_list("300,120", run.capture_frames));
    EXPECT_TRUE(capture_selected(run, 120));
    EXPECT_TRUE(capture_selected(run, 300));
    EXPECT_FALSE(capture_selected(run, 200));
}

}  // namespace
