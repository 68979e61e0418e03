// What a bus transaction sets off in the rest of the chip, and what the bus asks of it: the bus's
// side of the chip (chip.h implements it), so the bus never reaches into the coprocessor or the
// display.
//
// Contract
// - Called on the application thread. The four *_written calls come when the transaction that
//   wrote the register ends (chip select 0), in this order: a coprocessor reset, a new FIFO write
//   offset, a swap request, a new panel timing.
// - settle_before_progress_read(): before a read of a register that shows the chip's progress
//   (REG_FIFO_READ, REG_LIST_FILL, REG_LIST_SWAP). A chip that settles (a traced run, fixed when
//   the chip is reset) first lets its threads do all they can, so the answer never depends on
//   thread timing, and says true; any other chip says false at once.
// - frame_result(): a traced read of a register that a frame's completion sets (the touch
//   registers, REG_FRAME_COUNT): the register's value and, in `frames`, the REG_FRAME_COUNT of
//   the same completion, taken together.
#pragma once

#include <cstdint>
#include <optional>

namespace novixemu {

class BusPort {
  public:
    // REG_COPRO_RESET written with 1.
    virtual void coprocessor_reset_written() = 0;
    // REG_FIFO_WRITE written: `offset` is its new value, for the coprocessor to act on.
    virtual void fifo_write_written(uint32_t offset) = 0;
    // The coprocessor has been handed something it has not looked at yet: a poll waits for it
    // only briefly (POLL_WAIT_WHILE_BUSY).
    virtual bool coprocessor_busy() const = 0;
    // REG_LIST_SWAP written with 2.
    virtual void list_swap_written() = 0;
    // REG_PCLK_DIV, REG_LINE_TOTAL or REG_FRAME_TOTAL written.
    virtual void panel_timing_written() = 0;
    virtual bool settle_before_progress_read() = 0;
    virtual uint32_t frame_result(uint32_t cell, uint32_t& frames) = 0;
    // Fast speed now: a poll spins longer before it waits (poll_wait.h).
    virtual bool fast() const = 0;

  protected:
    ~BusPort() = default;
};

}  // namespace novixemu
