// The recording fake of the emulator library. The bus is decoded as it happens, because the
// answers (register reads, FIFO offsets) depend on the transaction in progress.
#include "fake_chip.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace fake_chip {
namespace {

// The ring occupies 0x108000 to 0x108FFF. Its size must stay a power of two, because offset
// differences are reduced with `& (FIFO_SIZE - 1)`.
constexpr uint32_t FIFO_BASE = 0x108000;
constexpr uint32_t FIFO_SIZE = 4096;
constexpr uint32_t REG_CHIP_ID = 0x102400;
constexpr uint32_t REG_FIFO_READ = 0x1024E4;
constexpr uint32_t REG_FIFO_WRITE = 0x1024E8;
constexpr uint32_t REG_TOUCH_POSITION = 0x102510;
constexpr uint32_t REG_TOUCHED_TAG = 0x102518;
constexpr uint8_t CHIP_ID_READY = 0x7C;
constexpr uint32_t NO_TOUCH = 0x80008000;
// Returned where the chip's answer carries nothing.
constexpr uint8_t MEANINGLESS = 0xEE;
// The fake's default record contents beyond the three fields the program knows.
constexpr uint8_t RECORD_FILL = 0x5A;

// The answers for one address. A set callback wins over the list; without one, `next` walks
// `values` and stays on the last entry, so the list must hold at least one value.
struct Script {
    std::vector<uint32_t> values;
    size_t next = 0;
    std::function<uint32_t()> callback;
};

// The transaction being decoded.
struct Open {
    bool active = false;
    // An index rather than a pointer, since appending to the transactions vector can move its
    // elements.
    size_t index = 0;  // into State::closed_or_open
    // Counts the bytes clocked since chip select 1, address phase included, and so tells on_byte
    // which phase it is in.
    size_t position = 0;
    // Latched at the first data byte, so the four bytes of a register belong to one answer even if
    // the value changes meanwhile.
    uint32_t read_value = 0;
};

// Everything the fake remembers sits in this one struct, so reset_state can clear it with a single
// assignment. A new field needs a default initializer that is its after-reset value.
struct State {
    std::vector<Event> events;
    std::vector<Transaction> transactions;
    std::vector<Publish> publishes;
    std::vector<std::string> errors;
    LibraryCalls library;

    std::array<uint8_t, FIFO_SIZE> fifo{};
    // Sparse storage for every address outside the ring; a byte that was never written has no
    // entry and loads as 0.
    std::map<uint32_t, uint8_t> memory;
    std::map<uint32_t, Script> scripts;

    // The coprocessor's position as last shown to the host. A publish leaves it alone; it moves in
    // poll_read_offset and set_fifo_offsets.
    uint16_t read_offset = 0;
    uint16_t write_offset = 0;
    int catch_up_polls = 0;
    int polls_since_publish = 0;
    bool zero_armed = false;
    uint32_t zero_word = 0;
    // Set when a publish contains `zero_word`, and cleared by the poll that catches up.
    // `zero_armed` stays set, so a later batch with the word triggers the same again.
    bool zero_pending = false;

    uint32_t default_flags = NOVIXEMU_FLAGS_DEFAULT;
    int run_status = 0;
    bool run_calls_entry = false;
    uint32_t high_bits = 0;

    std::function<void(const Publish&)> on_publish;
    std::function<bool()> stop_condition;
    std::function<void(const Event&)> on_event;

    Open open;
};

State state;

bool in_fifo(uint32_t address) {
    return address >= FIFO_BASE && address < FIFO_BASE + FIFO_SIZE;
}

void store(uint32_t address, uint8_t value) {
    if (in_fifo(address)) {
        state.fifo[address - FIFO_BASE] = value;
    } else {
        state.memory[address] = value;
    }
}

uint8_t load(uint32_t address) {
    if (in_fifo(address)) {
        return state.fifo[address - FIFO_BASE];
    }
    auto it = state.memory.find(address);
    return it == state.memory.end() ? 0 : it->second;
}

// Byte i of a transaction that starts at `start`: the FIFO wraps within it, as on the chip.
uint32_t data_address(uint32_t start, size_t i) {
    if (in_fifo(start)) {
        // A write starting at 0x108FFE puts its byte 3 at (4094 + 3) % 4096 = 1, which is
        // 0x108001.
        return FIFO_BASE + uint32_t((start - FIFO_BASE + i) % FIFO_SIZE);
    }
    return start + uint32_t(i);
}

// Stops at the end of `bytes`, leaving the missing high bytes 0: the two bytes 24 02 give 0x0224.
// `count` may be at most 4, or the shift would exceed the width of the result.
uint32_t little_endian(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count && at + i < bytes.size(); ++i) {
        value |= uint32_t(bytes[at + i]) << (8 * i);
    }
    return value;
}

