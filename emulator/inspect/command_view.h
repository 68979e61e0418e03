// The commands behind a capture's list, each with the words it produced, and the FIFO around a
// coprocessor fault, decoded. Every command is described from the coprocessor's command table,
// every display-list word from the display-list table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture_file.h"

namespace novixemu::inspect {

struct WordRange {
    uint32_t first = 0, last = 0;  // inclusive
};

struct CommandView {
    bool from_coprocessor = true;  // false: words no command produced (see `text`)
    ListOrigin::Kind kind = ListOrigin::Kind::Words;
    uint16_t fifo_offset = 0;
    std::string text;  // "CC_PRINT_NUMBER x=160 y=90 font=28 options=0x0600 value=42"
    std::vector<WordRange> words;
};

// In the order of each one's first word. Empty when the capture has no origins (captures were
// off while the list was built).
std::vector<CommandView> command_views(const CaptureFile& capture);

// A command as the FIFO holds it (its word, arguments and string), as the trace shows it.
std::string describe_command_bytes(std::span<const uint8_t> bytes);

struct FifoEntry {
    uint32_t offset = 0;
    uint32_t bytes = 0;
    std::string text;
    bool faulting = false;
};

// The FIFO from the earliest remembered command to just past the faulting one.
std::vector<FifoEntry> fault_fifo(const FaultRecord& fault);

}  // namespace novixemu::inspect
