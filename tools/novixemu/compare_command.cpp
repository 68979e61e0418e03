// novixemu compare ACTUAL REFERENCE [--tolerance N] [--out DIR]: two pictures of the panel, or
// the PNG files of two frame folders paired by name; see its row in subcommands.cpp.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "picture_comparison.h"
#include "session/printable_excerpt.h"
#include "subcommands.h"

namespace novixemu_tool {
namespace {

namespace fs = std::filesystem;

// Holds one parsed command line; an option that is not given keeps its default here.
struct CompareCall {
    std::string actual, reference;
    int tolerance = 0;
    std::string out;  // empty: beside the actual frames
};

// run_compare passes the result on as the exit status; parse drops it, since it only needs the
// message printed.
int bad_compare(const std::string& message) {
    return bad_call("compare", message);
}

std::string shown_value(std::string_view text) {
    return "'" + novixemu::printable_excerpt(text) + "'";
}

// False after one line on stderr.
bool parse(Arguments arguments, CompareCall& call) {
    std::vector<std::string> paths;
    // The loop runs on an index because an option takes the next argument as its value and steps
    // past it. A repeated option overwrites the earlier value.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        if (a == "--tolerance" || a == "--out") {
            if (i + 1 == arguments.size()) {
                bad_compare(std::string(a) + " needs a value");
                return false;
            }
            // The next word is taken whatever it looks like, so "--out --tolerance" names a
            // folder. The copy gives strtol a terminated string, which a string_view does not
            // promise.
            const std::string value(arguments[++i]);
            if (a == "--out") {
                call.out = value;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "12x" leaves end on the x and
            // is refused. An empty value has to be tested by itself, because end then already
            // points at the terminator. Numbers too big for a long come back as its limits and
            // fail the range test.
            if (value.empty() || *end != '\0' || n < 0 || n > 255) {
                bad_compare("--tolerance " + shown_value(value) +
                            ": expected a whole number from 0 to 255");
                return false;
            }
            call.tolerance = int(n);
        } else if (a.starts_with("--")) {
            bad_compare("unknown option " + shown_value(a) +
                        ": expected --tolerance N or --out DIR");
            return false;
        } else {
            // A word with a single dash lands here too, so "-o" counts as a path.
            paths.emplace_back(a);
        }
    }
    // Counted after the loop, so options may stand before, between or after the two paths.
    if (paths.size() != 2) {
        bad_compare("expected ACTUAL and REFERENCE (two PNG files or two folders), got " +
                    std::to_string(paths.size()) + " paths");
        return false;
    }
    call.actual = paths[0];
    call.reference = paths[1];
    return true;
}

// The frames of a folder: its PNG files, without the difference and error pictures that
// comparisons leave beside them.
std::set<std::string> frames_in(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    // With an error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ignored)) {
        const std::string name = e.path().filename().string();
        // Difference pictures go into the actual folder by default. Without the suffix tests, a
        // second run would take the first run's a_diff.png for a frame that the reference lacks.
        if (e.is_regular_file(ignored) && name.ends_with(".png") && !name.ends_with("_diff.png") &&
            !name.ends_with("_err.png"))
            names.insert(name);
    }
    return names;
}

// A pair that cannot be read counts in compared but not in differing, so bad_input has to be
// looked at before the counts mean anything.
struct Tally {
    int compared = 0, differing = 0;
    bool bad_input = false;
};

void compare_pair(const std::string& label, const std::string& actual_path,
                  const std::string& reference_path, const CompareCall& call,
                  const std::string& out_dir, Tally& tally) {
    ++tally.compared;
    std::vector<uint8_t> actual, reference;
    std::string error;
    // The second picture is not read when the first fails, so a bad pair gives one line on stderr.
    // The caller goes on with the remaining pairs.
    if (!read_panel_picture(actual_path, actual, error) ||
        !read_panel_picture(reference_path, reference, error)) {
        std::fprintf(stderr, "novixemu compare: %s\n", error.c_str());
        tally.bad_input = true;
        return;
    }
    const PictureDifference d = compare_pictures(actual, reference, call.tolerance);
    if (d.pixels == 0)
        return;
    ++tally.differing;
    // The picture is named after the actual file: frame_07.png gives frame_07_diff.png.
    const std::string stem = fs::path(actual_path).stem().string();
    const std::string diff_path = (fs::path(out_dir) / (stem + "_diff.png")).string();
    std::string written;
    // A failed write is only mentioned in the printed line; the pair still counts as differing and
    // the exit status does not change.
    if (write_difference_picture(diff_path, actual, reference, call.tolerance, error))
        written = "; difference picture " + diff_path;
    else
        written = "; no difference picture: " + error;
    std::printf(
        "%s: %llu pixel%s differ%s, the first at (%u, %u): actual #%06X, reference "
        "#%06X%s\n",
        label.c_str(), static_cast<unsigned long long>(d.pixels), d.pixels == 1 ? "" : "s",
        d.pixels == 1 ? "s" : "", d.first_x, d.first_y, d.actual_rgb, d.reference_rgb,
        written.c_str());
}

