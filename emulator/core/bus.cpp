#include "core/bus.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/registers.h"
#include "memory/memory_map.h"

namespace novixemu {
namespace {

// Bits gathered in BusState::effects while cells are committed, so that a transaction touching
// several registers triggers each action once, at its end.
enum Effect : uint8_t {
    EFFECT_FIFO_WRITE = 1,
    EFFECT_SWAP = 2,
    EFFECT_TIMING = 4,
    EFFECT_COPRO_RESET = 8
};

// A 30 MHz serial clock moves a byte in 8 / 30 MHz.
constexpr int64_t BYTE_TIME_NS = 267;

constexpr uint32_t FIFO_WRITE_CELL = RegisterFile::cell_index(REG_FIFO_WRITE);
constexpr uint32_t LIST_SWAP_CELL = RegisterFile::cell_index(REG_LIST_SWAP);
constexpr uint32_t CHIP_ID_CELL = RegisterFile::cell_index(REG_CHIP_ID);
constexpr uint32_t COPRO_RESET_CELL = RegisterFile::cell_index(REG_COPRO_RESET);

bool is_timing_cell(uint32_t cell) {
    return cell == RegisterFile::cell_index(REG_PCLK_DIV) ||
           cell == RegisterFile::cell_index(REG_LINE_TOTAL) ||
           cell == RegisterFile::cell_index(REG_FRAME_TOTAL);
}

int64_t now_ns() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// Holds the caller in a busy loop until the next byte is due. The due time advances by a fixed
// step instead of restarting from now, so small delays are made up: 1000 bytes take about 267
// microseconds even if some were late.
void pace(BusState& bus) {
    int64_t now = now_ns();
    // More than 1 ms off schedule in either direction, the schedule restarts at now. Without this,
    // a long pause between transactions would let a burst of unpaced bytes through.
    if (bus.next_byte_ns > now + 1'000'000 || bus.next_byte_ns < now - 1'000'000) {
        bus.next_byte_ns = now;
    }
    while (now < bus.next_byte_ns)
        now = now_ns();
    bus.next_byte_ns += BYTE_TIME_NS;
}

// Set when a frame completes, with REG_FRAME_COUNT (BusPort::frame_result).
bool shows_frame_results(uint32_t cell) {
    return cell == RegisterFile::cell_index(REG_FRAME_COUNT) ||
           cell == RegisterFile::cell_index(REG_TOUCH_RAW) ||
           cell == RegisterFile::cell_index(REG_TOUCH_POSITION) ||
           cell == RegisterFile::cell_index(REG_TOUCHED_TAG);
}

bool shows_chip_progress(uint32_t cell) {
    return cell == RegisterFile::cell_index(REG_FIFO_READ) ||
           cell == RegisterFile::cell_index(REG_LIST_FILL) || cell == LIST_SWAP_CELL;
}

}  // namespace

void Bus::reset(const BusConfig& config) {
    timing_.store(config.timing, std::memory_order_relaxed);
    idle_wait_.store(config.idle_wait, std::memory_order_relaxed);
    boot_at_ns_.store((std::chrono::steady_clock::now() + config.boot).time_since_epoch().count(),
                      std::memory_order_relaxed);
}

void Bus::commit_register(BusState& bus) {
    if (bus.pending_cell < 0)
        return;
    uint32_t cell = uint32_t(bus.pending_cell);
    bus.pending_cell = -1;
    if (bus.pending_written == 0)
        return;
    if (cell == LIST_SWAP_CELL) {
        // The register reads 2 while a swap is pending; writing anything else does nothing.
        if ((bus.pending_value & 0xFF) == LIST_SWAP_FRAME)
            bus.effects |= EFFECT_SWAP;
        return;
    }
    if (cell == COPRO_RESET_CELL) {
        // A request, not a value: the register keeps reading 0.
        if ((bus.pending_value & 0xFF) == COPRO_RESET_REQUEST)
            bus.effects |= EFFECT_COPRO_RESET;
        return;
    }
    chip_.registers.store_cell(cell, bus.pending_value);
    if (cell == FIFO_WRITE_CELL)
        bus.effects |= EFFECT_FIFO_WRITE;
    if (is_timing_cell(cell))
        bus.effects |= EFFECT_TIMING;
}

void Bus::write_register_byte(BusState& bus, uint32_t address, uint8_t value) {
    uint32_t cell = RegisterFile::cell_index(address);
    if (bus.pending_cell != int32_t(cell)) {
        commit_register(bus);
        bus.pending_cell = int32_t(cell);
        bus.pending_value = chip_.registers.load_cell(cell);
        bus.pending_written = 0;
    }
    uint32_t lane = 0xFFu << (8 * (address & 3));
    if (!(chip_.registers.bus_write_mask(cell) & lane)) {
        ++bus.ignored;
        return;
    }
    bus.pending_value = (bus.pending_value & ~lane) | uint32_t(value) << (8 * (address & 3));
    bus.pending_written |= lane;
}

uint8_t Bus::read_register_byte(BusState& bus, uint32_t address) {
    uint32_t cell = RegisterFile::cell_index(address);
    if (bus.latched_cell != int32_t(cell))
        latch_register(bus, cell);
    return uint8_t(bus.latched_value >> (8 * (address & 3)));
}

uint32_t Bus::load_register(uint32_t cell) {
    uint32_t v = chip_.registers.load_cell(cell);
    if (cell == CHIP_ID_CELL && v == 0 && booted()) {
        chip_.registers.store_cell(cell, CHIP_ID_VALUE);
        v = CHIP_ID_VALUE;
    }
    return v;
}

// A read that repeats the cell's last answer with nothing changed since is a poll; once it has
// spun for POLL_SPIN (POLL_SPIN_FAST in fast speed) it waits for a change (poll_wait.h) and the
// caller reads again.
bool Bus::poll_should_wait(BusState& bus, uint32_t cell, uint32_t value, uint32_t changes,
                           std::chrono::steady_clock::time_point& deadline) {
    if (!bus.polls.repeats(cell, value, changes)) {
        bus.polls.polling_since_ns = 0;
        return false;
    }
    if (!idle_wait())
        return false;
    const int64_t now = now_ns();
    if (bus.polls.polling_since_ns == 0)
        bus.polls.polling_since_ns = now;
    const bool busy = port_.coprocessor_busy();
    const int64_t polled = now - bus.polls.polling_since_ns;
    auto spin = std::chrono::nanoseconds(port_.fast() ? POLL_SPIN_FAST : POLL_SPIN);
    if (busy)
        spin = std::max(spin, std::chrono::nanoseconds(POLL_SPIN_WHILE_BUSY));
    if (polled < spin.count()) {
        // Past the short spin, the coprocessor may be waiting for this very CPU.
        if (busy && polled >= std::chrono::nanoseconds(POLL_SPIN).count())
            std::this_thread::yield();
        return false;
    }
    // A coprocessor that was handed work and has not run since may be queued behind another
    // thread on this very CPU: a short wait lets the timer's wake-up hand the CPU back to it.
    const auto limit = port_.coprocessor_busy() ? POLL_WAIT_WHILE_BUSY : POLL_WAIT_LIMIT;
    int64_t until = now + std::chrono::nanoseconds(limit).count();
    // REG_CHIP_ID changes at the boot, which nothing counts.
    if (!booted())
        until = std::min(until, boot_at_ns());
    deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(until));
    return true;
}

