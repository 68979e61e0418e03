// Every kind of output target, met as a user's program meets it: output_client (a program of our
// own linked with libnovixemu.so) runs with each case's settings in a folder of its own, as root
// too, and the case checks the exit status, the one line said, what was written, and that
// nothing else in the folder, nor anything its links name, has changed.
// FIFOs, device nodes, sockets and /proc are Linux's; the suite is built there only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "platform/user_folders.h"
#include "session/capture/file_writer.h"

namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, so a check on its content
// fails as an ordinary expectation instead of throwing.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held; its folder must already exist. The temporary stream closes at
// the end of the statement, so the bytes are in the file before the caller's next step.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What a folder holds, links not followed: each name with its kind and, for a file, its bytes;
// for a link, where it points; for a device, its numbers.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    // The iterator by default does not descend into links to folders, so such a link is one entry
    // and what lies behind it is not listed under the link's name.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Works on the path's text alone. Resolving the path instead would give a link the name of
        // its target.
        const std::string name = it->path().lexically_relative(root).string();
        struct stat st {};
        // lstat describes a link itself, where stat would describe what it names. Should the call
        // fail, the zeroed st matches none of the kinds below and the entry becomes "other".
        lstat(it->path().c_str(), &st);
        if (S_ISLNK(st.st_mode))
            entries[name] = "link to " + fs::read_symlink(it->path()).string();
        else if (S_ISREG(st.st_mode))
            entries[name] = "file " + read_file(it->path());
        else if (S_ISDIR(st.st_mode))
            entries[name] = "folder";
        else if (S_ISCHR(st.st_mode))
            entries[name] = "device " + std::to_string(major(st.st_rdev)) + ":" +
                            std::to_string(minor(st.st_rdev));
        else if (S_ISFIFO(st.st_mode))
            entries[name] = "fifo";
        else
            entries[name] = "other";
    }
    return entries;
}

// lstat again, so a link to the right device does not pass, and neither does a regular file that
// has taken the node's place.
bool is_device(const fs::path& path, unsigned major_number, unsigned minor_number) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
           major(st.st_rdev) == major_number && minor(st.st_rdev) == minor_number;
}

bool is_a_fifo(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A device node of our own standing in for /dev/full (1:7) or /dev/null (1:3): the test then
// never risks the system's own nodes. Creating one needs root; without it the system's node is
// used, which a user's run can never replace.
fs::path device(const fs::path& dir, const char* name, unsigned minor_number) {
    const fs::path node = dir / name;
    // Fails without the privilege, and also when the name is already there, so each call in a
    // folder needs a name of its own.
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor_number)) == 0)
        return node;
    // Knows two minor numbers: 7 gives the full disk, and anything else falls to /dev/null.
    return minor_number == 7 ? "/dev/full" : "/dev/null";
}

// A FIFO and a reader on it, from before the run to after it. The test holds a writing end of
// its own meanwhile, so the reader sees no end before the program has opened and closed its own.
class FifoReader {
  public:
    // `keep` bytes read, the reader goes away (closing its end).
    FifoReader(const fs::path& path, size_t keep = SIZE_MAX) {
        // Close-on-exec: the program must not hold ends of its own, or it would never see the
        // reader go.
        mkfifo(path.c_str(), 0644);
        // The order of the two opens matters. Opening the reading end without O_NONBLOCK would
        // wait for a writer, and opening the writing end with O_NONBLOCK fails with ENXIO unless a
        // reader is already there.
        read_end_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        held_end_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Clears O_NONBLOCK again, so that the thread's read waits for data. Otherwise it would
        // return -1 on the still empty pipe and end the loop before the program had written.
        fcntl(read_end_, F_SETFL, 0);
        // Reading goes on in a thread while the program runs, because a pipe holds a limited
        // amount and a writer blocks once it is full. Until it is joined, bytes_ belongs to this
        // thread.
        reader_ = std::thread([this, keep] {
            char buffer[4096];
            ssize_t n;
            // The limit is tested between reads, so more than `keep` bytes may arrive: with keep
            // 1, the first read may take up to 4096 bytes and then the loop ends. With SIZE_MAX it
            // runs until the last writing end closes.
            while (bytes_.size() < keep && (n = ::read(read_end_, buffer, sizeof buffer)) > 0)
                bytes_.append(buffer, size_t(n));
            // This is the FIFO's one reading end, so from here on a write to it fails, even though
            // the test still holds its writing end.
            close(read_end_);
        });
    }
    // The thread captures `this`, so the object must stay at one address for its whole life.
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader() { finish(); }