std::vector<uint32_t> words_of(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> words;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        words.push_back(little_endian(bytes, i, 4));
    }
    return words;
}

// Runs after every recorded call of the fake: the event hook first, then the stop condition.
void after_event() {
    // The hook gets a reference into the event log, which holds only until the next event is
    // appended.
    if (state.on_event) {
        state.on_event(state.events.back());
    }
    if (state.stop_condition && state.stop_condition()) {
        // Cleared before the throw, so that calls made after Stop has been caught don't throw
        // again for the same condition.
        state.stop_condition = nullptr;
        throw Stop{};
    }
}

uint16_t poll_read_offset() {
    ++state.polls_since_publish;
    // With catch_up_polls = 2, polls 1 and 2 after a publish return the old offset and poll 3
    // returns the new one; with 0 the first poll already catches up.
    if (state.polls_since_publish > state.catch_up_polls) {
        state.read_offset = state.write_offset;
        if (state.zero_pending) {
            state.zero_pending = false;
            state.read_offset = 0;
            state.write_offset = 0;
            // The stored register bytes must follow the offset, because close_transaction rebuilds
            // a written offset from them and a one-byte write replaces just one of the two.
            store(REG_FIFO_WRITE, 0);
            store(REG_FIFO_WRITE + 1, 0);
        }
    }
    return state.read_offset;
}

// The value a read at `address` returns, decided when its first data byte is clocked.
uint32_t read_value(uint32_t address) {
    // Scripts come before the built-in answers. A script on REG_FIFO_READ therefore bypasses
    // poll_read_offset, and the fake's own read offset no longer advances through polling.
    auto script = state.scripts.find(address);
    if (script != state.scripts.end()) {
        Script& s = script->second;
        if (s.callback) {
            return s.callback();
        }
        uint32_t value = s.values[s.next];
        // Advances only while another value follows: {0, 7} answers 0, 7, 7 and so on.
        if (s.next + 1 < s.values.size()) {
            ++s.next;
        }
        return value;
    }
    switch (address) {
        case REG_CHIP_ID:
            return CHIP_ID_READY;
        case REG_FIFO_READ:
            return poll_read_offset();
        case REG_FIFO_WRITE:
            return state.write_offset;
        case REG_TOUCH_POSITION:
            return NO_TOUCH;
        case REG_TOUCHED_TAG:
            return 0;
        default:
            return uint32_t(load(address)) | uint32_t(load(address + 1)) << 8 |
                   uint32_t(load(address + 2)) << 16 | uint32_t(load(address + 3)) << 24;
    }
}

// Bytes handed over and not yet consumed, as far as the host can know: the fake's read offset
// moves only when the host polls it.
uint32_t outstanding() {
    // The mask handles a write offset that has wrapped past the read offset: write 8 and read 4092
    // give 12 bytes.
    return uint32_t(state.write_offset - state.read_offset) & (FIFO_SIZE - 1);
}

// Runs when a write to REG_FIFO_WRITE ends. Errors are only logged and the publish still goes
// ahead, so a test can examine what followed. Writing the unchanged offset records a publish with
// no bytes.
void publish(uint16_t to, size_t event) {
    Publish p;
    p.from = state.write_offset;
    p.to = to;
    p.event = event;
    uint32_t count = uint32_t(to - p.from) & (FIFO_SIZE - 1);
    if (to % 4 != 0 || to >= FIFO_SIZE) {
        state.errors.push_back("REG_FIFO_WRITE written with " + std::to_string(to) +
                               ", not a word offset in the ring, at event " +
                               std::to_string(event));
    }
    // The limit is one word below the ring size, because 4096 outstanding bytes would mask to 0
    // and look like an empty ring. This check needs the old write offset, so it comes before the
    // update below.
    if (count > 4092 - outstanding()) {
        state.errors.push_back("publish of " + std::to_string(count) + " bytes with only " +
                               std::to_string(4092 - outstanding()) + " free, at event " +
                               std::to_string(event));
    }
    // Copies the bytes now, since the program may reuse this part of the ring once it has been
    // consumed.
    for (uint32_t i = 0; i < count; ++i) {
        p.bytes.push_back(state.fifo[(p.from + i) % FIFO_SIZE]);
    }
    if (state.zero_armed) {
        // Compares whole words counted from the start of this batch, so a parameter or data word
        // with the same value matches too, while a word split over two publishes does not.
        for (uint32_t word : words_of(p.bytes)) {
            if (word == state.zero_word) {
                state.zero_pending = true;
            }
        }
    }
    state.write_offset = to;
    state.polls_since_publish = 0;
    state.publishes.push_back(std::move(p));
    // Called last, so the hook already sees the new write offset and the complete record, while
    // the read offset is still the old one.
    if (state.on_publish) {
        state.on_publish(state.publishes.back());
    }
}

