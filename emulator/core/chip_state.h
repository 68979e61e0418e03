// What every block of the chip shares: its memory and registers, the counters, the trace and the
// count of changes a polling program could see. The chip owns one; each block (bus, coprocessor,
// display) is given it at construction, together with a port for what it asks of another block
// (bus_port.h, display_port.h, coprocessor_port.h), so no block reaches into another.
//
// Threads: every part is safe from any thread on its own terms (chip_memory.h, registers.h,
// statistics.h, trace.h, poll_wait.h).
#pragma once

#include "core/list_origins.h"
#include "core/poll_wait.h"
#include "core/registers.h"
#include "core/statistics.h"
#include "core/trace.h"
#include "memory/chip_memory.h"

namespace novixemu {

struct ChipState {
    ChipMemory memory;
    RegisterFile registers;
    Statistics stats;
    Trace trace;
    // What a polling read waits on (poll_wait.h).
    ChipChanges changes;
    // Which command built each display-list word, while frame captures are on: the bus and the
    // coprocessor write it, the display takes it with a swap.
    ListOriginRecorder list_origins;
};

}  // namespace novixemu
