// What the coprocessor knew when it faulted: the command, its FIFO offset and the reason (the
// words of its stderr line), the whole FIFO ring as it stood, the offsets of the commands just
// before the faulting one (so a reader can decode the bytes around it from a command boundary),
// and the list it was building. Taken once, at the fault, on the coprocessor's thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "memory/chip_memory.h"

namespace novixemu {

// Commands remembered before a fault, oldest first.
inline constexpr size_t FAULT_RECENT_COMMANDS = 16;

struct FaultRecord {
    std::string command;       // "CC_APPEND_LIST", "display-list word", "REG_FIFO_WRITE", ...
    uint32_t fifo_offset = 0;  // of the faulting command
    std::string reason;
    uint64_t frame = 0;                     // displayed frames when it happened
    uint32_t write_offset = 0;              // REG_FIFO_WRITE as the coprocessor had it
    std::vector<uint16_t> recent_commands;  // FIFO offsets before it, oldest first
    std::array<uint8_t, MEM_COMMAND_FIFO_SIZE> fifo{};
    std::vector<uint32_t> list_building;  // MEM_DISPLAY_LIST up to REG_LIST_FILL
};

}  // namespace novixemu
