// The staging buffer. A batch normally leaves in one flush; a batch that outgrows the buffer is
// handed to the FIFO in pieces without draining in between, because a piece may end inside a
// command and the coprocessor consumes a command only once all of it has arrived.
#include "command/command_buffer.h"

#include <cstring>

#include "command/fifo.h"
#include "command/words.h"
#include "host/bus.h"

CommandBuffer command_buffer;

namespace {

// Hands over what is staged so far and starts the batch again at offset 0; the coprocessor
// receives the same stream as if the batch had fitted.
void hand_over_staged() {
    fifo_write_stream(bus_ctx, command_buffer.cmd_buffer, command_buffer.cmd_fill);
    command_buffer.cmd_fill = 0;
}

void make_room(uint32_t bytes) {
    if (command_buffer.cmd_fill + bytes > COMMAND_BUFFER_SIZE) {
        hand_over_staged();
    }
}

}  // namespace

void cmd_put(uint32_t word) {
    make_room(4);
    uint8_t* at = command_buffer.cmd_buffer + command_buffer.cmd_fill;
    // The chip reads words least significant byte first, whatever the host's byte order.
    at[0] = uint8_t(word);
    at[1] = uint8_t(word >> 8);
    at[2] = uint8_t(word >> 16);
    at[3] = uint8_t(word >> 24);
    command_buffer.cmd_fill += 4;
}

void cmd_put_text(const char* text) {
    const uint32_t length = uint32_t(std::strlen(text));
    // The NUL ends the string for the coprocessor, which takes its next word from the next
    // multiple of 4; the padding bytes after the NUL are left as they are.
    const uint32_t stream_bytes = cc_text_bytes(length);
    make_room(stream_bytes);
    if (stream_bytes > COMMAND_BUFFER_SIZE) {
        // Too long to stage even alone: it follows the staged words straight into the FIFO,
        // whose write offset rounds up past the padding.
        fifo_write_stream(bus_ctx, reinterpret_cast<const uint8_t*>(text), length + 1);
        return;
    }
    std::memcpy(command_buffer.cmd_buffer + command_buffer.cmd_fill, text, length + 1);
    command_buffer.cmd_fill += stream_bytes;
}

void cmd_flush() {
    if (command_buffer.cmd_fill != 0) {
        fifo_write_block(bus_ctx, command_buffer.cmd_buffer, command_buffer.cmd_fill);
    }
    command_buffer.cmd_fill = 0;
    // Also after an empty batch: the caller relies on an idle coprocessor and a reloaded offset.
    fifo_wait_idle(bus_ctx);
}
