/* chip_bus: the Veltra chip's serial bus and its command FIFO, as a program uses them.
 *
 * Every call runs on the library's application thread (the entry callback and what it calls),
 * the only thread that may use the bus. Registers are little-endian; `bytes` is a register's
 * width (REG_x_BYTES in <novixemu/registers.h>). A batch of commands and display-list words is
 * written into the FIFO in one transaction and published by fifo_end(), which waits until the
 * coprocessor has executed all of it; a batch must fit the FIFO's 4096 bytes.
 */
#ifndef CHIP_BUS_H
#define CHIP_BUS_H

#include <stdint.h>

/* Waits for the chip to boot, programs the 480 x 272 panel at 60 frames a second and takes the
 * FIFO's write offset. */
void chip_start(void);

uint32_t chip_read(uint32_t address, int bytes);
void chip_write(uint32_t address, uint32_t value, int bytes);

void fifo_begin(void);
void fifo_put(uint32_t word);
/* A string with its NUL, padded to a whole word, as CC_PRINT_TEXT takes it. */
void fifo_put_text(const char* text);
/* The FIFO offset the next word goes to: where a command's result word will be. */
uint32_t fifo_next_offset(void);
/* Publishes the batch and waits until the coprocessor has executed it. */
void fifo_end(void);

#endif