void Bus::latch_register(BusState& bus, uint32_t cell) {
    if (shows_chip_progress(cell)) {
        // A traced chip settles first, so the program's answer never depends on thread timing.
        bus.observes_chip = port_.settle_before_progress_read();
    }
    bus.latched_cell = int32_t(cell);
    // The count is taken before the load: a change between the two shows as a new count next time.
    uint32_t changes = chip_.changes.count();
    uint32_t v = load_register(cell);
    std::chrono::steady_clock::time_point deadline;
    if (poll_should_wait(bus, cell, v, changes, deadline)) {
        chip_.changes.wait_for_change(changes, deadline);
        changes = chip_.changes.count();
        const uint32_t after = load_register(cell);
        // A new answer ends the poll: the next read that repeats it is a new poll and spins
        // first. Kept running, the next repeat (the host's own first look, before it hands
        // over more work) would wait at once for a change that only the host can bring.
        if (after != v)
            bus.polls.polling_since_ns = 0;
        v = after;
    }
    if (chip_.trace.enabled() && shows_frame_results(cell)) {
        // The answer and the frame it belongs to, taken together, so that the trace puts that
        // frame's touch line before this read and never after it.
        v = port_.frame_result(cell, bus.observed_frames);
        bus.observes_frames = true;
    }
    if (cell == CHIP_ID_CELL) {
        bus.reads_identity = true;
        bus.before_boot = v == 0 && !booted();
    }
    bus.polls.record(cell, v, changes);
    bus.latched_value = v;
}

