// A chip driven on the test's thread with frame recording on, for the inspector's tests: bytes go
// in over the bus, the coprocessor runs until it blocks, and a frame is drawn and recorded on
// request, so a test builds a capture exactly as a run would, from words it wrote itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bus_helpers.h"
#include "core/capture_file.h"
#include "core/chip.h"
#include "core/coprocessor.h"
#include "inspect/inspector.h"
#include "render/display_list_words.h"

namespace inspect_test {

using emulator_test::CMD;

// Words as the FIFO and a capture's sections hold them: little-endian bytes.
inline std::vector<uint8_t> le_bytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    }
    return bytes;
}

class RecordedChip {
  public:
    RecordedChip() {
        chip->reset(novixemu::ChipConfig{});
        chip->set_frame_recording(true);
        bus.write(novixemu::REG_PCLK_DIV, 5, 1);
        bus.write(novixemu::REG_LINE_TOTAL, 548, 2);
        bus.write(novixemu::REG_FRAME_TOTAL, 292, 2);
        bus.write(novixemu::REG_LINE_VISIBLE, 480, 2);
        bus.write(novixemu::REG_FRAME_VISIBLE, 272, 2);
    }
    // Words into the FIFO, then the coprocessor until it blocks.
    void send(const std::vector<uint32_t>& words) {
        for (uint32_t w : words)
            fifo.put({w});
        fifo.publish();
        chip->run_coprocessor();
    }
    void send_bytes(const std::vector<uint8_t>& bytes) {
        fifo.put_bytes(bytes);
        fifo.publish();
        chip->run_coprocessor();
    }
    void write_memory(uint32_t address, const std::vector<uint8_t>& bytes) {
        bus.write_bytes(address, bytes);
    }
    // A list: CC_LIST_START, the words, dl_list_end, CC_LIST_SWAP; then the frame that shows it.
    novixemu::CaptureFile show(const std::vector<uint32_t>& words) {
        std::vector<uint32_t> all{CMD(novixemu::CC_LIST_START)};
        all.insert(all.end(), words.begin(), words.end());
        all.push_back(novixemu::DL_WORD_LIST_END);
        all.push_back(CMD(novixemu::CC_LIST_SWAP));
        send(all);
        return frame();
    }
    // The next frame, drawn and recorded.
    novixemu::CaptureFile frame() {
        chip->run_frame();
        chip->run_coprocessor();
        const novixemu::FrameRecord* record = chip->frame_record();
        EXPECT_NE(record, nullptr);
        novixemu::CaptureFile c;
        if (record)
            c.frame = *record;
        c.release = "test";
        c.fault = chip->last_fault();
        return c;
    }

    std::unique_ptr<novixemu::Chip> chip = std::make_unique<novixemu::Chip>();
    novixemu::BusState state;
    emulator_test::BusPort bus = emulator_test::BusPort::direct(*chip, state);
    emulator_test::FifoWriter fifo{bus};
};

}  // namespace inspect_test