void close_transaction(size_t event) {
    Transaction& t = state.transactions[state.open.index];
    t.closed = true;
    state.open.active = false;
    // Three address bytes, plus the dummy byte for a read. A transaction cut shorter has no usable
    // address, so it is reported and never publishes.
    size_t expected = t.write ? 3 : 4;
    if (t.sent.size() < expected) {
        state.errors.push_back("transaction at event " + std::to_string(t.first_event) +
                               " ended after " + std::to_string(t.sent.size()) +
                               " bytes, before its address phase was complete");
        return;
    }
    // Like the chip, act on a new write offset only once the transaction has ended.
    if (t.write) {
        // `end` is exclusive. The test accepts a longer write that merely runs over the register:
        // 4 bytes from 0x1024E6 end at 0x1024EA and cover both offset bytes.
        uint32_t end = t.address + uint32_t(t.data.size());
        if (t.address <= REG_FIFO_WRITE + 1 && end > REG_FIFO_WRITE) {
            publish(uint16_t(load(REG_FIFO_WRITE) | load(REG_FIFO_WRITE + 1) << 8), event);
        }
    }
}

// Positions 0 to 2 are the address. Data starts at position 3 for a write and at 4 for a read,
// after the dummy byte. The event for this byte is appended only afterwards by transfer, so
// `state.events.size()` is already its index in error messages.
uint8_t on_byte(uint8_t sent) {
    Transaction& t = state.transactions[state.open.index];
    size_t position = state.open.position++;
    t.sent.push_back(sent);
    if (position < 3) {
        if (position == 0) {
            t.write = (sent & 0x80) != 0;
            if (sent & 0x40) {
                state.errors.push_back("address byte " + std::to_string(sent) +
                                       " has bit 6 set at event " +
                                       std::to_string(state.events.size()));
            }
        }
        // The bytes 90 24 E8 build 0x9024E8, and the mask below drops the top two bits to leave
        // 0x1024E8, with the write flag already taken from bit 7.
        t.address = (t.address << 8) | sent;
        if (position == 2) {
            t.address &= 0x3FFFFF;
        }
        return MEANINGLESS;
    }
    if (t.write) {
        size_t i = position - 3;
        uint32_t target = data_address(t.address, i);
        // A byte is still unread if its distance ahead of the read offset is less than
        // outstanding(). With read 4088 and write 4, 12 bytes are pending: offset 0 is at distance
        // 8 and is reported, offset 4 is at distance 12 and is free.
        if (in_fifo(target) &&
            (uint32_t(target - FIFO_BASE - state.read_offset) & (FIFO_SIZE - 1)) < outstanding()) {
            state.errors.push_back("FIFO byte " + std::to_string(target - FIFO_BASE) +
                                   " overwritten before the coprocessor consumed it, at event " +
                                   std::to_string(state.events.size()));
        }
        store(target, sent);
        t.data.push_back(sent);
        return MEANINGLESS;
    }
    if (position == 3) {
        return MEANINGLESS;
    }
    size_t i = position - 4;
    // Asked once per transaction, so a read of any length uses up one scripted value or counts as
    // one poll, and a read ended after the dummy byte uses none.
    if (i == 0) {
        state.open.read_value = read_value(t.address);
    }
    // Bytes past the fourth come straight from storage, so a long read continues through chip
    // memory without consulting scripts again.
    uint8_t received =
        i < 4 ? uint8_t(state.open.read_value >> (8 * i)) : load(data_address(t.address, i));
    t.data.push_back(received);
    return received;
}

Event make_event(EventKind kind, uint32_t value, uint8_t sent = 0, uint8_t received = 0) {
    Event e;
    e.kind = kind;
    e.value = value;
    e.sent = sent;
    e.received = received;
    return e;
}

std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

}  // namespace

std::vector<uint32_t> Transaction::words() const {
    return words_of(data);
}
uint32_t Transaction::value() const {
    return little_endian(data, 0, 4);
}
std::vector<uint32_t> Publish::words() const {
    return words_of(bytes);
}