void Bus::end_transaction(BusState& bus) {
    commit_register(bus);
    if (bus.effects & EFFECT_COPRO_RESET)
        port_.coprocessor_reset_written();
    if (bus.effects & EFFECT_FIFO_WRITE)
        port_.fifo_write_written(chip_.registers.load(REG_FIFO_WRITE));
    if (bus.effects & EFFECT_SWAP)
        port_.list_swap_written();
    if (bus.effects & EFFECT_TIMING)
        port_.panel_timing_written();
    chip_.stats.add_bus_bytes(bus.bus_bytes);
    chip_.stats.add_transaction();
    if (bus.ignored)
        chip_.stats.add_ignored_writes(bus.ignored);
    if (chip_.trace.enabled()) {
        BusTransactionRecord t;
        t.write = bus.write;
        t.address_bytes = bus.phase >= BusState::DUMMY ? 3 : uint8_t(bus.phase - 1);
        t.address = bus.start;
        t.count = bus.data_bytes;
        t.observes_chip = bus.observes_chip;
        t.frames_completed = chip_.registers.load(REG_FRAME_COUNT);
        t.observes_frames = bus.observes_frames;
        t.observed_frames = bus.observed_frames;
        t.reads_identity = bus.reads_identity;
        t.before_boot = bus.before_boot;
        for (uint32_t i = 0; i < TRACE_DATA_BYTES; ++i)
            t.data[i] = bus.trace_data[i];
        chip_.trace.bus_transaction(t);
    }
    bus.phase = BusState::DESELECTED;
}

uint32_t Bus::transfer_general(BusState& bus, uint32_t value) {
    uint8_t b = uint8_t(value);
    if (bus.phase == BusState::DESELECTED)
        return 0;
    if (timing())
        pace(bus);
    if (bus.phase <= BusState::DUMMY)
        return address_byte(bus, b);
    ++bus.bus_bytes;
    uint32_t a = bus.address;
    uint8_t result = 0;
    Region region = region_of(a);
    if (bus.write) {
        switch (region) {
            case Region::CommandFifo:
                chip_.memory.set_fifo_byte(a - MEM_COMMAND_FIFO, b);
                break;
            case Region::General:
                chip_.memory.set_graphics_byte(a, b);
                break;
            case Region::DisplayList:
                chip_.memory.set_list_byte(a - MEM_DISPLAY_LIST, b);
                chip_.list_origins.bus_wrote((a - MEM_DISPLAY_LIST) / 4, 1);
                break;
            case Region::Registers:
                write_register_byte(bus, a, b);
                break;
            case Region::Rom:
            case Region::None:
                ++bus.ignored;
                break;
        }
        if (bus.data_bytes < TRACE_DATA_BYTES)
            bus.trace_data[bus.data_bytes] = b;
    } else {
        switch (region) {
            case Region::CommandFifo:
                result = chip_.memory.fifo_byte(a - MEM_COMMAND_FIFO);
                break;
            case Region::General:
            case Region::Rom:
                result = chip_.memory.graphics_byte(a);
                break;
            case Region::DisplayList:
                result = chip_.memory.list_byte(a - MEM_DISPLAY_LIST);
                break;
            case Region::Registers:
                result = read_register_byte(bus, a);
                break;
            case Region::None:
                break;
        }
        if (bus.data_bytes < TRACE_DATA_BYTES)
            bus.trace_data[bus.data_bytes] = result;
    }
    ++bus.data_bytes;
    if (region == Region::CommandFifo && a == MEM_COMMAND_FIFO + MEM_COMMAND_FIFO_SIZE - 1) {
        bus.address = MEM_COMMAND_FIFO;
    } else {
        bus.address = (a + 1) & CHIP_ADDRESS_MASK;
    }
    return result;
}

}  // namespace novixemu
