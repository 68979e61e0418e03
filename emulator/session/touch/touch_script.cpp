/*
 * Turns text with one frame-numbered action per line into a TouchScript, and plays it one
 * displayed frame at a time. Parser checks the whole text before anything plays and stops at the
 * first error, so the player can rely on lines in frame order and on moves and releases that
 * follow a press. The player walks the lines with next_line_ and adds delay_ to their frame
 * numbers; delay_ grows with each finished tap-target, because nobody knows beforehand when a
 * target will come. touch_ lasts between steps and goes out with every one.
 */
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

// Also written out as 2147483647 in the message for larger frames, so the two must change
// together. It fits the uint32_t that a line's frame is stored in.
constexpr uint32_t MAX_FRAME = 0x7FFFFFFF;
constexpr const char* ACTIONS = "press, move, release, tap-target or end";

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
    // Twelve characters cannot overflow int64_t, yet leave room for values above MAX_FRAME:
    // 2147483648 is reported as too large, while a much longer number is reported as no frame
    // number.
    if (s.empty() || s.size() > 12)
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check refuses a word with something after its digits, such as 12px.
    return ec == std::errc() && end == s.data() + s.size();
}

// A word of the script, as a message quotes it: the script may be any file.
std::string quoted(std::string_view s) {
    return "\"" + content_excerpt(s) + "\"";
}

// Parses one text and is then used up: run() moves the script out, and the press and end state
// carries over from line to line.
class Parser {
  public:
    TouchScriptParse run(std::string_view text) {
        uint32_t number = 0;
        size_t pos = 0;
        // The `<=` lets an empty text, or the rest after a final newline, count as one more empty
        // line, so there is a line number to report even for an empty file.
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

    bool parse_line(uint32_t n, std::string_view line) {
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // Without this, a script with Windows line ends would have "end\r" as its last word, an
        // unknown action. A \r behind a comment has already gone with the comment.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> t = split_blanks(line);
        if (t.empty())
            return true;
        // Tested after blank lines and comments have returned, so those may still follow the end.
        if (end_line_ != 0)
            return fail(n, "nothing may follow the end on line " + std::to_string(end_line_));

        int64_t frame = 0;
        if (!parse_int(t[0], frame) || frame < 0)
            return fail(n, "expected a frame number, found " + quoted(t[0]));
        if (frame > MAX_FRAME)
            return fail(n, "frame " + content_excerpt(t[0]) + " is too large (at most 2147483647)");
        // Equal frame numbers are allowed. The player runs such lines in one step, in file order,
        // and only the touch left by the last of them reaches the panel.
        if (!script_.lines.empty() && uint32_t(frame) < script_.lines.back().frame) {
            return fail(n, "frame " + std::to_string(frame) + " comes before frame " +
                               std::to_string(script_.lines.back().frame) + " of line " +
                               std::to_string(script_.lines.back().line));
        }
        if (t.size() < 2)
            return fail(n,
                        std::string("expected an action after the frame number (") + ACTIONS + ")");

        TouchScriptLine l;
        l.line = n;
        l.frame = uint32_t(frame);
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
        } else if (action == "end") {
            l.action = TouchAction::End;
        } else {
            return fail(n, "unknown action " + quoted(action) + " (expected " + ACTIONS + ")");
        }
        if (arguments == 0 && t.size() > 2) {
            return fail(n, content_excerpt(action) + " takes no arguments, found " + quoted(t[2]));
        }
        if (arguments == 2) {
            // Four words: the frame, the action, X and Y.
            if (t.size() != 4)
                return fail(n, content_excerpt(action) + " expects X and Y in pixels");
            int64_t x = 0, y = 0;
            if (!parse_int(t[2], x))
                return fail(n, "expected X as a whole number, found " + quoted(t[2]));
            if (!parse_int(t[3], y))
                return fail(n, "expected Y as a whole number, found " + quoted(t[3]));
            // The ranges in this message and the next are fixed text and must follow PANEL_WIDTH
            // and PANEL_HEIGHT if those change.
            if (x < 0 || x >= PANEL_WIDTH)
                return fail(n, "x " + content_excerpt(t[2]) + " is off the panel (0 to 479)");
            if (y < 0 || y >= PANEL_HEIGHT)
                return fail(n, "y " + content_excerpt(t[3]) + " is off the panel (0 to 271)");
            l.x = int32_t(x);
            l.y = int32_t(y);
        }

        const std::string since = " (pressed on line " + std::to_string(pressed_line_) + ")";
        // Follows the finger through the script. Line numbers start at 1, so pressed_line_ serves
        // both as the flag and as the line to name in a message. A script may end with the finger
        // still down.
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
            case TouchAction::End:
                end_line_ = n;
                break;
        }
        script_.lines.push_back(l);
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
    // Binary mode keeps the line ends as they are in the file; parse_line() drops the \r itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {std::nullopt, "cannot read touch script \"" + printable_excerpt(path) +
                                  "\": " + std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {std::nullopt, "cannot read touch script \"" + printable_excerpt(path) + "\""};
    TouchScriptParse p = parse_touch_script(text.str());
    // The parser knows only line numbers, so the path is added here.
    if (!p.script)
        p.error = p.error + " (touch script \"" + printable_excerpt(path) + "\")";
    return p;
}

