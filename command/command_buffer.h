// The host-side staging buffer in which a screen composes a batch of commands before it sends the
// whole batch to the command FIFO with one flush.
//
// A batch is meant to fit the 4096 bytes. If a word or string would not, the bytes staged so far
// are handed to the FIFO first, without waiting for the coprocessor, and the batch continues at
// offset 0: the coprocessor receives the same stream, only in more pieces. Only the flush waits
// for it to drain.
#pragma once

#include <cstdint>

inline constexpr uint32_t COMMAND_BUFFER_SIZE = 4096;

struct CommandBuffer {
    uint8_t cmd_buffer[COMMAND_BUFFER_SIZE];  // the batch, words least significant byte first
    uint32_t cmd_fill;                        // bytes in the batch, a multiple of 4
};

extern CommandBuffer command_buffer;

// Appends one 32-bit word.
void cmd_put(uint32_t word);
// Appends a NUL-terminated string with its NUL, padded to a multiple of 4 bytes; the padding
// bytes are not written. A string too long for the buffer even on its own follows the staged
// bytes straight into the FIFO.
void cmd_put_text(const char* text);
// Sends the batch, waits until the coprocessor has consumed it and empties the buffer.
void cmd_flush();