    // Everything the reader got, once the program is gone.
    const std::string& finish() {
        // The held end has to close before the join: while it is open, the thread's read never
        // sees the end of the pipe and the join would wait for ever. A second call finds -1 and a
        // joined thread and just returns the bytes, which lets checks and the destructor call it
        // again.
        if (held_end_ >= 0)
            close(held_end_);
        held_end_ = -1;
        if (reader_.joinable())
            reader_.join();
        return bytes_;
    }

  private:
    int read_end_ = -1, held_end_ = -1;
    std::thread reader_;
    std::string bytes_;
};

// The status stays -1 when the pipes could not be made. Otherwise it is the program's exit status,
// or 128 plus the number of the signal that ended it.
struct ClientRun {
    int status = -1;
    std::string output;
};

// Starts output_client with `settings` (and nothing else of NOVIXEMU_'s, and no display) in
// `folder`; `before_start` runs once its process number is known and before it starts.
ClientRun run_client(const fs::path& folder, const std::vector<std::string>& settings,
                     const std::vector<std::string>& arguments,
                     const std::function<void(pid_t)>& before_start) {
    // `output` carries what the program prints, on both streams; `go` holds the child back until
    // the parent has finished its preparations.
    int output[2], go[2];
    if (pipe(output) != 0 || pipe(go) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        close(output[1]);
        // With its own copy of the writing end closed, the child's read below returns 0 if the
        // parent goes away without giving the sign, and the child exits instead of waiting for
        // ever.
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 1)
            _exit(126);
        close(go[0]);
        // From here on, relative paths in the settings mean the case's folder. The program is
        // started after this step, so its own path must not depend on the old working folder.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        // The names are gathered first and removed afterwards, because unsetenv alters the very
        // list that `environ` walks through.
        std::vector<std::string> names;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "NOVIXEMU_", 9) == 0)
                names.emplace_back(*e, std::strchr(*e, '=') - *e);
        }
        for (const std::string& name : names)
            unsetenv(name.c_str());
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
            unsetenv(name);
        // putenv keeps the pointer it is given, hence the copy. A later setting replaces an
        // earlier one of the same name, so a case's NOVIXEMU_TOUCH=taps.txt wins over the default
        // NOVIXEMU_TOUCH=none that comes before it.
        for (const std::string& s : settings)
            putenv(strdup(s.c_str()));
        std::vector<char*> argv{const_cast<char*>(NOVIXEMU_OUTPUT_CLIENT)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The alarm survives execv. If it fires, the program dies of SIGALRM, signal 14, and the
        // run's status becomes 128 + 14 = 142, which no case expects.
        alarm(60);  // a run that hangs ends, and fails its case
        execv(NOVIXEMU_OUTPUT_CLIENT, argv.data());
        _exit(127);
    }
    // The parent must let go of its writing end, or the read loop below would never reach the end
    // of the output.
    close(output[1]);
    close(go[0]);
    // The child is still waiting on `go`, so files can be planted under its process number and the
    // folder recorded before the program does anything.
    before_start(pid);
    (void)!write(go[1], "g", 1);
    close(go[1]);
    ClientRun run;
    char buffer[4096];
    ssize_t n;
    // The output is read to its end before waiting for the child. Waiting first could hang both
    // sides, with the child blocked on a full pipe.
    while ((n = read(output[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, size_t(n));
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// One case's folder, its settings, and what it checks after the run.
struct Fixture {
    // Filled in by a case's setup. The test then uses it in this order: settings and arguments
    // start the child, plant runs while it is held, and check runs after it has ended.
    fs::path dir;
    std::vector<std::string> settings;
    std::vector<std::string> arguments;
    // Held by pointer so that a reader keeps its address when the vector grows: its thread uses
    // that address, and checks keep plain pointers to it.
    std::vector<std::unique_ptr<FifoReader>> readers;
    // Planted once the program's process number is known (a name made from it).
    std::function<void(pid_t)> plant = [](pid_t) {};
    std::function<void()> check = [] {};
};

// One row of the table. Its name also becomes part of the test's name, with everything but letters
// and digits turned into underscores, so two names must differ in more than punctuation.
struct Case {
    const char* name;
    // Makes the case's files in f.dir and adds its settings and checks.
    std::function<void(Fixture&)> setup;
    // In these rows 0 is a run that wrote its outputs, 2 a setting refused before the run, and 3
    // an output that failed while it was written.
    int status;
    // The one line the run must say, "{dir}" standing for the case's folder: exactly, or up to
    // a "..." at its end. Empty: the run must say nothing of a file it could not write.
    std::string line;
    // Names (relative to the folder, "name/" for everything beneath) that may change or appear.
    std::vector<std::string> changed;
};

// GoogleTest names a case by its words, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Replaces each mark, searching again from the start every time, so the folder's own path must not
// contain "{dir}".
std::string with_dir(std::string text, const fs::path& dir) {
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, dir.string());
    return text;
}

bool may_change(const std::string& name, const std::vector<std::string>& changed) {
    for (const std::string& c : changed) {
        // The added slash lets "a/" cover the folder "a" itself as well as "a/b/touches.txt", but
        // not a neighbour such as "ab". An entry without a slash matches that one name exactly.
        if (name == c || (c.ends_with("/") && (name + "/").starts_with(c)))
            return true;
    }
    return false;
}

// A last line without a line break still counts, and a line break at the very end adds no empty
// line.
std::vector<std::string> lines_of(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Ends at frame 20, the same length as the default NOVIXEMU_FRAMES=20. The press at 100 100 is
// what is_touch_script looks for in the recording made from it.
constexpr const char* TAPS = "3 press 100 100\n6 move 200 150\n9 release\n20 end\n";
constexpr const char* EXPECTED =
    ": expected a file in a folder this process can write, a device or a pipe";

bool is_gif(const std::string& bytes) {
    // The semicolon is the byte that closes a GIF, so a recording cut short fails here. The size
    // asks for more than a header and an empty image.
    return bytes.starts_with("GIF89a") && bytes.ends_with(";") && bytes.size() > 1000;
}
bool is_touch_script(const std::string& text) {
    // Looks for the press without its frame number, so the check does not depend on the frame at
    // which the recording places it.
    return text.starts_with("# touches") && text.find(" press 100 100\n") != std::string::npos &&
           text.ends_with(" end\n");
}
bool is_trace(const std::string& text) {
    return text.starts_with("bus   ") && text.ends_with("\n") &&
           text.find("MEM_DISPLAY_LIST") != std::string::npos;
}
// Counts each entry, whatever its name, so a temporary file left among the pictures fails both the
// extension check and the count.
void expect_pngs(const fs::path& folder, size_t count) {
    size_t pngs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
        EXPECT_TRUE(read_file(entry.path()).starts_with("\x89PNG")) << entry.path();
        ++pngs;
    }
    EXPECT_EQ(pngs, count) << folder;
}

const Case CASES[] = {
    {"missing folders are made, for every output alike",
     [](Fixture& f) {
         write_text(f.dir / "taps.txt", TAPS);
         // Two ways of naming a target are mixed here: the trace's path is absolute, the others
         // are relative to the case's folder, where the program is started.
         f.settings = {"NOVIXEMU_TOUCH=taps.txt",
                       "NOVIXEMU_TOUCH_RECORD=a/b/touches.txt",
                       "NOVIXEMU_TRACE=" + (f.dir / "c/trace.txt").string(),
                       "NOVIXEMU_RECORD=d/run.gif",
                       "NOVIXEMU_CAPTURE=e/frames",
                       "NOVIXEMU_CAPTURE_FRAMES=every:5"};
         f.check = [d = f.dir] {
             EXPECT_TRUE(is_touch_script(read_file(d / "a/b/touches.txt")));
             EXPECT_TRUE(is_trace(read_file(d / "c/trace.txt")));
             EXPECT_TRUE(is_gif(read_file(d / "d/run.gif")));
             // Frames 5, 10, 15 and 20 of the 20 that are run.
             expect_pngs(d / "e/frames", 4);
         };
     },
     0,
     "",
     {"a/", "c/", "d/", "e/"}},
    {"a folder that cannot be made, for root too, is found before the run",
     [](Fixture& f) { f.settings = {"NOVIXEMU_TOUCH_RECORD=/proc/novixemu-test/touches.txt"}; },
     2,
     "novixemu: NOVIXEMU_TOUCH_RECORD=/proc/novixemu-test/touches.txt: cannot create the folder "
     "/proc/novixemu-test: No such file or directory" +
         std::string(EXPECTED),
     {}},
    {"a capture folder nothing can be written in, for root too, is found before the run",
     [](Fixture& f) {
         // /proc/self is a link to the process's own numbered folder, so the expected line stops
         // with "..." before a part that differs from run to run.
         f.settings = {"NOVIXEMU_CAPTURE=/proc/self", "NOVIXEMU_CAPTURE_FRAMES=all"};
     },
     2,
     "novixemu: NOVIXEMU_CAPTURE=/proc/self: cannot create a file in /proc/...",
     {}},
    {"a file where a folder should be is found before the run",
     [](Fixture& f) {
         // The file is in the way of the folder that run.gif would need. The row lists no names
         // that may change, so "plain" must also keep its bytes.
         write_text(f.dir / "plain", "a file");
         f.settings = {"NOVIXEMU_RECORD=plain/run.gif"};
     },
     2,
     "novixemu: NOVIXEMU_RECORD=plain/run.gif: Not a directory" + std::string(EXPECTED),
     {}},
    {"a full disk is the recording's write error, and the device stays a device",
     [](Fixture& f) {
         const fs::path full = device(f.dir, "full", 7);
         f.settings = {"NOVIXEMU_RECORD=" + full.string()};
         // Succeeds only if the node is still a character device with the same numbers, which a
         // regular file renamed over it would not be.
         f.check = [full] { EXPECT_TRUE(is_device(full, 1, 7)); };
     },
     3,
     "novixemu: cannot write the recording {dir}/full: No space left on device",
     {}},
    {"a full disk is the touch recording's write error too",
     [](Fixture& f) {
         write_text(f.dir / "taps.txt", TAPS);
         const fs::path full = device(f.dir, "full", 7);
         f.settings = {"NOVIXEMU_TOUCH=taps.txt", "NOVIXEMU_TOUCH_RECORD=" + full.string()};
         f.check = [full] { EXPECT_TRUE(is_device(full, 1, 7)); };
     },
     3,
     "novixemu: cannot write the touch recording {dir}/full: No space left on device",
     {}},
    {"a full disk is the trace's write error too",
     [](Fixture& f) {
         const fs::path full = device(f.dir, "full", 7);
         f.settings = {"NOVIXEMU_TRACE=" + full.string()};
         f.check = [full] { EXPECT_TRUE(is_device(full, 1, 7)); };
     },
     3,
     "novixemu: cannot write the trace {dir}/full: No space left on device",
     {}},
    {"devices are written as they are, never replaced",
     [](Fixture& f) {
         write_text(f.dir / "taps.txt", TAPS);
         // The nodes share the numbers 1:3 but have different names. The row expects status 0, so
         // they must count as three separate outputs and not as one file named three times.
         const fs::path a = device(f.dir, "null-a", 3), b = device(f.dir, "null-b", 3),
                        c = device(f.dir, "null-c", 3);
         // Without root the three are the one /dev/null, which the run refuses twice.
         if (a == b)
             GTEST_SKIP() << "device nodes of its own need root";
         f.settings = {"NOVIXEMU_TOUCH=taps.txt", "NOVIXEMU_RECORD=" + a.string(),
                       "NOVIXEMU_TOUCH_RECORD=" + b.string(), "NOVIXEMU_TRACE=" + c.string()};
         f.check = [a, b, c] {
             EXPECT_TRUE(is_device(a, 1, 3));
             EXPECT_TRUE(is_device(b, 1, 3));
             EXPECT_TRUE(is_device(c, 1, 3));
         };
     },
     0,
     "",
     {}},
    {"pipes with a reader are written as they are and get every byte",
     [](Fixture& f) {
         write_text(f.dir / "taps.txt", TAPS);
         // Making the reader also makes the FIFO, so it exists before the folder is recorded and
         // the program opens a pipe that is already being read. The plain pointer is for the check
         // below; f.readers keeps ownership.
         FifoReader* gif =
             f.readers.emplace_back(std::make_unique<FifoReader>(f.dir / "gif.fifo")).get();
         FifoReader* touches =
             f.readers.emplace_back(std::make_unique<FifoReader>(f.dir / "touch.fifo")).get();
         FifoReader* trace =
             f.readers.emplace_back(std::make_unique<FifoReader>(f.dir / "trace.fifo")).get();
         f.settings = {"NOVIXEMU_TOUCH=taps.txt", "NOVIXEMU_RECORD=gif.fifo",
                       "NOVIXEMU_TOUCH_RECORD=touch.fifo", "NOVIXEMU_TRACE=trace.fifo"};
         f.check = [gif, touches, trace, d = f.dir] {
             EXPECT_TRUE(is_gif(gif->finish()));
             EXPECT_TRUE(is_touch_script(touches->finish())) << touches->finish();
             EXPECT_TRUE(is_trace(trace->finish()));
             EXPECT_TRUE(is_a_fifo(d / "gif.fifo") && is_a_fifo(d / "touch.fifo") &&
                         is_a_fifo(d / "trace.fifo"));
         };
     },
     0,
     "",
     {}},
    {"a pipe whose reader has gone is the output's write error",
     [](Fixture& f) {
         f.readers.emplace_back(std::make_unique<FifoReader>(f.dir / "trace.fifo", 1));
         // Overrides the default of 20 frames, so that the trace goes on being written well after
         // the reader has taken its first bytes and left.
         f.settings = {"NOVIXEMU_TRACE=trace.fifo", "NOVIXEMU_FRAMES=600"};
         // With SIGPIPE ignored, writing to a pipe without a reader returns EPIPE, the "Broken
         // pipe" of the expected line. The signal's default action would end the process instead,
         // seen here as status 128 + 13 = 141.
         f.arguments = {"ignore-sigpipe"};
     },
     3,
     "novixemu: cannot write the trace trace.fifo: Broken pipe",
     {}},
    {"a link to a file is followed once: what it names is replaced, the link stays",
     [](Fixture& f) {
         write_text(f.dir / "taps.txt", TAPS);
         // The victims are among the row's changed names and the links are not, so the comparison
         // after the run fails if a link is replaced or points elsewhere.
         for (const char* name : {"victim.gif", "victim.txt", "victim.trace"}) {
             write_text(f.dir / name, "what was there");
             fs::create_symlink(name, f.dir / ("link-to-" + std::string(name)));
         }
         // A link to nothing: the file is made where it points.
         fs::create_symlink("made.gif", f.dir / "link-to-nothing.gif");
         f.settings = {"NOVIXEMU_TOUCH=taps.txt", "NOVIXEMU_RECORD=link-to-victim.gif",
                       "NOVIXEMU_TOUCH_RECORD=link-to-victim.txt",
                       "NOVIXEMU_TRACE=link-to-victim.trace"};
         f.check = [d = f.dir] {
             EXPECT_TRUE(is_gif(read_file(d / "victim.gif")));
             EXPECT_TRUE(is_touch_script(read_file(d / "victim.txt")));
             EXPECT_TRUE(is_trace(read_file(d / "victim.trace")));
         };
     },
     0,
     "",
     {"victim.gif", "victim.txt", "victim.trace"}},
    {"a link to nothing is followed to where the file is made",
     [](Fixture& f) {
         // Neither the file nor the folder "sub" exists yet, so the run has to make both. The link
         // itself is not among the names that may change.
         fs::create_symlink("sub/made.gif", f.dir / "link.gif");
         f.settings = {"NOVIXEMU_RECORD=link.gif"};
         f.check = [d = f.dir] { EXPECT_TRUE(is_gif(read_file(d / "sub/made.gif"))); };
     },
     0,
     "",
     {"sub/"}},
    {"names planted at the temporary names of every output are left alone",
     [](Fixture& f) {
         write_text(f.dir / "taps.txt", TAPS);
         fs::create_directories(f.dir / "frames");
         const char* planted[] = {"run.gif.partial", "touches.txt.partial",
                                  "frames/frame-000005.png.part",
                                  "frames/frame-000010.png.partial"};
         // Gives victim-0 to victim-3, one for each planted link. The targets are absolute because
         // two of the links lie in frames/, where a relative "victim-2" would mean
         // frames/victim-2. Writing through a planted link would alter its victim, which may not
         // change.
         for (size_t i = 0; i < std::size(planted); ++i) {
             const std::string victim = "victim-" + std::to_string(i);
             write_text(f.dir / victim, "precious " + std::to_string(i));
             fs::create_symlink(fs::absolute(f.dir / victim), f.dir / planted[i]);
         }
         write_text(f.dir / "frames/frame-000015.png.part", "a file planted in the folder");
         // This name contains the program's process number, for example trace.txt.tmp-4211, so it
         // can be planted only after the fork. The folder is recorded after this step, so the link
         // and its victim are covered by the comparison too.
         f.plant = [d = f.dir](pid_t pid) {
             write_text(d / "victim-trace", "precious trace");
             fs::create_symlink(d / "victim-trace", d / ("trace.txt.tmp-" + std::to_string(pid)));
         };
         f.settings = {"NOVIXEMU_TOUCH=taps.txt",           "NOVIXEMU_RECORD=run.gif",
                       "NOVIXEMU_TOUCH_RECORD=touches.txt", "NOVIXEMU_TRACE=trace.txt",
                       "NOVIXEMU_CAPTURE=frames",           "NOVIXEMU_CAPTURE_FRAMES=every:5"};
         f.check = [d = f.dir] {
             EXPECT_TRUE(is_gif(read_file(d / "run.gif")));
             EXPECT_TRUE(is_touch_script(read_file(d / "touches.txt")));
             EXPECT_TRUE(is_trace(read_file(d / "trace.txt")));
         };
     },
     0,
     "",
     {"run.gif", "touches.txt", "trace.txt", "frames/frame-000005.png", "frames/frame-000010.png",
      "frames/frame-000015.png", "frames/frame-000020.png"}},
    {"the same file by a relative and an absolute path is refused before the run",
     [](Fixture& f) {
         // No file "out" exists yet, so the two settings cannot be matched as one existing file;
         // they meet once the relative path is resolved against the case's folder.
         f.settings = {"NOVIXEMU_TRACE=./out", "NOVIXEMU_RECORD=" + (f.dir / "out").string()};
     },
     2,
     "novixemu: NOVIXEMU_TRACE=./out and NOVIXEMU_RECORD={dir}/out name the same file: expected a "
     "file of its own for each output",
     {}},
    {"the same file through a link is refused before the run",
     [](Fixture& f) {
         // The target exists here and must still read "kept" afterwards, since the row allows no
         // change.
         write_text(f.dir / "session.txt", "kept");
         fs::create_symlink("session.txt", f.dir / "alias");
         f.settings = {"NOVIXEMU_RECORD=alias", "NOVIXEMU_TOUCH_RECORD=session.txt"};
     },
     2,
     "novixemu: NOVIXEMU_RECORD=alias and NOVIXEMU_TOUCH_RECORD=session.txt name the same file: "
     "expected a file of its own for each output",
     {}},
    {"a socket is never written or replaced",
     [](Fixture& f) {
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (f.dir / "socket").string();
         // sun_path has room for 108 bytes on Linux, the closing null included. A longer path
         // would be cut short here, so the test's temporary folder must not be too deep.
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
         ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
         // Closing the socket leaves its name in the folder, and that name is what the recording
         // is pointed at.
         close(s);
         f.settings = {"NOVIXEMU_RECORD=socket"};
     },
     2,
     "novixemu: NOVIXEMU_RECORD=socket: this is a socket" + std::string(EXPECTED),
     {}},
    {"the default capture folder has a fresh name nobody could know",
     [](Fixture& f) {
         fs::create_directories(f.dir / "victim-folder");
         // Plants a link under a name that could be foretold from the process number. Pictures
         // written through it would appear in victim-folder, which the row does not list as
         // changeable.
         f.plant = [d = f.dir](pid_t pid) {
             fs::create_directory_symlink(d / "victim-folder",
                                          d / ("novixemu-frames-" + std::to_string(pid)));
         };
         // auto without a display: headless, capturing into <tmp>/novixemu-frames-XXXXXX.
         f.settings = {"NOVIXEMU_FRONTEND=auto", "TMPDIR=" + f.dir.string(),
                       "NOVIXEMU_CAPTURE_FRAMES=every:5"};
         f.check = [d = f.dir] {
             size_t folders = 0;
             for (const auto& entry : fs::directory_iterator(d)) {
                 const std::string name = entry.path().filename().string();
                 // Passes over the planted link, whose ending is a process number and not 20
                 // characters from a-z and 2-7, along with the other names in the folder.
                 if (!std::regex_match(name, std::regex("novixemu-frames-[a-z2-7]{20}")))
                     continue;
                 ++folders;
                 // Asks for exactly read, write and search for the owner, and nothing for group or
                 // others.
                 EXPECT_EQ(fs::status(entry).permissions(), fs::perms::owner_all) << name;
                 expect_pngs(entry.path(), 4);
             }
             EXPECT_EQ(folders, 1u);
         };
     },
     0,
     "",
     {}},
};

class OutputFiles : public testing::TestWithParam<Case> {};

// Runs one row from start to end: setup, the held child, planting and recording the folder, the
// run, then the status, the lines said, the row's own check and finally a comparison of the folder
// before and after.
TEST_P(OutputFiles, StatusLineAndNothingElseTouched) {
    const Case& c = GetParam();
    Fixture f;
    // Gives each case run by this process its own folder; the process number in the name keeps
    // test processes running side by side apart.
    static int cases_run = 0;
    f.dir = fs::path(testing::TempDir()) /
            ("novixemu_outputs-" + std::to_string(getpid()) + "-" + std::to_string(++cases_run));
    fs::remove_all(f.dir);
    fs::create_directories(f.dir);
    c.setup(f);
    // A skip or a failed ASSERT inside setup returns from that function alone, so the test has to
    // look for it here before it starts the program.
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure())
        return;
    // Defaults for each case. The case's own settings follow them and win where both name the same
    // variable.
    std::vector<std::string> settings = {"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_FRAMES=20",
                                         "NOVIXEMU_TOUCH=none", "NOVIXEMU_STATS=0"};
    settings.insert(settings.end(), f.settings.begin(), f.settings.end());
    std::map<std::string, std::string> before;
    const ClientRun run = run_client(f.dir, settings, f.arguments, [&](pid_t pid) {
        f.plant(pid);
        // Taken after planting and before the program is let go, so planted names count as already
        // there.
        before = snapshot(f.dir);
    });
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    const std::vector<std::string> lines = lines_of(run.output);
    if (c.line.empty()) {
        EXPECT_EQ(run.output.find("cannot"), std::string::npos) << c.name << "\n" << run.output;
    } else {
        std::string expected = with_dir(c.line, f.dir);
        const bool prefix = expected.ends_with("...");
        if (prefix)
            expected.resize(expected.size() - 3);
        // The line has to be said exactly once, so a message that is repeated fails as surely as
        // one that is absent.
        size_t said = 0;
        for (const std::string& line : lines)
            said += prefix ? line.starts_with(expected) : line == expected;
        EXPECT_EQ(said, 1u) << c.name << ": expected the line\n" << expected << "\n" << run.output;
        // Refused before the run: that line is all it says. Failed during the run: no other
        // file is said to have failed.
        if (c.status == 2) {
            EXPECT_EQ(lines.size(), 1u) << c.name << "\n" << run.output;
        }
        // Searches for a second "cannot" after the first. If there is none at all, as in the lines
        // about two names for the same file, npos + 1 wraps to 0, the search starts from the
        // beginning and again finds nothing.
        EXPECT_EQ(run.output.find("cannot", run.output.find("cannot") + 1), std::string::npos)
            << c.name << "\n"
            << run.output;
    }
    // Comes before the folder is recorded again and before the readers are released, since checks
    // for pipes still use those readers.
    f.check();
    const std::map<std::string, std::string> after = snapshot(f.dir);
    // The loop below adds names of 36 characters: the 16 of "novixemu-frames-" and 20 more. The
    // slash it appends then covers the pictures inside. A planted link that ends in a process
    // number is shorter and stays under the comparison.
    std::vector<std::string> changed = c.changed;
    for (const auto& [name, entry] : after) {
        // The default capture folder's name is only known now.
        if (name.starts_with("novixemu-frames-") && name.size() == 36)
            changed.push_back(name.substr(0, 36) + "/");
    }
    // What was there must still be there with the same kind and content. Messages show 60
    // characters at most, because an entry for a file carries its whole content.
    for (const auto& [name, entry] : before) {
        if (may_change(name, changed))
            continue;
        auto now = after.find(name);
        EXPECT_TRUE(now != after.end() && now->second == entry)
            << c.name << ": " << name << " was " << entry.substr(0, 60) << ", now "
            << (now == after.end() ? "gone" : now->second.substr(0, 60));
    }
    // The other direction: a name that was not there before, such as a temporary file left behind,
    // fails unless the row allows it.
    for (const auto& [name, entry] : after) {
        EXPECT_TRUE(before.count(name) || may_change(name, changed))
            << c.name << ": " << name << " appeared: " << entry.substr(0, 60);
    }
    f.readers.clear();
    fs::remove_all(f.dir);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfTarget, OutputFiles, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& row) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "made, for" becomes "made__for". The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (const char* c = row.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The folder of a screenshot or a recording made by a key.
TEST(KeyOutputs, GoToTheCaptureFolderElseTheCurrentFolderElseThePictures) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("novixemu_key_outputs-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path pictures = dir / "Pictures";
    test_support::set_environment("XDG_PICTURES_DIR", pictures.c_str());
    // The working folder belongs to the whole process, so it is kept here and put back before the
    // temporary folder is removed.
    const fs::path working = fs::current_path();
    // A capture folder that is given comes back as it is, though no folder "frames" has been made.
    EXPECT_EQ(novixemu::folder_for_key_outputs("frames"), "frames");
    fs::current_path(dir);
    EXPECT_EQ(novixemu::folder_for_key_outputs(""), ".");
    // A folder no file can be made in, for root too.
    fs::current_path("/proc");
    EXPECT_EQ(novixemu::folder_for_key_outputs(""), pictures.string());
    fs::current_path(working);
    test_support::unset_environment("XDG_PICTURES_DIR");
    // The folder is made when the first file goes there.
    std::string error;
    // Nothing has created "Pictures" so far, so this succeeds only if write_file makes the missing
    // folder itself.
    EXPECT_TRUE(
        novixemu::write_file("the screenshot", (pictures / "shot.png").string(), "png", error))
        << error;
    EXPECT_EQ(read_file(pictures / "shot.png"), "png");
    fs::remove_all(dir);
}

TEST(KeyOutputs, ThePicturesFolderIsXdgsOrTheHomeFolders) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("novixemu_pictures-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    // "Bilder" differs from the plain "Pictures" on purpose: the result then tells whether this
    // file was read or the fallback under the home folder was used.
    write_text(dir / "config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // The rows go down the order of precedence: the variable wins over the config file, then the
    // file's entry with $HOME filled in, then "Pictures" in the home folder when the config folder
    // has no such file.
    struct Row {
        const char* pictures;  // XDG_PICTURES_DIR, or null
        const char* config;    // XDG_CONFIG_HOME under dir, or null
        std::string expected;
    } rows[] = {
        {"/srv/shots", "config", "/srv/shots"},
        {nullptr, "config", (dir / "home/Bilder").string()},
        {nullptr, "no-config-here", (dir / "home/Pictures").string()},
    };
    const char* home = std::getenv("HOME");
    // Copied before HOME is changed, because the pointer from getenv may no longer hold the old
    // value after that.
    const std::string saved_home = home ? home : "";
    test_support::set_environment("HOME", (dir / "home").c_str());
    for (const Row& r : rows) {
        if (r.pictures)
            test_support::set_environment("XDG_PICTURES_DIR", r.pictures);
        else
            test_support::unset_environment("XDG_PICTURES_DIR");
        // Set for each row, including the one whose folder does not exist, so the config of
        // whoever runs the tests is never consulted.
        test_support::set_environment("XDG_CONFIG_HOME", (dir / r.config).c_str());
        EXPECT_EQ(novixemu::platform::pictures_folder(), r.expected) << r.expected;
    }
    test_support::unset_environment("XDG_PICTURES_DIR");
    test_support::unset_environment("XDG_CONFIG_HOME");
    if (home)
        test_support::set_environment("HOME", saved_home.c_str());
    fs::remove_all(dir);
}

}  // namespace
