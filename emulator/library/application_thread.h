// The program's application thread: the one bus master of a run, and the bus calls it makes
// through NOVIXEMU_cs and NOVIXEMU_transfer.
//
// Contract
// - process_chip() is the chip of the process: allocated by the first run and never destroyed,
//   because an application thread may still be polling the bus after its run has ended.
// - An ApplicationThread starts the run's thread, which calls `entry` (may be null) once the chip
//   is reset and its threads run. Only that thread reaches the chip; every other thread that calls
//   the bus, a stale application thread of an earlier run above all, gets 0 for every byte and its
//   writes are ignored (application_thread.cpp says how).
// - let_go(): the end of the run. From then on the thread is stale; it returns once the thread is
//   out of the chip, so nothing it sends lands in the next run. The thread itself goes on until
//   the program returns from `entry` or the process exits.
// - earlier_programs_stopped(): before the next run starts its own: asks every earlier run's
//   application thread to park (for good, in its next bus call) and waits until each has parked
//   or returned from `entry`, so that two runs' programs never run at once. False when one is
//   still running after `patience` (a program that, its run over, computes without the bus).
//   The calling thread itself, if it is an earlier run's application thread, is not waited for.
#pragma once

#include <novixemu.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/chip.h"

namespace novixemu {

struct BusMaster;

Chip& process_chip();

// What NOVIXEMU_cs and NOVIXEMU_transfer point to.
void NOVIXEMU_CALL chip_select(uint32_t select);
uint32_t NOVIXEMU_CALL chip_transfer(uint32_t value);

bool earlier_programs_stopped(std::chrono::milliseconds patience);

class ApplicationThread {
  public:
    ApplicationThread(Chip& chip, void (*entry)());
    ApplicationThread(const ApplicationThread&) = delete;
    ApplicationThread& operator=(const ApplicationThread&) = delete;

    // The program has returned from `entry`.
    const std::atomic<bool>& entry_returned() const;
    void let_go();

  private:
    Chip& chip_;
    BusMaster* master_;  // never freed: the thread may outlive its run
};

}  // namespace novixemu