void chip_select(uint32_t level) {
    // Logged before decoding, so that the transaction and any publish it completes can refer to
    // this event's index.
    state.events.push_back(make_event(EventKind::Select, level));
    size_t event = state.events.size() - 1;
    if (level == 1) {
        if (state.open.active) {
            state.errors.push_back("chip select 1 inside an open transaction at event " +
                                   std::to_string(event));
            // The earlier transaction is ended as if by chip select 0, so a write offset it
            // carried is still published.
            close_transaction(event);
        }
        Transaction t;
        t.first_event = event;
        state.transactions.push_back(t);
        state.open = Open{true, state.transactions.size() - 1, 0, 0};
    } else if (level == 0) {
        if (!state.open.active) {
            state.errors.push_back("chip select 0 with no open transaction at event " +
                                   std::to_string(event));
        } else {
            close_transaction(event);
        }
    } else {
        state.errors.push_back("chip select with " + std::to_string(level) + " at event " +
                               std::to_string(event));
    }
    // Checked only after the transaction has been closed, so a Stop thrown here leaves the publish
    // fully recorded.
    after_event();
}

uint32_t transfer(uint32_t byte) {
    uint8_t sent = uint8_t(byte);
    uint8_t received = MEANINGLESS;
    if (!state.open.active) {
        state.errors.push_back("byte " + hex(sent, 2) + " without chip select at event " +
                               std::to_string(state.events.size()));
    } else {
        received = on_byte(sent);
    }
    // Appended after decoding because the event includes the answer. A byte without chip select is
    // logged too, with 0xEE as its answer.
    state.events.push_back(make_event(EventKind::Byte, byte, sent, received));
    after_event();
    // The low 8 bits are masked out of the garbage, so the real answer stays intact for a program
    // that truncates it.
    return received | (state.high_bits & ~0xFFu);
}

void record_sleep(uint32_t milliseconds) {
    state.events.push_back(make_event(EventKind::Sleep, milliseconds));
    after_event();
}

void mark(std::string text) {
    Event e = make_event(EventKind::Mark, 0);
    e.text = std::move(text);
    state.events.push_back(std::move(e));
    after_event();
}

void reset_state() {
    state = State{};
    // Restored on each reset because a test may have pointed these variables at its own functions.
    NOVIXEMU_cs = chip_select;
    NOVIXEMU_transfer = transfer;
}

void set_default_flags(uint32_t flags) {
    state.default_flags = flags;
}
void set_run_status(int status) {
    state.run_status = status;
}
void set_run_calls_entry(bool calls) {
    state.run_calls_entry = calls;
}

void script_reads(uint32_t address, std::vector<uint32_t> values) {
    // read_value indexes the list without checking, so an empty one becomes a single 0.
    if (values.empty()) {
        values.push_back(0);
    }
    state.scripts[address] = Script{std::move(values), 0, nullptr};
}

void script_reads(uint32_t address, std::function<uint32_t()> next_value) {
    state.scripts[address] = Script{{}, 0, std::move(next_value)};
}

void chip_id_ready_after(int k) {
    // k = 3 gives 0, 0, 0x7C; k of 1 or less is ready at the first read.
    std::vector<uint32_t> values(size_t(k > 1 ? k - 1 : 0), 0);
    values.push_back(CHIP_ID_READY);
    script_reads(REG_CHIP_ID, std::move(values));
}

// Moves the offsets without recording a publish. A read offset set behind the write offset lasts
// only until a poll catches up, so raise catch_up_polls to hold it there.
void set_fifo_offsets(uint16_t read, uint16_t write) {
    state.read_offset = read;
    state.write_offset = write;
    store(REG_FIFO_WRITE, uint8_t(write));
    store(REG_FIFO_WRITE + 1, uint8_t(write >> 8));
    state.polls_since_publish = 0;
}

void set_catch_up_polls(int n) {
    state.catch_up_polls = n;
}

void zero_offsets_after_word(uint32_t word) {
    state.zero_armed = true;
    state.zero_word = word;
}

void set_on_publish(std::function<void(const Publish&)> hook) {
    state.on_publish = std::move(hook);
}
void fill_fifo_memory(uint8_t value) {
    state.fifo.fill(value);
}
void set_high_bits(uint32_t bits) {
    state.high_bits = bits;
}

void set_on_event(std::function<void(const Event&)> hook) {
    state.on_event = std::move(hook);
}

void stop_when(std::function<bool()> condition) {
    state.stop_condition = std::move(condition);
}