void compare_folders(const CompareCall& call, const std::string& out_dir, Tally& tally) {
    const std::set<std::string> actual = frames_in(call.actual);
    const std::set<std::string> reference = frames_in(call.reference);
    // The union of both sides, so that a frame missing from either one is reported. The set keeps
    // the output in name order.
    std::set<std::string> all = actual;
    all.insert(reference.begin(), reference.end());
    for (const std::string& name : all) {
        const bool in_actual = actual.count(name) != 0, in_reference = reference.count(name) != 0;
        if (in_actual && in_reference) {
            compare_pair(name, (fs::path(call.actual) / name).string(),
                         (fs::path(call.reference) / name).string(), call, out_dir, tally);
            continue;
        }
        // A frame without a partner is a difference, not bad input, and leads to exit status 1.
        ++tally.compared;
        ++tally.differing;
        std::printf("%s: only in %s, not in %s\n", name.c_str(),
                    (in_actual ? call.actual : call.reference).c_str(),
                    (in_actual ? call.reference : call.actual).c_str());
    }
}

}  // namespace

int run_compare(Arguments arguments) {
    CompareCall call;
    if (!parse(arguments, call))
        return 2;
    std::error_code ignored;
    const fs::file_status actual = fs::status(call.actual, ignored);
    const fs::file_status reference = fs::status(call.reference, ignored);
    for (const auto& [path, status] :
         {std::pair{call.actual, actual}, {call.reference, reference}}) {
        if (!fs::exists(status))
            return bad_compare(path + ": no such file or folder");
    }
    // Both paths must be of the same kind; a file against a folder satisfies neither test and is
    // refused below.
    const bool folders = fs::is_directory(actual) && fs::is_directory(reference);
    const bool files = fs::is_regular_file(actual) && fs::is_regular_file(reference);
    if (!folders && !files) {
        return bad_compare(call.actual + " and " + call.reference +
                           ": expected two PNG files or two folders");
    }
    std::string out_dir = call.out;
    // For shots/a.png this gives shots. A bare a.png has an empty parent path, which the next test
    // turns into the current folder.
    if (out_dir.empty())
        out_dir = folders ? call.actual : fs::path(call.actual).parent_path().string();
    if (out_dir.empty())
        out_dir = ".";
    std::error_code created;
    // A folder that already exists is no error, hence the test of the error code and not of the
    // returned value. This runs before the comparison, so the folder is created even when the
    // pictures turn out equal.
    fs::create_directories(out_dir, created);
    if (created)
        return bad_compare("--out " + out_dir + ": cannot be created: " + created.message());

    Tally tally;
    if (folders) {
        compare_folders(call, out_dir, tally);
        // Without this test, two folders without frames would be reported as equal.
        if (tally.compared == 0) {
            return bad_compare("no PNG files in " + call.actual + " or " + call.reference);
        }
    } else {
        compare_pair(call.actual, call.actual, call.reference, call, out_dir, tally);
    }
    // Comes before the verdict: with one unreadable pair and no differing ones, the code below
    // would print "equal" and return 0.
    if (tally.bad_input)
        return 2;
    const std::string pictures =
        std::to_string(tally.compared) + (tally.compared == 1 ? " picture" : " pictures");
    if (tally.differing == 0) {
        const std::string tolerance =
            call.tolerance ? ", tolerance " + std::to_string(call.tolerance) : "";
        std::printf("novixemu compare: equal (%s%s)\n", pictures.c_str(), tolerance.c_str());
        return 0;
    }
    std::printf("novixemu compare: %d of %s differ%s\n", tally.differing, pictures.c_str(),
                tally.differing == 1 ? "s" : "");
    return 1;
}

}  // namespace novixemu_tool
