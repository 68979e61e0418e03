/* novixemu/chip.h - the Veltra display controller, for programs that drive it.
 *
 * The chip as a program sees it over its bus, in one include: the address space
 * (memory_map.h), the registers (registers.h), the coprocessor's commands and their option bits
 * (commands.h), the display-list words as small builders (display_list.h) and the built-in fonts'
 * metrics (fonts.h). Plain C99, usable from C++; nothing here needs the library, which
 * <novixemu.h> declares. The five headers are generated from the emulator's own tables, and
 * REFERENCE.md (share/doc/libnovixemu-dev/) lists the same entries with their meaning, units,
 * access and reset values.
 *
 * Names are the chip's: REG_* registers, MEM_* regions, CC_* commands, OPT_* options, dl_* words,
 * PRIM_* primitive kinds, FORMAT_* bitmap formats, FONT_* fonts. Define them in no other way in a
 * program that includes this header.
 */
#ifndef NOVIXEMU_CHIP_H
#define NOVIXEMU_CHIP_H

#include "commands.h"
#include "display_list.h"
#include "fonts.h"
#include "memory_map.h"
#include "registers.h"

#endif /* NOVIXEMU_CHIP_H */