void stop_after_publishes(size_t n) {
    // Counts every publish since the reset, empty ones included. If n has already been reached,
    // the next recorded event stops the program.
    stop_when([n] { return state.publishes.size() >= n; });
}

const std::vector<Event>& events() {
    return state.events;
}
std::vector<Transaction> transactions() {
    return state.transactions;
}
const std::vector<Publish>& publishes() {
    return state.publishes;
}

// Walks the event log and prints each transaction at the place of its chip select 1. Single bytes
// and chip select 0 get no line of their own.
std::vector<std::string> trace() {
    std::vector<std::string> lines;
    size_t next_transaction = 0;
    for (size_t e = 0; e < state.events.size(); ++e) {
        const Event& event = state.events[e];
        if (event.kind == EventKind::Sleep) {
            lines.push_back("sleep " + std::to_string(event.value));
        } else if (event.kind == EventKind::Mark) {
            lines.push_back(event.text);
        } else if (event.kind == EventKind::Select && event.value == 1) {
            // Transactions are stored in order of `first_event`, so one forward pass is enough to
            // find the one this select opened.
            while (next_transaction < state.transactions.size() &&
                   state.transactions[next_transaction].first_event < e) {
                ++next_transaction;
            }
            if (next_transaction == state.transactions.size()) {
                continue;
            }
            const Transaction& t = state.transactions[next_transaction];
            std::string line = (t.write ? "W " : "R ") + hex(t.address, 6) + ":";
            if (t.data.size() > 32) {
                line += " " + std::to_string(t.data.size()) + " bytes";
            } else {
                for (uint8_t b : t.data) {
                    line += " " + hex(b, 2);
                }
            }
            if (!t.closed) {
                line += " (open)";
            }
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<uint8_t> handed_over() {
    std::vector<uint8_t> all;
    for (const Publish& p : state.publishes) {
        all.insert(all.end(), p.bytes.begin(), p.bytes.end());
    }
    return all;
}

std::vector<uint32_t> handed_over_words() {
    // Joins the batches before splitting them into words, so a word spread over two publishes
    // survives here, whereas batches() splits each publish separately.
    return words_of(handed_over());
}

std::vector<std::vector<uint32_t>> batches() {
    std::vector<std::vector<uint32_t>> result;
    for (const Publish& p : state.publishes) {
        // Empty publishes are skipped, so an index here need not match the one in publishes().
        if (!p.bytes.empty()) {
            result.push_back(p.words());
        }
    }
    return result;
}

uint8_t chip_byte(uint32_t address) {
    // Looks at storage only: no script is used up, no poll is counted, and REG_CHIP_ID gives 0
    // unless something was stored there.
    return load(address);
}

std::vector<uint8_t> chip_bytes(uint32_t address, size_t count) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes.push_back(load(data_address(address, i)));
    }
    return bytes;
}

uint16_t fifo_read_offset() {
    return state.read_offset;
}
uint16_t fifo_write_offset() {
    return state.write_offset;
}
const LibraryCalls& library_calls() {
    return state.library;
}
const std::vector<std::string>& protocol_errors() {
    return state.errors;
}

}  // namespace fake_chip

using fake_chip::state;

void (*NOVIXEMU_cs)(uint32_t select) = fake_chip::chip_select;
uint32_t (*NOVIXEMU_transfer)(uint32_t byte) = fake_chip::transfer;

void NOVIXEMU_defaults(uint32_t version, EmulatorParams* params, uint32_t model) {
    ++state.library.defaults_calls;
    state.library.defaults_version = version;
    state.library.defaults_model = model;
    state.library.defaults_record = params;
    // The fill makes fields the program leaves unset recognizable. It also leaves `entry_callback`
    // non-null, so the program must set it before a run that calls the entry.
    std::memset(static_cast<void*>(params), fake_chip::RECORD_FILL, sizeof *params);
    params->flags = state.default_flags;
    state.library.defaults_filled = *params;
}

int NOVIXEMU_run(uint32_t version, const EmulatorParams* params) {
    ++state.library.run_calls;
    state.library.run_version = version;
    state.library.run_record = params;
    // Copied before the entry runs, so the parameters can be examined even if the caller's record
    // is later changed or gone.
    state.library.run_params = *params;
    if (state.run_calls_entry && params->entry_callback) {
        try {
            // Only Stop ends here; any other exception from the program passes on to the caller.
            params->entry_callback();
        } catch (const fake_chip::Stop&) {
        }
    }
    return state.run_status;
}
