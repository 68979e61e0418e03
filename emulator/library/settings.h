// The emulator's settings: the defaults and NOVIXEMU_* environment variables behind
// NOVIXEMU_defaults, and the check of a caller's record before a run.
//
// Contract
// - fill_defaults() writes every byte of the record (zeroes first, padding included), then the
//   built-in defaults for the front end that will run, then the environment. `auto_gets_window`
//   says whether NOVIXEMU_FRONTEND=auto would open a window; the defaults that depend on the
//   front end (speed, touch source, capture, statistics) follow it.
// - Every NOVIXEMU_* variable is a row of one table (settings_table()): its name, its values, its
//   default, an example and the message for a bad value. Parsing, the warning for an unknown
//   variable and the README's table of settings all come from it.
// - An empty variable counts as unset. A bad value gives false and one line in `error`: the
//   variable, the value (at most 200 bytes of it, control characters escaped) and what is
//   expected, or for a file that cannot be read, the system's reason. The caller prints it and
//   exits with status 2.
// - Strings the record points to are copies in static storage that is never freed, so the record
//   stays valid for the whole process.
#pragma once

#include <novixemu.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/front_end_table.h"
#include "session/run_settings.h"

namespace novixemu {

using EnvironmentLookup = std::function<const char*(const char* name)>;

// A word a setting takes, and the record's value for it.
struct SettingWord {
    std::string_view word;
    uint8_t value;
};

// One NOVIXEMU_* environment variable.
struct Setting {
    const char* name;
    const char* values;         // what it takes, as the README's table says it (Markdown)
    const char* default_value;  // the README's "Default" column (Markdown)
    const char* example;        // a whole assignment, such as NOVIXEMU_SCALE=3
    const char* expected;       // a bad value's line ends ": expected <this>"
    // Writes a (non-empty) value into the record. False for a bad value; `why`, which ends the
    // bad value's line, holds "expected " and the row's message, and may be replaced by a more
    // particular one (the system's reason for a file that cannot be read, for instance).
    bool (*apply)(std::string_view value, EmulatorParams& params, std::string& why);
    // The words it takes, if any (beside numbers or paths): what an unknown variable named
    // after one of them, or set to one, was meant as.
    std::span<const SettingWord> words = {};
};

// Every setting, in the order they are applied: the front end first, since the defaults of the
// others depend on it, and the touch source before the capture selection, whose default follows it.
std::span<const Setting> settings_table();

// The README's table of settings, generated from settings_table(): a header row and one row a
// setting, each line ending in a newline.
std::string settings_markdown_table();

// One warning line (without the "novixemu: " prefix) for each NOVIXEMU_-prefixed variable in
// `assignments` ("NAME=value") that is no setting, with what it was most likely meant as: the
// setting and word its name or its value is (NOVIXEMU_HEADLESS=1 and NOVIXEMU_MODE=headless are
// NOVIXEMU_FRONTEND=headless), else the setting whose name is nearest to its name.
std::vector<std::string> unknown_setting_warnings(std::span<const std::string> assignments);

// This process's environment variables that could be meant as settings (their names begin with
// NOVIXEMU_), as NAME=value: what unknown_setting_warnings() looks at.
std::vector<std::string> environment_settings();

bool fill_defaults(EmulatorParams& params, bool auto_gets_window, const EnvironmentLookup& env,
                   std::string& error);

// The NOVIXEMU_FRONTEND_* value NOVIXEMU_FRONTEND asks for, read with the setting's own words:
// NOVIXEMU_FRONTEND_AUTO when it is unset or not one of them (fill_defaults() says what is wrong).
uint8_t front_end_asked(const EnvironmentLookup& env);

// Checks a record (the caller may have changed any field) and resolves it for a run of the front
// end of kind `front_end` (front_end_table.h). False with one line in `error` for a field out of
// range, or a speed the front end cannot run at (fast runs headless only).
bool resolve_run_settings(const EmulatorParams& params, FrontEndKind front_end, RunSettings& run,
                          std::string& error);

// "120,300": frame numbers from 1, separated by commas; false for anything else.
bool parse_frame_list(std::string_view text, std::vector<uint64_t>& frames);

}  // namespace novixemu
