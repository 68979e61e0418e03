/*
 * Turns NOVIXEMU_* variables into an EmulatorParams record, and a record into the RunSettings that
 * a run works from. One table drives the first half: fill_defaults walks it in order, and each
 * row's apply function parses the value and writes its fields, or returns false with a reason. The
 * same table feeds the markdown table and the suggestions for unknown names. resolve_run_settings
 * checks the record by itself, because a program may have changed it since. The record's strings
 * point into static buffers that all records share, so a later fill can overwrite the text an
 * earlier record points to.
 */
#include "library/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "platform/process.h"
#include "session/printable_excerpt.h"

namespace novixemu {
namespace {

// Counts the terminating zero, so the longest path kept has 4095 bytes. The message in keep()
// spells the number out and has to change with it.
constexpr size_t PATH_CAPACITY = 4096;
constexpr uint16_t DEFAULT_BOOT_MS = 20;

// The record's strings: one static buffer per field, never freed (see settings.h).
char touch_script_storage[PATH_CAPACITY];
char capture_dir_storage[PATH_CAPACITY];
char trace_path_storage[PATH_CAPACITY];
char frame_list_storage[PATH_CAPACITY];
char record_storage[PATH_CAPACITY];
char touch_record_storage[PATH_CAPACITY];

// Takes digits only, so a sign, a space or a hex prefix is refused. Twenty digits are the length
// of the largest uint64_t; a 20-digit number above that is caught by from_chars. A number over
// `max` has already been stored in `value` when this returns false, so callers must not use it
// then.
bool parse_whole(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

// A setting that takes a whole number from `min` to `max`.
template <typename Field>
bool parse_into(std::string_view text, uint64_t min, uint64_t max, Field& field) {
    // Parsing into a local leaves the field as it was when the text is refused. The cast below
    // loses nothing only as long as `max` fits the field's type.
    uint64_t n = 0;
    if (!parse_whole(text, max, n) || n < min)
        return false;
    field = Field(n);
    return true;
}

// Copies a value into the field's static buffer.
bool keep(char* storage, std::string_view value, const char*& field, std::string& why) {
    // The comparison is >= because the terminator needs a byte too. The check comes before the
    // copy, so a refused value changes neither the buffer nor the field.
    if (value.size() >= PATH_CAPACITY) {
        why = "expected a path shorter than 4096 bytes";
        return false;
    }
    std::memcpy(storage, value.data(), value.size());
    storage[value.size()] = 0;
    field = storage;
    return true;
}

// The error_code overload makes a missing or unreachable path count as "not a folder" instead of
// throwing.
bool is_folder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// A touch script: a regular file this process can open for reading (the script is read before
// the run and again as it plays). Otherwise `why` says what the path is instead: a folder, a
// device or a pipe, or the system's reason it cannot be opened (a missing file, no permission),
// followed by what the setting takes when the value may have been meant as a word.
bool readable_touch_script(const std::string& path, std::string& why) {
    // Folders are sorted out before the open, because on some systems fopen succeeds on a folder
    // in read mode.
    if (is_folder(path)) {
        why = "expected a touch script's path (this path is a folder)";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // `why` still holds the setting's general expectation here. A value without a slash, such
        // as `atuo`, may be a mistyped word, so that expectation is appended in brackets to the
        // system's reason; a value with a slash is plainly a path and gets the reason alone.
        const bool in_a_folder = path.find_first_of("/\\") != std::string::npos;
        why = std::strerror(errno) + (in_a_folder ? std::string() : " (" + why + ")");
        return false;
    }
    std::fclose(f);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "expected a touch script's path (this path is a device or a pipe)";
        return false;
    }
    return true;
}

// A file the run will write: anything but an existing folder.
bool keep_output_file(char* storage, std::string_view value, const char*& field, std::string& why) {
    if (is_folder(std::string(value))) {
        why = "expected a file's path (this path is a folder)";
        return false;
    }
    return keep(storage, value, field, why);
}

// The run creates it with the X's made random (file_writer.h), so nobody can have made it first
// or know its name before the summary says it.
const char* default_capture_dir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    // Only the name is composed here; no folder is made. It goes into the same buffer that
    // apply_capture uses, so a NOVIXEMU_CAPTURE value read later replaces it.
    std::string dir = (base / "novixemu-frames-XXXXXX").string();
    std::snprintf(capture_dir_storage, PATH_CAPACITY, "%s", dir.c_str());
    return capture_dir_storage;
}

// The defaults that follow the front end that will run.
void apply_front_end_defaults(EmulatorParams& p, bool auto_gets_window) {
    bool window = p.frontend == NOVIXEMU_FRONTEND_WINDOW ||
                  (p.frontend == NOVIXEMU_FRONTEND_AUTO && auto_gets_window);
    p.speed = window ? NOVIXEMU_SPEED_REALTIME : NOVIXEMU_SPEED_FAST;
    p.touch_source = window ? NOVIXEMU_TOUCH_MOUSE : NOVIXEMU_TOUCH_AUTOPILOT;
    p.print_stats = window ? 0 : 1;
    // Only a headless run that `auto` fell back to gets a folder by default. Headless asked for by
    // name leaves the pointer null, and resolve_run_settings then turns capturing off.
    p.capture_dir =
        p.frontend == NOVIXEMU_FRONTEND_AUTO && !window ? default_capture_dir() : nullptr;
}

// The capture selection's default follows the touch source: the autopilot names its stages.
void apply_touch_source(EmulatorParams& p, uint8_t touch_source) {
    // Overwrites any earlier capture selection, so it has to run before NOVIXEMU_CAPTURE_FRAMES is
    // applied; the order of the table's rows sees to that.
    p.touch_source = touch_source;
    p.capture_selection =
        touch_source == NOVIXEMU_TOUCH_AUTOPILOT ? NOVIXEMU_CAPTURE_STAGES : NOVIXEMU_CAPTURE_EVERY;
}

// A setting that takes one of a few words.
bool choose(std::string_view v, std::span<const SettingWord> words, uint8_t& field) {
    // The match is exact, including case. Without a match the field keeps its value, which
    // front_end_asked relies on for its `auto` default and apply_capture_frames for trying its
    // other forms.
    for (const SettingWord& w : words) {
        if (v == w.word) {
            field = w.value;
            return true;
        }
    }
    return false;
}

constexpr SettingWord FRONTEND_WORDS[] = {{"auto", NOVIXEMU_FRONTEND_AUTO},
                                          {"window", NOVIXEMU_FRONTEND_WINDOW},
                                          {"headless", NOVIXEMU_FRONTEND_HEADLESS}};
constexpr SettingWord SPEED_WORDS[] = {{"realtime", NOVIXEMU_SPEED_REALTIME},
                                       {"fast", NOVIXEMU_SPEED_FAST}};
// The mouse has no word here: the environment reaches it only as a window's default. Any value
// other than these two words is taken as a script's path.
constexpr SettingWord TOUCH_WORDS[] = {{"auto", NOVIXEMU_TOUCH_AUTOPILOT},
                                       {"none", NOVIXEMU_TOUCH_NONE}};
constexpr SettingWord CAPTURE_FRAMES_WORDS[] = {{"all", NOVIXEMU_CAPTURE_ALL},
                                                {"stages", NOVIXEMU_CAPTURE_STAGES}};
constexpr SettingWord ONE_OR_ZERO_WORDS[] = {{"0", 0}, {"1", 1}};
constexpr SettingWord IDLE_WORDS[] = {{"wait", NOVIXEMU_IDLE_WAIT}, {"spin", NOVIXEMU_IDLE_SPIN}};

bool apply_frontend(std::string_view v, EmulatorParams& p, std::string&) {
    return choose(v, FRONTEND_WORDS, p.frontend);
}

// Zero, the record's code for an automatic scale, is refused as text; it comes only from leaving
// the variable unset or empty.
bool apply_scale(std::string_view v, EmulatorParams& p, std::string&) {
    return parse_into(v, 1, 8, p.scale);
}

bool apply_speed(std::string_view v, EmulatorParams& p, std::string& why) {
    uint8_t speed = 0;
    if (!choose(v, SPEED_WORDS, speed))
        return false;
    // Needs the front end to be settled already, which holds because its row comes first. With
    // `auto` the value is accepted even if a window opens, and resolve_run_settings then ignores
    // it.
    if (speed == NOVIXEMU_SPEED_FAST && p.frontend == NOVIXEMU_FRONTEND_WINDOW) {
        why = "expected realtime with NOVIXEMU_FRONTEND=window (fast runs headless only)";
        return false;
    }
    p.speed = speed;
    return true;
}

bool apply_touch(std::string_view v, EmulatorParams& p, std::string& why) {
    uint8_t source = 0;
    // Words win over files: a script that is itself named `none` has to be given as `./none`.
    if (choose(v, TOUCH_WORDS, source)) {
        apply_touch_source(p, source);
        return true;
    }
    if (!readable_touch_script(std::string(v), why))
        return false;
    // The touch source is switched only after the path has been kept, so the record never selects
    // a script whose path was refused.
    if (!keep(touch_script_storage, v, p.touch_script_path, why))
        return false;
    apply_touch_source(p, NOVIXEMU_TOUCH_SCRIPT);
    return true;
}

bool apply_capture(std::string_view v, EmulatorParams& p, std::string& why) {
    std::error_code ec;
    // A path that does not exist yet is accepted, as the folder may be created later; only
    // something that exists and is no folder is refused.
    if (std::filesystem::exists(std::string(v), ec) && !is_folder(std::string(v))) {
        why = "expected a folder (this path is a file)";
        return false;
    }
    return keep(capture_dir_storage, v, p.capture_dir, why);
}

bool apply_capture_frames(std::string_view v, EmulatorParams& p, std::string& why) {
    std::vector<uint64_t> frames;
    uint64_t n = 0;
    // The forms are tried in turn: a word, the `every:` prefix, then a list. For `every:30` the
    // text after the six prefix characters gives 30, while `every:0` is refused outright and never
    // tried as a list.
    if (choose(v, CAPTURE_FRAMES_WORDS, p.capture_selection)) {
        return true;
    } else if (v.starts_with("every:")) {
        if (!parse_whole(v.substr(6), UINT32_MAX, n) || n < 1)
            return false;
        p.capture_selection = NOVIXEMU_CAPTURE_EVERY;
        p.capture_every = uint32_t(n);
    } else if (parse_frame_list(v, frames)) {
        // The list is parsed here only to check it. The record carries the text, and
        // resolve_run_settings parses it again for the run.
        if (!keep(frame_list_storage, v, p.capture_frame_list, why))
            return false;
        p.capture_selection = NOVIXEMU_CAPTURE_LIST;
    } else {
        return false;
    }
    return true;
}

bool apply_frames(std::string_view v, EmulatorParams& p, std::string&) {
    return parse_into(v, 0, UINT32_MAX, p.frame_limit);
}

bool apply_trace(std::string_view v, EmulatorParams& p, std::string& why) {
    return keep_output_file(trace_path_storage, v, p.trace_path, why);
}

bool apply_stats(std::string_view v, EmulatorParams& p, std::string&) {
    return choose(v, ONE_OR_ZERO_WORDS, p.print_stats);
}

bool apply_record(std::string_view v, EmulatorParams& p, std::string& why) {
    return keep_output_file(record_storage, v, p.record_path, why);
}

bool apply_touch_record(std::string_view v, EmulatorParams& p, std::string& why) {
    return keep_output_file(touch_record_storage, v, p.touch_record_path, why);
}

bool apply_boot_ms(std::string_view v, EmulatorParams& p, std::string&) {
    return parse_into(v, 0, NOVIXEMU_BOOT_MS_MAX, p.boot_ms);
}

bool apply_inspect_capture(std::string_view v, EmulatorParams& p, std::string&) {
    uint8_t on = 0;
    if (!choose(v, ONE_OR_ZERO_WORDS, on))
        return false;
    // Changes this one bit and keeps the others that NOVIXEMU_FLAGS_DEFAULT set.
    p.flags = on ? p.flags | NOVIXEMU_FLAG_FRAME_CAPTURES : p.flags & ~NOVIXEMU_FLAG_FRAME_CAPTURES;
    return true;
}

bool apply_idle(std::string_view v, EmulatorParams& p, std::string&) {
    return choose(v, IDLE_WORDS, p.idle_mode);
}

// The one table of settings (see settings.h for the order).
constexpr Setting SETTINGS[] = {
    {"NOVIXEMU_FRONTEND", "`auto`, `window`, `headless`",
     "`auto`: the window when a display opens, else headless", "NOVIXEMU_FRONTEND=headless",
     "auto, window or headless", apply_frontend, FRONTEND_WORDS},
    {"NOVIXEMU_SCALE", "1 to 8 (window)", "2, or the largest that fits", "NOVIXEMU_SCALE=3",
     "a whole number from 1 to 8", apply_scale},
    {"NOVIXEMU_SPEED", "`realtime`, `fast` (headless only)",
     "`realtime` for a window, `fast` headless", "NOVIXEMU_SPEED=realtime", "realtime or fast",
     apply_speed, SPEED_WORDS},
    {"NOVIXEMU_TOUCH", "`auto` (autopilot), `none`, or a touch script's path",
     "the mouse in a window, `auto` headless", "NOVIXEMU_TOUCH=taps.txt",
     "auto, none or a touch script's path", apply_touch, TOUCH_WORDS},
    {"NOVIXEMU_CAPTURE",
     "a folder for PNG frames, created if missing; a name ending in `XXXXXX` is made fresh, "
     "the X's random",
     "none; when `auto` falls back to headless, `<tmp>/novixemu-frames-XXXXXX`, named in the "
     "summary",
     "NOVIXEMU_CAPTURE=/tmp/frames", "a folder", apply_capture},
    {"NOVIXEMU_CAPTURE_FRAMES",
     "`all`, `every:N`, frame numbers `120,300`, `stages` (the autopilot's, or a touch script's "
     "`capture` lines)",
     "`stages` with the autopilot, else `every:60`", "NOVIXEMU_CAPTURE_FRAMES=every:30",
     "all, every:N (N from 1), stages, or frame numbers such as 120,300", apply_capture_frames,
     CAPTURE_FRAMES_WORDS},
    {"NOVIXEMU_INSPECT_CAPTURE",
     "`1`: a frame capture for `novixemu inspect` beside each frame `NOVIXEMU_CAPTURE_FRAMES` "
     "chooses, `0` not",
     "`0` (a coprocessor fault still captures the frame on the panel)",
     "NOVIXEMU_INSPECT_CAPTURE=1", "1 (write frame captures) or 0", apply_inspect_capture,
     ONE_OR_ZERO_WORDS},
    {"NOVIXEMU_FRAMES",
     "stop after this many displayed frames, or as long as they take at 60 frames/s with the "
     "display off; 0 = no limit",
     "0", "NOVIXEMU_FRAMES=600", "a whole number of frames, 0 for no limit", apply_frames},
    {"NOVIXEMU_TRACE", "a file for the decoded trace", "none", "NOVIXEMU_TRACE=/tmp/trace.txt",
     "a file's path", apply_trace},
    {"NOVIXEMU_STATS", "`1` print the statistics at the end, `0` not", "`1` headless, `0` window",
     "NOVIXEMU_STATS=0", "1 (print the statistics) or 0", apply_stats, ONE_OR_ZERO_WORDS},
    {"NOVIXEMU_RECORD", "a file for an animated GIF of the displayed frames", "none",
     "NOVIXEMU_RECORD=/tmp/run.gif", "a file's path", apply_record},
    {"NOVIXEMU_TOUCH_RECORD",
     "a file for a touch script of the run's touches (a window session's, to replay it headless), "
     "timed by the program's swaps",
     "none", "NOVIXEMU_TOUCH_RECORD=/tmp/session.txt", "a file's path", apply_touch_record},
    {"NOVIXEMU_BOOT_MS", "how long the chip takes to boot, in milliseconds, 0 to 10000", "20",
     "NOVIXEMU_BOOT_MS=0", "a whole number of milliseconds from 0 to 10000", apply_boot_ms},
    {"NOVIXEMU_IDLE", "`wait` (threads sleep until there is work), `spin` (they spin)", "`wait`",
     "NOVIXEMU_IDLE=spin", "wait or spin", apply_idle, IDLE_WORDS},
};

// Edits from one text to the other: insertions, deletions and substitutions of one character,
// and swaps of two neighbours (the slip of NOVIXEMU_IDEL), each one edit.
size_t edit_distance(std::string_view a, std::string_view b) {
    // Three rows of the table: two rows back (for a swap), the previous one and this one.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
    // The row for an empty `a`: reaching the first j characters of `b` takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Rotates the three rows without copying: `before` becomes row i-2, `previous` row i-1,
        // and `row` gets the oldest storage, whose cells are all overwritten below. Swapping in
        // the other order would mix the rows up.
        before.swap(previous);
        previous.swap(row);
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min(
                {previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
            // A swap continues from the cell two rows up and two columns left. For `idel` against
            // `idle`, the last cell would be 2 by substitutions, but before[2] is 0, so it becomes
            // 1. The i > 1 test also keeps the first round from reading `before`, which holds no
            // real row yet.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
    }
    return row[b.size()];
}

std::string lowercase(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values, which a plain char may hold for bytes above 127;
    // hence the cast.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Compares with case, so NOVIXEMU_frontend is not a setting and gets a warning that suggests
// NOVIXEMU_FRONTEND.
bool is_setting(std::string_view name) {
    return std::any_of(std::begin(SETTINGS), std::end(SETTINGS),
                       [&](const Setting& s) { return name == s.name; });
}

// A word worth suggesting as a whole setting: a name, not a digit ("1" is no front end).
bool suggestible(const SettingWord& w) {
    return w.word.size() >= 3;
}

// What an unknown variable was most likely meant as, in any case of letters: a setting with a
// name near its name, or a setting and the word that its name is (NOVIXEMU_HEADLESS: the
// front end "headless"); failing a near one, a setting and the word that its value is
// (NOVIXEMU_MODE=headless); failing that, the setting of the nearest name.
std::string meant_setting(std::string_view name, std::string_view value) {
    // Edits that still look like a slip: a third of the letters after NOVIXEMU_, at least one.
    const size_t near = std::max<size_t>(1, (name.size() - std::strlen("NOVIXEMU_")) / 3);
    const std::string lower_name = lowercase(name);
    // The name must begin with NOVIXEMU_, which unknown_setting_warnings checks first: on a
    // shorter name substr would throw and the length subtraction above would wrap. Words are
    // compared with this suffix alone, since the prefix would add nine edits to each.
    const std::string suffix = lower_name.substr(std::strlen("NOVIXEMU_"));
    std::string best;
    size_t best_distance = SIZE_MAX;
    auto consider = [&](size_t distance, std::string candidate) {
        // Strictly smaller, so on a tie the candidate met first in table order stays.
        if (distance < best_distance) {
            best_distance = distance;
            best = std::move(candidate);
        }
    };
    for (const Setting& s : SETTINGS) {
        consider(edit_distance(lower_name, lowercase(s.name)), s.name);
        for (const SettingWord& w : s.words) {
            if (suggestible(w))
                consider(edit_distance(suffix, w.word),
                         std::string(s.name) + "=" + std::string(w.word));
        }
    }
    // NOVIXEMU_IDEL has four letters after the prefix, so `near` is 1, and the swap at distance 1
    // yields NOVIXEMU_IDLE. For NOVIXEMU_HEADLESS the suffix equals a word, so the distance is 0
    // and the answer is NOVIXEMU_FRONTEND=headless.
    if (best_distance <= near)
        return best;
    // Reached only when no name was near. A word that several settings share goes to the first row
    // that has it: NOVIXEMU_MODE=auto suggests NOVIXEMU_FRONTEND=auto, not NOVIXEMU_TOUCH=auto.
    for (const Setting& s : SETTINGS) {
        for (const SettingWord& w : s.words) {
            if (suggestible(w) && lowercase(value) == w.word)
                return std::string(s.name) + "=" + std::string(w.word);
        }
    }
    // Not empty: the table has rows, and the first one considered always beats SIZE_MAX.
    return best;
}

}  // namespace

// The span refers to the static table, so it stays valid for the whole process.
std::span<const Setting> settings_table() {
    return SETTINGS;
}

std::string settings_markdown_table() {
    std::string table = "| Variable | Values | Default | Example |\n|---|---|---|---|\n";
    for (const Setting& s : SETTINGS) {
        // The texts go into the cells unescaped, so a `|` or a line break in a row of SETTINGS
        // would break the table.
        table += std::string("| `") + s.name + "` | " + s.values + " | " + s.default_value +
                 " | `" + s.example + "` |\n";
    }
    return table;
}

std::vector<std::string> unknown_setting_warnings(std::span<const std::string> assignments) {
    std::vector<std::string> warnings;
    for (const std::string& assignment : assignments) {
        const size_t equals = assignment.find('=');
        const std::string_view name = std::string_view(assignment).substr(0, equals);
        // Without an equals sign the whole assignment is the name and the value is empty. The
        // empty case needs its own branch, because npos + 1 wraps to 0 and would return the name
        // as the value.
        const std::string_view value = equals == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(assignment).substr(equals + 1);
        if (!name.starts_with("NOVIXEMU_") || is_setting(name))
            continue;
        // Of the variable itself only the name is printed; its value merely steers the suggestion,
        // which is built from the table's own text.
        warnings.push_back("warning: " + printable_excerpt(name) +
                           " is not a setting of this emulator and is ignored; did you mean " +
                           meant_setting(name, value) + "?");
    }
    return warnings;
}

std::vector<std::string> environment_settings() {
    std::vector<std::string> assignments;
    // Stops at the null entry that ends the list, and copes with there being no list at all. Each
    // match is copied into a string, so the result does not depend on the environment staying
    // unchanged.
    for (char** entry = platform::process_environment(); entry && *entry; ++entry) {
        std::string_view assignment(*entry);
        if (assignment.starts_with("NOVIXEMU_"))
            assignments.emplace_back(assignment);
    }
    return assignments;
}

// Returns the numbers sorted, with duplicates kept: `300,120` gives 120 and 300. An empty piece,
// as in `120,,300` or after a trailing comma, is refused by parse_whole, and so is frame 0. After
// a refusal `frames` may hold the pieces read before the bad one.
bool parse_frame_list(std::string_view text, std::vector<uint64_t>& frames) {
    frames.clear();
    while (true) {
        size_t comma = text.find(',');
        uint64_t n = 0;
        if (!parse_whole(text.substr(0, comma), UINT32_MAX, n) || n == 0)
            return false;
        frames.push_back(n);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    std::sort(frames.begin(), frames.end());
    return true;
}

// An unknown or empty value counts as `auto` here and raises no error; refusing an unknown one is
// left to fill_defaults.
uint8_t front_end_asked(const EnvironmentLookup& env) {
    uint8_t front_end = NOVIXEMU_FRONTEND_AUTO;
    if (const char* value = env("NOVIXEMU_FRONTEND"))
        choose(value, FRONTEND_WORDS, front_end);
    return front_end;
}

bool fill_defaults(EmulatorParams& p, bool auto_gets_window, const EnvironmentLookup& env,
                   std::string& error) {
    // Zero is the starting value of whatever is not set below: null paths, no frame limit, an
    // automatic scale, and the reserved fields, which resolve_run_settings requires to be 0.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.flags = NOVIXEMU_FLAGS_DEFAULT;
    p.frontend = NOVIXEMU_FRONTEND_AUTO;
    p.capture_every = 60;
    p.boot_ms = DEFAULT_BOOT_MS;
    p.idle_mode = NOVIXEMU_IDLE_WAIT;
    for (const Setting& s : SETTINGS) {
        const char* value = env(s.name);
        // A variable set to nothing counts as unset, so it keeps the default instead of being
        // refused.
        if (value && *value) {
            // Filled in before the call, so an apply function can simply return false; it replaces
            // the text only when it has a more exact reason.
            std::string why = std::string("expected ") + s.expected;
            if (!s.apply(value, p, why)) {
                error = std::string(s.name) + "=" + printable_excerpt(value) + ": " + why;
                return false;
            }
        }
        // The defaults that depend on the front end go in right after its row, whether or not the
        // variable was set. Earlier, the front end would not be known; later, they would overwrite
        // what the user asked for. With NOVIXEMU_FRONTEND=headless and NOVIXEMU_TOUCH=none, this
        // step selects the autopilot and its stages, then the touch row changes the selection to
        // every 60th frame.
        if (&s == &SETTINGS[0]) {
            apply_front_end_defaults(p, auto_gets_window);
            apply_touch_source(p, p.touch_source);
        }
    }
    return true;
}

namespace {

// The record's codes in the session's terms; both are checked to be in range first.
TouchSource touch_source_of(uint8_t code) {
    switch (code) {
        case NOVIXEMU_TOUCH_MOUSE:
            return TouchSource::Person;
        case NOVIXEMU_TOUCH_AUTOPILOT:
            return TouchSource::Autopilot;
        case NOVIXEMU_TOUCH_SCRIPT:
            return TouchSource::Script;
        default:
            return TouchSource::None;
    }
}

CaptureSelection capture_selection_of(uint8_t code) {
    switch (code) {
        case NOVIXEMU_CAPTURE_ALL:
            return CaptureSelection::All;
        case NOVIXEMU_CAPTURE_EVERY:
            return CaptureSelection::Every;
        case NOVIXEMU_CAPTURE_LIST:
            return CaptureSelection::List;
        case NOVIXEMU_CAPTURE_STAGES:
            return CaptureSelection::Stages;
        default:
            return CaptureSelection::None;
    }
}

}  // namespace

bool resolve_run_settings(const EmulatorParams& p, FrontEndKind front_end, RunSettings& run,
                          std::string& error) {
    // Writes the message and returns false, so that a check can report and leave in one statement.
    auto field = [&](const char* name, uint32_t value, const char* expected) {
        error = std::string("EmulatorParams.") + name + " is " + std::to_string(value) +
                ": expected " + expected;
        return false;
    };
    // One upper bound is enough for each code, as the fields are unsigned and the constant
    // compared with is the highest of its group. A code added above it needs both the bound and
    // the range in the message changed.
    if (p.frontend > NOVIXEMU_FRONTEND_HEADLESS) {
        return field("frontend", p.frontend, "a NOVIXEMU_FRONTEND_* value (0 to 2)");
    }
    if (p.speed > NOVIXEMU_SPEED_FAST)
        return field("speed", p.speed, "a NOVIXEMU_SPEED_* value (0 or 1)");
    // As NOVIXEMU_SPEED=fast with NOVIXEMU_FRONTEND=window is refused; `auto` that gets a window
    // runs it in realtime, whichever way the speed was asked for.
    if (p.speed == NOVIXEMU_SPEED_FAST && p.frontend == NOVIXEMU_FRONTEND_WINDOW) {
        return field("speed", p.speed,
                     "NOVIXEMU_SPEED_REALTIME with NOVIXEMU_FRONTEND_WINDOW (fast runs headless "
                     "only)");
    }
    if (p.touch_source > NOVIXEMU_TOUCH_SCRIPT) {
        return field("touch_source", p.touch_source, "a NOVIXEMU_TOUCH_* value (0 to 3)");
    }
    // Unlike the variable, the record may hold 0 here, which is what fill_defaults leaves when no
    // scale was given.
    if (p.scale > 8)
        return field("scale", p.scale, "0 (automatic) or 1 to 8");
    if (p.print_stats > 1)
        return field("print_stats", p.print_stats, "0 or 1");
    if (p.capture_selection > NOVIXEMU_CAPTURE_STAGES) {
        return field("capture_selection", p.capture_selection,
                     "a NOVIXEMU_CAPTURE_* value (0 to 4)");
    }
    if (p.capture_selection == NOVIXEMU_CAPTURE_EVERY && p.capture_every == 0) {
        return field("capture_every", 0, "at least 1 with NOVIXEMU_CAPTURE_EVERY");
    }
    if (p.idle_mode > NOVIXEMU_IDLE_SPIN)
        return field("idle_mode", p.idle_mode, "a NOVIXEMU_IDLE_* value (0 or 1)");
    if (p.boot_ms > NOVIXEMU_BOOT_MS_MAX)
        return field("boot_ms", p.boot_ms, "0 to 10000 milliseconds");
    if (p.reserved0 != 0)
        return field("reserved0", p.reserved0, "0");
    if (p.reserved1 != 0)
        return field("reserved1", p.reserved1, "0");
    if (p.reserved2 != 0)
        return field("reserved2", p.reserved2, "0");
    if (p.touch_source == NOVIXEMU_TOUCH_SCRIPT && !p.touch_script_path) {
        error = "EmulatorParams.touch_script_path is NULL: expected a touch script's path";
        return false;
    }
    // Comes after the range checks, so those refusals leave the caller's `run` untouched, and
    // before the frame list, which is parsed straight into it. A bad list therefore leaves `run`
    // already reset.
    run = RunSettings{};
    if (p.capture_selection == NOVIXEMU_CAPTURE_LIST &&
        (!p.capture_frame_list || !parse_frame_list(p.capture_frame_list, run.capture_frames))) {
        error = std::string("EmulatorParams.capture_frame_list is \"") +
                (p.capture_frame_list ? printable_excerpt(p.capture_frame_list) : "(null)") +
                "\": expected frame numbers such as 120,300";
        return false;
    }
    // A window always paces by the wall clock; fast is for headless runs.
    run.fast = front_end == FrontEndKind::Headless && p.speed == NOVIXEMU_SPEED_FAST;
    run.panel_touches = (p.flags & NOVIXEMU_FLAG_TOUCH) != 0;
    run.bus_timing = (p.flags & NOVIXEMU_FLAG_BUS_TIMING) != 0;
    run.status_overlay = (p.flags & NOVIXEMU_FLAG_STATUS_OVERLAY) != 0;
    run.frame_captures = (p.flags & NOVIXEMU_FLAG_FRAME_CAPTURES) != 0;
    run.idle_wait = p.idle_mode == NOVIXEMU_IDLE_WAIT;
    run.boot_ms = p.boot_ms;
    run.touch_source = touch_source_of(p.touch_source);
    run.scale = p.scale;
    run.frame_limit = p.frame_limit;
    run.print_stats = p.print_stats != 0;
    // Without a folder nothing is captured, whatever the selection says: a headless run asked for
    // by name has `stages` selected by default but a null folder, so it ends up with None.
    run.capture_selection =
        p.capture_dir ? capture_selection_of(p.capture_selection) : CaptureSelection::None;
    run.capture_every = p.capture_every;
    // A null path is not assigned, so the setting keeps its initial value; run_program takes an
    // empty path to mean that the output was not asked for.
    if (p.capture_dir)
        run.capture_dir = p.capture_dir;
    if (p.trace_path)
        run.trace_path = p.trace_path;
    if (p.touch_script_path)
        run.touch_script_path = p.touch_script_path;
    if (p.record_path)
        run.record_path = p.record_path;
    if (p.touch_record_path)
        run.touch_record_path = p.touch_record_path;
    run.release = NOVIXEMU_VERSION_STRING;
    run.idle_callback = p.idle_callback;
    return true;
}

}  // namespace novixemu
