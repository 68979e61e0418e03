/*
 * Linux answers: a display may be missing, and writes can meet a full disk.
 */
#include "system_facts.h"

namespace test_support {

bool display_always_there() {
    return false;
}

const char* full_disk_device() {
    return "/dev/full";
}

}  // namespace test_support
