// The client programs (programs.cpp) and the examples, each run as its own process against the
// shared library, headless and fast, as a user runs them: what each program checked of the
// contract, its exit status and stderr, the frame it showed, its statistics, and its trace.
//
// Traces: every program here is run twice, the second time on two CPUs only (taskset), and the
// first columns of the two traces must be byte for byte the same; each trace must also hold the
// program's whole conversation with the chip, in order, up to the line it ends with.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "reference_picture.h"

namespace {

namespace fs = std::filesystem;

const std::string CLIENT = NOVIXEMU_CLIENT;
const std::string HERE = CLIENT_SOURCE_DIR;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first column of each line: what two runs must agree on.
std::vector<std::string> first_columns(const std::string& trace) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\t')));
    return lines;
}

// "2,3": the first two CPUs this process may run on, for taskset.
std::string first_two_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    }
    return cpus.size() == 2 ? std::to_string(cpus[0]) + "," + std::to_string(cpus[1])
                            : std::to_string(cpus.at(0));
}

struct ClientRun {
    int status = -1;
    std::string output;              // stdout and stderr
    std::vector<std::string> trace;  // first columns; empty without a trace
    std::vector<uint8_t> frame;      // the captured frame, RGB; empty without one
};

// A fresh folder of this test in the temporary folder.
class Scratch {
  public:
    explicit Scratch(const std::string& name)
        : dir_(fs::path(::testing::TempDir()) /
               ("novixemu-client-" + name + "-" + std::to_string(test_support::process_id()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    fs::path operator/(const std::string& name) const { return dir_ / name; }

  private:
    fs::path dir_;
};

struct Launch {
    std::string program = CLIENT;
    std::vector<std::string> arguments;
    std::vector<std::string> settings;  // NAME=value, beside the headless defaults below
    bool traced = true;
    bool pinned = false;
    int capture_frame = 0;  // a frame to capture as PNG, 0: none

    Launch& with(const std::string& setting) {
        settings.push_back(setting);
        return *this;
    }
    Launch& untraced() {
        traced = false;
        return *this;
    }
    Launch& on_two_cpus(bool on = true) {
        pinned = on;
        return *this;
    }
    Launch& capturing(int frame) {
        capture_frame = frame;
        return *this;
    }
};

Launch client_program(const std::string& name) {
    Launch l;
    l.arguments = {name};
    return l;
}

Launch example(const std::string& path) {
    Launch l;
    l.program = path;
    return l;
}

ClientRun launch(const Launch& l, const Scratch& scratch, const std::string& tag = "run") {
    const fs::path trace = scratch / (tag + ".trace"), frames = scratch / (tag + "-frames");
    std::vector<std::string> settings = {"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_TOUCH=none",
                                         "NOVIXEMU_STATS=1"};
    if (l.traced)
        settings.push_back("NOVIXEMU_TRACE=" + trace.string());
    if (l.capture_frame) {
        settings.push_back("NOVIXEMU_CAPTURE=" + frames.string());
        settings.push_back("NOVIXEMU_CAPTURE_FRAMES=" + std::to_string(l.capture_frame));
    }
    settings.insert(settings.end(), l.settings.begin(), l.settings.end());
    std::vector<std::string> arguments = l.arguments;
    std::string program = l.program;
    if (l.pinned) {
        arguments.insert(arguments.begin(), {"-c", first_two_cpus(), program});
        program = TASKSET;
    }
    const test_support::ProcessResult result =
        test_support::run_child(program, settings, arguments);
    ClientRun run{result.status, result.output, {}, {}};
    if (l.traced)
        run.trace = first_columns(read_file(trace));
    if (l.capture_frame && fs::exists(frames)) {
        for (const fs::directory_entry& e : fs::directory_iterator(frames)) {
            std::string error;
            EXPECT_TRUE(reference_picture::read_png(e.path().string(), run.frame, error)) << error;
        }
    }
    return run;
}

// The pixel at (x, y) as 0xRRGGBB.
uint32_t pixel(const ClientRun& run, int x, int y) {
    const size_t at = 3 * (size_t(y) * reference_picture::WIDTH + size_t(x));
    if (run.frame.size() < at + 3)
        return 0xFFFFFFFF;
    return uint32_t(run.frame[at]) << 16 | uint32_t(run.frame[at + 1]) << 8 | run.frame[at + 2];
}

// The number after `key` in the statistics line, or -1.
long statistic(const ClientRun& run, const std::string& key) {
    const size_t line = run.output.find("novixemu: statistics:");
    if (line == std::string::npos)
        return -1;
    const size_t at = run.output.find(key + " ", line);
    return at == std::string::npos ? -1 : std::stol(run.output.substr(at + key.size() + 1));
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void expect_checked(const ClientRun& run, const std::string& program) {
    EXPECT_NE(run.output.find("client: " + program + ": "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" checks passed"), std::string::npos) << run.output;
}

// The contract, one program at a time.

TEST(Client, BootsWithItsIdentityAfterTheBootTimeAndKeepsRegisterWidths) {
    Scratch scratch("boot");
    const ClientRun run = launch(client_program("boot").with("NOVIXEMU_BOOT_MS=400"), scratch);
    expect_checked(run, "boot");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statistic(run, "frames"), 0) << "the panel was never programmed";
    EXPECT_GE(statistic(run, "ignored writes"), 3) << run.output;
    // A read, a write, and the poll until the boot (its reads before it only counted).
    ASSERT_GE(run.trace.size(), 3u);
    EXPECT_EQ(run.trace[0], "bus   read REG_CHIP_ID -> 0x00 (8-bit)");
    EXPECT_EQ(run.trace[1], "bus   write REG_CHIP_ID = 0x55 (8-bit)");
    EXPECT_EQ(run.trace[2], "bus   read REG_CHIP_ID -> 0x7C (8-bit)");
}

TEST(Client, TheDisplayComesOnWithItsTimingAndShowsOnlyTheVisibleSize) {
    Scratch scratch("display");
    const ClientRun run = launch(client_program("display").capturing(20), scratch);
    expect_checked(run, "display");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(pixel(run, 10, 10), 0x2040C0u);
    EXPECT_EQ(pixel(run, 239, 135), 0x2040C0u);
    EXPECT_EQ(pixel(run, 240, 10), 0u) << "beyond REG_LINE_VISIBLE";
    EXPECT_EQ(pixel(run, 10, 136), 0u) << "beyond REG_FRAME_VISIBLE";
}

TEST(Client, AListWrittenDirectlyIsShownAsItWasWhenSwapped) {
    Scratch scratch("direct-list");
    const ClientRun run = launch(client_program("direct-list").capturing(20), scratch);
    expect_checked(run, "direct-list");
    EXPECT_EQ(pixel(run, 100, 100), 0xFF8000u) << "the point";
    EXPECT_EQ(pixel(run, 350, 100), 0x00FF00u) << "the rectangle";
    EXPECT_EQ(pixel(run, 10, 10), 0u) << "the clear colour, not the list written later";
    EXPECT_EQ(statistic(run, "swaps"), 1);
}

TEST(Client, AListBuiltByTheCoprocessorIsShown) {
    Scratch scratch("coprocessor-list");
    const ClientRun run = launch(client_program("coprocessor-list").capturing(20), scratch);
    expect_checked(run, "coprocessor-list");
    EXPECT_EQ(pixel(run, 240, 136), 0xFFFFFFu);
    EXPECT_EQ(pixel(run, 10, 10), 0x102030u);
    EXPECT_EQ(statistic(run, "coprocessor commands"), 2);
    EXPECT_EQ(statistic(run, "display-list words"), 7);
}

// Untraced, where nothing holds the display back: REG_LIST_SWAP after a drain past a waiting
// CC_LIST_START, on every core count.
TEST(Client, RegListSwapReadsZeroOnceTheFifoDrainedPastAListStartThatWaited) {
    Scratch scratch("swap-register");
    for (bool pinned : {false, true}) {
        const ClientRun run =
            launch(client_program("swap-register").untraced().on_two_cpus(pinned), scratch);
        expect_checked(run, "swap-register");
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

// Programs whose checks are all their own: FIFO offsets round the ring; CC_FILL, CC_COPY,
// CC_APPEND_LIST and a streamed CC_DECOMPRESS; text and numbers, a cell per character; the touch
// registers against a script on an uncalibrated panel; a calibration, after which a press reads
// its screen position and the object's tag.
TEST(Client, ProgramsThatCheckTheContractThemselves) {
    const std::pair<const char*, std::string> programs[] = {
        {"fifo-wrap", ""},
        {"memory-commands", ""},
        {"text", ""},
        {"touch", "NOVIXEMU_TOUCH=" + HERE + "/client_touch.txt"},
        {"calibrate", "NOVIXEMU_TOUCH=" + HERE + "/client_calibrate.txt"},
    };
    for (const auto& [program, setting] : programs) {
        SCOPED_TRACE(program);
        Scratch scratch(program);
        Launch l = client_program(program);
        if (!setting.empty())
            l.with(setting);
        const ClientRun run = launch(l, scratch);
        expect_checked(run, program);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(statistic(run, "faults"), 0);
    }
}

TEST(Client, FaultsStopTheCoprocessorAndRegCoproResetClearsThem) {
    Scratch scratch("fault-reset");
    const ClientRun run = launch(client_program("fault-reset"), scratch);
    expect_checked(run, "fault-reset");
    EXPECT_EQ(run.status, 1) << "a run that faulted never ends with 0\n" << run.output;
    for (const char* line :
         {"novixemu: coprocessor fault: unknown command 0xFFFFFF7A at FIFO offset 0x010",
          "novixemu: coprocessor fault: REG_FIFO_WRITE at FIFO offset 0x010: write offset 0x0012 "
          "is not a multiple of 4",
          "novixemu: coprocessor fault: CC_APPEND_LIST at FIFO offset 0x010",
          "novixemu: coprocessor fault: CC_COPY at FIFO offset 0x010: source 0x0A0000 + 4 bytes is "
          "outside readable memory",
          "novixemu: coprocessor fault: display-list word at FIFO offset"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_EQ(statistic(run, "faults"), 5);
}

// However the swap requests fall (traced, each waits for the one before; untraced, two may
// merge), the unknown word is named once and counted once.
TEST(Client, AnUnknownListWordIsNamedOnceAndCountedOnce) {
    Scratch scratch("unknown-words");
    for (bool traced : {true, false}) {
        Launch l = client_program("unknown-words");
        if (!traced)
            l.untraced();
        const ClientRun run = launch(l, scratch);
        expect_checked(run, "unknown-words");
        EXPECT_EQ(count_of(run.output,
                           "unknown display-list word 0x3A123456 at index 1 of the "
                           "list shown from frame 1, skipped"),
                  1u)
            << run.output;
        EXPECT_EQ(statistic(run, "unknown display-list words"), 1) << run.output;
        if (traced) {
            EXPECT_EQ(std::count_if(run.trace.begin(), run.trace.end(),
                                    [](const std::string& line) {
                                        return line.starts_with("disp  unknown display-list word");
                                    }),
                      1)
                << "named once in the trace";
        }
    }
}

// Traces of programs that are not the demo.

struct TraceCase {
    const char* name;
    Launch launch;
    int status;
    // First-column lines, or their beginnings, that the trace holds in this order.
    std::vector<std::string> in_order;
    std::string last;  // the beginning of the trace's last line
};

const std::string HELLO = EXAMPLE_HELLO, TOUCH_PAINT = EXAMPLE_TOUCH_PAINT;

std::vector<TraceCase> trace_cases() {
    // Reads of REG_CHIP_ID before the boot are counted in the second column of the first read
    // after it: whether there were any depends on when the program's thread began.
    const std::vector<std::string> start_up = {
        "bus   read REG_CHIP_ID -> 0x7C (8-bit)", "bus   write REG_LINE_TOTAL = 0x0224",
        "bus   write REG_FRAME_TOTAL = 0x0124",   "bus   write REG_LINE_VISIBLE = 0x01E0",
        "bus   write REG_FRAME_VISIBLE = 0x0110", "bus   write REG_PCLK_DIV = 0x05 (8-bit)"};
    auto after_start_up = [&](std::vector<std::string> more) {
        std::vector<std::string> all = start_up;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    return {
        {"idle", client_program("idle"), 0,
         after_start_up({"bus   write MEM_DISPLAY_LIST+0x0000 12 bytes: dl_clear_rgb 0x336699; "
                         "dl_clear_buffers colour=1 stencil=1 tag=1; dl_list_end",
                         "bus   write REG_LIST_SWAP = 0x02 (8-bit)", "disp  swap"}),
         "bus   read REG_FIFO_READ -> 0x0000 (16-bit)"},
        {"fault", client_program("fault"), 1,
         after_start_up({"cop   0x000 CC_LIST_START", "cop   0x004 dl_clear_rgb 0x804020",
                         "cop   0x008 dl_list_end", "cop   0x00C CC_LIST_SWAP", "disp  swap",
                         "fault CC_COPY at FIFO offset 0x010: source 0x0A0000 + 4 bytes is "
                         "outside readable memory"}),
         "bus   read REG_FIFO_READ -> 0x0FFF (16-bit)"},
        {"poll-forever",
         client_program("poll-forever"),
         0,
         {"bus   read REG_CHIP_ID -> 0x7C (8-bit)", "bus   read REG_FIFO_WRITE -> 0x0000",
          "bus   write MEM_COMMAND_FIFO+0x000 20 bytes", "bus   write REG_FIFO_WRITE = 0x0014",
          "cop   0x000 CC_LIST_START", "cop   0x004 dl_clear_rgb 0x102030",
          "cop   0x008 dl_list_end", "cop   0x00C CC_LIST_SWAP"},
         "bus   read REG_FIFO_READ -> 0x0010 (16-bit)"},
        {"text-readback", client_program("text-readback"), 0,
         after_start_up({"bus   write REG_FIFO_WRITE = 0x0030", "cop   0x000 CC_LIST_START",
                         "cop   0x00C CC_PRINT_TEXT x=240 y=136 font=28 options=0x0600 \"Read me "
                         "back\" -> 13 words",
                         "cop   0x028 dl_list_end", "cop   0x02C CC_LIST_SWAP", "disp  swap",
                         "bus   read REG_FIFO_READ -> 0x0030 (16-bit)",
                         "bus   read REG_LIST_FILL -> 0x0040 (16-bit)",
                         "bus   read MEM_DISPLAY_LIST+0x0000 64 bytes:"}),
         "bus   read REG_LIST_SWAP -> 0x00 (8-bit)"},
        {"busy", client_program("busy"), 0,
         after_start_up({"bus   write REG_LIST_SWAP = 0x02 (8-bit)", "disp  swap",
                         "bus   read REG_LIST_SWAP -> 0x00 (8-bit)",
                         "bus   write MEM_GENERAL+0x00000 4 bytes: 00 00 00 00",
                         "bus   write MEM_GENERAL+0x00000 4 bytes: 1b 00 00 00"}),
         "end   cut here: the program was still at work after the run ended at frame 30; left "
         "out is all from its first read with REG_FRAME_COUNT at 29 on"},
        {"touch",
         client_program("touch").with("NOVIXEMU_TOUCH=" + HERE + "/client_touch.txt"),
         0,
         {"disp  swap", "touch press x=100 y=200 raw=268,212 REG_TOUCH_POSITION=0x010C00D4",
          "bus   read REG_TOUCHED_TAG -> 0x05 (8-bit)",
          "touch move x=120 y=180 raw=306,251 REG_TOUCH_POSITION=0x013200FB", "touch release",
          "bus   read REG_TOUCH_POSITION -> 0x80008000 (32-bit)"},
         "bus   read REG_TOUCHED_TAG -> 0x00 (8-bit)"},
        {"hello", example(HELLO).with("NOVIXEMU_FRAMES=30"), 0,
         after_start_up({"bus   read REG_FIFO_WRITE -> 0x0000", "cop   0x000 CC_LIST_START",
                         "cop   0x034 CC_PRINT_TEXT x=240 y=200 font=28 options=0x0600 \"Hello, "
                         "Veltra!\" -> 15 words",
                         "cop   0x054 CC_LIST_SWAP", "disp  swap"}),
         "bus   read REG_FIFO_READ -> 0x0058 (16-bit)"},
        // Its touches timed by its swaps: timed by frame numbers, a frame the program misses
        // on a busy machine would move a touch to another of its lists.
        {"touch_paint",
         example(TOUCH_PAINT).with("NOVIXEMU_TOUCH=" + HERE + "/touch_paint_swaps.txt"),
         0,
         {"cop   0x02C CC_TOUCH_CALIBRATE result=1", "touch press x=60 y=220",
          "touch move x=130 y=90", "touch release", "touch press x=340 y=150", "touch release",
          "touch press x=380 y=70", "touch move x=440 y=240", "touch release"},
         "bus   read REG_LIST_SWAP -> 0x02 (8-bit)"},
    };
}

void PrintTo(const TraceCase& c, std::ostream* out) {
    *out << c.name;
}

class ClientTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ClientTrace, HoldsTheWholeRunAndIsTheSameOnTwoRunsAndTwoCpus) {
    const TraceCase& c = GetParam();
    Scratch scratch(std::string("trace-") + c.name);
    Launch first = c.launch, pinned = c.launch;
    pinned.on_two_cpus();
    const ClientRun one = launch(first, scratch, "one"), two = launch(pinned, scratch, "two");
    ASSERT_EQ(one.status, c.status) << one.output;
    ASSERT_EQ(two.status, c.status) << two.output;
    ASSERT_FALSE(one.trace.empty()) << one.output;
    size_t at = 0;
    for (const std::string& expected : c.in_order) {
        const auto found =
            std::find_if(one.trace.begin() + at, one.trace.end(),
                         [&](const std::string& l) { return l.starts_with(expected); });
        ASSERT_NE(found, one.trace.end()) << "no \"" << expected << "\" after line " << at;
        at = size_t(found - one.trace.begin()) + 1;
    }
    EXPECT_TRUE(one.trace.back().starts_with(c.last)) << "the last line: " << one.trace.back();
    // An endless program that never waits on what it reads can be descheduled past frames the
    // display shows without it, so how far it got before the run's last frame is the machine's,
    // not the program's: two cut traces agree line for line up to the shorter one's cut.
    std::vector<std::string> first_lines = one.trace, second_lines = two.trace;
    if (c.last.starts_with("end   cut here")) {
        ASSERT_TRUE(two.trace.back().starts_with(c.last)) << "the last line: " << two.trace.back();
        first_lines.pop_back();
        second_lines.pop_back();
        const size_t common = std::min(first_lines.size(), second_lines.size());
        first_lines.resize(common);
        second_lines.resize(common);
    }
    if (first_lines != second_lines) {
        size_t differ = 0;
        while (differ < std::min(first_lines.size(), second_lines.size()) &&
               first_lines[differ] == second_lines[differ])
            ++differ;
        ADD_FAILURE() << "the two runs differ from line " << differ + 1 << " (of "
                      << one.trace.size() << " and " << two.trace.size() << "): \""
                      << (differ < first_lines.size() ? first_lines[differ] : "") << "\" and \""
                      << (differ < second_lines.size() ? second_lines[differ] : "") << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ClientTrace, ::testing::ValuesIn(trace_cases()),
                         [](const ::testing::TestParamInfo<TraceCase>& param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// What a pipe has taken cannot be taken back: the trace keeps the lines it may have to leave out
// in memory until the end, so an endless program traced into a pipe is cut where its file is.
TEST(ClientTraceIntoAPipe, IsCutWhereAFileIs) {
    Scratch scratch("pipe");
    const fs::path pipe = scratch / "trace.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = read_file(pipe); });
    const ClientRun run =
        launch(client_program("busy").untraced().with("NOVIXEMU_TRACE=" + pipe.string()), scratch);
    reader.join();
    ASSERT_EQ(run.status, 0) << run.output;
    const ClientRun file = launch(client_program("busy"), scratch, "file");
    const std::vector<std::string> lines = first_columns(piped);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("end   cut here")) << lines.back();
    EXPECT_EQ(lines, file.trace);
}

}  // namespace
