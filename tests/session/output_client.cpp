// A program of our own linked with libnovixemu.so as anyone's program is, for the tests of the
// emulator's outputs (output_files_test.cpp). Every setting comes from the environment, as
// NOVIXEMU_defaults reads it; the program boots the chip and then writes a list of its own into
// display-list memory every frame (a clear colour that changes), so that traces, recordings and
// captures all have something to hold. The run ends at NOVIXEMU_FRAMES or the script's end.
//   output_client                 as a user's program is
//   output_client ignore-sigpipe  the same with SIGPIPE ignored, as servers often run, so that a
//                                 pipe whose reader has gone is an output's write error
#include <novixemu.h>

#include <csignal>
#include <cstring>

namespace {

// The chip's addresses, from its register map.
constexpr uint32_t REG_CHIP_ID = 0x102400;
constexpr uint32_t REG_LINE_TOTAL = 0x102428;
constexpr uint32_t REG_LINE_VISIBLE = 0x102430;
constexpr uint32_t REG_FRAME_TOTAL = 0x10243C;
constexpr uint32_t REG_FRAME_VISIBLE = 0x102444;
constexpr uint32_t REG_LIST_SWAP = 0x102450;
constexpr uint32_t REG_PCLK_DIV = 0x10246C;
constexpr uint32_t MEM_DISPLAY_LIST = 0x100000;
constexpr uint32_t CHIP_ID = 0x7C;

void begin(uint32_t address, bool write) {
    NOVIXEMU_cs(1);
    NOVIXEMU_transfer((address >> 16 & 0x3F) | (write ? 0x80 : 0));
    NOVIXEMU_transfer(address >> 8 & 0xFF);
    NOVIXEMU_transfer(address & 0xFF);
}

uint32_t read(uint32_t address, int bytes) {
    begin(address, false);
    NOVIXEMU_transfer(0);  // the dummy byte of a read
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= (NOVIXEMU_transfer(0) & 0xFF) << (8 * i);
    NOVIXEMU_cs(0);
    return value;
}

void write(uint32_t address, const uint32_t* words, int count, int bytes_each) {
    begin(address, true);
    for (int w = 0; w < count; ++w) {
        for (int i = 0; i < bytes_each; ++i)
            NOVIXEMU_transfer(words[w] >> (8 * i) & 0xFF);
    }
    NOVIXEMU_cs(0);
}

void write_register(uint32_t address, uint32_t value, int bytes) {
    write(address, &value, 1, bytes);
}

void program() {
    while (read(REG_CHIP_ID, 1) != CHIP_ID) {
    }
    // 48 MHz / (5 x 548 x 292): about 60 frames a second.
    write_register(REG_PCLK_DIV, 5, 1);
    write_register(REG_LINE_TOTAL, 548, 2);
    write_register(REG_FRAME_TOTAL, 292, 2);
    write_register(REG_LINE_VISIBLE, 480, 2);
    write_register(REG_FRAME_VISIBLE, 272, 2);
    for (uint32_t frame = 0;; ++frame) {
        // Clear colour (0x02), clear colour and tag (0x26, bits 2 and 0), end of list.
        const uint32_t list[] = {0x02000000 | (frame * 0x030507 & 0xFFFFFF), 0x26000005, 0};
        write(MEM_DISPLAY_LIST, list, 3, 4);
        write_register(REG_LIST_SWAP, 2, 1);
        while (read(REG_LIST_SWAP, 1) != 0) {
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "ignore-sigpipe") == 0)
        std::signal(SIGPIPE, SIG_IGN);
    EmulatorParams params;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    params.flags &= ~NOVIXEMU_FLAG_BUS_TIMING;
    params.entry_callback = program;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
