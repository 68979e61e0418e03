// The hand-over to the emulator library: main's steps and the two callbacks it installs.
#pragma once

// main's body: fills the parameter record, clears flag bits 0x40 and 0x100, installs the
// callbacks and runs the emulation. Returns the process exit status.
int run_program();

// Runs the whole application on the thread the library calls it on; never returns.
void app_entry();

// Called by the library once per displayed frame; does nothing.
void app_idle();
