// A tiny bus master for emulator tests: transactions as the program sends them (chip select,
// three address bytes, a dummy byte on reads, data, deselect), over either the library's exported
// entry points or a chip driven directly on the test's thread.
#pragma once

#include <gtest/gtest.h>
#include <novixemu.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/bus.h"
#include "core/chip.h"
#include "quiet_run.h"
#include "session/capture/file_writer.h"

namespace emulator_test {

inline constexpr uint32_t MEM_COMMAND_FIFO = 0x108000;

// A coprocessor command word: all top 24 bits set, the code in the low byte.
constexpr uint32_t CMD(uint8_t code) {
    return 0xFFFFFF00u | code;
}

// A file or folder of this test process in the temporary folder: the suites of several builds
// (and of several clones) may run at once, and must not remove each other's files.
inline std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + name + "-" + std::to_string(getpid());
}

struct BusPort {
    std::function<void(uint32_t)> cs;
    std::function<uint32_t(uint32_t)> transfer;

    // Through the exported variables, read afresh at every call.
    static BusPort exported() {
        return {[](uint32_t s) { NOVIXEMU_cs(s); },
                [](uint32_t b) { return NOVIXEMU_transfer(b); }};
    }
    // Straight into a chip with its own bus state, on the calling thread.
    static BusPort direct(novixemu::Chip& chip, novixemu::BusState& state) {
        return {[&chip, &state](uint32_t s) { chip.bus().select(state, s); },
                [&chip, &state](uint32_t b) { return chip.bus().transfer(state, b); }};
    }

    void begin(uint32_t address, bool write) {
        cs(1);
        transfer((address >> 16 & 0x3F) | (write ? 0x80 : 0));
        transfer(address >> 8 & 0xFF);
        transfer(address & 0xFF);
        if (!write)
            transfer(0);
    }
    void write_bytes(uint32_t address, std::span<const uint8_t> bytes) {
        begin(address, true);
        for (uint8_t b : bytes)
            transfer(b);
        cs(0);
    }
    void write(uint32_t address, uint32_t value, int bytes) {
        begin(address, true);
        for (int i = 0; i < bytes; ++i)
            transfer(value >> (8 * i) & 0xFF);
        cs(0);
    }
    uint32_t read(uint32_t address, int bytes) {
        begin(address, false);
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= (transfer(0) & 0xFF) << (8 * i);
        cs(0);
        return v;
    }
    std::vector<uint8_t> read_bytes(uint32_t address, size_t n) {
        begin(address, false);
        std::vector<uint8_t> out(n);
        for (auto& b : out)
            b = uint8_t(transfer(0));
        cs(0);
        return out;
    }
};

// The host side of the command FIFO, as the program keeps it.
struct FifoWriter {
    BusPort& bus;
    uint16_t wp = 0;

    void put_bytes(std::span<const uint8_t> bytes) {
        bus.write_bytes(MEM_COMMAND_FIFO + wp, bytes);
        wp = uint16_t((wp + bytes.size() + 3) & 0xFFC);
    }
    void put(std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : words) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(w >> (8 * i)));
        }
        put_bytes(bytes);
    }
    void publish() { bus.write(0x1024E8, wp, 2); }
    // Polls until REG_FIFO_READ reaches the write offset (or reads `until`); false after 10 s.
    bool wait_read(uint32_t until) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (bus.read(0x1024E4, 2) == until)
                return true;
        }
        return false;
    }
    bool wait_idle() { return wait_read(wp); }
};

// Waits for the boot, then programs the demo's panel timing (59.99 frames/s at the divider 5; a
// larger divider gives longer periods): the display runs.
inline void boot_and_start_display(BusPort& bus, uint8_t pclk_div = 5) {
    while (bus.read(novixemu::REG_CHIP_ID, 1) != 0x7C) {
    }
    bus.write(novixemu::REG_LINE_TOTAL, 548, 2);
    bus.write(novixemu::REG_FRAME_TOTAL, 292, 2);
    bus.write(novixemu::REG_LINE_VISIBLE, 480, 2);
    bus.write(novixemu::REG_FRAME_VISIBLE, 272, 2);
    bus.write(novixemu::REG_PCLK_DIV, pclk_div, 1);
}

// The trace into `path`, opened as a run opens it.
inline bool open_trace(novixemu::Chip& chip, const std::string& path, std::string& error) {
    auto file = std::make_unique<novixemu::FileWriter>("the trace");
    if (!file->open(path)) {
        error = file->error();
        return false;
    }
    chip.trace().open(std::move(file));
    return true;
}

inline std::vector<uint8_t> text_bytes(const char* s) {
    std::vector<uint8_t> out(s, s + std::char_traits<char>::length(s) + 1);
    return out;
}

}  // namespace emulator_test
