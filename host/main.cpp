/*
 * Hands control to run_program and returns its result as exit status.
 */
#include "host/emulator_binding.h"

int main() {
    return run_program();
}
