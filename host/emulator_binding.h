// The hand-over to the emulator library: main's steps and the two callbacks it installs.
#pragma once

// main's body: fills the parameter record, clears flag bits 0x40 and 0x100 (bus pacing and the
// status overlay), installs the callbacks and runs the emulation. Returns what NOVIXEMU_run
// returns, the process exit status: 0 after a normal end, non-zero after a coprocessor fault.
int run_program();

// Runs the whole application on the thread the library calls it on; never returns.
void app_entry();

// Called by the library once per displayed frame; does nothing.
void app_idle();
