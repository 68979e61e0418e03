// Chip start-up: from power-up to a black screen on a running 480 x 272 panel.
#pragma once

// Waits for the chip identity, programs the panel, swaps in the blank list, starts the pixel
// clock and loads write_offset from REG_FIFO_WRITE.
void chip_start();

// Writes the 12-byte blank display list to MEM_DISPLAY_LIST + 0; does not swap.
void write_blank_list();
