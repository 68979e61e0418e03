// NOVIXEMU_defaults and its environment variables.
#include <gtest/gtest.h>
#include <novixemu.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "environment.h"
#include "library/settings.h"
#include "session/capture/frame_capture.h"

namespace {

using namespace novixemu;

// Checks how an emulator's parameter record gets its values and how that record becomes the
// settings of a run. Most tests put variables in a map, pass its lookup to fill_defaults, and then
// examine the record or the error text. Two groups go one step further and hand a filled record,
// with one thing changed, to resolve_run_settings. The tests that call NOVIXEMU_defaults itself
// use the process's real environment, so they must keep their changes from reaching other tests.
struct Env {
    std::map<std::string, std::string> vars;
    // The returned function holds a pointer to this Env, so the Env must outlive it. The map is
    // read at each call, so a variable added after lookup() is still found.
    EnvironmentLookup lookup() const {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            // A name that is absent gives nullptr, while one set to "" gives a pointer to an empty
            // string, as getenv does. The pointer belongs to the map's entry and goes stale when
            // that entry is changed or erased.
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

// The record's layout is part of the interface: a program built against this header finds every
// field where the library reads it, in 32- and in 64-bit builds. A wrong offset fails the build.
constexpr size_t at(size_t offset_in_32_bits, size_t offset_in_64_bits) {
    // Chosen at compile time by the size of a pointer: at(4, 8) is 4 in a 32-bit build and 8 in a
    // 64-bit one.
    return sizeof(void*) == 4 ? offset_in_32_bits : offset_in_64_bits;
}
static_assert(offsetof(EmulatorParams, entry_callback) == at(0, 0));
static_assert(offsetof(EmulatorParams, idle_callback) == at(4, 8));
// Two callback pointers come before flags, hence 2 * 4 = 8 or 2 * 8 = 16.
static_assert(offsetof(EmulatorParams, flags) == at(8, 16));
// From here to reserved0 the offsets rise by one, so each of these fields has exactly one byte.
// Widening one would move every field after it.
static_assert(offsetof(EmulatorParams, frontend) == at(12, 20));
static_assert(offsetof(EmulatorParams, scale) == at(13, 21));
static_assert(offsetof(EmulatorParams, speed) == at(14, 22));
static_assert(offsetof(EmulatorParams, touch_source) == at(15, 23));
static_assert(offsetof(EmulatorParams, print_stats) == at(16, 24));
static_assert(offsetof(EmulatorParams, capture_selection) == at(17, 25));
static_assert(offsetof(EmulatorParams, idle_mode) == at(18, 26));
static_assert(offsetof(EmulatorParams, reserved0) == at(19, 27));
// Two bytes, up to reserved1, which is enough for the largest accepted value, 10000.
static_assert(offsetof(EmulatorParams, boot_ms) == at(20, 28));
static_assert(offsetof(EmulatorParams, reserved1) == at(22, 30));
static_assert(offsetof(EmulatorParams, frame_limit) == at(24, 32));
static_assert(offsetof(EmulatorParams, capture_every) == at(28, 36));
static_assert(offsetof(EmulatorParams, reserved2) == at(32, 40));
// The first of six pointers in a row. It starts at a multiple of 8 in a 64-bit build, so eight
// bytes lie between the start of reserved2 and this field there, against four in a 32-bit build.
static_assert(offsetof(EmulatorParams, touch_script_path) == at(36, 48));
static_assert(offsetof(EmulatorParams, capture_dir) == at(40, 56));
static_assert(offsetof(EmulatorParams, trace_path) == at(44, 64));
static_assert(offsetof(EmulatorParams, capture_frame_list) == at(48, 72));
static_assert(offsetof(EmulatorParams, record_path) == at(52, 80));
static_assert(offsetof(EmulatorParams, touch_record_path) == at(56, 88));
// The six pointers end the record with nothing after them: 36 + 6 * 4 = 60 and 48 + 6 * 8 = 96.
static_assert(sizeof(EmulatorParams) == at(60, 96));
// The 48 bytes after flags that a 32-bit program has always had.
static_assert(sizeof(void*) != 4 ||
              sizeof(EmulatorParams) - offsetof(EmulatorParams, flags) - sizeof(uint32_t) == 48);

TEST(Settings, DefaultsFillEveryByte) {
    // Filled over two different patterns: a byte left as it was differs between the two, while
    // a written one (a pointer too, whatever its bytes happen to be) is the same in both.
    EmulatorParams p;
    EmulatorParams other;
    std::memset(static_cast<void*>(&p), 0xCD, sizeof p);
    // 0x32 is 0xCD with every bit inverted, so even a single bit left unwritten shows up as a
    // difference.
    std::memset(static_cast<void*>(&other), 0x32, sizeof other);
    Env env;
    std::string error;
    ASSERT_TRUE(fill_defaults(p, false, env.lookup(), error)) << error;
    ASSERT_TRUE(fill_defaults(other, false, env.lookup(), error)) << error;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
    const unsigned char* other_bytes = reinterpret_cast<const unsigned char*>(&other);
    // Padding and pointers are compared along with the fields. The default capture folder is not
    // null in this setup, so both calls must give it the same address; a buffer made anew for each
    // call would fail here.
    for (size_t i = 0; i < sizeof p; ++i)
        EXPECT_EQ(bytes[i], other_bytes[i]) << "byte " << i << " left as it was";
    EXPECT_EQ(p.flags, NOVIXEMU_FLAGS_DEFAULT);
    // Written as a number, so that a change to the constant in the header which drops bit 6 or bit
    // 8 is noticed. Other bits may be set as well.
    EXPECT_EQ(p.flags & 0x140u, 0x140u);
    EXPECT_EQ(p.entry_callback, nullptr);
}

// The second argument of fill_defaults tells whether a window can be had. One record is filled
// three times over, so each call must also replace what the one before it left, such as
// capture_dir going from null to a folder and back to null.
TEST(Settings, DefaultsFollowTheFrontEndThatWillRun) {
    Env env;
    std::string error;
    EmulatorParams p;
    ASSERT_TRUE(fill_defaults(p, true, env.lookup(), error));
    // The record keeps auto as the choice; only the fields that depend on the outcome are settled
    // here.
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
    ASSERT_NE(p.capture_dir, nullptr);
    // Only this part of the folder's name is fixed; what stands before and after it is left open.
    EXPECT_NE(std::string(p.capture_dir).find("novixemu-frames-"), std::string::npos);

    // An explicit choice outweighs the available window. Speed follows the headless front end, but
    // the capture folder does not.
    env.vars["NOVIXEMU_FRONTEND"] = "headless";
    ASSERT_TRUE(fill_defaults(p, true, env.lookup(), error));
    EXPECT_EQ(p.frontend, NOVIXEMU_FRONTEND_HEADLESS);
    EXPECT_EQ(p.speed, NOVIXEMU_SPEED_FAST);
    EXPECT_EQ(p.capture_dir, nullptr) << "only auto's fallback captures by default";
}

// Each row sets a single variable and checks the field it lands in, always without a window. Rows
// with an empty value pin down the default instead.
TEST(Settings, GoodValues) {
    struct Case {
        const char* name;
        const char* value;
        std::function<bool(const EmulatorParams&)> check;
    };
    // Both ends of a range are accepted, such as 0 and 10000 for the boot time. Scale 0 in the
    // record means that no scale was chosen: an empty value gives it, while the text "0" is
    // refused in the next test.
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
             // One variable fills two fields here: the kind of selection and its interval.
             return p.capture_selection == NOVIXEMU_CAPTURE_EVERY && p.capture_every == 25;
         }},
        {"NOVIXEMU_CAPTURE_FRAMES", "300,120",
         [](auto& p) {
             // The list stays text, in the order given. Turning it into numbers is left to
             // parse_frame_list.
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
        {"NOVIXEMU_BOOT_MS", "", [](auto& p) { return p.boot_ms == 20; }},
        {"NOVIXEMU_BOOT_MS", "0", [](auto& p) { return p.boot_ms == 0; }},
        {"NOVIXEMU_BOOT_MS", "10000", [](auto& p) { return p.boot_ms == 10000; }},
        {"NOVIXEMU_IDLE", "", [](auto& p) { return p.idle_mode == NOVIXEMU_IDLE_WAIT; }},
        {"NOVIXEMU_IDLE", "spin", [](auto& p) { return p.idle_mode == NOVIXEMU_IDLE_SPIN; }},
        {"NOVIXEMU_IDLE", "wait", [](auto& p) { return p.idle_mode == NOVIXEMU_IDLE_WAIT; }},
        {"NOVIXEMU_RECORD", "", [](auto& p) { return p.record_path == nullptr; }},
        {"NOVIXEMU_RECORD", "/tmp/run.gif",
         [](auto& p) { return std::string(p.record_path) == "/tmp/run.gif"; }},
        {"NOVIXEMU_TOUCH_RECORD", "", [](auto& p) { return p.touch_record_path == nullptr; }},
        {"NOVIXEMU_TOUCH_RECORD", "/tmp/session.txt",
         [](auto& p) { return std::string(p.touch_record_path) == "/tmp/session.txt"; }},
    };
    for (const Case& c : cases) {
        // A new Env for each row, so that no variable carries over from the row before.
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

// The first table checks how a message begins and one phrase in it; the second compares whole
// messages. The last part takes two values that are good on their own and refuses them as a pair.
TEST(Settings, BadValuesNameTheVariableTheValueAndWhatIsExpected) {
    struct Case {
        const char* name;
        const char* value;
        // For the first table, a phrase found anywhere in the message; for the second, everything
        // that follows "NAME=value: ".
        const char* expected;
    };
    // A path that exists but is not a folder, on every system.
    static const std::string a_file = [] {
        // This runs once and the result is static, so the c_str() stored in the table below stays
        // valid throughout the test.
        std::string path = testing::TempDir() + "settings_test_not_a_folder";
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before any row uses it.
        std::ofstream(path) << "x";
        return path;
    }();
    // Numbers are tried just outside their range (0 and 9 for 1 to 8, 10001 for 0 to 10000), with
    // letters after the digits (2x, 20ms), and too large for 32 bits (99999999999 against
    // 4294967295), where a wrapped result could pass for a good one.
    const Case cases[] = {
        {"NOVIXEMU_FRONTEND", "sdl", "auto, window or headless"},
        {"NOVIXEMU_SCALE", "0", "1 to 8"},
        {"NOVIXEMU_SCALE", "9", "1 to 8"},
        {"NOVIXEMU_SCALE", "2x", "1 to 8"},
        {"NOVIXEMU_SPEED", "turbo", "realtime or fast"},
        {"NOVIXEMU_TOUCH", "/tmp", "a touch script's path (this path is a folder)"},
        {"NOVIXEMU_TOUCH", "/dev/null", "a touch script's path (this path is a device or a pipe)"},
        {"NOVIXEMU_CAPTURE", a_file.c_str(), "a folder"},
        {"NOVIXEMU_CAPTURE_FRAMES", "every:0", "every:N"},
        {"NOVIXEMU_CAPTURE_FRAMES", "1,,2", "frame numbers"},
        {"NOVIXEMU_CAPTURE_FRAMES", "some", "frame numbers"},
        {"NOVIXEMU_FRAMES", "-1", "whole number"},
        {"NOVIXEMU_FRAMES", "99999999999", "whole number"},
        {"NOVIXEMU_STATS", "yes", "1 (print the statistics) or 0"},
        {"NOVIXEMU_TRACE", "/tmp", "a file's path (this path is a folder)"},
        {"NOVIXEMU_RECORD", "/tmp", "a file's path (this path is a folder)"},
        {"NOVIXEMU_TOUCH_RECORD", "/", "a file's path (this path is a folder)"},
        {"NOVIXEMU_BOOT_MS", "10001", "from 0 to 10000"},
        {"NOVIXEMU_BOOT_MS", "-1", "from 0 to 10000"},
        {"NOVIXEMU_BOOT_MS", "20ms", "from 0 to 10000"},
        {"NOVIXEMU_IDLE", "busy", "wait or spin"},
    };
    for (const Case& c : cases) {
        Env env;
        env.vars[c.name] = c.value;
        EmulatorParams p;
        std::string error;
        EXPECT_FALSE(fill_defaults(p, false, env.lookup(), error)) << c.name << "=" << c.value;
        // Searching backwards from position 0 can only match at the very start, so this means
        // "begins with". For a scale of 9 the message must open with "NOVIXEMU_SCALE=9: expected
        // ".
        EXPECT_EQ(error.rfind(std::string(c.name) + "=" + c.value + ": expected ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // A touch script that cannot be opened: the system's reason, and what the setting takes when
    // the value may have been meant as one of its words.
    const Case unreadable[] = {
        {"NOVIXEMU_TOUCH", "/no/such/script", "No such file or directory"},
        {"NOVIXEMU_TOUCH", "autp",
         "No such file or directory (expected auto, none or a touch script's path)"},
    };
    // These messages give the system's reason straight after the value, without the "expected"
    // that opens the others, so they need a loop of their own. Neither path may exist, and "autp"
    // is looked for in the working directory.
    for (const Case& c : unreadable) {
        Env env;
        env.vars[c.name] = c.value;
        EmulatorParams p;
        std::string error;
        EXPECT_FALSE(fill_defaults(p, false, env.lookup(), error)) << c.name << "=" << c.value;
        EXPECT_EQ(error, std::string(c.name) + "=" + c.value + ": " + c.expected);
    }
    // Window and fast are both accepted in the test above; it is the combination that must fail,
    // with a message that says why.
    Env env;
    env.vars["NOVIXEMU_FRONTEND"] = "window";
    env.vars["NOVIXEMU_SPEED"] = "fast";
    EmulatorParams p;
    std::string error;
    EXPECT_FALSE(fill_defaults(p, false, env.lookup(), error));
    EXPECT_NE(error.find("headless only"), std::string::npos) << error;
}

// Every value goes through NOVIXEMU_SCALE because none of them is a number from 1 to 8. The rest
// of the message is then the same each time, and only the quoted value varies.
TEST(Settings, AMessageQuotesAtMost200CharactersOfAValueWithWhatDoesNotPrintEscaped) {
    struct Case {
        std::string value;
        // What must stand between the "=" and the ": expected" of the message.
        std::string shown;
    };
    // In the third row, 199 letters, a two-byte character and a "z" make 201 characters in 202
    // bytes. The two-byte character is the 200th and is kept whole, the "z" is dropped, and the
    // note gives the full length in bytes. One literal below is split before its "3" because a hex
    // escape would otherwise take that digit as its own.
    const Case cases[] = {
        {std::string(131072, '9'), std::string(200, '9') + "... (131072 bytes)"},
        {"3\n\x1b[2J\t\x7f", "3\\n\\x1B[2J\\t\\x7F"},
        // Characters are counted, not bytes, and never split.
        {std::string(199, 'a') + "\xc3\xa9z", std::string(199, 'a') + "\xc3\xa9... (202 bytes)"},
        // Bytes that are no UTF-8 (a stray continuation, an overlong '/', a surrogate, a cut
        // sequence) and characters that show nothing or turn the line (a C1 control, the
        // byte-order mark, a right-to-left override) are escaped byte by byte.
        {"\x80\xc0\xaf\xed\xa0\x80\xe2\x82", "\\x80\\xC0\\xAF\\xED\\xA0\\x80\\xE2\\x82"},
        {"\xc2\x85\xef\xbb\xbf\xe2\x80\xae"
         "3",
         "\\xC2\\x85\\xEF\\xBB\\xBF\\xE2\\x80\\xAE3"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        Env env;
        env.vars["NOVIXEMU_SCALE"] = c.value;
        EmulatorParams p;
        std::string error;
        ASSERT_FALSE(fill_defaults(p, false, env.lookup(), error));
        // Compared as a whole, so a raw control byte or a stray character anywhere in the message
        // fails. The row of 131072 nines also shows that an enormous number is refused and not
        // wrapped.
        EXPECT_EQ(error, "NOVIXEMU_SCALE=" + c.shown + ": expected a whole number from 1 to 8");
    }
}

// Each row spoils one thing in a record that is known to resolve, so the refusal can only come
// from that change. This covers records a program fills in by hand, which no variable's parser has
// looked at.
TEST(Settings, RunRefusesARecordFieldOutOfRange) {
    struct Case {
        std::function<void(EmulatorParams&)> change;
        const char* error;
    };
    // Numeric limits are exceeded by one: scale 9 after 8, boot_ms 10001 after 10000. The reserved
    // fields must be 0, so even a 1 is refused.
    const Case cases[] = {
        {[](auto& p) { p.frontend = 3; }, "EmulatorParams.frontend is 3"},
        {[](auto& p) { p.scale = 9; }, "EmulatorParams.scale is 9"},
        {[](auto& p) { p.print_stats = 2; }, "EmulatorParams.print_stats is 2"},
        {[](auto& p) { p.idle_mode = 2; }, "EmulatorParams.idle_mode is 2"},
        {[](auto& p) { p.boot_ms = 10001; }, "EmulatorParams.boot_ms is 10001"},
        // As NOVIXEMU_SPEED=fast with NOVIXEMU_FRONTEND=window is refused.
        {[](auto& p) {
             // Either code is fine alone. The record's own front end is what counts: the call
             // below passes Headless, and the pair is refused all the same.
             p.frontend = NOVIXEMU_FRONTEND_WINDOW;
             p.speed = NOVIXEMU_SPEED_FAST;
         },
         "EmulatorParams.speed is 1: expected NOVIXEMU_SPEED_REALTIME with "
         "NOVIXEMU_FRONTEND_WINDOW (fast runs headless only)"},
        {[](auto& p) { p.reserved0 = 1; }, "EmulatorParams.reserved0 is 1: expected 0"},
        {[](auto& p) { p.reserved1 = 1; }, "EmulatorParams.reserved1 is 1: expected 0"},
        {[](auto& p) { p.reserved2 = 1; }, "EmulatorParams.reserved2 is 1: expected 0"},
    };
    Env env;
    EmulatorParams defaults;
    std::string error;
    ASSERT_TRUE(fill_defaults(defaults, false, env.lookup(), error));
    RunSettings run;
    // The unchanged defaults must resolve first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(resolve_run_settings(defaults, FrontEndKind::Headless, run, error)) << error;
    EXPECT_EQ(run.boot_ms, 20u);
    EXPECT_TRUE(run.idle_wait);
    for (const Case& c : cases) {
        // A copy, so that a spoiled field does not reach the next row.
        EmulatorParams p = defaults;
        c.change(p);
        EXPECT_FALSE(resolve_run_settings(p, FrontEndKind::Headless, run, error)) << c.error;
        // The message must begin with this text. Where a row stops after the value, the wording of
        // what is expected is left open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// What an unknown variable was meant as: the nearest name, in any case of letters; the setting
// whose word the name is; failing a near name, the setting whose word the value is.
TEST(Settings, AnUnknownVariableIsNamedWithWhatItWasMostLikelyMeantAs) {
    struct Case {
        // A whole "NAME=value" string, as an environment block holds it.
        const char* assignment;
        const char* meant;  // nullptr: no warning
    };
    // NOVIXEMU_HEADLES is one letter short of a setting's word, so the name decides. NOVIXEMU_MODE
    // is near nothing, so its value, headless, decides. Realtime matches despite its capital, and
    // the suggestion uses the setting's own spelling. Known settings, even empty ones, and names
    // without the prefix give no warning.
    const Case cases[] = {
        {"NOVIXEMU_FRAME=600", "NOVIXEMU_FRAMES"},
        {"NOVIXEMU_CAPTURE_FRAME=all", "NOVIXEMU_CAPTURE_FRAMES"},
        {"NOVIXEMU_BOOTMS=0", "NOVIXEMU_BOOT_MS"},
        {"NOVIXEMU_IDEL=spin", "NOVIXEMU_IDLE"},
        {"NOVIXEMU_touch_record=taps.txt", "NOVIXEMU_TOUCH_RECORD"},
        {"NOVIXEMU_TOCH=auto", "NOVIXEMU_TOUCH"},
        {"NOVIXEMU_HEADLESS=1", "NOVIXEMU_FRONTEND=headless"},
        {"NOVIXEMU_Window=yes", "NOVIXEMU_FRONTEND=window"},
        {"NOVIXEMU_HEADLES=1", "NOVIXEMU_FRONTEND=headless"},
        {"NOVIXEMU_FAST=1", "NOVIXEMU_SPEED=fast"},
        {"NOVIXEMU_SPIN=1", "NOVIXEMU_IDLE=spin"},
        {"NOVIXEMU_STAGES=1", "NOVIXEMU_CAPTURE_FRAMES=stages"},
        {"NOVIXEMU_MODE=headless", "NOVIXEMU_FRONTEND=headless"},
        {"NOVIXEMU_PACE=Realtime", "NOVIXEMU_SPEED=realtime"},
        {"NOVIXEMU_TOUCH=auto", nullptr},
        {"NOVIXEMU_FRONTEND=", nullptr},
        {"PATH=/bin", nullptr},
    };
    for (const Case& c : cases) {
        const std::string assignment[] = {c.assignment};
        const std::vector<std::string> warnings = unknown_setting_warnings(assignment);
        // Leaves before warnings[0] and c.meant are used, neither of which exists for such a row.
        if (!c.meant) {
            EXPECT_TRUE(warnings.empty()) << c.assignment;
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.assignment;
        // The part before the "=": for NOVIXEMU_FRAME=600 that is the first 14 characters. The
        // warning repeats the name as it was typed, without its value.
        const std::string name =
            std::string(c.assignment).substr(0, std::strcspn(c.assignment, "="));
        EXPECT_EQ(warnings[0], "warning: " + name +
                                   " is not a setting of this emulator and is ignored; did you "
                                   "mean " +
                                   c.meant + "?");
    }

    // Through the entry point, which hands over names and values: one line on stderr, and the
    // record is filled as usual.
    test_support::set_environment("NOVIXEMU_MODE", "headless");
    // Capturing has to begin before the call, or the warning would go to the real stderr and be
    // missed.
    testing::internal::CaptureStderr();
    EmulatorParams p;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
    std::string printed = testing::internal::GetCapturedStderr();
    // The environment is shared by the whole process, so the variable is removed before the
    // checks; left in place, it would cause the same warning in later calls of NOVIXEMU_defaults.
    test_support::unset_environment("NOVIXEMU_MODE");
    // All of stderr is compared, so a second unknown NOVIXEMU_ variable in the environment the
    // tests are started from would make this fail.
    EXPECT_EQ(printed,
              "novixemu: warning: NOVIXEMU_MODE is not a setting of this emulator and is "
              "ignored; did you mean NOVIXEMU_FRONTEND=headless?\n");
    // The suggestion is only printed, not acted on: NOVIXEMU_MODE=headless leaves the front end at
    // auto.
    EXPECT_EQ(p.frontend, NOVIXEMU_FRONTEND_AUTO);
}

// The README's table of settings is the table the library parses, row for row.
TEST(Settings, TheReadmeListsExactlyTheSettingsOfTheTable) {
    std::ifstream file(NOVIXEMU_README);
    ASSERT_TRUE(file) << NOVIXEMU_README;
    std::stringstream readme;
    readme << file.rdbuf();
    const std::string expected = settings_markdown_table();
    // The table must appear as one unbroken piece, so a change in a row's wording, spacing or
    // order counts as a difference.
    EXPECT_NE(readme.str().find(expected), std::string::npos)
        << "emulator/README.md should hold this table:\n"
        << expected;
    std::string line;
    size_t rows = 0;
    // str() above did not move the stream's read position, so this loop still starts at the first
    // line.
    while (std::getline(readme, line))
        rows += line.starts_with("| `NOVIXEMU_");
    // The search above cannot see a row too many elsewhere in the text. Counting the rows that
    // begin with a setting's name does.
    EXPECT_EQ(rows, settings_table().size());
}

TEST(SettingsDeathTest, ABadSettingEndsTheProcessWithStatusTwo) {
    // In this style the child process runs the test program afresh up to the statement, instead of
    // carrying on from a fork, which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set inside the statement, so the change happens in the child process and
    // ends with it. The last argument is a pattern looked for in the child's stderr.
    EXPECT_EXIT(
        {
            test_support::set_environment("NOVIXEMU_SCALE", "12");
            EmulatorParams p;
            NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
        },
        ::testing::ExitedWithCode(2), "NOVIXEMU_SCALE=12: expected a whole number from 1 to 8");
    EmulatorParams p;
    EXPECT_EXIT(NOVIXEMU_defaults(8, &p, NOVIXEMU_MODEL_VELTRA), ::testing::ExitedWithCode(2),
                "interface version 8: expected 9");
    EXPECT_EXIT(NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, 0x800), ::testing::ExitedWithCode(2),
                "chip model 0x800: expected 0x801");
    // The record has not been filled at this point, so the version has to be refused before any of
    // its fields is judged.
    EXPECT_EXIT(NOVIXEMU_run(10, &p), ::testing::ExitedWithCode(2), "interface version 10");
}

// The record's codes and flag bits reach the run in the session's own terms, each to its own.
TEST(Settings, TheRecordsCodesBecomeTheRunsSettings) {
    Env env;
    EmulatorParams defaults;
    std::string error;
    ASSERT_TRUE(fill_defaults(defaults, false, env.lookup(), error));
    // Without a folder the selection becomes None, as the "no folder" row shows, so the capture
    // rows need one to be present.
    defaults.capture_dir = "frames";
    struct Case {
        // Plain function pointers are enough because none of the lambdas captures anything.
        void (*change)(EmulatorParams&);
        bool (*holds)(const RunSettings&);
        const char* what;
    };
    const Case cases[] = {
        {[](auto& p) { p.touch_source = NOVIXEMU_TOUCH_MOUSE; },
         [](auto& r) { return r.touch_source == TouchSource::Person; }, "the mouse"},
        {[](auto& p) { p.touch_source = NOVIXEMU_TOUCH_NONE; },
         [](auto& r) { return r.touch_source == TouchSource::None; }, "no touch"},
        {[](auto& p) { p.touch_source = NOVIXEMU_TOUCH_AUTOPILOT; },
         [](auto& r) { return r.touch_source == TouchSource::Autopilot; }, "the autopilot"},
        {[](auto& p) {
             p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
             p.touch_script_path = "taps.txt";
         },
         [](auto& r) { return r.touch_source == TouchSource::Script; }, "a script"},
        {[](auto& p) { p.capture_selection = NOVIXEMU_CAPTURE_NONE; },
         [](auto& r) { return r.capture_selection == CaptureSelection::None; }, "no capture"},
        {[](auto& p) { p.capture_selection = NOVIXEMU_CAPTURE_ALL; },
         [](auto& r) { return r.capture_selection == CaptureSelection::All; }, "all frames"},
        {[](auto& p) { p.capture_selection = NOVIXEMU_CAPTURE_EVERY; },
         [](auto& r) { return r.capture_selection == CaptureSelection::Every; }, "every nth"},
        {[](auto& p) {
             p.capture_selection = NOVIXEMU_CAPTURE_LIST;
             p.capture_frame_list = "5";
         },
         [](auto& r) { return r.capture_selection == CaptureSelection::List; }, "a list"},
        {[](auto& p) { p.capture_selection = NOVIXEMU_CAPTURE_STAGES; },
         [](auto& r) { return r.capture_selection == CaptureSelection::Stages; }, "stages"},
        {[](auto& p) { p.capture_dir = nullptr; },
         [](auto& r) { return r.capture_selection == CaptureSelection::None; }, "no folder"},
        {[](auto& p) { p.idle_mode = NOVIXEMU_IDLE_SPIN; }, [](auto& r) { return !r.idle_wait; },
         "spin"},
        {[](auto& p) { p.flags = NOVIXEMU_FLAG_TOUCH; },
         [](auto& r) {
             // The row assigns flags and does not add to them, so the default bits are gone and
             // the other three settings must come out false.
             return r.panel_touches && !r.bus_timing && !r.status_overlay && !r.frame_captures;
         },
         "touch only"},
        {[](auto& p) { p.flags = NOVIXEMU_FLAG_BUS_TIMING | NOVIXEMU_FLAG_STATUS_OVERLAY; },
         [](auto& r) {
             // Two bits at once: each must switch on its own setting and leave the other two off.
             return !r.panel_touches && r.bus_timing && r.status_overlay && !r.frame_captures;
         },
         "bus timing and the overlay"},
        {[](auto& p) { p.flags = NOVIXEMU_FLAG_FRAME_CAPTURES; },
         [](auto& r) { return !r.panel_touches && r.frame_captures; }, "frame captures"},
    };
    for (const Case& c : cases) {
        EmulatorParams p = defaults;
        c.change(p);
        // New for each row, so a value left from an earlier resolve cannot make a check pass.
        RunSettings run;
        ASSERT_TRUE(resolve_run_settings(p, FrontEndKind::Headless, run, error)) << c.what;
        EXPECT_TRUE(c.holds(run)) << c.what;
        // Compares the text and not the pointer. The version must be filled in whatever the row
        // changed.
        EXPECT_STREQ(run.release, NOVIXEMU_VERSION_STRING) << c.what;
    }
}

// Fills in RunSettings by hand, so the choice of frames is tested apart from the variables and the
// record.
TEST(Settings, CaptureSelection) {
    RunSettings run;
    run.capture_selection = CaptureSelection::Every;
    // An interval of 60 selects multiples of 60: 59 is passed over, 60 and 120 are taken.
    run.capture_every = 60;
    EXPECT_FALSE(capture_selected(run, 59));
    EXPECT_TRUE(capture_selected(run, 60));
    EXPECT_TRUE(capture_selected(run, 120));
    run.capture_selection = CaptureSelection::List;
    // The numbers are given in descending order on purpose of the checks below: both must be found
    // whatever their order, and 200, which lies between them, must not, since a list is no range.
    ASSERT_TRUE(parse_frame_list("300,120", run.capture_frames));
    EXPECT_TRUE(capture_selected(run, 120));
    EXPECT_TRUE(capture_selected(run, 300));
    EXPECT_FALSE(capture_selected(run, 200));
}

}  // namespace
