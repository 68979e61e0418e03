// The demo as its reference pictures show it: the real program on libnovixemu.so, with one
// change: the random gauge's numbers never draw a new target, so that gauge eases from 0 to rest
// at 44.85 (4,500 less the last sixteenth that truncates away) and stays there, however many
// frames the machine ran before a picture was taken.
#include "host/emulator_binding.h"
#include "host/platform_random.h"

namespace {

int never_a_new_target() {
    return 1;  // not a multiple of 60
}

}  // namespace

int main() {
    set_random_source(never_a_new_target);
    return run_program();
}
