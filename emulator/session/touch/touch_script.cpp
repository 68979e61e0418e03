#include "session/touch/touch_script.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/chip_face.h"
#include "session/printable_excerpt.h"

namespace novixemu {
namespace {

constexpr uint32_t MAX_TIME = 0x7FFFFFFF;
constexpr const char* ACTIONS = "press, move, release, tap-target, capture or end";
constexpr size_t MAX_CAPTURE_NAME = 64;

std::vector<std::string_view> split_blanks(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A whole decimal number: digits only, an optional leading minus; nothing else.
bool parse_int(std::string_view s, int64_t& value) {
    if (s.empty() || s.size() > 12)
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// A word of the script, as a message quotes it: the script may be any file.
std::string quoted(std::string_view s) {
    return "\"" + content_excerpt(s) + "\"";
}

// A capture's name becomes part of a file name: nothing that could climb out of the folder.
bool capture_name_ok(std::string_view name) {
    if (name.empty() || name.size() > MAX_CAPTURE_NAME)
        return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_')
            return false;
    }
    return true;
}

// The lines that name a frame shown (a capture, the end) rather than a touch to make.
bool names_a_shown_frame(TouchAction a) {
    return a == TouchAction::Capture || a == TouchAction::End;
}

std::string time_text(TouchClock clock, uint32_t swap, uint32_t frame) {
    if (clock == TouchClock::Frames)
        return "frame " + std::to_string(frame);
    return "after swap " + std::to_string(swap) + " +" + std::to_string(frame);
}

class Parser {
  public:
    TouchScriptParse run(std::string_view text) {
        uint32_t number = 0;
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t eol = text.find('\n', pos);
            if (eol == std::string_view::npos)
                eol = text.size();
            std::string_view line = text.substr(pos, eol - pos);
            ++number;
            if (!parse_line(number, line))
                return {std::nullopt, error_};
            if (eol == text.size())
                break;
            pos = eol + 1;
        }
        // A script without actions would end the run before its first frame: surely not meant.
        if (script_.lines.empty()) {
            // Name the last line there is: a final newline does not start one.
            const uint32_t last = number - (number > 1 && text.ends_with('\n') ? 1 : 0);
            fail(last, "the script has no actions (expected lines such as \"1 tap-target\")");
            return {std::nullopt, error_};
        }
        return {std::move(script_), {}};
    }

  private:
    bool fail(uint32_t line, const std::string& what) {
        error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // A count in a line's time: `expected` says what it should have been, `name` names its value.
    bool parse_count(uint32_t n, std::string_view word, std::string_view shown_as,
                     const std::string& expected, const char* name, uint32_t& value) {
        int64_t v = 0;
        if (!parse_int(word, v) || v < 0)
            return fail(n, "expected " + expected + ", found " + quoted(shown_as));
        if (v > MAX_TIME) {
            return fail(n, std::string(name) + " " + content_excerpt(shown_as) +
                               " is too large (at most 2147483647)");
        }
        value = uint32_t(v);
        return true;
    }

    // The line's time, from its first words; `used` says how many it took.
    bool parse_time(uint32_t n, const std::vector<std::string_view>& t, TouchScriptLine& l,
                    size_t& used) {
        if (t[0] != "after") {
            used = 1;
            return parse_count(n, t[0], t[0], "a frame number", "frame", l.frame) &&
                   keep_to_clock(n, TouchClock::Frames);
        }
        used = 4;
        if (t.size() < 2 || t[1] != "swap") {
            return fail(n,
                        "expected \"after swap N +F\" (the swap the line follows, then the "
                        "frames since it)");
        }
        if (t.size() < 3)
            return fail(n, "expected the swap's number after \"after swap\"");
        if (!parse_count(n, t[2], t[2], "a swap number", "swap", l.swap))
            return false;
        const std::string since = "the frames since swap " + std::to_string(l.swap) + " as +F";
        if (t.size() < 4)
            return fail(n, "expected " + since + " after it");
        if (!t[3].starts_with('+'))
            return fail(n, "expected " + since + ", found " + quoted(t[3]));
        return parse_count(n, t[3].substr(1), t[3], since, "frames since the swap", l.frame) &&
               keep_to_clock(n, TouchClock::Swaps);
    }

    bool keep_to_clock(uint32_t n, TouchClock clock) {
        if (script_.lines.empty()) {
            script_.clock = clock;
            return true;
        }
        if (clock == script_.clock)
            return true;
        const uint32_t first = script_.lines.front().line;
        return fail(n, clock == TouchClock::Frames
                           ? "a frame number, but line " + std::to_string(first) +
                                 " times the script by swaps (after swap N +F): a script keeps "
                                 "to one clock"
                           : "a swap, but line " + std::to_string(first) +
                                 " times the script by frame numbers: a script keeps to one "
                                 "clock");
    }

    bool in_order(uint32_t n, const TouchScriptLine& l) {
        if (script_.lines.empty())
            return true;
        const TouchScriptLine& before = script_.lines.back();
        const bool earlier = l.swap != before.swap ? l.swap < before.swap : l.frame < before.frame;
        if (!earlier)
            return true;
        return fail(n, time_text(script_.clock, l.swap, l.frame) + " comes before " +
                           time_text(script_.clock, before.swap, before.frame) + " of line " +
                           std::to_string(before.line));
    }

    bool parse_line(uint32_t n, std::string_view line) {
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> t = split_blanks(line);
        if (t.empty())
            return true;
        if (end_line_ != 0)
            return fail(n, "nothing may follow the end on line " + std::to_string(end_line_));

        TouchScriptLine l;
        l.line = n;
        size_t used = 0;
        if (!parse_time(n, t, l, used) || !in_order(n, l))
            return false;
        if (t.size() <= used) {
            return fail(n, std::string("expected an action after the ") +
                               (script_.clock == TouchClock::Frames ? "frame number" : "swap") +
                               " (" + ACTIONS + ")");
        }
        t.erase(t.begin(), t.begin() + std::ptrdiff_t(used - 1));  // t[1] is the action now

        const std::string_view action = t[1];
        size_t arguments = 0;
        if (action == "press") {
            l.action = TouchAction::Press;
            arguments = 2;
        } else if (action == "move") {
            l.action = TouchAction::Move;
            arguments = 2;
        } else if (action == "release") {
            l.action = TouchAction::Release;
        } else if (action == "tap-target") {
            l.action = TouchAction::TapTarget;
        } else if (action == "capture") {
            l.action = TouchAction::Capture;
            arguments = 1;
        } else if (action == "end") {
            l.action = TouchAction::End;
        } else {
            return fail(n, "unknown action " + quoted(action) + " (expected " + ACTIONS + ")");
        }
        if (arguments == 0 && t.size() > 2) {
            return fail(n, content_excerpt(action) + " takes no arguments, found " + quoted(t[2]));
        }
        if (arguments == 1 && !parse_capture(n, t, l))
            return false;
        if (arguments == 2 && !parse_point(n, t, l))
            return false;
        if (script_.clock == TouchClock::Swaps && l.frame == 0 && !names_a_shown_frame(l.action)) {
            return fail(n, "+0 is the frame that takes swap " + std::to_string(l.swap) +
                               ", drawn before a touch could follow it (expected +1 or more)");
        }
        if (!pressed_state_allows(n, l))
            return false;
        script_.lines.push_back(l);
        return true;
    }

    bool parse_point(uint32_t n, const std::vector<std::string_view>& t, TouchScriptLine& l) {
        const std::string_view action = t[1];
        if (t.size() != 4)
            return fail(n, content_excerpt(action) + " expects X and Y in pixels");
        int64_t x = 0, y = 0;
        if (!parse_int(t[2], x))
            return fail(n, "expected X as a whole number, found " + quoted(t[2]));
        if (!parse_int(t[3], y))
            return fail(n, "expected Y as a whole number, found " + quoted(t[3]));
        if (x < 0 || x >= PANEL_WIDTH)
            return fail(n, "x " + content_excerpt(t[2]) + " is off the panel (0 to 479)");
        if (y < 0 || y >= PANEL_HEIGHT)
            return fail(n, "y " + content_excerpt(t[3]) + " is off the panel (0 to 271)");
        l.x = int32_t(x);
        l.y = int32_t(y);
        return true;
    }

    bool parse_capture(uint32_t n, const std::vector<std::string_view>& t, TouchScriptLine& l) {
        if (t.size() != 3)
            return fail(n, "capture expects one name (the picture is frame-NNNNNN-NAME.png)");
        if (!capture_name_ok(t[2])) {
            return fail(
                n, "capture name " + quoted(t[2]) + ": expected 1 to 64 letters, digits, - or _");
        }
        for (const TouchScriptLine& other : script_.lines) {
            if (other.action == TouchAction::Capture && other.swap == l.swap &&
                other.frame == l.frame) {
                return fail(n,
                            "line " + std::to_string(other.line) + " captures this frame already");
            }
        }
        l.name = std::string(t[2]);
        return true;
    }

    bool pressed_state_allows(uint32_t n, const TouchScriptLine& l) {
        const std::string since = " (pressed on line " + std::to_string(pressed_line_) + ")";
        switch (l.action) {
            case TouchAction::Press:
                if (pressed_line_ != 0)
                    return fail(n, "press while already pressed" + since);
                pressed_line_ = n;
                break;
            case TouchAction::Move:
                if (pressed_line_ == 0)
                    return fail(n, "move without a press");
                break;
            case TouchAction::Release:
                if (pressed_line_ == 0)
                    return fail(n, "release without a press");
                pressed_line_ = 0;
                break;
            case TouchAction::TapTarget:
                if (pressed_line_ != 0)
                    return fail(n, "tap-target while pressed" + since);
                break;
            case TouchAction::Capture:
                break;
            case TouchAction::End:
                end_line_ = n;
                break;
        }
        return true;
    }

    TouchScript script_;
    std::string error_;
    uint32_t pressed_line_ = 0;  // line of the press that is still down; 0: up
    uint32_t end_line_ = 0;
};

}  // namespace

TouchScriptParse parse_touch_script(std::string_view text) {
    return Parser().run(text);
}

TouchScriptParse load_touch_script(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {std::nullopt, "cannot read touch script \"" + printable_excerpt(path) +
                                  "\": " + std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {std::nullopt, "cannot read touch script \"" + printable_excerpt(path) + "\""};
    TouchScriptParse p = parse_touch_script(text.str());
    if (!p.script)
        p.error = p.error + " (touch script \"" + printable_excerpt(path) + "\")";
    return p;
}

bool TouchScriptPlayer::due(const TouchScriptLine& l, uint64_t next_frame,
                            const SwapPosition& shown) const {
    const bool frame_shown = names_a_shown_frame(l.action);
    if (script_.clock == TouchClock::Frames) {
        const uint64_t when = l.frame + delay_;
        // A capture or an end names a frame that has been shown; a touch acts in its frame.
        return frame_shown ? when < next_frame : when <= next_frame;
    }
    if (shown.swap != l.swap)
        return shown.swap > l.swap;
    // The touch of the frame F after the swap is made while frame F - 1 is on screen.
    return (frame_shown ? shown.frames_since : shown.frames_since + 1) >= l.frame;
}

void TouchScriptPlayer::end_with(TouchStep& out, const std::string& failure) {
    out.failure = failure;
    out.end = true;
    next_line_ = script_.lines.size();
}

bool TouchScriptPlayer::start_tap(const TouchScriptLine& l, uint64_t next_frame,
                                  const ShownFrame* shown, TouchStep& out) {
    if (waiting_line_ != next_line_) {
        waiting_line_ = next_line_;
        waiting_from_ = next_frame;
    }
    std::optional<CalibrationTarget> t = shown ? shown->calibration_target : std::nullopt;
    if (!t || t->sequence <= last_tapped_sequence_) {
        // A target that has not come in this long never will: the program is not calibrating,
        // and waiting on would keep the run going forever.
        if (next_frame >= waiting_from_ + TAP_TARGET_PATIENCE) {
            end_with(out, "line " + std::to_string(l.line) +
                              ": no calibration target appeared within " +
                              std::to_string(TAP_TARGET_PATIENCE) + " frames");
        }
        return false;
    }
    last_tapped_sequence_ = t->sequence;
    touch_ = {t->point.x, t->point.y, true};
    tapping_ = true;
    tap_frame_ = l.frame + delay_;
    tap_release_frame_ = next_frame + TAP_FRAMES;
    return true;
}

bool TouchScriptPlayer::swap_overdue(const TouchScriptLine& l, const SwapPosition& shown,
                                     TouchStep& out) {
    if (script_.clock != TouchClock::Swaps || shown.swap >= l.swap ||
        shown.frames_since < SWAP_PATIENCE)
        return false;
    end_with(out, "line " + std::to_string(l.line) + ": swap " + std::to_string(l.swap) +
                      " did not come: the program showed no new list for " +
                      std::to_string(SWAP_PATIENCE) + " frames after swap " +
                      std::to_string(shown.swap));
    return true;
}

TouchStep TouchScriptPlayer::step(uint64_t next_frame, const ShownFrame* shown) {
    TouchStep out;
    const SwapPosition at = shown ? shown->position : SwapPosition{};
    if (tapping_) {
        if (next_frame < tap_release_frame_) {
            out.touch = touch_;
            return out;
        }
        touch_.pressed = false;
        tapping_ = false;
        // Timed by frames, the lines after the tap keep their distance from it: the tap ends at
        // its release. Timed by swaps, they follow the program by themselves.
        if (script_.clock == TouchClock::Frames)
            delay_ += next_frame + 1 - tap_frame_;
        out.touch = touch_;
        return out;
    }
    bool acted = false, pressed_changed = false;
    while (next_line_ < script_.lines.size()) {
        const TouchScriptLine& l = script_.lines[next_line_];
        // A capture needs a frame shown, and one step writes one picture.
        const bool capture_waits =
            l.action == TouchAction::Capture && (!shown || !out.stage.empty());
        // Timed by swaps, a press and a release that fall due together (the program came to a
        // later swap sooner than in the session) still act in frames of their own, so the panel
        // samples every press the session made, however quick; moves catch up at once.
        const bool lands_or_lifts = l.action == TouchAction::Press ||
                                    l.action == TouchAction::Release ||
                                    l.action == TouchAction::TapTarget;
        const bool state_waits =
            script_.clock == TouchClock::Swaps && lands_or_lifts && pressed_changed;
        if (!due(l, next_frame, at) || capture_waits || state_waits) {
            swap_overdue(l, at, out);
            break;
        }
        if (l.action == TouchAction::TapTarget) {
            if (start_tap(l, next_frame, shown, out))
                ++next_line_;
            break;
        }
        switch (l.action) {
            case TouchAction::Press:
                touch_ = {l.x, l.y, true};
                pressed_changed = true;
                break;
            case TouchAction::Move:
                touch_.x = l.x;
                touch_.y = l.y;
                break;
            case TouchAction::Release:
                touch_.pressed = false;
                pressed_changed = true;
                break;
            case TouchAction::Capture:
                out.stage = l.name;
                break;
            case TouchAction::End:
                end_with(out, {});
                break;
            case TouchAction::TapTarget:
                break;
        }
        if (out.end)
            break;
        ++next_line_;
        acted = true;
    }
    // The last line acted in an earlier step and its frame has been shown: the script is over.
    if (next_line_ == script_.lines.size() && !acted && !tapping_)
        out.end = true;
    out.touch = touch_;
    return out;
}

}  // namespace novixemu