TouchStep TouchScriptPlayer::step(uint64_t next_frame, const ShownFrame* shown) {
    TouchStep out;
    // No line is read during a tap: the press is held up to tap_release_frame_, and even in the
    // release step the lines behind it wait.
    if (tapping_) {
        if (next_frame < tap_release_frame_) {
            out.touch = touch_;
            return out;
        }
        // Say "10 tap-target" is released at frame 56: delay_ grows by 56 + 1 - 10 = 47, so "20
        // press" is due at 67, ten frames after frame 57.
        touch_.pressed = false;
        tapping_ = false;
        // The lines after the tap keep their distance from it: the tap ends at its release.
        delay_ += next_frame + 1 - tap_frame_;
        out.touch = touch_;
        return out;
    }
    bool acted = false;
    while (next_line_ < script_.lines.size()) {
        const TouchScriptLine& l = script_.lines[next_line_];
        // "600 end" acts in the step for frame 601, so frame 600 is still shown, while "600
        // release" acts in the step for 600 itself.
        const uint64_t due = l.frame + delay_;
        // An end lets its own frame be shown; everything else acts in it.
        if (l.action == TouchAction::End ? due >= next_frame : due > next_frame)
            break;
        if (l.action == TouchAction::TapTarget) {
            std::optional<CalibrationTarget> t = shown ? shown->calibration_target : std::nullopt;
            // A target tapped before does not count again, so two tap-target lines in a row need
            // two targets. While none is there next_line_ stays put, which holds back all later
            // lines.
            if (!t || t->sequence <= last_tapped_sequence_) {
                // A target that has not come in this long never will: the program is not
                // calibrating, and waiting on would keep the run going forever.
                if (next_frame >= due + TAP_TARGET_PATIENCE) {
                    out.failure = "line " + std::to_string(l.line) +
                                  ": no calibration target appeared within " +
                                  std::to_string(TAP_TARGET_PATIENCE) + " frames";
                    out.end = true;
                    next_line_ = script_.lines.size();
                    out.touch = touch_;
                    return out;
                }
                break;
            }
            last_tapped_sequence_ = t->sequence;
            touch_ = {t->point.x, t->point.y, true};
            tapping_ = true;
            // The frame the line was due, not the one in which the target came, so the time spent
            // waiting is part of the delay added at the release.
            tap_frame_ = due;
            tap_release_frame_ = next_frame + TAP_FRAMES;
            ++next_line_;
            out.touch = touch_;
            return out;
        }
        switch (l.action) {
            case TouchAction::Press:
                touch_ = {l.x, l.y, true};
                break;
            case TouchAction::Move:
                touch_.x = l.x;
                touch_.y = l.y;
                break;
            case TouchAction::Release:
                touch_.pressed = false;
                break;
            case TouchAction::End:
                out.end = true;
                // Skips whatever is left, so a further step would report the end again.
                next_line_ = script_.lines.size();
                out.touch = touch_;
                return out;
            // Handled before the switch, which this line never gets past; the case only completes
            // the list of actions.
            case TouchAction::TapTarget:
                break;
        }
        ++next_line_;
        // For a script without an end line: a last line at frame 30 acts in step 30, and step 31
        // finds nothing to do and ends the run.
        acted = true;
    }
    // The last line acted in an earlier step and its frame has been shown: the script is over.
    if (next_line_ == script_.lines.size() && !acted)
        out.end = true;
    out.touch = touch_;
    return out;
}

}  // namespace novixemu
