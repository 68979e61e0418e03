// `novixemu inspect CAPTURE [options]`: the inspector's views of one frame capture, as text or
// JSON on stdout, and its pictures as PNG files.
//
//   (no option)        the capture's summary, its fault if any, the list grouped by primitive
//   --after N          word N: its fields, the state after it, what it painted; with --png OUT,
//                      the panel after word N with its primitive outlined
//   --pixel X,Y        the history of pixel X,Y: every word that reached it
//   --png OUT          the panel as the capture replays it (or after --after's word, or the
//                      differences of --diff)
//   --bitmaps DIR      each bitmap handle drawn as DIR/handle-HH-N.png (its cells side by side),
//                      the tag buffer as DIR/tags.png, the memory map as DIR/memory.png
//   --tags OUT         the tag buffer in false colour
//   --commands         the commands that built the list, each with its words
//   --memory           what the list reads where
//   --diff OTHER       the words and pixels in which OTHER differs
//   --zoom N           every picture written enlarged N times (1 to 16), for small bitmaps
//   --json             every view as one line of JSON (JSON Lines when there are several)
//
// Views come in the order above. Exit status (subcommands.h): 0, 2 for a bad call or a capture
// that cannot be read (one line says why), 3 for an output file that cannot be written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/inspector.h"
#include "inspect/view_text.h"
#include "session/capture/png_capture.h"
#include "session/printable_excerpt.h"
#include "subcommands.h"

namespace novixemu_tool {
namespace {

using namespace novixemu::inspect;
using novixemu::printable_excerpt;

constexpr int BAD_OUTPUT = 3;

struct Options {
    std::string capture;
    std::optional<uint32_t> after;
    std::optional<std::pair<int, int>> pixel;
    std::string png, bitmaps, tags, diff;
    bool commands = false, memory = false, json = false;
    uint32_t zoom = 1;
};

uint32_t zoom = 1;  // the pictures' enlargement (--zoom)

bool parse_number(std::string_view text, long long lo, long long hi, long long& value) {
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    const std::string s(text);
    value = std::strtoll(s.c_str(), &end, 10);
    return end == s.c_str() + s.size() && value >= lo && value <= hi;
}

int bad_inspect(const std::string& line) {
    return bad_call("inspect", line);
}

// False with the line to print for anything but a well-formed command line.
bool parse(Arguments args, Options& o, std::string& error) {
    auto value_of = [&](size_t& i, const char* option) -> std::optional<std::string> {
        if (i + 1 >= args.size()) {
            error = std::string(option) + " needs a value";
            return std::nullopt;
        }
        return std::string(args[++i]);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--commands") {
            o.commands = true;
        } else if (a == "--memory") {
            o.memory = true;
        } else if (a == "--after") {
            const std::optional<std::string> v = value_of(i, "--after");
            long long n = 0;
            if (!v)
                return false;
            if (!parse_number(*v, 0, novixemu::DISPLAY_LIST_WORDS - 1, n)) {
                error = "--after " + printable_excerpt(*v) + ": expected a word's index, 0 to 2047";
                return false;
            }
            o.after = uint32_t(n);
        } else if (a == "--pixel") {
            const std::optional<std::string> v = value_of(i, "--pixel");
            if (!v)
                return false;
            const size_t comma = v->find(',');
            long long x = 0, y = 0;
            if (comma == std::string::npos ||
                !parse_number(std::string_view(*v).substr(0, comma), 0, novixemu::PANEL_WIDTH - 1,
                              x) ||
                !parse_number(std::string_view(*v).substr(comma + 1), 0, novixemu::PANEL_HEIGHT - 1,
                              y)) {
                error = "--pixel " + printable_excerpt(*v) +
                        ": expected X,Y on the 480 x 272 panel, such as 240,136";
                return false;
            }
            o.pixel = {int(x), int(y)};
        } else if (a == "--zoom") {
            const std::optional<std::string> v = value_of(i, "--zoom");
            long long n = 0;
            if (!v)
                return false;
            if (!parse_number(*v, 1, 16, n)) {
                error =
                    "--zoom " + printable_excerpt(*v) + ": expected a whole number from 1 to 16";
                return false;
            }
            o.zoom = uint32_t(n);
        } else if (a == "--png" || a == "--bitmaps" || a == "--tags" || a == "--diff") {
            const std::optional<std::string> v = value_of(i, std::string(a).c_str());
            if (!v)
                return false;
            std::string& field = a == "--png"       ? o.png
                                 : a == "--bitmaps" ? o.bitmaps
                                 : a == "--tags"    ? o.tags
                                                    : o.diff;
            field = *v;
        } else if (a.starts_with("--") || !o.capture.empty()) {
            error = (a.starts_with("--") ? "unknown option " : "a second capture ") +
                    printable_excerpt(a) +
                    (a.starts_with("--") ? "" : " (compare two with --diff)");
            return false;
        } else {
            o.capture = std::string(a);
        }
    }
    if (o.capture.empty()) {
        error = "no capture named";
        return false;
    }
    return true;
}

// Writes a picture as PNG through the emulator's own writer; false after saying why.
bool write_png(const std::string& path, const Picture& picture) {
    std::string error;
    const Picture p = enlarged(picture, zoom);
    if (!novixemu::write_rgb_png("the picture", path, p.rgb, p.width, p.height, error)) {
        std::fprintf(stderr, "novixemu inspect: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The bitmaps view's files; false (after saying why) when one cannot be written.
bool write_bitmaps(const Inspector& in, const std::string& dir, std::vector<std::string>& files) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "novixemu inspect: cannot create %s: %s\n",
                     printable_excerpt(dir).c_str(), ec.message().c_str());
        return false;
    }
    const std::vector<BitmapUse>& uses = in.bitmaps();
    for (size_t i = 0; i < uses.size(); ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "handle-%02u-%zu.png", uses[i].handle, i + 1);
        const std::string path = (std::filesystem::path(dir) / name).string();
        const Picture sheet = in.cell_sheet(uses[i]);
        if (sheet.width == 0) {
            files.push_back("(a format the chip does not have: nothing to show)");
            continue;
        }
        if (!write_png(path, sheet))
            return false;
        files.push_back(path);
    }
    return write_png((std::filesystem::path(dir) / "tags.png").string(), in.tags()) &&
           write_png((std::filesystem::path(dir) / "memory.png").string(), in.memory_map());
}

}  // namespace

