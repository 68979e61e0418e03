/*
 * Windows answers: a display is always there, a full-disk device is not.
 */
#include "system_facts.h"

namespace test_support {

bool display_always_there() {
    return true;
}

const char* full_disk_device() {
    return nullptr;
}

}  // namespace test_support