int run_inspect(Arguments args) {
    Options o;
    std::string error;
    if (!parse(args, o, error))
        return bad_inspect(error);
    zoom = o.zoom;
    Inspector in;
    if (!Inspector::open(o.capture, in, error))
        return bad_inspect(printable_excerpt(error));
    if (o.after && *o.after >= in.list().words.size()) {
        return bad_inspect("--after " + std::to_string(*o.after) + ": the list has only " +
                           std::to_string(in.list().words.size()) + " words (0 to " +
                           std::to_string(in.list().words.size() - 1) + ")");
    }
    Inspector other;
    if (!o.diff.empty() && !Inspector::open(o.diff, other, error))
        return bad_inspect(printable_excerpt(error));
    std::string out;
    const bool views_asked =
        o.after || o.pixel || !o.bitmaps.empty() || o.commands || o.memory || !o.diff.empty();
    if (!views_asked && o.png.empty() && o.tags.empty())
        out += o.json ? list_json(in) : list_text(in);
    if (o.after)
        out += o.json ? word_json(in, *o.after) : word_text(in, *o.after);
    if (o.pixel) {
        PixelHistory h;
        in.pixel_history(o.pixel->first, o.pixel->second, h);
        out += o.json ? pixel_json(in, h) : pixel_text(in, h);
    }
    std::optional<CaptureDiff> diff;
    if (!o.diff.empty())
        diff = in.diff(other);
    int status = 0;
    if (!o.png.empty()) {
        const Picture p = diff ? diff->picture : o.after ? in.panel_after(*o.after) : in.panel();
        if (!write_png(o.png, p))
            status = BAD_OUTPUT;
    }
    if (!o.tags.empty() && !write_png(o.tags, in.tags()))
        status = BAD_OUTPUT;
    if (!o.bitmaps.empty()) {
        std::vector<std::string> files;
        if (!write_bitmaps(in, o.bitmaps, files))
            status = BAD_OUTPUT;
        out += o.json ? bitmaps_json(in, files) : bitmaps_text(in, files);
    }
    if (o.commands)
        out += o.json ? commands_json(in) : commands_text(in);
    if (o.memory)
        out += o.json ? memory_json(in) : memory_text(in);
    if (diff)
        out += o.json ? diff_json(in, other, *diff) : diff_text(in, other, *diff);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0 && status == 0) {
        std::fprintf(stderr, "novixemu inspect: cannot write to the standard output\n");
        status = BAD_OUTPUT;
    }
    return status;
}

}  // namespace novixemu_tool
